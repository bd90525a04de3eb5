#include "core/datadraw.h"

#include "core/palette.h"
#include "core/viewtransform.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using Int128 = __int128;

constexpr uint32_t Opaque(TColor C)
{
    return 0xFF000000u | (C & 0xFFFFFFu);
}

int32_t Clamp32(int64_t V)
{
    return int32_t(
        std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TRect Intersect(const TRect& A, const TRect& B)
{
    return { std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
        std::min(A.Bottom, B.Bottom) };
}

bool IsEmpty(const TRect& R)
{
    return R.Left >= R.Right || R.Top >= R.Bottom;
}

QRect ToQRect(const TRect& R)
{
    return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

// Rounds up; B > 0.
Int128 CeilDiv(Int128 A, Int128 B)
{
    Int128 Q = A / B;
    if (A % B != 0 && A > 0)
        ++Q;
    return Q;
}

} // namespace

// Direct access to the pixels of an Format_RGB32 image: the marks are drawn
// here rather than through QPainter, whose lines include their end pixel and
// whose rounding we do not control.
class TMarkPixels
{
public:
    explicit TMarkPixels(QImage& Image)
        : TMarkPixels(Image, { 0, 0 }, Image.width(), Image.height())
    { }
    // Window holds the pixels from At on of an image of Width x Height that
    // is not there as a whole: everything is laid out over that image, and
    // only the pixels falling inside the window are written, exactly those
    // the whole image would get there.
    TMarkPixels(QImage& Window, TPoint At, int Width, int Height)
        : W(Width)
        , H(Height)
        , X0(At.x)
        , Y0(At.y)
        , X1(int64_t(At.x) + Window.width())
        , Y1(int64_t(At.y) + Window.height())
    {
        if (W > 0 && H > 0 && Window.width() > 0 && Window.height() > 0) {
            Bits = reinterpret_cast<uint32_t*>(Window.bits());
            Stride = Window.bytesPerLine() / qsizetype(sizeof(uint32_t));
        }
    }

    // A cross of 7 x 7 pixels: move to (x - 3, y), line to (x + 4, y), and
    // the same in y, each line stopping before its end pixel.
    void Cross(TPoint P, uint32_t C)
    {
        if (!Bits)
            return;
        const int64_t x = P.x, y = P.y;
        if (y >= Y0 && y < Y1) {
            const int64_t From = std::max<int64_t>(x - TDataDraw::CrossSize, X0);
            const int64_t To = std::min<int64_t>(x + TDataDraw::CrossSize, X1 - 1);
            uint32_t* Row = Bits + (y - Y0) * Stride;
            for (int64_t i = From; i <= To; ++i)
                Row[i - X0] = C;
        }
        if (x >= X0 && x < X1) {
            const int64_t From = std::max<int64_t>(y - TDataDraw::CrossSize, Y0);
            const int64_t To = std::min<int64_t>(y + TDataDraw::CrossSize, Y1 - 1);
            for (int64_t j = From; j <= To; ++j)
                Bits[(j - Y0) * Stride + (x - X0)] = C;
        }
    }

    // The mark of Style at P. The default style is exactly Cross.
    void Mark(TPoint P, uint32_t C, const TMarkStyle& Style)
    {
        if (!Bits)
            return;
        if (Style.Shape == TMarkShape::Plus && Style.Size == TDataDraw::CrossSize * 2 + 1
            && Style.Width == 1) {
            Cross(P, C);
            return;
        }
        const int64_t x = P.x, y = P.y;
        const int64_t h = Style.Size / 2, w = Style.Width;
        // A line w pixels wide is laid from -(w - 1) / 2 to w / 2 across.
        const int64_t T0 = -(w - 1) / 2, T1 = w / 2;
        switch (Style.Shape) {
        case TMarkShape::Plus:
            for (int64_t t = T0; t <= T1; ++t)
                for (int64_t d = -h; d <= h; ++d) {
                    Put(x + d, y + t, C);
                    Put(x + t, y + d, C);
                }
            return;
        case TMarkShape::Cross:
            for (int64_t t = T0; t <= T1; ++t)
                for (int64_t d = -h; d <= h; ++d) {
                    Put(x + d + t, y + d, C);
                    Put(x + d + t, y - d, C);
                }
            return;
        default:
            break;
        }
        // Outlines w pixels thick, inward from the mark's edge.
        const double Outer = (double(h) + 0.5) * (double(h) + 0.5);
        const double InnerR = std::max(double(h - w) + 0.5, 0.0);
        const double Inner = double(h - w) + 0.5 < 0 ? -1.0 : InnerR * InnerR;
        for (int64_t dy = -h; dy <= h; ++dy)
            for (int64_t dx = -h; dx <= h; ++dx) {
                bool On = false;
                if (Style.Shape == TMarkShape::Square)
                    On = std::max(std::llabs(dx), std::llabs(dy)) > h - w;
                else if (Style.Shape == TMarkShape::Diamond) {
                    const int64_t D = std::llabs(dx) + std::llabs(dy);
                    On = D <= h && D > h - w;
                } else {
                    const double R2 = double(dx * dx + dy * dy);
                    On = R2 <= Outer && R2 > Inner;
                }
                if (On)
                    Put(x + dx, y + dy, C);
            }
    }

    void Put(int64_t x, int64_t y, uint32_t C)
    {
        if (x >= X0 && x < X1 && y >= Y0 && y < Y1)
            Bits[(y - Y0) * Stride + (x - X0)] = C;
    }

    // Move to (X0, Y0), line to (X1, Y1): the end points are rounded to the
    // nearest integer, halves to even, and the end pixel is not drawn.
    void Line(double X0, double Y0, double X1, double Y1, uint32_t C)
    {
        if (!Bits)
            return;
        X0 = std::nearbyint(X0);
        Y0 = std::nearbyint(Y0);
        X1 = std::nearbyint(X1);
        Y1 = std::nearbyint(Y1);
        if (!std::isfinite(X0) || !std::isfinite(Y0) || !std::isfinite(X1) || !std::isfinite(Y1))
            return;
        // The segment arithmetic is exact for end points up to 2^40. Beyond
        // that (an almost vertical axis reaches ~10^19) the double end points
        // are coarser than a pixel anyway, so the segment is first cut to a
        // box 2^24 pixels around the image, which moves its pixels inside the
        // image by far less than one.
        constexpr double Exact = 1099511627776.0;
        if (std::fabs(X0) > Exact || std::fabs(Y0) > Exact || std::fabs(X1) > Exact
            || std::fabs(Y1) > Exact) {
            if (!Shorten(X0, Y0, X1, Y1))
                return;
        }
        Segment(int64_t(X0), int64_t(Y0), int64_t(X1), int64_t(Y1), C);
    }

private:
    int W;
    int H;
    // The window, Right and Bottom exclusive, inside 0 .. W, 0 .. H.
    int64_t X0, Y0, X1, Y1;
    uint32_t* Bits = nullptr;
    qsizetype Stride = 0;

    bool Shorten(double& X0, double& Y0, double& X1, double& Y1) const
    {
        const long double Margin = 16777216.0L;
        const long double Lo[2] = { -Margin, -Margin };
        const long double Hi[2] = { W + Margin, H + Margin };
        const long double P[2] = { X0, Y0 };
        const long double D[2] = { (long double)X1 - X0, (long double)Y1 - Y0 };
        long double T0 = 0, T1 = 1;
        for (int k = 0; k < 2; ++k) {
            if (D[k] == 0) {
                if (P[k] < Lo[k] || P[k] > Hi[k])
                    return false;
                continue;
            }
            long double A = (Lo[k] - P[k]) / D[k], B = (Hi[k] - P[k]) / D[k];
            if (A > B)
                std::swap(A, B);
            T0 = std::max(T0, A);
            T1 = std::min(T1, B);
        }
        if (T0 > T1)
            return false;
        // Only an end outside the box moves, and it stays outside the image,
        // so the rule that the end pixel is left out still holds.
        const double NX0 = T0 > 0 ? double(std::nearbyint(P[0] + T0 * D[0])) : X0;
        const double NY0 = T0 > 0 ? double(std::nearbyint(P[1] + T0 * D[1])) : Y0;
        const double NX1 = T1 < 1 ? double(std::nearbyint(P[0] + T1 * D[0])) : X1;
        const double NY1 = T1 < 1 ? double(std::nearbyint(P[1] + T1 * D[1])) : Y1;
        X0 = NX0;
        Y0 = NY0;
        X1 = NX1;
        Y1 = NY1;
        return true;
    }

    // Bresenham from (x0, y0) towards (x1, y1), end pixel excluded. Step i
    // along the major axis (0 <= i < n) has the minor offset
    // floor((2 i m + n - 1) / 2n): i m / n rounded, halves towards the start,
    // as the classic error-term loop does. Only the steps that land inside the
    // image are visited, found in closed form, so a steep line far outside
    // costs nothing.
    void Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t C)
    {
        const int64_t dx = x1 - x0, dy = y1 - y0;
        const bool XMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
        const int64_t a0 = XMajor ? x0 : y0, b0 = XMajor ? y0 : x0;
        const int64_t da = XMajor ? dx : dy, db = XMajor ? dy : dx;
        const int64_t AMin = XMajor ? X0 : Y0, AEnd = XMajor ? X1 : Y1;
        const int64_t BMin = XMajor ? Y0 : X0, BEnd = XMajor ? Y1 : X1;
        const int64_t n = da < 0 ? -da : da;
        const int64_t m = db < 0 ? -db : db;
        if (n == 0)
            return;
        const int64_t sa = da > 0 ? 1 : -1, sb = db >= 0 ? 1 : -1;

        // Steps whose major coordinate lies in AMin .. AEnd - 1.
        Int128 Lo = 0, Hi = n - 1;
        if (sa > 0) {
            Lo = std::max<Int128>(Lo, Int128(AMin) - a0);
            Hi = std::min<Int128>(Hi, Int128(AEnd) - 1 - a0);
        } else {
            Lo = std::max<Int128>(Lo, Int128(a0) - (AEnd - 1));
            Hi = std::min<Int128>(Hi, Int128(a0) - AMin);
        }
        // Steps whose minor offset q keeps the minor coordinate in BMin .. BEnd - 1.
        const Int128 QLo = sb > 0 ? Int128(BMin) - b0 : Int128(b0) - (BEnd - 1);
        const Int128 QHi = sb > 0 ? Int128(BEnd) - 1 - b0 : Int128(b0) - BMin;
        const Int128 K = n - 1;
        if (m == 0) {
            if (QLo > 0 || QHi < 0)
                return;
        } else {
            Lo = std::max<Int128>(Lo, CeilDiv(2 * Int128(n) * QLo - K, 2 * Int128(m)));
            Hi = std::min<Int128>(Hi, CeilDiv(2 * Int128(n) * (QHi + 1) - K, 2 * Int128(m)) - 1);
        }
        if (Lo > Hi)
            return;

        const Int128 X = 2 * Lo * m + K;
        int64_t q = int64_t(X / (2 * Int128(n)));
        int64_t r = int64_t(X % (2 * Int128(n)));
        const int64_t First = int64_t(Lo), Last = int64_t(Hi);
        for (int64_t i = First; i <= Last; ++i) {
            const int64_t a = a0 + sa * i, b = b0 + sb * q;
            if (XMajor)
                Bits[(b - Y0) * Stride + (a - X0)] = C;
            else
                Bits[(a - Y0) * Stride + (b - X0)] = C;
            r += 2 * m;
            if (r >= 2 * n) {
                r -= 2 * n;
                ++q;
            }
        }
    }
};

namespace {

// How far the Y axis leans, in x per y: square to the X axis, or with the
// affine mapping the line through the clicked Y axis point, the one the
// values follow. Until that point is set (a polar plot whose ray of angle 0
// is the default), square.
double YAxisSlope(const TDataInput& In)
{
    if (In.Mapping == TMapping::Affine && In.PointYSet && In.PointY.y != In.Origin.y)
        return double(int64_t(In.PointY.x) - In.Origin.x) / double(int64_t(In.PointY.y) - In.Origin.y);
    return std::tan(In.Alpha);
}

} // namespace

// ---- TTargetView ----

void TTargetView::Show(const QImage* ABuffer, TPoint ATopLeft)
{
    Buffer = ABuffer;
    TopLeft = ATopLeft;
    Marks.clear();
}

void TTargetView::Invert(const TRect& R)
{
    Marks.push_back(R);
}

void TTargetView::Compose(QPainter& P, const TRect& Exposed) const
{
    if (IsEmpty(Exposed))
        return;
    P.save();
    if (Buffer && !Buffer->isNull()) {
        const TRect Placed { TopLeft.x, TopLeft.y, Clamp32(int64_t(TopLeft.x) + Buffer->width()),
            Clamp32(int64_t(TopLeft.y) + Buffer->height()) };
        const TRect Part = Intersect(Placed, Exposed);
        if (!IsEmpty(Part)) {
            P.setCompositionMode(QPainter::CompositionMode_Source);
            const TRect Source { Part.Left - TopLeft.x, Part.Top - TopLeft.y, Part.Right - TopLeft.x,
                Part.Bottom - TopLeft.y };
            P.drawImage(QPoint(Part.Left, Part.Top), *Buffer, ToQRect(Source));
        }
    }
    P.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const TRect& M : Marks)
        PaintHighlight(P, M, Exposed);
    P.restore();
}

void PaintHighlight(QPainter& P, const TRect& Square, const TRect& Clip)
{
    const auto Frame = [&](const TRect& F, const QColor& C) {
        if (IsEmpty(F))
            return;
        const TRect Sides[] = { { F.Left, F.Top, F.Right, Clamp32(int64_t(F.Top) + 1) },
            { F.Left, Clamp32(int64_t(F.Bottom) - 1), F.Right, F.Bottom },
            { F.Left, F.Top, Clamp32(int64_t(F.Left) + 1), F.Bottom },
            { Clamp32(int64_t(F.Right) - 1), F.Top, F.Right, F.Bottom } };
        for (const TRect& S : Sides) {
            const TRect Part = Intersect(S, Clip);
            if (!IsEmpty(Part))
                P.fillRect(ToQRect(Part), C);
        }
    };
    Frame(Square, QColor(0, 0, 0));
    Frame({ Clamp32(int64_t(Square.Left) + 1), Clamp32(int64_t(Square.Top) + 1),
              Clamp32(int64_t(Square.Right) - 1), Clamp32(int64_t(Square.Bottom) - 1) },
        QColor(255, 255, 255));
}

// ---- TImageTarget ----

TImageTarget::TImageTarget(int AWidth, int AHeight, TColor ABackground)
    : Width(AWidth)
    , Height(AHeight)
    , Background(ABackground)
{ }

void TImageTarget::ShowBuffer(const QImage* Buffer, TPoint TopLeft)
{
    View.Show(Buffer, TopLeft);
    ++ShowCount;
}

void TImageTarget::InvertRect(const TRect& R)
{
    View.Invert(R);
}

QImage TImageTarget::Image() const
{
    QImage Result(std::max(Width, 0), std::max(Height, 0), QImage::Format_RGB32);
    if (Result.isNull())
        return Result;
    Result.fill(Opaque(Background));
    QPainter P(&Result);
    View.Compose(P, { 0, 0, Width, Height });
    return Result;
}

// ---- TDataDraw ----

TDataDraw::TDataDraw(TDataInput* AInput, TDrawTarget* ATarget, const TRect& ABounds)
    : Input(AInput)
    , Target(ATarget)
    , Bounds(ABounds)
{
    std::copy(std::begin(SeriesPalette), std::end(SeriesPalette), Colors.begin());
    if (Input)
        Input->Draw = this;
}

TDataDraw::~TDataDraw()
{
    // The input would otherwise keep calling a renderer that is gone, and
    // the target would keep painting from a freed image.
    if (Input && Input->Draw == this)
        Input->Draw = nullptr;
    if (Target)
        Target->ShowBuffer(nullptr, { Bounds.Left, Bounds.Top });
}

TColor TDataDraw::SeriesDrawColor(const TDataInput& In, int i) const
{
    if (i >= 0 && i < In.SeriesCount() && In.GetSeries(i)->Style.HasColor)
        return In.GetSeries(i)->Style.Color;
    return GetColor(i);
}

int TDataDraw::MarkReach() const
{
    int Reach = CrossSize;
    const auto Look = [&Reach](const TDataInput& In) {
        for (int i = 0; i < In.SeriesCount(); ++i)
            Reach = std::max(Reach, In.GetSeries(i)->Style.Reach());
    };
    if (Input)
        Look(*Input);
    for (const TOtherPlot& O : Others)
        if (O.Input)
            Look(*O.Input);
    return Reach;
}

TColor TDataDraw::GetColor(int i) const
{
    const int N = ColorCount();
    return Colors[size_t(((i % N) + N) % N)];
}

void TDataDraw::SetBounds(const TRect& R)
{
    Bounds = R;
    Redraw();
}

void TDataDraw::Paint()
{
    if (Target)
        Target->ShowBuffer(&Buffer, { Bounds.Left, Bounds.Top });
}

void TDataDraw::SetOtherPlots(std::vector<TOtherPlot> AOthers)
{
    Others = std::move(AOthers);
    OtherMarks.assign(Others.size(), TMarkIndex());
}

TColor TDataDraw::PlotColor(TColor C, int Plot)
{
    // Dark tints: mixed with the bright series colours they stay apart from
    // the current plot's and readable on a white picture.
    static constexpr TColor Tints[] = { RGBColor(0, 96, 96), RGBColor(112, 64, 16), RGBColor(64, 64, 64),
        RGBColor(96, 96, 0), RGBColor(32, 32, 112), RGBColor(96, 0, 64) };
    const TColor T = Tints[size_t(Plot) % std::size(Tints)];
    return RGBColor((ColorRed(C) + ColorRed(T)) / 2, (ColorGreen(C) + ColorGreen(T)) / 2,
        (ColorBlue(C) + ColorBlue(T)) / 2);
}

uint32_t TDataDraw::DrawColor(TColor C, int Plot) const
{
    return Opaque(Plot < 0 ? C : PlotColor(C, Plot));
}

namespace {

// The error bars of In's series under their marks: a line from end to end
// and a cap 7 pixels wide at each end. Pixel maps a picture position to the
// target's pixel; Color gives series i's colour. Only series that have
// error bars cost anything.
template <class FPixel, class FColor>
void DrawErrorBars(TMarkPixels& Px, const TDataInput& In, FPixel&& Pixel, FColor&& Color)
{
    for (int i = 0; i < In.SeriesCount(); ++i) {
        const TDataSet& S = *In.GetSeries(i);
        if (S.Bounds.empty() || !S.HasBounds())
            continue;
        const uint32_t C = Color(i);
        for (int j = 0; j < S.Count(); ++j) {
            const TErrorBound B = S.GetBound(j);
            if (!B.Set)
                continue;
            const TPoint A = Pixel(B.Low), Z = Pixel(B.High);
            Px.Line(A.x, A.y, Z.x, Z.y, C);
            Px.Line(double(A.x) - 3, A.y, double(A.x) + 4, A.y, C);
            Px.Line(double(Z.x) - 3, Z.y, double(Z.x) + 4, Z.y, C);
        }
    }
}

} // namespace

void TDataDraw::DrawMarks(TMarkPixels& Px, const TRect* Only) const
{
    for (size_t k = 0; k < Others.size(); ++k)
        DrawPlotMarks(Px, Only, *Others[k].Input, OtherMarks[k], Others[k].Plot);
    DrawPlotMarks(Px, Only, *Input, Marks, -1);
}

void TDataDraw::DrawPlotMarks(
    TMarkPixels& Px, const TRect* Only, const TDataInput& In, const TMarkIndex& Index, int Plot) const
{
    // Only the current plot has a point left out.
    const int HidSer = Plot < 0 ? HiddenSer : -1;
    const int HidIdx = Plot < 0 ? HiddenIdx : -1;
    // Exact positions are drawn at their nearest pixel, by the same pixel
    // rules as whole ones.
    const TPoint Origin = RoundPoint(In.Origin);
    const uint32_t Mark = DrawColor(MarkColor, Plot);
    if (In.OriginSet)
        Px.Cross(Origin, Mark);
    if (In.PointXSet)
        Px.Cross(RoundPoint(In.PointX), Mark);
    if (In.PointYSet)
        Px.Cross(RoundPoint(In.PointY), Mark);

    if (In.IsComplete()) {
        const double ox = Origin.x, oy = Origin.y, a = In.Alpha;
        const double w = Buffer.width(), h = Buffer.height();
        const double t = std::tan(-a);
        Px.Line(0, oy - t * ox, w, oy + t * (w - ox), DrawColor(AxisColor, Plot));
        const double u = YAxisSlope(In);
        Px.Line(ox - u * oy, 0, ox + u * (h - oy), h, DrawColor(AxisColor, Plot));
    }

    // Whole lines, each pixel as the whole image has it, in every redraw.
    DrawErrorBars(
        Px, In, [](TPointF P) { return RoundPoint(P); },
        [&](int i) { return DrawColor(SeriesDrawColor(In, i), Plot); });
    if (!Only) {
        for (int i = 0; i < In.SeriesCount(); ++i) {
            const uint32_t C = DrawColor(SeriesDrawColor(In, i), Plot);
            const TMarkStyle& Style = In.GetSeries(i)->Style;
            const std::vector<TPointF>& Points = In.GetSeries(i)->Points;
            for (size_t j = 0; j < Points.size(); ++j)
                if (!(i == HidSer && int(j) == HidIdx))
                    Px.Mark(RoundPoint(Points[j]), C, Style);
        }
        return;
    }
    // Only the marks reaching into the area, found by place, in the same
    // order as above.
    const int64_t Reach = MarkReach();
    const TRect Look { Clamp32(int64_t(Only->Left) - Reach), Clamp32(int64_t(Only->Top) - Reach),
        Clamp32(int64_t(Only->Right) + Reach), Clamp32(int64_t(Only->Bottom) + Reach) };
    Index.ForEachIn(Look, [&](const TMarkIndex::TEntry& E) {
        if (E.Series == HidSer && E.Index == HidIdx)
            return;
        if (E.Series < 0 || E.Series >= In.SeriesCount())
            return;
        Px.Mark(
            RoundPoint(E.At), DrawColor(SeriesDrawColor(In, E.Series), Plot), In.GetSeries(E.Series)->Style);
    });
}

void TDataDraw::RedrawArea(const TRect& R)
{
    const TRect A = Intersect(R, { 0, 0, Buffer.width(), Buffer.height() });
    if (!Input || Buffer.format() != QImage::Format_RGB32 || IsEmpty(A))
        return;
    // The area laid out on its own, as Redraw lays out the whole image,
    // then put in place.
    QImage Part(A.Right - A.Left, A.Bottom - A.Top, QImage::Format_RGB32);
    if (Part.isNull())
        return;
    Part.fill(Opaque(RGBColor(255, 255, 255)));
    const TRect Whole { -A.Left, -A.Top, Buffer.width() - A.Left, Buffer.height() - A.Top };
    if (OnDrawBackground) {
        OnDrawBackground(this, Part, Whole);
        if (Part.format() != QImage::Format_RGB32)
            Part.convertTo(QImage::Format_RGB32);
    }
    TMarkPixels Px(Part, { A.Left, A.Top }, Buffer.width(), Buffer.height());
    DrawMarks(Px, &A);
    if (OnDrawForeground)
        OnDrawForeground(this, Part, Whole);
    if (Part.format() != QImage::Format_RGB32)
        Part.convertTo(QImage::Format_RGB32);
    const size_t Bytes = size_t(Part.width()) * sizeof(uint32_t);
    for (int y = 0; y < Part.height(); ++y)
        std::memcpy(
            Buffer.scanLine(A.Top + y) + size_t(A.Left) * sizeof(uint32_t), Part.constScanLine(y), Bytes);
    // Drags without a rebuild between them would grow the log without end:
    // past a few, the views made before it renew everything.
    if (PatchLog.size() >= 64) {
        PatchLog.clear();
        KeyAtRedraw = Buffer.cacheKey();
        return;
    }
    PatchLog.push_back({ A, Buffer.cacheKey() });
}

std::optional<TRect> TDataDraw::CrossRect(int Series, int Index) const
{
    if (!Input || Series < 0 || Series >= Input->SeriesCount() || Index < 0
        || Index >= Input->GetSeries(Series)->Count())
        return std::nullopt;
    const TPoint P = RoundPoint(Input->GetSeries(Series)->GetPoint(Index));
    const int64_t Reach = std::max(int64_t(CrossSize), int64_t(Input->GetSeries(Series)->Style.Reach()));
    return TRect { Clamp32(int64_t(P.x) - Reach), Clamp32(int64_t(P.y) - Reach),
        Clamp32(int64_t(P.x) + Reach + 1), Clamp32(int64_t(P.y) + Reach + 1) };
}

void TDataDraw::HidePoint(int Series, int Index)
{
    if (Series < 0 || Index < 0)
        Series = Index = -1;
    if (Series == HiddenSer && Index == HiddenIdx)
        return;
    const std::optional<TRect> Was = CrossRect(HiddenSer, HiddenIdx);
    HiddenSer = Series;
    HiddenIdx = Index;
    const std::optional<TRect> Now = CrossRect(HiddenSer, HiddenIdx);
    if (!Was && !Now)
        return;
    // Only the crosses' squares are laid out again: the picture's size does
    // not count.
    if (Was)
        RedrawArea(*Was);
    if (Now)
        RedrawArea(*Now);
    PaintSelection();
}

namespace {

bool AnyBounds(const TDataInput& In)
{
    for (int i = 0; i < In.SeriesCount(); ++i)
        if (!In.GetSeries(i)->Bounds.empty())
            return true;
    return false;
}

} // namespace

TRect TDataDraw::MarkArea(int Series, TPointF At) const
{
    const TPoint P = RoundPoint(At);
    const int64_t Reach = std::max(int64_t(CrossSize), int64_t(Input->GetSeries(Series)->Style.Reach()));
    return TRect { Clamp32(int64_t(P.x) - Reach), Clamp32(int64_t(P.y) - Reach),
        Clamp32(int64_t(P.x) + Reach + 1), Clamp32(int64_t(P.y) + Reach + 1) };
}

bool TDataDraw::RedrawPoints(int Series, int First, int Last, TPointChange Change)
{
    // Beyond these a rebuild costs about what the squares would.
    constexpr int MostPoints = 64;
    constexpr size_t MostAdded = 4096;
    if (!Input || Buffer.isNull() || Buffer.format() != QImage::Format_RGB32 || HiddenSer >= 0
        || BoundsAtRedraw || Input->SeriesCount() != SeriesAtRedraw || Series < 0
        || Series >= Input->SeriesCount() || First < 0 || Last < First || Last - First >= MostPoints
        || Marks.AddedCount() + size_t(Last - First + 1) > MostAdded || AnyBounds(*Input))
        return false;
    const TDataSet& S = *Input->GetSeries(Series);
    // Every point told of must be where the change says, before anything is
    // drawn.
    for (int i = First; i <= Last; ++i) {
        const bool Indexed = Marks.Find(Series, i).has_value();
        const bool Now = i < S.Count();
        if (Change == TPointChange::Inserted      ? (Indexed || !Now || Last != S.Count() - 1)
                : Change == TPointChange::Removed ? (!Indexed || First != S.Count())
                                                  : (!Indexed || !Now))
            return false;
    }
    std::vector<TRect> Areas;
    for (int i = First; i <= Last; ++i) {
        if (const std::optional<TPointF> Was = Marks.Find(Series, i)) {
            Areas.push_back(MarkArea(Series, *Was));
            Marks.Kill(Series, i);
        }
        if (Change != TPointChange::Removed) {
            const TPointF Now = S.GetPoint(i);
            Marks.Add({ Now, int32_t(Series), int32_t(i) });
            Areas.push_back(MarkArea(Series, Now));
        }
    }
    RedrawPending = false;
    for (const TRect& A : Areas)
        RedrawArea(A);
    if (Target)
        for (const TRect& A : Areas)
            Target->ShowArea(&Buffer, { Bounds.Left, Bounds.Top }, A);
    if (SelSeries >= 0)
        PaintSelection();
    return true;
}

void TDataDraw::Redraw()
{
    if (!Input)
        return;
    if (Deferred) {
        RedrawPending = true;
        return;
    }
    RedrawPending = false;
    ++RedrawCount;
    SeriesAtRedraw = Input->SeriesCount();
    BoundsAtRedraw = AnyBounds(*Input);
    const int64_t W = std::max<int64_t>(0, int64_t(Bounds.Right) - Bounds.Left);
    const int64_t H = std::max<int64_t>(0, int64_t(Bounds.Bottom) - Bounds.Top);
    if (Buffer.width() != W || Buffer.height() != H || Buffer.format() != QImage::Format_RGB32) {
        // A size the image cannot take leaves an empty buffer: nothing is drawn.
        const bool Fits
            = W > 0 && H > 0 && W <= std::numeric_limits<int>::max() && H <= std::numeric_limits<int>::max();
        Buffer = Fits ? QImage(int(W), int(H), QImage::Format_RGB32) : QImage();
    }
    if (Buffer.isNull()) {
        Paint();
        return;
    }

    if (!(BackgroundOpaque && OnDrawBackground))
        Buffer.fill(Opaque(RGBColor(255, 255, 255)));
    const TRect Whole { 0, 0, Buffer.width(), Buffer.height() };
    if (OnDrawBackground) {
        OnDrawBackground(this, Buffer, Whole);
        if (Buffer.format() != QImage::Format_RGB32)
            Buffer.convertTo(QImage::Format_RGB32);
    }

    TMarkPixels Px(Buffer);
    DrawMarks(Px, nullptr);

    if (OnDrawForeground)
        OnDrawForeground(this, Buffer, { 0, 0, Buffer.width(), Buffer.height() });
    Marks.Build(*Input, Buffer.width(), Buffer.height());
    OtherMarks.resize(Others.size());
    for (size_t k = 0; k < Others.size(); ++k)
        OtherMarks[k].Build(*Others[k].Input, Buffer.width(), Buffer.height());
    PatchLog.clear();
    KeyAtRedraw = Buffer.cacheKey();
    Paint();
}

void TDataDraw::DrawCross(TPointF P, TColor Color)
{
    if (Buffer.format() != QImage::Format_RGB32)
        return;
    TMarkPixels Px(Buffer);
    Px.Cross(RoundPoint(P), Opaque(Color));
}

TRect TDataDraw::MarkRect(TPointF Exact)
{
    const TPoint P = RoundPoint(Exact);
    const int64_t Half = 2 * CrossSize;
    return { Clamp32(int64_t(P.x) - Half), Clamp32(int64_t(P.y) - Half), Clamp32(int64_t(P.x) + Half),
        Clamp32(int64_t(P.y) + Half) };
}

void TDataDraw::InvertMark(TDrawTarget& C, TPointF P) const
{
    C.InvertRect(MarkRect(P));
}

void TDataDraw::PaintSelection()
{
    Paint();
    if (!Target || !Input)
        return;
    if (SelSeries < 0 || SelSeries >= Input->SeriesCount() || SelLast < 0)
        return;
    // The run was clamped when it was set; clamp again in case the series
    // has lost points since.
    const TDataSet& S = *Input->GetSeries(SelSeries);
    const int Last = std::min(SelLast, S.Count() - 1);
    for (int j = std::max(SelFirst, 0); j <= Last; ++j)
        InvertMark(*Target, S.GetPoint(j));
}

void TDataDraw::SetSelection(int Series, int First, int Last)
{
    if (!Input || Series < 0 || Series >= Input->SeriesCount()) {
        SelSeries = -1;
        SelFirst = -1;
        SelLast = -1;
    } else {
        SelSeries = Series;
        SelFirst = std::max(0, First);
        SelLast = std::min(Input->GetSeries(Series)->Count() - 1, Last);
    }
    PaintSelection();
}

// ---- Zoomed marks ----

namespace {

[[maybe_unused]] TPointF Exact(const TPoint& P)
{
    return { double(P.x), double(P.y) };
}
[[maybe_unused]] TPointF Exact(const TPointF& P)
{
    return P;
}

// The view pixel P falls on, relative to the canvas, held inside 32 bits (a
// mark that far off draws nothing anyway).
TPoint CanvasPixel(const TViewTransform& T, TPointF P, TPoint CanvasAt)
{
    return { Clamp32(T.ViewColumn(P.x) - CanvasAt.x), Clamp32(T.ViewRow(P.y) - CanvasAt.y) };
}

} // namespace

void TDataDraw::DrawZoomedMarks(QImage& Canvas, TPoint CanvasAt, const TViewTransform& T) const
{
    if (!Input || Canvas.format() != QImage::Format_RGB32 || Canvas.isNull())
        return;
    // The picture area within the canvas: marks never reach beyond it, as
    // at 100 % they never leave the image.
    const TRect Area = T.PictureArea(Bounds.Width(), Bounds.Height());
    const int64_t L = std::max<int64_t>(Area.Left, CanvasAt.x);
    const int64_t Tp = std::max<int64_t>(Area.Top, CanvasAt.y);
    const int64_t R = std::min<int64_t>(Area.Right, int64_t(CanvasAt.x) + Canvas.width());
    const int64_t B = std::min<int64_t>(Area.Bottom, int64_t(CanvasAt.y) + Canvas.height());
    if (L >= R || Tp >= B)
        return;
    // The clipped part as an image of its own over the canvas's pixels.
    uchar* Bits = Canvas.bits() + (Tp - CanvasAt.y) * Canvas.bytesPerLine() + (L - CanvasAt.x) * 4;
    QImage Part(Bits, int(R - L), int(B - Tp), Canvas.bytesPerLine(), QImage::Format_RGB32);
    const TPoint PartAt { int32_t(L), int32_t(Tp) };
    TMarkPixels Px(Part);

    // The picture pixels whose marks can reach into the part.
    const int64_t Reach = MarkReach() + 1;
    const TRect Look { Clamp32(T.PictureColumn(L - Reach) - 1), Clamp32(T.PictureRow(Tp - Reach) - 1),
        Clamp32(T.PictureColumn(R + Reach) + 2), Clamp32(T.PictureRow(B + Reach) + 2) };
    for (size_t k = 0; k < Others.size() && k < OtherMarks.size(); ++k)
        DrawZoomedPlot(Px, PartAt, Area, L, Tp, Look, T, *Others[k].Input, OtherMarks[k], Others[k].Plot);
    DrawZoomedPlot(Px, PartAt, Area, L, Tp, Look, T, *Input, Marks, -1);
}

void TDataDraw::DrawZoomedPlot(TMarkPixels& Px, TPoint PartAt, const TRect& Area, int64_t L, int64_t Tp,
    const TRect& Look, const TViewTransform& T, const TDataInput& In, const TMarkIndex& Index, int Plot) const
{
    const int HidSer = Plot < 0 ? HiddenSer : -1;
    const int HidIdx = Plot < 0 ? HiddenIdx : -1;
    const uint32_t Mark = DrawColor(MarkColor, Plot);
    if (In.OriginSet)
        Px.Cross(CanvasPixel(T, Exact(In.Origin), PartAt), Mark);
    if (In.PointXSet)
        Px.Cross(CanvasPixel(T, Exact(In.PointX), PartAt), Mark);
    if (In.PointYSet)
        Px.Cross(CanvasPixel(T, Exact(In.PointY), PartAt), Mark);

    if (In.IsComplete()) {
        // The same two lines as at 100 %, through the origin's view pixel
        // centre, across the whole picture area: laid out there and only
        // then moved onto the part, so that every part (a tile, an exposed
        // strip) shows the same pixels of them.
        const TPointF O = Exact(In.Origin);
        const QPointF V = T.PictureToView(O);
        const double ox = V.x() - 0.5 - double(Area.Left), oy = V.y() - 0.5 - double(Area.Top), a = In.Alpha;
        const double w = Area.Width(), h = Area.Height();
        const double t = std::tan(-a);
        const double u = YAxisSlope(In);
        const double Dx = double(int64_t(Area.Left) - L), Dy = double(int64_t(Area.Top) - Tp);
        Px.Line(Dx, std::nearbyint(oy - t * ox) + Dy, w + Dx, std::nearbyint(oy + t * (w - ox)) + Dy,
            DrawColor(AxisColor, Plot));
        Px.Line(std::nearbyint(ox - u * oy) + Dx, Dy, std::nearbyint(ox + u * (h - oy)) + Dx, h + Dy,
            DrawColor(AxisColor, Plot));
    }

    // The mapping of CanvasPixel, written out: a zoomed-out view of a dense
    // picture draws tens of thousands of crosses per repaint.
    const double Z = T.Zoom(), Ox = T.Offset().x() - PartAt.x, Oy = T.Offset().y() - PartAt.y;
    std::vector<uint32_t> SeriesColors(size_t(std::max(In.SeriesCount(), 0)));
    for (size_t i = 0; i < SeriesColors.size(); ++i)
        SeriesColors[i] = DrawColor(SeriesDrawColor(In, int(i)), Plot);
    DrawErrorBars(
        Px, In, [&](TPointF P) { return CanvasPixel(T, Exact(P), PartAt); },
        [&](int i) { return SeriesColors[size_t(i)]; });
    Index.ForEachIn(Look, [&](const TMarkIndex::TEntry& E) {
        const double X = std::floor((E.At.x + 0.5) * Z + Ox), Y = std::floor((E.At.y + 0.5) * Z + Oy);
        if (!(std::fabs(X) < 1e9 && std::fabs(Y) < 1e9))
            return;
        if (E.Series == HidSer && E.Index == HidIdx)
            return;
        if (size_t(E.Series) < SeriesColors.size())
            Px.Mark(
                { int32_t(X), int32_t(Y) }, SeriesColors[size_t(E.Series)], In.GetSeries(E.Series)->Style);
    });
}

std::vector<TRect> TDataDraw::ZoomedSelection(const TViewTransform& T) const
{
    std::vector<TRect> Squares;
    if (!Input || SelSeries < 0 || SelSeries >= Input->SeriesCount() || SelLast < 0)
        return Squares;
    const TDataSet& S = *Input->GetSeries(SelSeries);
    const int Last = std::min(SelLast, S.Count() - 1);
    const int64_t Half = 2 * CrossSize;
    for (int j = std::max(SelFirst, 0); j <= Last; ++j) {
        const TPointF P = Exact(S.Points[size_t(j)]);
        const int64_t X = T.ViewColumn(P.x), Y = T.ViewRow(P.y);
        Squares.push_back({ Clamp32(X - Half), Clamp32(Y - Half), Clamp32(X + Half), Clamp32(Y + Half) });
    }
    return Squares;
}

void TDataDraw::InvertZoomedSelection(QImage& Canvas, TPoint CanvasAt, const TViewTransform& T) const
{
    if (Canvas.format() != QImage::Format_RGB32 || Canvas.isNull())
        return;
    const std::vector<TRect> Squares = ZoomedSelection(T);
    if (Squares.empty())
        return;
    QPainter P(&Canvas);
    P.translate(-CanvasAt.x, -CanvasAt.y);
    const TRect Clip { CanvasAt.x, CanvasAt.y, Clamp32(int64_t(CanvasAt.x) + Canvas.width()),
        Clamp32(int64_t(CanvasAt.y) + Canvas.height()) };
    for (const TRect& M : Squares)
        PaintHighlight(P, M, Clip);
}
