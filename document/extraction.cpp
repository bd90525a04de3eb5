/*
 * Finds curve, marker or bar points of one colour on the document's picture and hands them to the
 * editor as undoable steps. The free functions do the work: CalibrationRegion picks the area to
 * search, RunExtraction sends the settings to the bar, marker or line extractor, RecipeFor and
 * RunRecipe turn settings into a recipe and back, and ExtractAllSeries finds every series at once.
 * TExtraction holds the current settings and emits SettingsChanged after each change. It runs an
 * extraction inline for small pictures or on a QThread for large ones, and keys the result to the
 * picture's cacheKey so a result from an older picture reads as none. It also caches the colours
 * that the search and the mask tint reuse.
 */
#include "document/extraction.h"

#include "document/document.h"
#include "document/editor.h"
#include "extract/allseries.h"
#include "extract/barextract.h"
#include "extract/colormatch.h"
#include "extract/dominantcolors.h"
#include "extract/evenpoints.h"
#include "extract/lineextract.h"
#include "extract/markerextract.h"
#include "extract/snap.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Gives the bounding box of the three calibration points, clipped to the picture. For example,
// with Origin (10.4, 200), PointX (300, 200) and PointY (10.4, 20), and RoundPixel giving 10, 20,
// 300 and 200, the box is {10, 20, 301, 201}: the +1 keeps the last row and column inside the
// half-open rectangle.
TRect CalibrationRegion(const TDataInput& In, int Width, int Height)
{
    // A bar or polar plot's points span no rectangle of its data.
    if (!In.IsComplete() || In.Shape.Kind != TPlotKind::XY)
        return { 0, 0, Width, Height };
    const double L = std::min({ In.Origin.x, In.PointX.x, In.PointY.x });
    const double R = std::max({ In.Origin.x, In.PointX.x, In.PointY.x });
    const double T = std::min({ In.Origin.y, In.PointX.y, In.PointY.y });
    const double B = std::max({ In.Origin.y, In.PointX.y, In.PointY.y });
    TRect Rect { RoundPixel(L), RoundPixel(T), RoundPixel(R) + 1, RoundPixel(B) + 1 };
    Rect.Left = std::clamp(Rect.Left, 0, Width);
    Rect.Top = std::clamp(Rect.Top, 0, Height);
    // Right and Bottom are clamped to at least Left and Top. A box lying wholly beside the picture
    // collapses to zero size and falls through to the whole-picture case.
    Rect.Right = std::clamp(Rect.Right, Rect.Left, Width);
    Rect.Bottom = std::clamp(Rect.Bottom, Rect.Top, Height);
    // Three points in a row span no area: the whole picture is meant then.
    if (Rect.Width() <= 1 || Rect.Height() <= 1)
        return { 0, 0, Width, Height };
    return Rect;
}

// The baseline is the origin's pixel coordinate along the bars' value axis: x for horizontal bars,
// y for vertical ones. With no origin it stays unset.
TExtractSettings BarSettingsFor(const TDataInput& In, TColor Color, double Tolerance)
{
    TExtractSettings S;
    S.Mode = TRecipe::TMode::Bars;
    S.Color = Color;
    S.Tolerance = Tolerance;
    S.BarsHorizontal = In.Shape.Horizontal;
    if (In.OriginSet)
        S.Baseline = In.Shape.Horizontal ? In.Origin.x : In.Origin.y;
    return S;
}

namespace {

// One point at the far edge of every bar, in the order of their categories.
std::vector<TPointF> RunBarExtraction(
    const QImage& Prepared, const TExtractSettings& Settings, const TRect& Region)
{
    // Dereferencing is sound only because RunExtraction returns early when Settings.Color is
    // empty.
    Extract::TBarSettings B;
    B.Color = *Settings.Color;
    B.Tolerance = Settings.Tolerance;
    B.Horizontal = Settings.BarsHorizontal;
    if (Settings.Baseline)
        B.Baseline = *Settings.Baseline;
    std::vector<TPointF> Points;
    for (const Extract::TBar& Bar : Extract::FindBars(Prepared, B, Region))
        Points.push_back(Bar.Top);
    return Points;
}

} // namespace

// Empty for anything but a line report. Flooring keeps Covered 0.9996 at 99.9%, where rounding
// would print 100.0%. A Bridged count of 1 reads "1 point bridged".
std::string ReportText(const TExtractReport& Report)
{
    if (!Report.Line)
        return {};
    // A share just short of whole says so, never "100.0%".
    const double Percent = std::floor(Report.Covered * 1000.0) / 10.0;
    return "seen over " + QString::number(Percent, 'f', 1).toStdString() + "% of its x range, "
        + std::to_string(Report.Bridged) + (Report.Bridged == 1 ? " point" : " points") + " bridged";
}

// Resets Cancelled and Report before any early return, so callers never read stale values.
std::vector<TPointF> RunExtraction(const QImage& Picture, const TExtractSettings& Settings,
    const TRect& Region, const std::function<bool(double)>& Progress, bool* Cancelled,
    std::optional<Extract::TPictureColors>* Colors, TExtractReport* Report)
{
    if (Cancelled)
        *Cancelled = false;
    if (Report)
        *Report = {};
    if (!Settings.Color || Picture.isNull())
        return {};
    const QImage Prepared = Extract::PreparePicture(Picture);
    std::optional<Extract::TPictureColors> Read;
    // When the caller's cache is empty, the picture colours are read once and stored there for the
    // next run. Each extractor gets its own copy in Read.
    if (Colors) {
        if (!*Colors)
            *Colors = Extract::ReadPictureColors(Prepared, Extract::ClipRegion(Prepared, Region));
        Read = *Colors;
    }
    bool Stopped = false;
    // Stopped latches: once Progress returns false, every later call returns false as well, even
    // if Progress would agree again.
    auto Tell = [&](double Fraction) {
        if (Progress && !Progress(Fraction))
            Stopped = true;
        return !Stopped;
    };
    std::vector<TPointF> Points;
    if (Settings.Mode == TRecipe::TMode::Bars) {
        // The bar search gets no progress callback, so it cannot be stopped part way.
        Points = RunBarExtraction(Prepared, Settings, Region);
    } else if (Settings.Mode == TRecipe::TMode::Markers) {
        Extract::TMarkerOptions M;
        M.Color = *Settings.Color;
        M.Tolerance = Settings.Tolerance;
        M.Region = Region;
        M.MinSize = Settings.MinSize;
        M.MaxSize = Settings.MaxSize;
        M.Progress = Tell;
        M.Colors = Read;
        Points = Extract::ExtractMarkers(Prepared, M);
        // Markers are found row by row; a series runs along x.
        std::stable_sort(
            Points.begin(), Points.end(), [](const TPointF& A, const TPointF& B) { return A.x < B.x; });
    } else {
        Extract::TLineOptions L;
        L.Color = *Settings.Color;
        L.Tolerance = Settings.Tolerance;
        L.Region = Region;
        // Points picked evenly from the curve are picked from one read at
        // every pixel at least.
        L.Step = Settings.Points > 0 ? std::min(Settings.Step, 1.0) : Settings.Step;
        L.MaxGap = Settings.MaxGap;
        // A pick outside the region says nothing about the curve inside it.
        if (Settings.Start && Settings.Start->x >= Region.Left && Settings.Start->x < Region.Right
            && Settings.Start->y >= Region.Top && Settings.Start->y < Region.Bottom)
            L.Start = Settings.Start;
        L.Progress = Tell;
        L.Colors = Read;
        Extract::TLineReport Seen;
        Points = Extract::EvenlySpacedPoints(Extract::ExtractLine(Prepared, L, Seen), Settings.Points);
        // The report is filled only when points were found, so an empty result leaves Line false
        // and ReportText returns an empty string.
        if (Report && !Points.empty()) {
            Report->Line = true;
            Report->Covered = Seen.Covered();
            Report->Bridged = Seen.BridgedAmong(Points);
        }
    }
    // A stopped run drops any partial points and its report, so a cancel never yields half a
    // curve.
    if (Stopped) {
        if (Report)
            *Report = {};
        Points.clear();
        if (Cancelled)
            *Cancelled = true;
    }
    return Points;
}

// Records the settings with the region in pixels. A missing colour is stored as 0, the point count
// only for line mode, and the bar fields only for bar mode. The start press is not recorded.
TRecipe RecipeFor(const TExtractSettings& Settings, const TRect& Region)
{
    TRecipe Recipe;
    Recipe.Mode = Settings.Mode;
    Recipe.Color = Settings.Color.value_or(0);
    Recipe.Tolerance = Settings.Tolerance;
    Recipe.Step = Settings.Step;
    Recipe.Points = Settings.Mode == TRecipe::TMode::Line ? Settings.Points : 0;
    Recipe.MinSize = Settings.MinSize;
    Recipe.MaxSize = Settings.MaxSize;
    Recipe.MaxGap = Settings.MaxGap;
    Recipe.BarsHorizontal = Settings.Mode == TRecipe::TMode::Bars && Settings.BarsHorizontal;
    Recipe.HasBaseline = Settings.Mode == TRecipe::TMode::Bars && Settings.Baseline.has_value();
    Recipe.Baseline = Recipe.HasBaseline ? *Settings.Baseline : 0.0;
    Recipe.Units = TRecipe::TUnits::Pixels;
    Recipe.Left = Region.Left;
    Recipe.Top = Region.Top;
    Recipe.Right = Region.Right;
    Recipe.Bottom = Region.Bottom;
    return Recipe;
}

// Only a line report adds coverage; any other report leaves the recipe's own Covered and Bridged.
TRecipe RecipeFor(const TExtractSettings& Settings, const TRect& Region, const TExtractReport& Report)
{
    TRecipe Recipe = RecipeFor(Settings, Region);
    if (Report.Line) {
        Recipe.Covered = Report.Covered;
        Recipe.Bridged = Report.Bridged;
    }
    return Recipe;
}

// Rebuilds settings from a recipe with every length multiplied by Scale. For example, Step 2 and
// MaxGap 3 at Scale 1.5 become Step 3 and MaxGap lround(4.5) = 5. Tolerance and the point count
// are not scaled, and the region comes from the caller, not from the recipe. The run takes no
// progress callback, so it cannot be cancelled.
std::vector<TPointF> RunRecipe(const QImage& Picture, const TRecipe& Recipe, const TRect& Region,
    double Scale, std::optional<Extract::TPictureColors>* Colors, TExtractReport* Report)
{
    TExtractSettings S;
    S.Mode = Recipe.Mode;
    S.Color = Recipe.Color;
    S.Tolerance = Recipe.Tolerance;
    S.Region = Region;
    S.Step = Recipe.Step * Scale;
    S.MinSize = Recipe.MinSize * Scale;
    S.MaxSize = Recipe.MaxSize * Scale;
    S.MaxGap = int(std::lround(Recipe.MaxGap * Scale));
    S.Points = Recipe.Mode == TRecipe::TMode::Line ? Recipe.Points : 0;
    S.BarsHorizontal = Recipe.BarsHorizontal;
    if (Recipe.HasBaseline)
        S.Baseline = Recipe.Baseline * Scale;
    return RunExtraction(Picture, S, Region, {}, nullptr, Colors, Report);
}

// One search for every series. Each series found gets a recipe copied from Settings, with its own
// mode and colour, no point count and no start, and with its name stored in Recipe.Series.
std::vector<std::pair<std::vector<TPointF>, TRecipe>> ExtractAllSeries(const QImage& Picture,
    const TExtractSettings& Settings, const TRect& Region, const std::function<bool(double)>& Progress,
    bool* Cancelled)
{
    if (Cancelled)
        *Cancelled = false;
    if (Picture.isNull())
        return {};
    bool Stopped = false;
    Extract::TAllOptions O;
    O.Region = Region;
    O.Tolerance = Settings.Tolerance;
    O.Step = Settings.Step;
    O.MaxGap = Settings.MaxGap;
    O.MinSize = Settings.MinSize;
    O.MaxSize = Settings.MaxSize;
    // The wrapper exists only when a Progress callback is given, so without one the search cannot
    // be stopped.
    if (Progress)
        O.Progress = [&](double Fraction) {
            if (!Progress(Fraction))
                Stopped = true;
            return !Stopped;
        };
    const std::vector<Extract::TFoundSeries> Found = Extract::ExtractAll(Picture, O);
    // A stopped search returns nothing, even for the series it had already found.
    if (Stopped) {
        if (Cancelled)
            *Cancelled = true;
        return {};
    }
    std::vector<std::pair<std::vector<TPointF>, TRecipe>> Out;
    for (const Extract::TFoundSeries& F : Found) {
        TExtractSettings S = Settings;
        S.Mode = F.Markers ? TRecipe::TMode::Markers : TRecipe::TMode::Line;
        S.Color = F.Color;
        S.Points = 0;
        S.Start.reset();
        TExtractReport Report;
        if (!F.Markers) {
            Report.Line = true;
            Report.Covered = F.Report.Covered();
            Report.Bridged = F.Report.BridgedAmong(F.Points);
        }
        TRecipe Recipe = RecipeFor(S, Region, Report);
        Recipe.Series = F.Name;
        Out.push_back({ F.Points, Recipe });
    }
    return Out;
}

namespace {

// The pixel as the user sees it: transparent parts on white.
QRgb Opaque(QRgb C)
{
    const int A = qAlpha(C);
    if (A == 255)
        return C;
    auto Mix = [A](int V) { return (V * A + 255 * (255 - A) + 127) / 255; };
    return qRgb(Mix(qRed(C)), Mix(qGreen(C)), Mix(qBlue(C)));
}

QRgb PixelAt(const QImage& Picture, int x, int y)
{
    // RGB32 pixels are read straight from the scanline, unblended. Other formats go through
    // pixel() and Opaque. x and y must be inside the picture.
    if (Picture.format() == QImage::Format_RGB32)
        return reinterpret_cast<const QRgb*>(Picture.constScanLine(y))[x];
    return Opaque(Picture.pixel(x, y));
}

TRect PictureRect(const QImage& Picture)
{
    return { 0, 0, Picture.width(), Picture.height() };
}

} // namespace

// Finds the background of a 25×25 window around the press. Then, in the 5×5 pixels around the
// press, it keeps the colour farthest from that background in Lab, so a press beside a thin line
// still picks the line. It returns 0 for a null picture or a press whose window misses the
// picture.
TColor PickColorAt(const QImage& Picture, TPointF P)
{
    const int Cx = RoundPixel(P.x), Cy = RoundPixel(P.y);
    if (Picture.isNull())
        return 0;
    // The background of the neighbourhood the press is in, read from a window
    // large enough to hold more paper than line.
    const QRect Near = QRect(Cx - 12, Cy - 12, 25, 25).intersected(Picture.rect());
    if (Near.isEmpty())
        return 0;
    const QImage Local = Extract::PreparePicture(Picture.copy(Near));
    const QRgb Back = Extract::BackgroundColor(Local, { 0, 0, Local.width(), Local.height() });
    const Extract::TLab BackLab = Extract::ToLab(Back);
    // The clamped centre pixel is what is returned when none of the 5×5 pixels lie on the picture.
    QRgb Best
        = PixelAt(Picture, std::clamp(Cx, 0, Picture.width() - 1), std::clamp(Cy, 0, Picture.height() - 1));
    double BestDistance = -1.0;
    for (int y = Cy - 2; y <= Cy + 2; ++y)
        for (int x = Cx - 2; x <= Cx + 2; ++x) {
            if (x < 0 || y < 0 || x >= Picture.width() || y >= Picture.height())
                continue;
            const QRgb C = PixelAt(Picture, x, y);
            const double D = Extract::LabDistance(Extract::ToLab(C), BackLab);
            if (D > BestDistance) {
                BestDistance = D;
                Best = C;
            }
        }
    return RGBColor(qRed(Best), qGreen(Best), qBlue(Best));
}

// Builds an overlay with one pixel per Sample×Sample block, read at the block's top-left corner.
// For example, width 1001 with Sample 4 gives 251 columns. Background pixels and non-matching
// pixels stay transparent. Sample is raised to at least 1 so the division is defined.
QImage MaskTint(const QImage& Picture, const TRect& R, int Sample, TColor Color, double Tolerance,
    QRgb Background, const std::vector<QRgb>& Others, QRgb Tint)
{
    Sample = std::max(Sample, 1);
    const TRect In = Extract::ClipRegion(Picture, R);
    if (Picture.isNull() || R.Width() <= 0 || R.Height() <= 0 || In.Width() <= 0 || In.Height() <= 0)
        return {};
    const int W = (In.Width() + Sample - 1) / Sample, H = (In.Height() + Sample - 1) / Sample;
    QImage Out(W, H, QImage::Format_ARGB32_Premultiplied);
    Out.fill(Qt::transparent);
    const Extract::TColorMatch Match(Color, Tolerance, Background, Others, 14);
    // At most six tenths opaque: the picture stays readable under the tint.
    const double Strength = 0.6 * qAlpha(Tint) / 255.0;
    for (int j = 0; j < H; ++j) {
        const int y = In.Top + j * Sample;
        QRgb* Line = reinterpret_cast<QRgb*>(Out.scanLine(j));
        for (int i = 0; i < W; ++i) {
            const QRgb C = PixelAt(Picture, In.Left + i * Sample, y);
            if (C == Background)
                continue;
            const float Weight = Match.Weight(C);
            if (Weight <= 0.0f)
                continue;
            const double A = Strength * Weight;
            // The format is premultiplied, so each channel is scaled by A. A fully opaque tint on
            // a weight-1 match gives alpha int(255·0.6 + 0.5) = 153.
            Line[i] = qRgba(int(qRed(Tint) * A + 0.5), int(qGreen(Tint) * A + 0.5),
                int(qBlue(Tint) * A + 0.5), int(255 * A + 0.5));
        }
    }
    return Out;
}

// ---------------------------------------------------------------------------
// TExtraction

TExtraction::TExtraction(TEditor& AEditor, QObject* Parent)
    : QObject(Parent)
    , Editor(AEditor)
    , Doc(AEditor.Document())
{ }

// Sets the cancel flag and waits so the worker never outlives the object. Any Done call already
// queued finds its QPointer null and does nothing.
TExtraction::~TExtraction()
{
    if (Thread) {
        CancelFlag->store(true);
        Thread->wait();
        delete Thread;
    }
}

const QImage& TExtraction::Picture() const
{
    return Doc.Picture.Image();
}

void TExtraction::SetSettings(const TExtractSettings& S)
{
    Current = S;
    emit SettingsChanged();
}

void TExtraction::SetMode(TRecipe::TMode Mode)
{
    Current.Mode = Mode;
    emit SettingsChanged();
}

void TExtraction::SetTolerance(double Tolerance)
{
    // Tolerance is kept within 0 to 200.
    Current.Tolerance = std::clamp(Tolerance, 0.0, 200.0);
    emit SettingsChanged();
}

void TExtraction::SetRegion(std::optional<TRect> Region)
{
    // A drawn region is cut to the picture. One lying wholly beside it is ignored, and the
    // previous region stays.
    if (Region && Doc.Picture.HasGraphic()) {
        // Only the part on the picture; a rectangle wholly beside it is no region.
        const QImage& P = Picture();
        const TRect On { std::clamp(Region->Left, 0, P.width()), std::clamp(Region->Top, 0, P.height()),
            std::clamp(Region->Right, 0, P.width()), std::clamp(Region->Bottom, 0, P.height()) };
        if (On.Width() <= 0 || On.Height() <= 0)
            return;
        Region = On;
    }
    // A region of no width or height means none, so Region() falls back to the calibration box.
    if (Region && (Region->Width() <= 0 || Region->Height() <= 0))
        Region.reset();
    Current.Region = Region;
    emit SettingsChanged();
}

void TExtraction::SetStep(double Step)
{
    // Step is kept at 0.05 or more.
    Current.Step = std::max(Step, 0.05);
    emit SettingsChanged();
}

void TExtraction::SetPointCount(int Points)
{
    // Zero or a negative count means all points. A count of 1 becomes 2.
    Current.Points = Points <= 0 ? 0 : std::max(Points, 2);
    emit SettingsChanged();
}

void TExtraction::SetMarkerSizes(double MinSize, double MaxSize)
{
    Current.MinSize = std::max(MinSize, 0.0);
    // MaxSize is never below MinSize: (5, 3) becomes (5, 5).
    Current.MaxSize = std::max(MaxSize, Current.MinSize);
    emit SettingsChanged();
}

void TExtraction::PickColor(TPointF At)
{
    if (!Doc.Picture.HasGraphic())
        return;
    // The press also becomes the line's start, so a line extraction begins on the curve the user
    // pointed at.
    Current.Color = PickColorAt(Picture(), At);
    Current.Start = At;
    emit SettingsChanged();
}

void TExtraction::SetColor(TColor Color)
{
    // Only the low 24 bits are kept. The start is dropped because the colour no longer comes from
    // a press.
    Current.Color = Color & 0xFFFFFF;
    Current.Start.reset();
    emit SettingsChanged();
}

TRect TExtraction::Region() const
{
    const QImage& P = Picture();
    // A drawn region wins and is clipped to the picture; otherwise the calibration box is used.
    if (Current.Region)
        return Extract::ClipRegion(P, *Current.Region);
    return CalibrationRegion(*Doc.Input, P.width(), P.height());
}

namespace {

// Nearest-pixel reduction keeps the picture's own colours (no blends are
// made) and lines still cross the rows and columns kept.
QImage Reduced(const QImage& Part, double MaxPixels)
{
    // Keeps the aspect ratio while shrinking to about MaxPixels. For example, 4000×3000 at
    // 2,000,000 gives f ≈ 0.408 and 1632×1224 pixels.
    const double Pixels = double(Part.width()) * Part.height();
    if (Pixels <= MaxPixels)
        return Part;
    const double f = std::sqrt(MaxPixels / Pixels);
    return Part.scaled(std::max(1, int(Part.width() * f)), std::max(1, int(Part.height() * f)),
        Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

const char* TExtraction::RegionSource() const
{
    if (Current.Region)
        return "drawn";
    const QImage& P = Picture();
    const TRect R = CalibrationRegion(*Doc.Input, P.width(), P.height());
    // Fallbacks in CalibrationRegion yield the full rectangle, so an incomplete or non-XY
    // calibration also reads "whole picture".
    return R == TRect { 0, 0, P.width(), P.height() } ? "whole picture" : "calibration";
}

std::vector<TColor> TExtraction::DominantColors() const
{
    if (!Doc.Picture.HasGraphic())
        return {};
    return Extract::DominantColors(Reduced(Picture(), 2'000'000.0), 8);
}

void TExtraction::ClearResult()
{
    Found.clear();
    Reported = {};
    ResultKey = 0;
}

// Throws while a worker is running. It clears the old result first, so Points() reads none during
// the run. ResultWith and ResultRect are taken now, so AddToSeries records the settings that
// actually ran, not later edits.
void TExtraction::Run()
{
    if (Thread)
        throw std::runtime_error("An extraction is still running");
    Found.clear();
    ResultKey = 0;
    if (!Current.Color || !Doc.Picture.HasGraphic())
        return;
    const QImage Image = Picture();
    const TExtractSettings With = Current;
    const TRect Rect = Region();
    const qint64 Key = Image.cacheKey();
    ResultWith = With;
    ResultRect = Rect;
    std::optional<Extract::TPictureColors> Colors;
    // Cached colours are reused only for the same picture and region; a zero key never matches.
    if (ColorsKey == Key && ColorsRect == Rect && Key != 0)
        Colors = RunColors;
    emit Started();
    // Pictures up to BackgroundPixels run inline, so Started and Finished are both emitted before
    // Run returns.
    if (int64_t(Image.width()) * Image.height() <= BackgroundPixels) {
        TExtractReport Report;
        std::vector<TPointF> Points = RunExtraction(Image, With, Rect, {}, nullptr, &Colors, &Report);
        Done(false, std::move(Points), Key, std::move(Colors), Report);
        return;
    }
    CancelFlag = std::make_shared<std::atomic<bool>>(false);
    QPointer<TExtraction> Self(this);
    auto Flag = CancelFlag;
    auto Hook = OnWorkerProgress;
    // The worker gets copies of everything it reads. Self guards the queued calls against the
    // object being deleted, and Hook runs on the worker thread at every progress call.
    Thread = QThread::create([Self, Flag, Hook, Image, With, Rect, Key, Colors]() mutable {
        double Reported = -1.0;
        auto Progress = [&](double Fraction) {
            if (Hook)
                Hook();
            // Progress is posted only after the fraction has grown by 0.01, so a run sends about a
            // hundred signals at most.
            if (Fraction - Reported >= 0.01) {
                Reported = Fraction;
                QMetaObject::invokeMethod(
                    Self.data(),
                    [Self, Fraction] {
                        if (Self)
                            emit Self->Progress(Fraction);
                    },
                    Qt::QueuedConnection);
            }
            return !Flag->load();
        };
        bool Cancelled = false;
        std::vector<TPointF> Points;
        TExtractReport Report;
        try {
            Points = RunExtraction(Image, With, Rect, Progress, &Cancelled, &Colors, &Report);
        } catch (...) {
            // Out of memory on a huge picture: reported as a run that found nothing.
            Points.clear();
            Report = {};
        }
        // A cancel that lands after the extractor has finished still counts, so the result is
        // discarded.
        Cancelled = Cancelled || Flag->load();
        // Done is queued to the object's thread, so Found and the caches are only touched there.
        QMetaObject::invokeMethod(
            Self.data(),
            [Self, Cancelled, Points = std::move(Points), Key, Colors = std::move(Colors), Report]() mutable {
                if (Self)
                    Self->Done(Cancelled, std::move(Points), Key, std::move(Colors), Report);
            },
            Qt::QueuedConnection);
    });
    Thread->start();
}

void TExtraction::Done(bool Cancelled, std::vector<TPointF> Points, qint64 Key,
    std::optional<Extract::TPictureColors> Colors, const TExtractReport& Report)
{
    // Colours read during the run are kept for the next run on the same picture and region, even
    // when the run was cancelled.
    if (Colors) {
        ColorsKey = Key;
        ColorsRect = ResultRect;
        RunColors = std::move(Colors);
    }
    // The thread is deleted and cleared before Finished is emitted, so a handler may call Run
    // again without the throw.
    if (Thread) {
        Thread->wait();
        delete Thread;
        Thread = nullptr;
    }
    if (Cancelled) {
        Found.clear();
        ResultKey = 0;
        Reported = {};
    } else {
        Found = std::move(Points);
        ResultKey = Key;
        Reported = Report;
    }
    emit Finished(Cancelled);
}

void TExtraction::Cancel()
{
    // Only sets the flag. The run ends through Done with Cancelled true.
    if (Thread && CancelFlag)
        CancelFlag->store(true);
}

void TExtraction::Wait()
{
    // Waiting does not deliver the queued Done; that still needs the event loop.
    if (Thread)
        Thread->wait();
}

const std::vector<TPointF>& TExtraction::Points() const
{
    static const std::vector<TPointF> None;
    // A changed or removed picture makes the old result read as empty. The static empty vector
    // gives callers a reference that stays valid.
    if (Found.empty() || !Doc.Picture.HasGraphic() || Picture().cacheKey() != ResultKey)
        return None;
    return Found;
}

int TExtraction::AddToSeries(int Index)
{
    const std::vector<TPointF>& P = Points();
    if (P.empty() || Running())
        return -1;
    const TDataInput& In = *Doc.Input;
    // With series present, any index out of range, negative ones included, goes to the last
    // series. A new series is made only when there are none.
    if (In.SeriesCount() > 0 && (Index < 0 || Index >= In.SeriesCount()))
        Index = In.SeriesCount() - 1;
    return Editor.AddExtracted(Index, P, RecipeFor(ResultWith, ResultRect, Reported));
}

int TExtraction::AddAll()
{
    // Searches synchronously, with no progress or cancel, then adds everything found in one step.
    return AddFound(FindAll());
}

TExtraction::TFoundSet TExtraction::FindAll(
    const std::function<bool(double)>& Progress, bool* Cancelled) const
{
    if (Cancelled)
        *Cancelled = false;
    if (Running() || !Doc.Picture.HasGraphic())
        return {};
    // Uses the current settings and region, not those of the last Run.
    return ExtractAllSeries(Picture(), Current, Region(), Progress, Cancelled);
}

int TExtraction::AddFound(const TFoundSet& Found)
{
    if (Running() || !Doc.Picture.HasGraphic())
        return -1;
    return Editor.AddExtractedSet(Found);
}

std::optional<TPointF> TExtraction::Snap(TPointF At, double ScreenRadius, double Zoom) const
{
    // !(Zoom > 0.0) also rejects NaN.
    if (!Current.Color || !Doc.Picture.HasGraphic() || !(Zoom > 0.0))
        return std::nullopt;
    Extract::TSnapOptions O;
    O.Color = *Current.Color;
    O.Tolerance = Current.Tolerance;
    // The radius is given in screen pixels and becomes picture pixels: 10 at zoom 2 is 5.
    O.Radius = ScreenRadius / Zoom;
    O.MaxMarker = Current.MaxSize;
    return Extract::Snap(Picture(), At, O);
}

void TExtraction::UpdateMaskColors() const
{
    const QImage& P = Picture();
    const TRect R = Region();
    // Cached per picture key and region in mutable members, so MaskBackground and MaskOthers may
    // each be called first.
    if (MaskKey == P.cacheKey() && MaskRect == R && MaskKey != 0)
        return;
    MaskKey = P.cacheKey();
    MaskRect = R;
    MaskOtherColors.clear();
    MaskBack = qRgb(255, 255, 255);
    // With no picture or region, the background is white and there are no other colours.
    if (P.isNull() || R.Width() <= 0 || R.Height() <= 0)
        return;
    // A large region is read at a reduced size: the picture's own colours
    // survive nearest-pixel reduction, and only a few are wanted.
    const QImage Prepared
        = Extract::PreparePicture(Reduced(P.copy(R.Left, R.Top, R.Width(), R.Height()), 1'000'000.0));
    const TRect Whole = PictureRect(Prepared);
    MaskBack = Extract::BackgroundColor(Prepared, Whole);
    for (TColor C : Extract::DominantColors(Prepared, 8, Whole))
        MaskOtherColors.push_back(qRgb(ColorRed(C), ColorGreen(C), ColorBlue(C)));
}

QRgb TExtraction::MaskBackground() const
{
    UpdateMaskColors();
    return MaskBack;
}

const std::vector<QRgb>& TExtraction::MaskOthers() const
{
    UpdateMaskColors();
    return MaskOtherColors;
}
