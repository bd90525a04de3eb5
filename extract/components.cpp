/*
 * Groups the seed pixels of a colour match into connected shapes and finds a weighted centre for
 * each. FindComponents scans row by row, collects horizontal runs of seeds, links each run to the
 * touching runs of the row above in a union-find forest held in Parent, then gathers the runs by
 * root into components with their box and pixel count. ComponentCentre takes one such component
 * and weights the pixels on and around its seeds by their match weight, so faint anti-aliased
 * edges count by their share.
 */
#include "extract/components.h"

#include "extract/strip.h"

#include <algorithm>
#include <numeric>

namespace Extract {

namespace {

int FindRoot(std::vector<int>& Parent, int i)
{
    // Path halving: each step points a node at its grandparent, so later finds along the same
    // chain are short.
    while (Parent[size_t(i)] != i) {
        Parent[size_t(i)] = Parent[size_t(Parent[size_t(i)])];
        i = Parent[size_t(i)];
    }
    return i;
}

} // namespace

std::vector<TComponent> FindComponents(const QImage& Prepared, const TRect& R, const TColorMatch& Match,
    const std::function<bool(double)>& Progress, bool* Cancelled)
{
    if (Cancelled)
        *Cancelled = false;
    std::vector<TPixelRun> All;
    std::vector<int> Parent;
    size_t PrevBegin = 0, PrevEnd = 0;
    const QRgb Back = Match.Background();
    // Progress is asked about a hundred times over the rows, every row when there are fewer than a
    // hundred, and reaches at most 0.9.
    const int ReportEvery = std::max(1, R.Height() / 100);
    for (int y = R.Top; y < R.Bottom; ++y) {
        if (Progress && (y - R.Top) % ReportEvery == 0
            && !Progress(0.9 * (y - R.Top) / std::max(1, R.Height()))) {
            if (Cancelled)
                *Cancelled = true;
            // Cancelling gives an empty list with Cancelled set, telling it apart from a region
            // with no shapes.
            return {};
        }
        const QRgb* Line = reinterpret_cast<const QRgb*>(Prepared.constScanLine(y));
        const size_t Begin = All.size();
        for (int x = R.Left; x < R.Right; ++x) {
            if (Line[x] == Back || !Match.IsSeed(Line[x]))
                continue;
            int x1 = x;
            while (x1 + 1 < R.Right && Match.IsSeed(Line[x1 + 1]))
                ++x1;
            All.push_back({ y, x, x1 });
            Parent.push_back(int(All.size() - 1));
            x = x1;
        }
        // Join with the runs of the row above that touch, corners included.
        if (PrevEnd > PrevBegin && All.size() > Begin && All[PrevBegin].Y == y - 1) {
            size_t p = PrevBegin;
            for (size_t c = Begin; c < All.size(); ++c) {
                // Runs of a row are in order of X0, so p only moves forward; a run above ending at
                // c's X0 - 1 still touches diagonally.
                while (p < PrevEnd && All[p].X1 < All[c].X0 - 1)
                    ++p;
                for (size_t q = p; q < PrevEnd && All[q].X0 <= All[c].X1 + 1; ++q) {
                    const int a = FindRoot(Parent, int(c)), b = FindRoot(Parent, int(q));
                    if (a != b)
                        Parent[size_t(std::max(a, b))] = std::min(a, b);
                }
            }
        }
        PrevBegin = Begin;
        PrevEnd = All.size();
    }
    std::vector<int> Index(All.size(), -1);
    std::vector<TComponent> Out;
    // Components come out in the order of their first run: top to bottom, then left to right.
    for (size_t i = 0; i < All.size(); ++i) {
        const int Root = FindRoot(Parent, int(i));
        if (Index[size_t(Root)] < 0) {
            Index[size_t(Root)] = int(Out.size());
            TComponent C;
            C.Box = { All[i].X0, All[i].Y, All[i].X1 + 1, All[i].Y + 1 };
            Out.push_back(C);
        }
        TComponent& C = Out[size_t(Index[size_t(Root)])];
        const TPixelRun& Run = All[i];
        C.Runs.push_back(Run);
        C.Count += Run.X1 - Run.X0 + 1;
        C.Box.Left = std::min(C.Box.Left, Run.X0);
        C.Box.Right = std::max(C.Box.Right, Run.X1 + 1);
        C.Box.Top = std::min(C.Box.Top, Run.Y);
        C.Box.Bottom = std::max(C.Box.Bottom, Run.Y + 1);
    }
    return Out;
}

TPointF ComponentCentre(
    const QImage& Prepared, const TRect& Region, const TColorMatch& Match, const TComponent& C)
{
    const int Reach = EdgeReach;
    const int L = std::max(Region.Left, C.Box.Left - Reach), T = std::max(Region.Top, C.Box.Top - Reach);
    const int Rt = std::min(Region.Right, C.Box.Right + Reach),
              B = std::min(Region.Bottom, C.Box.Bottom + Reach);
    const int W = Rt - L, H = B - T;
    if (W <= 0 || H <= 0)
        return { 0.5 * (C.Box.Left + C.Box.Right - 1), 0.5 * (C.Box.Top + C.Box.Bottom - 1) };
    // 2 = a seed of this group, 1 = near one of them.
    std::vector<char> Mine(size_t(W) * size_t(H), 0);
    for (const TPixelRun& Run : C.Runs)
        for (int x = Run.X0; x <= Run.X1; ++x)
            for (int dy = -Reach; dy <= Reach; ++dy)
                for (int dx = -Reach; dx <= Reach; ++dx) {
                    const int px = x + dx - L, py = Run.Y + dy - T;
                    if (px >= 0 && py >= 0 && px < W && py < H) {
                        char& M = Mine[size_t(py) * size_t(W) + size_t(px)];
                        // The larger mark wins, so a seed is never downgraded by a neighbouring
                        // seed's ring.
                        M = std::max<char>(M, (dx == 0 && dy == 0) ? 2 : 1);
                    }
                }
    double Sum = 0.0, Mx = 0.0, My = 0.0;
    for (int py = 0; py < H; ++py) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Prepared.constScanLine(py + T));
        for (int px = 0; px < W; ++px) {
            const char M = Mine[size_t(py) * size_t(W) + size_t(px)];
            if (M == 0)
                continue;
            const QRgb P = Line[px + L];
            // Every seed of this component is marked 2, so a seed marked 1 belongs to some other
            // shape and is left to it.
            if (M == 1 && Match.IsSeed(P))
                continue; // another group's
            const double Wt = Match.Weight(P);
            Sum += Wt;
            Mx += Wt * (px + L);
            My += Wt * (py + T);
        }
    }
    if (Sum <= 0.0)
        return { 0.5 * (C.Box.Left + C.Box.Right - 1), 0.5 * (C.Box.Top + C.Box.Bottom - 1) };
    return { Mx / Sum, My / Sum };
}

} // namespace Extract
