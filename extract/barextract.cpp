#include "barextract.h"

#include <algorithm>
#include <cmath>

namespace Extract {

namespace {

// A pixel counts as bar when at least half of it is the bar's colour: the
// blended rim then belongs to the side it mostly lies on.
constexpr float Solid = 0.5f;
// The share of its bounding box a bar fills: an upright rectangle fills all
// of it but for a ragged edge of JPEG noise; letters and crossings fill far less.
constexpr double MinFill = 0.85;

struct TGrid
{
    TRect Region;
    std::vector<float> W; // target weight, row by row over Region
    float At(int x, int y) const
    {
        if (x < Region.Left || y < Region.Top || x >= Region.Right || y >= Region.Bottom)
            return 0.0f;
        return W[size_t(y - Region.Top) * size_t(Region.Width()) + size_t(x - Region.Left)];
    }
};

TGrid Weights(const QImage& Prepared, const TRect& Region, const TColorMatch& Match)
{
    TGrid G;
    G.Region = Region;
    G.W.assign(size_t(Region.Width()) * size_t(Region.Height()), 0.0f);
    size_t k = 0;
    for (int y = Region.Top; y < Region.Bottom; ++y) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Prepared.constScanLine(y));
        for (int x = Region.Left; x < Region.Right; ++x)
            G.W[k++] = Line[x] == Match.Background() ? 0.0f : Match.Weight(Line[x]);
    }
    return G;
}

// Where the bar's edge lies along one column (a row of lying bars) whose
// last solid pixel is Last, Step pointing out of the bar. Anti-aliasing
// paints an edge pixel as the blend of the bar's colour and whatever lies
// beyond it (paper, a grid line, the next segment of a stacked bar), in the
// share of the pixel each covers; that share, read against the colours just
// inside and just beyond, places the edge within the pixel.
double EdgeAlong(const QImage& Prepared, const TGrid& G, int Column, int Last, int Step, bool Horizontal)
{
    const auto Pixel = [&](int j) -> QRgb {
        const int x = Horizontal ? j : Column, y = Horizontal ? Column : j;
        if (x < G.Region.Left || y < G.Region.Top || x >= G.Region.Right || y >= G.Region.Bottom)
            return 0xffffffffu;
        return reinterpret_cast<const QRgb*>(Prepared.constScanLine(y))[x];
    };
    const int Inside = Last - Step;
    const QRgb Bar = Pixel(Last - 2 * Step), Beyond = Pixel(Last + 2 * Step);
    const double dr = qRed(Bar) - qRed(Beyond), dg = qGreen(Bar) - qGreen(Beyond), db = qBlue(Bar) - qBlue(Beyond);
    const double Contrast = dr * dr + dg * dg + db * db;
    double Covered = 0.0;
    for (int k = 0; k < 3; ++k) {
        const int j = Inside + k * Step;
        double Share;
        if (Contrast >= 100.0) {
            const QRgb P = Pixel(j);
            Share = ((qRed(P) - qRed(Beyond)) * dr + (qGreen(P) - qGreen(Beyond)) * dg + (qBlue(P) - qBlue(Beyond)) * db)
                / Contrast;
        } else {
            // Colours too alike to tell apart by their blend: the match's weight.
            Share = Horizontal ? G.At(j, Column) : G.At(Column, j);
        }
        Covered += std::clamp(Share, 0.0, 1.0);
    }
    // The inside row's near boundary, moved on by the rows' coverage.
    return Inside - 0.5 * Step + Step * Covered;
}

} // namespace

std::vector<TBar> FindBars(const QImage& Picture, const TBarSettings& S, const TRect& ARegion)
{
    const QImage Prepared = PreparePicture(Picture);
    const TRect Region = ClipRegion(Prepared, ARegion);
    if (Region.Width() <= 0 || Region.Height() <= 0)
        return {};
    const TColorMatch Match = MatchOnPicture(Prepared, Region, S.Color, S.Tolerance);
    const TGrid G = Weights(Prepared, Region, Match);
    const int W = Region.Width(), H = Region.Height();

    // Groups of solid pixels, side by side (never corner to corner, so a
    // diagonal stroke does not join two bars).
    std::vector<int> Label(size_t(W) * size_t(H), -1);
    std::vector<TBar> Bars;
    std::vector<int> Stack;
    for (int Start = 0; Start < W * H; ++Start) {
        if (Label[size_t(Start)] >= 0 || G.W[size_t(Start)] < Solid)
            continue;
        TRect Box { W, H, -1, -1 };
        int Count = 0;
        Stack.assign(1, Start);
        Label[size_t(Start)] = Start;
        while (!Stack.empty()) {
            const int i = Stack.back();
            Stack.pop_back();
            const int x = i % W, y = i / W;
            ++Count;
            Box = { std::min(Box.Left, x), std::min(Box.Top, y), std::max(Box.Right, x), std::max(Box.Bottom, y) };
            const int Next[4][2] = { { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } };
            for (const auto& N : Next) {
                if (N[0] < 0 || N[1] < 0 || N[0] >= W || N[1] >= H)
                    continue;
                const int j = N[1] * W + N[0];
                if (Label[size_t(j)] < 0 && G.W[size_t(j)] >= Solid) {
                    Label[size_t(j)] = Start;
                    Stack.push_back(j);
                }
            }
        }
        // Box is inclusive here, relative to the region.
        const int BoxW = Box.Right - Box.Left + 1, BoxH = Box.Bottom - Box.Top + 1;
        const int Across = S.Horizontal ? BoxH : BoxW, Along = S.Horizontal ? BoxW : BoxH;
        if (Across < S.MinWidth || Along < S.MinLength || Count < MinFill * BoxW * BoxH)
            continue;
        // A rule line drawn between pixels is solid for two or three rows,
        // none of them whole; a bar has whole pixels along its middle.
        int Whole = 0;
        for (int k = 0; k < Along; ++k) {
            const int Mid = S.Horizontal ? (Box.Top + Box.Bottom) / 2 : (Box.Left + Box.Right) / 2;
            const float w = S.Horizontal ? G.W[size_t(Mid) * size_t(W) + size_t(Box.Left + k)]
                                         : G.W[size_t(Box.Top + k) * size_t(W) + size_t(Mid)];
            Whole += w >= 0.9f ? 1 : 0;
        }
        if (Whole < 2)
            continue;
        TBar B;
        B.Box = { Region.Left + Box.Left, Region.Top + Box.Top, Region.Left + Box.Right + 1, Region.Top + Box.Bottom + 1 };
        Bars.push_back(B);
    }

    // The far edge of each bar, from the columns (rows) inside its sides,
    // whose blended sides would only blur it.
    for (TBar& B : Bars) {
        const int First = S.Horizontal ? B.Box.Top : B.Box.Left;
        const int Last = (S.Horizontal ? B.Box.Bottom : B.Box.Right) - 1;
        // Upright bars grow up (towards row 0), lying ones to the right.
        const int Low = S.Horizontal ? B.Box.Left : B.Box.Top;
        const int High = (S.Horizontal ? B.Box.Right : B.Box.Bottom) - 1;
        const double Middle = 0.5 * (Low + High);
        bool Up = true; // the far edge at the small row (upright) or the large column (lying)
        if (!std::isnan(S.Baseline))
            Up = S.Horizontal ? Middle >= S.Baseline : Middle <= S.Baseline;
        int Edge, Step;
        if (S.Horizontal) {
            Edge = Up ? High : Low;
            Step = Up ? 1 : -1;
        } else {
            Edge = Up ? Low : High;
            Step = Up ? -1 : 1;
        }
        const int From = Last - First >= 4 ? First + 1 : First, To = Last - First >= 4 ? Last - 1 : Last;
        std::vector<double> Edges;
        for (int c = From; c <= To; ++c) {
            // The last solid pixel of this column (row) on the far side.
            int End = Edge;
            const auto Solidity = [&](int j) { return S.Horizontal ? G.At(j, c) : G.At(c, j); };
            while (Solidity(End) < Solid && End != Edge - Step * (High - Low))
                End -= Step;
            while (Solidity(End + Step) >= Solid)
                End += Step;
            Edges.push_back(EdgeAlong(Prepared, G, c, End, Step, S.Horizontal));
        }
        std::nth_element(Edges.begin(), Edges.begin() + long(Edges.size() / 2), Edges.end());
        double At = Edges[Edges.size() / 2];
        if (Edges.size() % 2 == 0) {
            const double Upper = At;
            At = 0.5 * (Upper + *std::max_element(Edges.begin(), Edges.begin() + long(Edges.size() / 2)));
        }
        // The middle across: the sides are blended too; the box's centre is
        // the centre of its whole pixels.
        const double Across = 0.5 * (First + Last);
        B.Top = S.Horizontal ? TPointF { At, Across } : TPointF { Across, At };
    }
    std::stable_sort(Bars.begin(), Bars.end(), [&S](const TBar& A, const TBar& B) {
        return S.Horizontal ? A.Top.y > B.Top.y : A.Top.x < B.Top.x;
    });
    return Bars;
}

bool BarNear(const QImage& Picture, const TBarSettings& Settings, TPointF Near, double Reach, TBar& Found,
    const TRect& Region)
{
    bool Any = false;
    double Best = Reach;
    for (const TBar& B : FindBars(Picture, Settings, Region)) {
        // Distance to the far edge as a segment across the bar.
        const double Half = 0.5 * (Settings.Horizontal ? B.Box.Height() : B.Box.Width());
        const double Along = Settings.Horizontal ? Near.y - B.Top.y : Near.x - B.Top.x;
        const double Off = Settings.Horizontal ? Near.x - B.Top.x : Near.y - B.Top.y;
        const double Beyond = std::max(0.0, std::fabs(Along) - Half);
        const double D = std::hypot(Beyond, Off);
        if (D <= Best) {
            Best = D;
            Found = B;
            Any = true;
        }
    }
    return Any;
}

} // namespace Extract
