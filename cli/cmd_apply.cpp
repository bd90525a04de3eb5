// apply TEMPLATE.phs PICTURE... --outdir DIR [--format FMT] [--sessions] [-j N]
// [--memory-budget MB]: the calibration and recipes of every plot of the
// template run on every picture, each picture on its own thread, as many at
// once as their memory fits in the budget; one picture's failure never stops
// the others. With --auto-calibrate every plot takes the calibration read
// off the axes and tick labels of the picture's panel it lies on instead of
// the template's; a picture whose axes cannot be read is reported and skipped.

#include "cli/cli.h"

#include "autocal/autocal.h"
#include "cli/barnames.h"
#include "cli/stderrfilter.h"
#include "core/dataexport.h"
#include "core/datainput.h"
#include "core/memorybudget.h"
#include "core/recipe.h"
#include "document/document.h"
#include "document/extraction.h"
#include "document/newseriesstyle.h"
#include "document/paintbox.h"
#include "document/pdfpages.h"
#include "document/picture.h"
#include "document/sessionlock.h"
#include "document/vectorimport.h"
#include "extract/colormatch.h"
#include "extract/errorbars.h"
#include "extract/lineextract.h"
#include "extract/markerextract.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <unistd.h>

namespace {

// A position in the calibration's and the series' own type: whole pixels
// are rounded, exact positions kept.
template <class TPos> TPos PositionAs(double X, double Y)
{
    if constexpr (std::is_integral_v<decltype(TPos::x)>)
        return TPos { decltype(TPos::x)(std::lround(X)), decltype(TPos::y)(std::lround(Y)) };
    else
        return TPos { X, Y };
}

struct TTemplatePlot
{
    std::string Name;
    const TDataInput* Input = nullptr;
    std::vector<TRecipe> Recipes;
};

struct TTemplate
{
    std::vector<TTemplatePlot> Plots;
    int Width = 0;
    int Height = 0;
};

// One plot made on a picture: its calibration, the series its recipes
// found, and their colours.
struct TMadePlot
{
    std::string Name;
    std::unique_ptr<TDataInput> Input = std::make_unique<TDataInput>();
    std::vector<TColor> Colors;
};

// What one picture in flight takes, a pixel: the decoded image and the
// prepared copy the extraction reads (4 bytes each), and the extraction's
// masks and colour tables, about as much again.
constexpr int64_t BytesPerPixelInFlight = 12;

// The memory a picture will take while it is worked on, told from its
// header without decoding it. Throws the loader's message when the header
// is refused already.
int64_t BytesInFlight(const std::string& Name)
{
    QFile File(QString::fromStdString(Name)); // as the picture loader opens it
    if (!File.open(QIODevice::ReadOnly) || File.size() > TPicture::MaxImageBytes)
        return 0; // loading it says why
    const QByteArray Bytes = File.readAll();
    const QSize Size = TPicture::DeclaredSize(
        std::span(reinterpret_cast<const uint8_t*>(Bytes.constData()), size_t(Bytes.size())),
        PictureFileExtension(Name), Name);
    return int64_t(Bytes.size()) + int64_t(Size.width()) * Size.height() * BytesPerPixelInFlight;
}

// A picture named on the command line: a file, or page N of a PDF file
// ("paper.pdf#3"; a PDF named alone is its page 1).
struct TSource
{
    std::string File;
    int Page = 0; // from 1 for a PDF page, 0 for a picture
};

TSource SourceOf(const std::string& Name)
{
    const auto IsPdf = [](const std::string& F) {
        const TPictureFormat* Format = FindPictureFormat(std::filesystem::path(F).extension().string());
        return Format && Format->Paged;
    };
    const size_t Hash = Name.rfind('#');
    if (Hash != std::string::npos && Hash + 1 < Name.size()
        && std::all_of(Name.begin() + long(Hash) + 1, Name.end(), [](char c) { return c >= '0' && c <= '9'; })
        && IsPdf(Name.substr(0, Hash)) && !std::filesystem::exists(Name)) {
        const std::string Digits = Name.substr(Hash + 1);
        int Page = 0;
        const auto R = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Page);
        if (R.ec != std::errc() || Page < 1)
            throw std::runtime_error(Name + ": \"" + Digits + "\" is not a page number (1 or more)");
        return { Name.substr(0, Hash), Page };
    }
    return { Name, IsPdf(Name) ? 1 : 0 };
}

// The base name of a picture's outputs: "paper-p3" for page 3 of paper.pdf.
std::string OutputBase(const std::string& Name)
{
    try {
        const TSource S = SourceOf(Name);
        if (S.Page > 0)
            return std::filesystem::path(TPdfPages::PageFileName(S.File, S.Page)).stem().string();
    } catch (const std::exception&) {
        // Said when the picture is worked on.
    }
    return std::filesystem::path(Name).stem().string();
}

// The resolution that renders a page at the template's picture width (the
// template was made from a page of that size, at a resolution it does not
// keep); the default one without a template size.
int PageDpi(const TPdfPages& Pdf, int Page, int TemplateWidth)
{
    const QSizeF Size = Pdf.PageSize(Page);
    if (TemplateWidth <= 0 || Size.width() <= 0)
        return TPdfPages::DefaultDpi;
    const double Dpi = std::round(72.0 * TemplateWidth / Size.width());
    return int(std::clamp(Dpi, double(TPdfPages::MinDpi), double(TPdfPages::MaxDpi)));
}

struct TOutcome
{
    std::vector<std::string> Warnings;
    std::string Error; // empty when the picture is done
};

// The template's calibration on a picture SX, SY times its size.
void CopyCalibration(const TDataInput& From, TDataInput& To, double SX, double SY)
{
    using TPos = decltype(From.Origin);
    const auto Scaled = [&](TPos P) { return PositionAs<TPos>(double(P.x) * SX, double(P.y) * SY); };
    To.Quiet = true;
    To.XLabel = From.XLabel;
    To.YLabel = From.YLabel;
    if (From.OriginSet)
        To.SetOrigin(Scaled(From.Origin));
    if (From.PointXSet)
        To.SetPointX(Scaled(From.PointX));
    if (From.PointYSet)
        To.SetPointY(Scaled(From.PointY));
    if (From.ScaleXSet)
        To.SetScaleX(From.ScaleX);
    if (From.ScaleYSet)
        To.SetScaleY(From.ScaleY);
    To.SetOriginValues(From.OriginValueX, From.OriginValueY);
    To.SetAxisKinds(From.KindX, From.KindY);
    To.SetMapping(From.Mapping);
    To.SetShape(From.Shape);
}

class TApply
{
public:
    TApply(const TTemplate& ATemplate, const std::string& AOutDir, TExportFormat AFormat, bool ASessions,
        int ALockWait, bool AAutoCalibrate, TMemoryBudget& ABudget)
        : Template(ATemplate)
        , OutDir(AOutDir)
        , Format(AFormat)
        , Sessions(ASessions)
        , LockWait(ALockWait)
        , AutoCalibrate(AAutoCalibrate)
        , Budget(ABudget)
    { }

    // Name is the picture as given; Base the name its outputs take.
    TOutcome Run(const std::string& Name, const std::string& Base) const
    {
        TOutcome O;
        try {
            // Decoded only once its memory fits beside the pictures in
            // flight: -j N must not multiply the peak by N.
            const TSource Source = SourceOf(Name);
            std::optional<TPdfPages> Pdf;
            int Dpi = 0;
            int64_t Bytes = 0;
            if (Source.Page > 0) {
                Pdf.emplace(TPdfPages::FromFile(Source.File));
                if (Source.Page > Pdf->PageCount())
                    throw std::runtime_error(Source.File + ": there is no page " + std::to_string(Source.Page)
                        + " (it has " + std::to_string(Pdf->PageCount()) + ")");
                Dpi = PageDpi(*Pdf, Source.Page, Template.Width);
                const QSizeF Size = Pdf->PageSize(Source.Page) * (Dpi / 72.0);
                Bytes = int64_t(Pdf->Bytes().size())
                    + int64_t(Size.width() + 1) * int64_t(Size.height() + 1) * BytesPerPixelInFlight;
            } else {
                Bytes = BytesInFlight(Name);
            }
            const TMemoryBudget::THold Hold(Budget, Bytes);
            TPicture Picture;
            if (Pdf)
                Picture.SetGenerated(TPdfPages::RenderPage(Pdf->Bytes(), Source.Page, Dpi, Source.File));
            else
                Picture.LoadFromFile(Name);
            const QImage Image = Extract::PreparePicture(Picture.Image());
            const int W = Image.width(), H = Image.height();
            double SX = 1.0, SY = 1.0;
            if (Template.Width > 0 && Template.Height > 0 && (W != Template.Width || H != Template.Height)) {
                SX = double(W) / Template.Width;
                SY = double(H) / Template.Height;
                O.Warnings.push_back(Name + ": " + std::to_string(W) + " x " + std::to_string(H)
                    + " pixels, the template's picture has " + std::to_string(Template.Width) + " x "
                    + std::to_string(Template.Height) + "; positions scaled");
            }
            // The picture's colours are read once for every region the recipes share.
            std::vector<std::pair<TRect, Extract::TPictureColors>> Read;
            auto ColorsOf = [&](const TRect& Region) {
                const TRect On = Extract::ClipRegion(Image, Region);
                for (const auto& [Rect, C] : Read)
                    if (Rect == On)
                        return C;
                Read.emplace_back(On, Extract::ReadPictureColors(Image, On));
                return Read.back().second;
            };
            const double Scale = std::sqrt(SX * SY);
            // Read once for every kind of plot: each plot takes the panel it
            // lies on. An x-y plot needs numbers along both axes, a bar plot
            // along its value axis only.
            struct TFound
            {
                std::optional<TAutoCalResult> Result;
                std::vector<const TAutoFrame*> Panels;
                std::vector<bool> Taken;
            };
            std::map<std::pair<int, bool>, TFound> FoundFor;
            const auto PanelsFor = [&](const TPlotShape& Shape) -> TFound& {
                TFound& F = FoundFor[{ int(Shape.Kind), Shape.Horizontal }];
                if (!F.Result) {
                    TAutoCalOptions Options;
                    if (Shape.IsBars())
                        Options.Shape = Shape;
                    F.Result = ProposeCalibrations(Picture.Image(), Options);
                    F.Panels = F.Result->Panels();
                    F.Taken.assign(F.Panels.size(), false);
                }
                return F;
            };
            // A PDF page's drawing, read once when a recipe takes a series from it.
            std::optional<TVectorPage> Drawing;
            TVecFigure Figure;
            std::vector<bool> FrameTaken;
            std::vector<TMadePlot> Made(Template.Plots.size());
            for (size_t p = 0; p < Template.Plots.size(); ++p) {
                const TTemplatePlot& T = Template.Plots[p];
                TMadePlot& M = Made[p];
                M.Name = T.Name;
                TDataInput& In = *M.Input;
                CopyCalibration(*T.Input, In, SX, SY);
                std::optional<double> Baseline; // bars: their feet on this picture
                if (AutoCalibrate && T.Input->Shape.IsPolar()) {
                    // No polar axes are read off pictures: the template's
                    // centre and radius are taken as they are.
                    O.Warnings.push_back(Name + ": the polar plot"
                        + (Template.Plots.size() > 1 ? " \"" + T.Name + "\"" : "")
                        + " keeps the template's calibration (polar axes are not read off pictures)");
                } else if (AutoCalibrate) {
                    const std::string Of = Template.Plots.size() > 1 ? " of plot \"" + T.Name + "\"" : "";
                    TFound& Found = PanelsFor(T.Input->Shape);
                    const std::vector<const TAutoFrame*>& Panels = Found.Panels;
                    const int Panel = PanelOf(*T.Input, SX, SY, Panels, Found.Taken, p);
                    const TAutoFrame* F = Panel < 0 ? nullptr : Panels[size_t(Panel)];
                    if (F)
                        Found.Taken[size_t(Panel)] = true;
                    if (F && F->Ok) {
                        Calibrate(F->Calibration, In);
                        if (In.Shape.IsBars())
                            Baseline = In.Shape.Horizontal ? double(In.Origin.x) : double(In.Origin.y);
                    } else {
                        const std::string Why = F ? F->Problem
                            : Panels.empty()      ? Found.Result->Summary()
                                             : "no panel for it: " + std::to_string(Panels.size()) + " found";
                        // A plot with nothing to extract does not stop the others.
                        if (T.Recipes.empty()) {
                            O.Warnings.push_back(Name + ": axes" + Of + " cannot be read (" + Why + ")");
                        } else {
                            O.Error = Name + ": axes" + Of + " cannot be read, skipped (" + Why + ")";
                            return O;
                        }
                    }
                }
                const bool Vectors = std::any_of(T.Recipes.begin(), T.Recipes.end(),
                    [](const TRecipe& R) { return R.Mode == TRecipe::TMode::Vector; });
                const TVecFrame* Frame = nullptr;
                std::vector<bool> CurveTaken, MarkersTaken;
                if (Vectors && Pdf) {
                    if (!Drawing) {
                        Drawing = ReadVectorPage(
                            std::string_view(Pdf->Bytes().constData(), size_t(Pdf->Bytes().size())),
                            Source.Page, Source.File);
                        Figure = AnalyzeVectorPage(*Drawing);
                        FrameTaken.assign(Figure.Frames.size(), false);
                    }
                    const int f = FrameOf(*T.Input, SX, SY, Dpi, Figure, FrameTaken, p);
                    if (f < 0) {
                        O.Error
                            = Name + ": no plot frame left in the page's drawing for plot \"" + T.Name + "\"";
                        return O;
                    }
                    FrameTaken[size_t(f)] = true;
                    Frame = &Figure.Frames[size_t(f)];
                    CurveTaken.assign(Frame->Curves.size(), false);
                    MarkersTaken.assign(Frame->Markers.size(), false);
                    // The page's own axes: its numbers need not be the template's.
                    TInputState State;
                    std::string Problem;
                    if (VectorFrameCalibration(*Frame, Dpi, State, Problem))
                        In.SetState(State);
                    else
                        O.Warnings.push_back(Name + ": " + VectorFrameName(*Frame, size_t(f))
                            + " keeps the template's calibration: " + Problem);
                }
                // A recipe's points as a new series of its name, drawn in its colour.
                const auto AddFound = [&](const TRecipe& R, const std::vector<TPointF>& Found) {
                    TDataSet* S = In.AddSeries();
                    S->Name = R.Series;
                    using TPos = typename decltype(S->Points)::value_type;
                    for (const TPointF& P : Found)
                        S->Points.push_back(PositionAs<TPos>(P.x, P.y));
                    M.Colors.push_back(R.Color);
                    // Its error bars, once its points are there, as extract found them.
                    if (R.ErrorBars) {
                        Extract::TErrorBarOptions EO;
                        EO.Color = R.ErrorColor;
                        EO.Tolerance = R.ErrorTolerance;
                        EO.Region = R.ErrorRegionOn(W, H);
                        Extract::TErrorBarCount Count;
                        S->SetBounds(Extract::FindSeriesErrorBars(Image, In, *S, EO, Count));
                        if (Count.Missing > 0)
                            O.Warnings.push_back(
                                Name + ": series \"" + R.Series + "\": " + Extract::ErrorBarCountText(Count));
                    }
                };
                for (const TRecipe& R : T.Recipes) {
                    if (R.Mode == TRecipe::TMode::Vector && !Frame) {
                        // Its points came from a PDF page's drawing, which a
                        // picture does not have.
                        O.Warnings.push_back(Name + ": series \"" + R.Series
                            + "\" was read from a PDF page's drawing and is left out");
                        continue;
                    }
                    if (R.Mode == TRecipe::TMode::Vector) {
                        const std::vector<TPointF> Found
                            = VectorSeries(*Drawing, *Frame, R, Dpi, CurveTaken, MarkersTaken);
                        if (Found.empty()) {
                            O.Error = Name + ": no curve or markers of series \"" + R.Series
                                + "\"'s colour in its frame"
                                + (Template.Plots.size() > 1 ? " for plot \"" + T.Name + "\"" : "");
                            return O;
                        }
                        AddFound(R, Found);
                        continue;
                    }
                    const TRect Region = R.RegionOn(W, H, Template.Width, Template.Height);
                    std::optional<Extract::TPictureColors> Colors = ColorsOf(Region);
                    // The one run the window's panel and extract make too;
                    // bars stand on the axis this picture's labels placed.
                    TRecipe Run = R;
                    if (Baseline && R.Mode == TRecipe::TMode::Bars && R.HasBaseline)
                        Run.Baseline = *Baseline / Scale;
                    const std::vector<TPointF> Found = RunRecipe(Image, Run, Region, Scale, &Colors);
                    if (Found.empty()) {
                        O.Error = Name + ": no points found for series \"" + R.Series + "\""
                            + (Template.Plots.size() > 1 ? " of plot \"" + T.Name + "\"" : "");
                        return O;
                    }
                    // This picture's bars are named from its own labels.
                    if (R.Mode == TRecipe::TMode::Bars)
                        NameBarCategories(In, Image, R.Color, R.Tolerance, R.BarsHorizontal,
                            Run.HasBaseline ? std::optional<double>(Run.Baseline * Scale) : std::nullopt,
                            Region);
                    AddFound(R, Found);
                }
                In.Update();
            }

            std::vector<TExportPlotSource> Sources;
            for (const TMadePlot& M : Made)
                Sources.push_back({ M.Name, M.Input.get() });
            TDataExport Export(Sources);
            for (size_t p = 0; p < Made.size(); ++p) {
                TDataExport& E = p == 0 ? Export : Export.MorePlots[p - 1];
                for (size_t i = 0; i < Made[p].Colors.size(); ++i)
                    E.Entries[i].Color = Made[p].Colors[i];
            }
            Export.SaveAs(Format, OutDir + "/" + Base + ExportExtension(Format));
            if (Sessions)
                SaveSession(Picture,
                    Source.Page > 0 ? TPdfPages::PageFileName(Source.File, Source.Page) : Name, Base, Made,
                    Source, Dpi);
        } catch (const std::exception& E) {
            O.Error = E.what();
            // The picture loader's messages name the file already.
            if (O.Error.find(Name) == std::string::npos
                && O.Error.find(std::filesystem::path(Name).filename().string()) == std::string::npos)
                O.Error = Name + ": " + O.Error;
        }
        return O;
    }

private:
    const TTemplate& Template;
    std::string OutDir;
    TExportFormat Format;
    bool Sessions;
    int LockWait; // seconds, for a session another program holds
    bool AutoCalibrate;

    // The panel plot p of the template lies on: the one whose axes' corner
    // is nearest the plot's origin (scaled to the picture), else the p-th in
    // reading order; -1 when none is left.
    static int PanelOf(const TDataInput& Plot, double SX, double SY,
        const std::vector<const TAutoFrame*>& Panels, const std::vector<bool>& Taken, size_t p)
    {
        if (!Plot.OriginSet) {
            if (p < Panels.size() && !Taken[p])
                return int(p);
            for (size_t i = 0; i < Panels.size(); ++i)
                if (!Taken[i])
                    return int(i);
            return -1;
        }
        const double X = double(Plot.Origin.x) * SX, Y = double(Plot.Origin.y) * SY;
        int Best = -1;
        double BestD = 1e300;
        for (size_t i = 0; i < Panels.size(); ++i) {
            const double D = std::hypot(Panels[i]->Corner.x - X, Panels[i]->Corner.y - Y);
            if (!Taken[i] && D < BestD) {
                BestD = D;
                Best = int(i);
            }
        }
        return Best;
    }

    // A calibration read off the picture, in the input's own position type.
    static void Calibrate(const TCalibration& C, TDataInput& In)
    {
        using TPos = decltype(In.Origin);
        if (C.Shape.IsBars()) {
            // Only the value axis: the categories are counted, not calibrated.
            In.SetOrigin(PositionAs<TPos>(C.Origin.x, C.Origin.y));
            if (C.Shape.Horizontal) {
                In.SetPointX(PositionAs<TPos>(C.PointX.x, C.PointX.y));
                In.SetOriginValues(C.OriginValueX, In.OriginValueY);
                In.SetScaleX(C.ValueX);
                In.SetAxisKinds(C.KindX, In.KindY);
            } else {
                In.SetPointY(PositionAs<TPos>(C.PointY.x, C.PointY.y));
                In.SetOriginValues(In.OriginValueX, C.OriginValueY);
                In.SetScaleY(C.ValueY);
                In.SetAxisKinds(In.KindX, C.KindY);
            }
            In.SetMapping(C.Mapping);
            return;
        }
        In.SetOrigin(PositionAs<TPos>(C.Origin.x, C.Origin.y));
        In.SetPointX(PositionAs<TPos>(C.PointX.x, C.PointX.y));
        In.SetPointY(PositionAs<TPos>(C.PointY.x, C.PointY.y));
        In.SetOriginValues(C.OriginValueX, C.OriginValueY);
        In.SetScaleX(C.ValueX);
        In.SetScaleY(C.ValueY);
        In.SetAxisKinds(C.KindX, C.KindY);
        In.SetMapping(C.Mapping);
    }
    TMemoryBudget& Budget;
    // The compound-file library is not known to be safe across threads.
    mutable std::mutex SessionLock;

    // The frame of the page plot p of the template lies on: the one whose box
    // holds the plot's origin (scaled to the page), else the p-th in reading
    // order; -1 when none is left.
    static int FrameOf(const TDataInput& Plot, double SX, double SY, int Dpi, const TVecFigure& Figure,
        const std::vector<bool>& Taken, size_t p)
    {
        if (Plot.OriginSet) {
            const double X = (double(Plot.Origin.x) * SX + 0.5) * 72.0 / Dpi;
            const double Y = (double(Plot.Origin.y) * SY + 0.5) * 72.0 / Dpi;
            for (size_t f = 0; f < Figure.Frames.size(); ++f) {
                const TVecBox& B = Figure.Frames[f].Box;
                // The origin sits on the frame's edge, or just off it.
                if (!Taken[f] && X >= B.Left - 6 && X <= B.Right + 6 && Y >= B.Top - 6 && Y <= B.Bottom + 6)
                    return int(f);
            }
        }
        if (p < Figure.Frames.size() && !Taken[p])
            return int(p);
        for (size_t f = 0; f < Figure.Frames.size(); ++f)
            if (!Taken[f])
                return int(f);
        return -1;
    }

    // The curve (or marker set) of the recipe's colour in Frame that no
    // earlier recipe took: a template's series are found again on another
    // page of the same kind by their colour and order.
    static std::vector<TPointF> VectorSeries(const TVectorPage& Drawing, const TVecFrame& Frame,
        const TRecipe& R, int Dpi, std::vector<bool>& CurveTaken, std::vector<bool>& MarkersTaken)
    {
        const auto Bgr = [](uint32_t Rgb) {
            return TColor(((Rgb >> 16) & 0xFF) | (Rgb & 0xFF00) | ((Rgb & 0xFF) << 16));
        };
        std::vector<TPointF> Out;
        const auto Take = [&](const std::vector<TVecPoint>& Points) {
            for (const TVecPoint& Q : Points)
                Out.push_back(VectorToPicture(Q.X, Q.Y, Dpi));
        };
        for (size_t i = 0; i < Frame.Curves.size(); ++i)
            if (!CurveTaken[i] && Bgr(Drawing.StyleOf(Frame.Curves[i].Path).StrokeRgb) == R.Color) {
                CurveTaken[i] = true;
                Take(Drawing.PathPoints(Frame.Curves[i].Path));
                return Out;
            }
        for (size_t i = 0; i < Frame.Markers.size(); ++i) {
            const TVecStyle& St = Drawing.Styles[Frame.Markers[i].Style];
            if (!MarkersTaken[i] && Bgr(St.Filled ? St.FillRgb : St.StrokeRgb) == R.Color) {
                MarkersTaken[i] = true;
                Take(Frame.Markers[i].Centres);
                return Out;
            }
        }
        return Out;
    }

    // Source and Dpi: the PDF page the picture was drawn from, which the
    // session names as loading the page in the window does (Page 0: none).
    void SaveSession(const TPicture& Picture, const std::string& Name, const std::string& Base,
        const std::vector<TMadePlot>& Made, const TSource& Source, int Dpi) const
    {
        TMemoryPaintBox Box;
        TDocument Doc(&Box);
        // The document draws itself again on every change; the calibration
        // and the series go in before the picture, so that the picture is
        // drawn once, not once for each of them.
        // New series are marked apart from this picture and from the curves they were read off.
        const std::vector<TColor> PictureColors = MarkBackgroundColors(Picture.Image());
        for (size_t p = 0; p < Made.size(); ++p) {
            const TDataInput& In = *Made[p].Input;
            const int Index = p == 0 ? 0 : Doc.AddPlot(Made[p].Name);
            if (p == 0)
                Doc.SetPlotName(0, Made[p].Name);
            TDataInput& To = Doc.PlotInput(Index);
            CopyCalibration(In, To, 1.0, 1.0);
            for (int i = 0; i < In.SeriesCount(); ++i) {
                TDataSet* S = To.AddSeries();
                S->Name = In.GetSeries(i)->Name;
                S->Points = In.GetSeries(i)->Points;
                S->Style = NewSeriesStyle(PictureColors, To, i, Made[p].Colors[size_t(i)]);
                S->Bounds = In.GetSeries(i)->Bounds;
            }
            Doc.PlotRecipes(Index) = Template.Plots[p].Recipes;
        }
        Doc.SetPicture(Picture, std::filesystem::path(Name).filename().string(), true);
        if (Source.Page > 0) {
            // Read Vector Data in the window finds the page again through these.
            Doc.PdfFile = std::filesystem::absolute(Source.File).string();
            Doc.PdfPage = Source.Page;
            Doc.PdfDpi = Dpi;
        }
        const std::string Path = OutDir + "/" + Base + ".phs";
        // A window that has this session open would write its own over it.
        const auto FileLock = CliLockSession(Path, LockWait);
        const std::lock_guard<std::mutex> Lock(SessionLock);
        Doc.SaveToFile(Path);
    }
};

// Progress on stderr: a bar redrawn in place on a terminal, a line per
// picture otherwise (a log, a pipe, a batch system's output file).
class TProgress
{
public:
    explicit TProgress(size_t ATotal)
        : Total(ATotal)
        , Terminal(isatty(STDERR_FILENO) != 0)
    { }

    void Done(const std::string& Name, const TOutcome& O)
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        ++Count;
        std::string Text = Terminal ? "\r\033[K" : "";
        for (const std::string& W : O.Warnings)
            Text += "warning: " + W + "\n";
        if (!O.Error.empty())
            Text += "error: " + O.Error + "\n";
        else if (!Terminal)
            Text += "done " + Name + " (" + std::to_string(Count) + "/" + std::to_string(Total) + ")\n";
        if (Terminal) {
            constexpr size_t Width = 30;
            const size_t Filled = Total ? Count * Width / Total : Width;
            Text += "[" + std::string(Filled, '#') + std::string(Width - Filled, ' ') + "] "
                + std::to_string(Count) + "/" + std::to_string(Total);
            if (Count == Total)
                Text += "\r\033[K";
        }
        CliPrintErr(Text);
    }

private:
    std::mutex Mutex;
    size_t Total;
    size_t Count = 0;
    bool Terminal;
};

int JobsOption(const TCliCall& Call)
{
    if (!Call.IsSet("jobs"))
        return std::max(1, QThread::idealThreadCount());
    const std::string Text = Call.Value("jobs");
    int N = 0;
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), N);
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || N < 1 || N > 1024)
        throw TCliUsageError { "apply: -j takes a number of threads from 1 to 1024, not \"" + Text + "\"" };
    return N;
}

// Whether the paths name one existing file.
bool SameFile(const std::string& A, const std::string& B)
{
    std::error_code Error;
    return std::filesystem::equivalent(A, B, Error) && !Error;
}

int64_t MemoryBudgetOption(const TCliCall& Call)
{
    if (!Call.IsSet("memory-budget"))
        return TMemoryBudget::HalfTheMachine();
    const std::string Text = Call.Value("memory-budget");
    int64_t MB = 0;
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), MB);
    if (R.ec != std::errc() || R.ptr != Text.data() + Text.size() || MB < 1 || MB > (int64_t(1) << 30))
        throw TCliUsageError {
            "apply: --memory-budget takes a number of megabytes from 1 to 1073741824, not \"" + Text + "\""
        };
    return MB << 20;
}

} // namespace

int RunApply(const TCliCall& Call)
{
    if (!Call.IsSet("outdir"))
        throw TCliUsageError { "apply: missing --outdir DIR" };
    TExportFormat Format = TExportFormat::Csv;
    if (Call.IsSet("format")) {
        Format = ExportFormatByName(Call.Value("format"));
        if (Format == TExportFormat::None)
            throw TCliUsageError { "unknown format \"" + Call.Value("format") + "\" (" + ExportFormatNames()
                + ")" };
    }
    const int Jobs = JobsOption(Call);
    const int LockWait = CliLockWait(Call);
    TMemoryBudget Budget(MemoryBudgetOption(Call));
    const std::string OutDir = Call.Value("outdir");

    // The template's picture is never decoded: its size is in the session.
    TMemoryPaintBox Box;
    TDocument Doc(&Box);
    CliLoadSession(Doc, Call.Args[0], Call.KeepGoing, TDocument::TPictureLoading::Skip);
    TTemplate Template { {}, Doc.Width(), Doc.Height() };
    bool AnyRecipe = false;
    for (int p = 0; p < Doc.PlotCount(); ++p) {
        Template.Plots.push_back({ Doc.PlotName(p), &Doc.PlotInput(p), Doc.PlotRecipes(p) });
        AnyRecipe = AnyRecipe || !Doc.PlotRecipes(p).empty();
    }
    if (!AnyRecipe)
        throw std::runtime_error(Call.Args[0] + " holds no recipes: extract its series first");
    if (!QDir().mkpath(QString::fromLocal8Bit(OutDir.c_str())))
        throw std::runtime_error("Cannot create the folder " + OutDir);

    const std::vector<std::string> Pictures(Call.Args.begin() + 1, Call.Args.end());
    std::vector<TOutcome> Outcomes(Pictures.size());
    // Two pictures of one base name would write the same output file.
    std::map<std::string, std::string> ByBase;
    std::vector<std::string> Bases(Pictures.size());
    for (size_t i = 0; i < Pictures.size(); ++i) {
        Bases[i] = OutputBase(Pictures[i]);
        const auto [It, New] = ByBase.emplace(Bases[i], Pictures[i]);
        if (!New) {
            Outcomes[i].Error = Pictures[i] + ": its output would replace that of " + It->second;
            continue;
        }
        // Nor may an output replace a file the run reads: the template
        // (a picture of its base name with --sessions) or a picture.
        std::vector<std::string> Outputs { OutDir + "/" + Bases[i] + ExportExtension(Format) };
        if (Call.IsSet("sessions"))
            Outputs.push_back(OutDir + "/" + Bases[i] + ".phs");
        for (const std::string& Out : Outputs) {
            if (SameFile(Out, Call.Args[0]))
                Outcomes[i].Error
                    = Pictures[i] + ": its output " + Out + " would replace the template " + Call.Args[0];
            for (const std::string& Picture : Pictures)
                if (Outcomes[i].Error.empty() && SameFile(Out, Picture))
                    Outcomes[i].Error
                        = Pictures[i] + ": its output " + Out + " would replace the picture " + Picture;
        }
    }

    const TApply Apply(
        Template, OutDir, Format, Call.IsSet("sessions"), LockWait, Call.IsSet("auto-calibrate"), Budget);
    TProgress Progress(Pictures.size());
    {
        // Decoders' own complaints stay off stderr; each failure is reported once.
        TStderrFilter Filter;
        QThreadPool Pool;
        Pool.setMaxThreadCount(Jobs);
        for (size_t i = 0; i < Pictures.size(); ++i) {
            if (!Outcomes[i].Error.empty()) {
                Progress.Done(Pictures[i], Outcomes[i]);
                continue;
            }
            Pool.start([&, i] {
                Outcomes[i] = Apply.Run(Pictures[i], Bases[i]);
                Progress.Done(Pictures[i], Outcomes[i]);
            });
        }
        Pool.waitForDone();
    }

    size_t Failed = 0;
    for (const TOutcome& O : Outcomes)
        Failed += O.Error.empty() ? 0 : 1;
    CliPrintErr("apply: " + std::to_string(Pictures.size() - Failed) + " of "
        + std::to_string(Pictures.size()) + " pictures done, " + std::to_string(Failed) + " failed\n");
    return Failed ? ExitFailure : ExitOk;
}
