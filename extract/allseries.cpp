#include "extract/allseries.h"

#include "extract/colormatch.h"
#include "extract/dominantcolors.h"
#include "extract/markerextract.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QPainter>
#include <QPainterPath>

namespace Extract {

namespace {

struct TNamed
{
    const char* Name;
    int R, G, B;
};

// Plain colours and the usual plotting palettes' versions of them.
constexpr TNamed Palette[] = {
    { "black", 0, 0, 0 },
    { "grey", 128, 128, 128 },
    { "light grey", 200, 200, 200 },
    { "white", 255, 255, 255 },
    { "red", 255, 0, 0 },
    { "red", 214, 39, 40 },
    { "red", 220, 30, 30 },
    { "dark red", 139, 0, 0 },
    { "orange", 255, 127, 14 },
    { "orange", 255, 165, 0 },
    { "yellow", 255, 215, 0 },
    { "yellow", 255, 255, 0 },
    { "olive", 128, 128, 0 },
    { "olive", 188, 189, 34 },
    { "green", 0, 128, 0 },
    { "green", 44, 160, 44 },
    { "green", 0, 200, 0 },
    { "light green", 144, 238, 144 },
    { "dark green", 0, 80, 0 },
    { "teal", 0, 128, 128 },
    { "cyan", 0, 255, 255 },
    { "cyan", 23, 190, 207 },
    { "blue", 0, 0, 255 },
    { "blue", 31, 119, 180 },
    { "blue", 0, 0, 230 },
    { "navy", 0, 0, 128 },
    { "light blue", 135, 206, 250 },
    { "purple", 128, 0, 128 },
    { "purple", 148, 103, 189 },
    { "magenta", 255, 0, 255 },
    { "pink", 255, 105, 180 },
    { "pink", 227, 119, 194 },
    { "brown", 139, 69, 19 },
    { "brown", 140, 86, 75 },
};

// The shape most of the markers have, from the seeds around their centres:
// how much of its box a marker fills, and how unevenly between its halves.
std::string ShapeOf(const QImage& Picture, const TRect& R, const TColorMatch& Match,
    const std::vector<TPointF>& Centres, int Reach, int& Solid, int* Area = nullptr)
{
    std::map<std::string, int> Votes;
    Solid = 0;
    for (const TPointF& C : Centres) {
        const int Cx = int(std::lround(C.x)), Cy = int(std::lround(C.y));
        const int L = std::max(R.Left, Cx - Reach), T = std::max(R.Top, Cy - Reach);
        const int Rt = std::min(R.Right, Cx + Reach + 1), B = std::min(R.Bottom, Cy + Reach + 1);
        const int W = Rt - L, H = B - T;
        if (W <= 0 || H <= 0 || Cx < L || Cy < T || Cx >= Rt || Cy >= B)
            continue;
        auto Seed = [&](int x, int y) {
            return Match.IsSeed(reinterpret_cast<const QRgb*>(Picture.constScanLine(y))[x]);
        };
        std::vector<char> Seen(size_t(W) * size_t(H), 0);
        // The pixels from (Sx, Sy) on that are (Ink) or are not of the
        // colour, 4-connected for the paper inside a ring (which an
        // anti-aliased ring's corners do not let out) and 8-connected for
        // ink; false when they reach the window's edge.
        int X0 = Cx, X1 = Cx, Y0 = Cy, Y1 = Cy;
        std::vector<std::pair<int, int>> Pixels;
        auto Flood = [&](int Sx, int Sy, bool Ink) {
            std::vector<std::pair<int, int>> Stack { { Sx, Sy } };
            Seen[size_t(Sy - T) * size_t(W) + size_t(Sx - L)] = 1;
            while (!Stack.empty()) {
                const auto [x, y] = Stack.back();
                Stack.pop_back();
                Pixels.push_back({ x, y });
                X0 = std::min(X0, x), X1 = std::max(X1, x), Y0 = std::min(Y0, y), Y1 = std::max(Y1, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if ((dx == 0 && dy == 0) || (!Ink && dx != 0 && dy != 0))
                            continue;
                        if (nx < L || ny < T || nx >= Rt || ny >= B) {
                            if (Ink)
                                continue;
                            return false;
                        }
                        char& S = Seen[size_t(ny - T) * size_t(W) + size_t(nx - L)];
                        if (S || Seed(nx, ny) != Ink)
                            continue;
                        S = 1;
                        Stack.push_back({ nx, ny });
                    }
            }
            return true;
        };
        bool Open = false;
        if (!Seed(Cx, Cy)) {
            // An open marker: paper enclosed by a ring of the colour, the
            // ring's pixels found from the first on the right.
            if (!Flood(Cx, Cy, false))
                continue;
            const int Hole = int(Pixels.size());
            int Rx = Cx;
            while (Rx < Rt && !Seed(Rx, Cy))
                ++Rx;
            if (Rx >= Rt || Hole > 0.5 * double(W * H))
                continue;
            Flood(Rx, Cy, true);
            Open = true;
        } else
            Flood(Cx, Cy, true);
        const int Count = int(Pixels.size());
        const int Bw = X1 - X0 + 1, Bh = Y1 - Y0 + 1;
        const double Fill = double(Count) / double(Bw * Bh);
        // A stroke of a letter, a tick, lines crossing: thin or mostly empty.
        if (std::min(Bw, Bh) < 4 || Fill < 0.4 || (Open && (Bw > 2 * Bh || Bh > 2 * Bw)))
            continue;
        ++Solid;
        if (Area)
            *Area = Count;
        int Upper = 0;
        for (const auto& P : Pixels)
            Upper += 2 * P.second < Y0 + Y1;
        const double Lower = Count - Upper - std::count_if(Pixels.begin(), Pixels.end(), [&](const auto& P) {
            return 2 * P.second == Y0 + Y1;
        });
        const double Uneven = std::abs(Upper - Lower) / double(Count);
        const char* Shape = Fill >= 0.86 ? "squares"
            : Fill >= 0.62               ? "circles"
            : Uneven > 0.15              ? "triangles"
                                         : "diamonds";
        ++Votes[std::string(Open ? "open " : "") + Shape];
    }
    std::string Best = "markers";
    int Most = 0;
    for (const auto& [Shape, N] : Votes)
        if (N > Most) {
            Best = Shape;
            Most = N;
        }
    return Best;
}

// Share of Points within Within pixels of any point of Other.
double SharedWith(const std::vector<TPointF>& Points, const std::vector<TPointF>& Other, double Within)
{
    if (Points.empty() || Other.empty())
        return 0.0;
    std::vector<TPointF> Sorted(Other);
    std::sort(Sorted.begin(), Sorted.end(), [](const TPointF& A, const TPointF& B) { return A.x < B.x; });
    int Near = 0;
    for (const TPointF& P : Points) {
        auto It = std::lower_bound(
            Sorted.begin(), Sorted.end(), P.x - Within, [](const TPointF& A, double X) { return A.x < X; });
        for (; It != Sorted.end() && It->x <= P.x + Within; ++It)
            if (std::hypot(It->x - P.x, It->y - P.y) <= Within) {
                ++Near;
                break;
            }
    }
    return double(Near) / double(Points.size());
}

// Most curves of one colour one chart holds apart.
constexpr int MaxCurvesOfOneColour = 4;

// The line's width across, from the runs of the colour through Points.
double LineWidth(
    const QImage& Picture, const TRect& R, const TColorMatch& Match, const std::vector<TPointF>& Points)
{
    std::vector<double> Widths;
    auto Seed = [&](int x, int y) {
        return Match.IsSeed(reinterpret_cast<const QRgb*>(Picture.constScanLine(y))[x]);
    };
    for (size_t i = 2; i + 2 < Points.size(); i += 5) {
        const int x = int(std::lround(Points[i].x)), y = int(std::lround(Points[i].y));
        if (x < R.Left || x >= R.Right || y < R.Top || y >= R.Bottom || !Seed(x, y))
            continue;
        int Up = y, Down = y;
        while (Up - 1 >= R.Top && y - Up < 40 && Seed(x, Up - 1))
            --Up;
        while (Down + 1 < R.Bottom && Down - y < 40 && Seed(x, Down + 1))
            ++Down;
        const double Dx = Points[i + 2].x - Points[i - 2].x, Dy = Points[i + 2].y - Points[i - 2].y;
        const double L = std::hypot(Dx, Dy);
        if (L > 0.0)
            Widths.push_back((Down - Up + 1) * std::abs(Dx) / L);
    }
    if (Widths.empty())
        return 1.0;
    std::nth_element(Widths.begin(), Widths.begin() + long(Widths.size() / 2), Widths.end());
    return std::max(1.0, Widths[Widths.size() / 2]);
}

// Paints the curve through Points over in Paper, with its anti-aliased edge
// and a margin for where it was bridged across a crossing.
void PaintOver(QImage& Picture, const std::vector<TPointF>& Points, double Width, QRgb Paper)
{
    QPainterPath Path;
    Path.moveTo(Points.front().x + 0.5, Points.front().y + 0.5);
    for (const TPointF& P : Points)
        Path.lineTo(P.x + 0.5, P.y + 0.5);
    QPainter Painter(&Picture);
    Painter.setPen(
        QPen(QColor::fromRgb(Paper), 2.0 * Width + 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawPath(Path);
}

int SeedCount(const QImage& Picture, const TRect& R, const TColorMatch& Match)
{
    int N = 0;
    for (int y = R.Top; y < R.Bottom; ++y) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
        for (int x = R.Left; x < R.Right; ++x)
            N += Line[x] != Match.Background() && Match.IsSeed(Line[x]);
    }
    return N;
}

} // namespace

std::string ColorName(TColor Color)
{
    const TLab C = ToLab(qRgb(ColorRed(Color), ColorGreen(Color), ColorBlue(Color)));
    const TNamed* Best = &Palette[0];
    double BestD = 1e300;
    for (const TNamed& N : Palette)
        if (const double D = LabDistance(C, ToLab(qRgb(N.R, N.G, N.B))); D < BestD) {
            Best = &N;
            BestD = D;
        }
    return Best->Name;
}

std::vector<TFoundSeries> ExtractAll(const QImage& APicture, const TAllOptions& Options)
{
    const QImage Picture = PreparePicture(APicture);
    const TRect R = ClipRegion(Picture, Options.Region);
    if (R.Width() <= 0 || R.Height() <= 0)
        return {};
    // More colours than one series reads: every series' colour is a
    // candidate, and each is told from all the others.
    TPictureColors Colors;
    Colors.Background = BackgroundColor(Picture, R);
    std::vector<TColor> Candidates = DominantColors(Picture, Colors.Background, 16, R);
    for (TColor C : Candidates)
        Colors.Others.push_back(qRgb(ColorRed(C), ColorGreen(C), ColorBlue(C)));
    // Light greys last: mostly the grid's or an anti-aliased edge of a
    // darker curve, whose pieces (bridged like a dashed line's) are then
    // known as that curve's.
    auto LightGrey = [](TColor C) {
        const TLab Lab = ToLab(qRgb(ColorRed(C), ColorGreen(C), ColorBlue(C)));
        return Lab.L > 70.0 && std::hypot(Lab.A, Lab.B) < 5.0;
    };
    std::stable_partition(Candidates.begin(), Candidates.end(), [&](TColor C) { return !LightGrey(C); });
    std::vector<TFoundSeries> Out;
    const double Share = 1.0 / double(std::max<size_t>(1, Candidates.size()));
    for (size_t k = 0; k < Candidates.size(); ++k) {
        const TColor C = Candidates[k];
        const double Base = double(k) * Share;
        auto Part = [&](double From, double To) -> TProgress {
            if (!Options.Progress)
                return {};
            return
                [&, From, To](double F) { return Options.Progress(Base + Share * (From + (To - From) * F)); };
        };
        TLineOptions L;
        L.Color = C;
        L.Tolerance = Options.Tolerance;
        L.Region = R;
        L.Step = Options.Step;
        L.MaxGap = Options.MaxGap;
        L.Colors = Colors;
        L.Progress = Part(0.0, 0.6);
        // Curves of one colour (a black-and-white figure's): the longest
        // first, then the longest of what is left once those found are
        // painted over in the paper's colour. That one, cut where it crossed
        // one found, is only where to start: it is followed on the picture
        // itself, where the crossings are kept apart.
        QImage Rest;
        bool Lines = false;
        auto IsLine = [&](const TFoundSeries& Line) {
            return Line.Points.size() >= 2 && Line.Report.To - Line.Report.From >= 0.25 * R.Width()
                && Line.Report.Covered() >= 0.75;
        };
        for (int Again = 0; Again < MaxCurvesOfOneColour; ++Again) {
            TFoundSeries Line;
            Line.Color = C;
            if (Again > 0) {
                TFoundSeries Left;
                Left.Points = ExtractLine(Rest, L, Left.Report);
                if (!IsLine(Left))
                    break;
                L.Start = Left.Points[Left.Points.size() / 2];
            }
            Line.Points = ExtractLine(Picture, L, Line.Report);
            L.Progress = {};
            if (Options.Progress && !Options.Progress(Base + 0.6 * Share))
                return {};
            if (!IsLine(Line))
                break;
            // A copy of a curve found (its edge reading as this colour) is
            // none; markers of the colour may still be there.
            bool Known = false;
            for (const TFoundSeries& S : Out)
                Known = Known || SharedWith(Line.Points, S.Points, 1.5) > 0.5;
            if (Known)
                break;
            if (Again == 0)
                Rest = Picture.copy();
            const TColorMatch Match = MatchOnPicture(Colors, C, Options.Tolerance, 12);
            PaintOver(Rest, Line.Points, LineWidth(Rest, R, Match, Line.Points), Colors.Background);
            Line.Name = ColorName(C) + " line";
            Out.push_back(std::move(Line));
            Lines = true;
            // Too little of the colour left for another curve.
            if (LightGrey(C) || SeedCount(Rest, R, Match) < 0.25 * R.Width())
                break;
        }
        if (Lines)
            continue;
        // A light grey is the grid's or an anti-aliased black's, no marker's.
        if (LightGrey(C))
            continue;
        TMarkerOptions M;
        M.Color = C;
        M.Tolerance = Options.Tolerance;
        M.Region = R;
        M.MinSize = Options.MinSize;
        M.MaxSize = Options.MaxSize;
        M.Colors = Colors;
        M.Progress = Part(0.6, 1.0);
        std::vector<TPointF> Found = ExtractMarkers(Picture, M);
        if (Options.Progress && !Options.Progress(Base + Share))
            return {};
        const TColorMatch Match = MatchOnPicture(Colors, C, Options.Tolerance, 12);
        // Only solid markers: a letter or a tick mark is a stroke.
        // Nor is a piece of a curve already found whose edge reads as this
        // colour.
        std::vector<TPointF> Solid;
        std::vector<int> Areas;
        for (const TPointF& P : Found) {
            int One = 0, Area = 0;
            ShapeOf(Picture, R, Match, { P }, int(std::ceil(Options.MaxSize)), One, &Area);
            bool OnCurve = false;
            for (const TFoundSeries& S : Out)
                OnCurve = OnCurve || (!S.Markers && SharedWith({ P }, S.Points, 2.0) > 0.0);
            if (One && !OnCurve) {
                Solid.push_back(P);
                Areas.push_back(Area);
            }
        }
        // The markers of a set are of one size: a blot where curves cross
        // is not.
        if (!Areas.empty()) {
            std::vector<int> Sorted(Areas);
            std::nth_element(Sorted.begin(), Sorted.begin() + long(Sorted.size() / 2), Sorted.end());
            const double Typical = Sorted[Sorted.size() / 2];
            std::vector<TPointF> Kept;
            for (size_t i = 0; i < Solid.size(); ++i)
                if (Areas[i] >= 0.6 * Typical && Areas[i] <= 1.5 * Typical)
                    Kept.push_back(Solid[i]);
            Solid = std::move(Kept);
        }
        if (Solid.size() < 3)
            continue;
        bool Known = false;
        for (const TFoundSeries& S : Out)
            Known = Known || SharedWith(Solid, S.Points, 1.5) > 0.5;
        if (Known)
            continue;
        int Count = 0;
        TFoundSeries Set;
        Set.Markers = true;
        Set.Color = C;
        Set.Name
            = ColorName(C) + " " + ShapeOf(Picture, R, Match, Solid, int(std::ceil(Options.MaxSize)), Count);
        std::stable_sort(
            Solid.begin(), Solid.end(), [](const TPointF& A, const TPointF& B) { return A.x < B.x; });
        Set.Points = std::move(Solid);
        Out.push_back(std::move(Set));
    }
    // Two of a name: numbered in order of use.
    std::map<std::string, int> Seen;
    for (TFoundSeries& S : Out)
        if (const int N = ++Seen[S.Name]; N > 1)
            S.Name += " " + std::to_string(N);
    return Out;
}

} // namespace Extract
