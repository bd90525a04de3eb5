#include "extract/barextract.h"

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
    const double dr = qRed(Bar) - qRed(Beyond), dg = qGreen(Bar) - qGreen(Beyond),
                 db = qBlue(Bar) - qBlue(Beyond);
    const double Contrast = dr * dr + dg * dg + db * db;
    double Covered = 0.0;
    for (int k = 0; k < 3; ++k) {
        const int j = Inside + k * Step;
        double Share;
        if (Contrast >= 100.0) {
            const QRgb P = Pixel(j);
            Share = ((qRed(P) - qRed(Beyond)) * dr + (qGreen(P) - qGreen(Beyond)) * dg
                        + (qBlue(P) - qBlue(Beyond)) * db)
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

// A stretch across a group of touching pixels of the colour, inclusive,
// relative to the region: one bar once the group is cut where bars meet.
struct TPiece
{
    int From = 0, To = 0;
};

bool NearPaper(QRgb P, QRgb Paper)
{
    return std::abs(qRed(P) - qRed(Paper)) + std::abs(qGreen(P) - qGreen(Paper))
        + std::abs(qBlue(P) - qBlue(Paper))
        < 60;
}

// Where a group of touching pixels of the colour holds more than one bar:
// bars of one colour drawn side by side (a histogram) touch, and the group
// is cut where the far or near end steps (a bar of another height), and at
// a column faint all along while those beside it are not (a thin rim drawn
// between bars; a whisker over a bar makes a column faint only in part).
// Narrow stretches between two of the same height (a whisker drawn over
// the bar, its blended rims) stay with them.
std::vector<TPiece> CutWhereBarsMeet(
    const std::vector<int>& Lo, const std::vector<int>& Hi, const std::vector<double>& Faint)
{
    const int n = int(Lo.size());
    const auto Steps = [&](const std::vector<int>& E, int a) {
        const auto Far = [&](int i, int j) { return std::abs(E[size_t(i)] - E[size_t(j)]) >= 2; };
        // A step that holds for the columns after it; a column of its own
        // standing out is a whisker or noise.
        return Far(a, a - 1) && (a + 1 >= n || Far(a + 1, a - 1)) && (a - 2 < 0 || Far(a, a - 2));
    };
    const auto Weak = [&](int a) {
        return a >= 2 && a + 2 < n && Faint[size_t(a)] >= 0.8 && Faint[size_t(a - 2)] < 0.2
            && Faint[size_t(a + 2)] < 0.2;
    };
    std::vector<TPiece> Pieces;
    int From = -1;
    for (int a = 0; a < n; ++a) {
        if (Weak(a)) {
            if (From >= 0)
                Pieces.push_back({ From, a - 1 });
            From = -1;
            continue;
        }
        if (From >= 0 && (Steps(Lo, a) || Steps(Hi, a))) {
            Pieces.push_back({ From, a - 1 });
            From = -1;
        }
        if (From < 0)
            From = a;
    }
    if (From >= 0)
        Pieces.push_back({ From, n - 1 });
    // A narrow stretch standing out of a bar between two stretches whose
    // ends agree is part of that bar.
    const auto Ends = [&](const TPiece& P, int& L, int& H) {
        std::vector<int> Ls, Hs;
        for (int a = P.From; a <= P.To; ++a) {
            Ls.push_back(Lo[size_t(a)]);
            Hs.push_back(Hi[size_t(a)]);
        }
        std::nth_element(Ls.begin(), Ls.begin() + long(Ls.size() / 2), Ls.end());
        std::nth_element(Hs.begin(), Hs.begin() + long(Hs.size() / 2), Hs.end());
        L = Ls[Ls.size() / 2];
        H = Hs[Hs.size() / 2];
    };
    const auto Wide = [&](size_t i) { return Pieces[i].To - Pieces[i].From + 1; };
    for (size_t i = 1; i + 1 < Pieces.size(); ++i) {
        // Narrow stretches side by side (a whisker and its blended rims),
        // narrower together than a third of the stretches either side.
        size_t j = i;
        int Narrow = Wide(i);
        while (j + 2 < Pieces.size() && Pieces[j].To + 1 == Pieces[j + 1].From
            && 3 * (Narrow + Wide(j + 1)) < std::min(Wide(i - 1), Wide(j + 2)))
            Narrow += Wide(++j);
        if (3 * Narrow >= std::min(Wide(i - 1), Wide(j + 1)) || Pieces[i - 1].To + 1 != Pieces[i].From
            || Pieces[j].To + 1 != Pieces[j + 1].From)
            continue;
        int L1, H1, L2, H2;
        Ends(Pieces[i - 1], L1, H1);
        Ends(Pieces[j + 1], L2, H2);
        if (std::abs(L1 - L2) > 1 || std::abs(H1 - H2) > 1)
            continue;
        Pieces[i - 1].To = Pieces[j + 1].To;
        Pieces.erase(Pieces.begin() + long(i), Pieces.begin() + long(j) + 2);
        --i;
    }
    return Pieces;
}

// Bars of one colour that touch and are as high as each other leave no
// trace of where one ends: a bar as wide as two or more of the others (at
// least two of which agree in width) is as many bars of that width.
void SplitEvenly(std::vector<TBar>& Bars, bool Horizontal)
{
    const auto Across = [Horizontal](const TBar& B) { return Horizontal ? B.Box.Height() : B.Box.Width(); };
    if (Bars.size() < 3)
        return;
    std::vector<int> Widths;
    for (const TBar& B : Bars)
        Widths.push_back(Across(B));
    std::sort(Widths.begin(), Widths.end());
    const double One = Widths[(Widths.size() - 1) / 2];
    const auto Agrees
        = [&](double Wide, double Of) { return std::fabs(Wide - Of) <= std::max(1.5, 0.1 * Of); };
    if (One < 3 || std::count_if(Widths.begin(), Widths.end(), [&](int w) { return Agrees(w, One); }) < 2)
        return;
    std::vector<TBar> Out;
    for (const TBar& B : Bars) {
        const int Wide = Across(B);
        const long k = std::lround(Wide / One);
        if (k < 2 || !Agrees(Wide, double(k) * One)) {
            Out.push_back(B);
            continue;
        }
        const int First = Horizontal ? B.Box.Top : B.Box.Left;
        for (long j = 0; j < k; ++j) {
            TBar Part = B;
            const int From = First + int(std::lround(double(j) * Wide / double(k)));
            const int To = First + int(std::lround(double(j + 1) * Wide / double(k)));
            (Horizontal ? Part.Box.Top : Part.Box.Left) = From;
            (Horizontal ? Part.Box.Bottom : Part.Box.Right) = To;
            Out.push_back(Part);
        }
    }
    Bars = std::move(Out);
}

// Whether bar B grows away from the baseline towards row 0 (upright) or to
// the right (lying); without a baseline every bar does.
bool GrowsUp(const TBar& B, const TBarSettings& S)
{
    if (std::isnan(S.Baseline))
        return true;
    const double Middle
        = S.Horizontal ? 0.5 * (B.Box.Left + B.Box.Right - 1) : 0.5 * (B.Box.Top + B.Box.Bottom - 1);
    return S.Horizontal ? Middle >= S.Baseline : Middle <= S.Baseline;
}

// The position of a bar's near end (the one at the baseline), in the
// program's positions (a pixel's centre is whole).
double NearEnd(const TBar& B, const TBarSettings& S)
{
    const bool Up = GrowsUp(B, S);
    if (S.Horizontal)
        return Up ? B.Box.Left - 0.5 : B.Box.Right - 0.5;
    return Up ? B.Box.Bottom - 0.5 : B.Box.Top - 0.5;
}

// A legend's swatch is a small box of the bars' colour, and no bar: it
// stands apart from the baseline with paper under its near end (a segment
// of a stacked bar stands on the segment below it), and text beside it.
void DropSwatches(const QImage& Prepared, const TRect& Region, const TColorMatch& Match, const TGrid& G,
    const TBarSettings& S, std::vector<TBar>& Bars)
{
    if (Bars.empty())
        return;
    double Base = S.Baseline;
    if (std::isnan(Base)) {
        // Where most bars stand.
        int Most = 0;
        for (const TBar& B : Bars) {
            const double At = NearEnd(B, S);
            const int Agree = int(std::count_if(Bars.begin(), Bars.end(),
                [&](const TBar& O) { return std::fabs(NearEnd(O, S) - At) <= 1.5; }));
            if (Agree > Most) {
                Most = Agree;
                Base = At;
            }
        }
        // No two bars stand level (stacked segments of one colour): what
        // lies under each and beside it tells alone.
        if (Most < 2)
            Base = std::nan("");
    }
    const QRgb Paper = Match.Background();
    const auto Pixel
        = [&](int x, int y) { return reinterpret_cast<const QRgb*>(Prepared.constScanLine(y))[x]; };
    const auto Inside = [&](int x, int y) {
        return x >= Region.Left && y >= Region.Top && x < Region.Right && y < Region.Bottom;
    };
    const auto IsSwatch = [&](const TBar& B) {
        if (!std::isnan(Base) && std::fabs(NearEnd(B, S) - Base) <= 3.0)
            return false;
        // The line of pixels just beyond its near end.
        const bool Up = GrowsUp(B, S);
        int Paperish = 0, Seen = 0;
        const int Beyond
            = S.Horizontal ? (Up ? B.Box.Left - 1 : B.Box.Right) : (Up ? B.Box.Bottom : B.Box.Top - 1);
        const int From = S.Horizontal ? B.Box.Top : B.Box.Left,
                  To = S.Horizontal ? B.Box.Bottom : B.Box.Right;
        for (int a = From; a < To; ++a) {
            const int x = S.Horizontal ? Beyond : a, y = S.Horizontal ? a : Beyond;
            if (!Inside(x, y))
                continue;
            ++Seen;
            Paperish += NearPaper(Pixel(x, y), Paper) ? 1 : 0;
        }
        if (Seen == 0 || Paperish * 4 < Seen * 3)
            return false;
        // Text on its left or right, level with it.
        const int Reach = std::max(24, 3 * B.Box.Height());
        for (int Side : { -1, 1 }) {
            int Ink = 0;
            for (int y = B.Box.Top; y < B.Box.Bottom; ++y)
                for (int k = 2; k <= Reach; ++k) {
                    const int x = Side > 0 ? B.Box.Right - 1 + k : B.Box.Left - k;
                    if (Inside(x, y) && G.At(x, y) < Solid && !NearPaper(Pixel(x, y), Paper))
                        ++Ink;
                }
            if (Ink >= 4)
                return true;
        }
        return false;
    };
    Bars.erase(std::remove_if(Bars.begin(), Bars.end(), IsSwatch), Bars.end());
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
    // Relative to the region, across the bars (a) and along them (b).
    const auto Index = [&](int a, int b) {
        return S.Horizontal ? size_t(a) * size_t(W) + size_t(b) : size_t(b) * size_t(W) + size_t(a);
    };
    for (int Start = 0; Start < W * H; ++Start) {
        if (Label[size_t(Start)] >= 0 || G.W[size_t(Start)] < Solid)
            continue;
        TRect Box { W, H, -1, -1 };
        Stack.assign(1, Start);
        Label[size_t(Start)] = Start;
        while (!Stack.empty()) {
            const int i = Stack.back();
            Stack.pop_back();
            const int x = i % W, y = i / W;
            Box = { std::min(Box.Left, x), std::min(Box.Top, y), std::max(Box.Right, x),
                std::max(Box.Bottom, y) };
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
        const int A0 = S.Horizontal ? Box.Top : Box.Left, A1 = S.Horizontal ? Box.Bottom : Box.Right;
        const int B0 = S.Horizontal ? Box.Left : Box.Top, B1 = S.Horizontal ? Box.Right : Box.Bottom;
        if (A1 - A0 + 1 < S.MinWidth || B1 - B0 + 1 < S.MinLength)
            continue;
        // Each line across the group: where it starts and ends along the
        // bars, and the share of it that is less than whole colour.
        const size_t n = size_t(A1 - A0 + 1);
        std::vector<int> Lo(n, B1), Hi(n, B0), Count(n, 0);
        std::vector<double> Faint(n, 0.0);
        for (int a = A0; a <= A1; ++a)
            for (int b = B0; b <= B1; ++b) {
                const size_t i = Index(a, b);
                if (Label[i] != Start)
                    continue;
                const size_t k = size_t(a - A0);
                Lo[k] = std::min(Lo[k], b);
                Hi[k] = std::max(Hi[k], b);
                ++Count[k];
                Faint[k] += G.W[i] < 0.85f ? 1.0 : 0.0;
            }
        for (size_t k = 0; k < n; ++k)
            Faint[k] = Count[k] > 0 ? Faint[k] / Count[k] : 0.0;
        for (const TPiece& P : CutWhereBarsMeet(Lo, Hi, Faint)) {
            const int Across = P.To - P.From + 1;
            int From = B1, To = B0, Filled = 0;
            for (int k = P.From; k <= P.To; ++k) {
                From = std::min(From, Lo[size_t(k)]);
                To = std::max(To, Hi[size_t(k)]);
                Filled += Count[size_t(k)];
            }
            const int Along = To - From + 1;
            if (Across < S.MinWidth || Along < S.MinLength || Filled < MinFill * Across * Along)
                continue;
            // A rule line drawn between pixels is solid for two or three rows,
            // none of them whole; a bar has whole pixels along its middle
            // (or beside it, where two bars drawn as one meet in its middle).
            int Whole = 0;
            for (int Mid = A0 + (P.From + P.To) / 2 - 1; Mid <= A0 + (P.From + P.To) / 2 + 1; ++Mid) {
                if (Mid < A0 + P.From || Mid > A0 + P.To)
                    continue;
                int Here = 0;
                for (int b = From; b <= To; ++b)
                    Here += G.W[Index(Mid, b)] >= 0.9f ? 1 : 0;
                Whole = std::max(Whole, Here);
            }
            if (Whole < 2)
                continue;
            TBar B;
            const int a0 = A0 + P.From, a1 = A0 + P.To;
            B.Box = S.Horizontal
                ? TRect { Region.Left + From, Region.Top + a0, Region.Left + To + 1, Region.Top + a1 + 1 }
                : TRect { Region.Left + a0, Region.Top + From, Region.Left + a1 + 1, Region.Top + To + 1 };
            Bars.push_back(B);
        }
    }
    DropSwatches(Prepared, Region, Match, G, S, Bars);
    SplitEvenly(Bars, S.Horizontal);

    // The far edge of each bar, from the columns (rows) inside its sides,
    // whose blended sides would only blur it.
    for (TBar& B : Bars) {
        const int First = S.Horizontal ? B.Box.Top : B.Box.Left;
        const int Last = (S.Horizontal ? B.Box.Bottom : B.Box.Right) - 1;
        // Upright bars grow up (towards row 0), lying ones to the right.
        const int Low = S.Horizontal ? B.Box.Left : B.Box.Top;
        const int High = (S.Horizontal ? B.Box.Right : B.Box.Bottom) - 1;
        // The far edge at the small row (upright) or the large column (lying).
        const bool Up = GrowsUp(B, S);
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
    std::stable_sort(Bars.begin(), Bars.end(),
        [&S](const TBar& A, const TBar& B) { return S.Horizontal ? A.Top.y > B.Top.y : A.Top.x < B.Top.x; });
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
