/*
 * Orders a series' points two ways and measures the line through them. OrderByValue is a stable
 * index sort on x. OrderAlongCurve grows a nearest-neighbour chain from point 0 at both ends: it
 * asks a TNeighbourGrid for each end's nearest free point and takes each chosen point out of the
 * grid. The grid only refers to the caller's points, so they must stay alive and unchanged while
 * it is in use. PathLength sums the distances along any such order.
 */
#include "core/pointorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

std::vector<int> OrderByValue(const std::vector<double>& X)
{
    std::vector<int> Order(X.size());
    std::iota(Order.begin(), Order.end(), 0);
    // NaN sorts after every number and ties with another NaN, so the stable sort keeps NaNs in
    // their given order: X = {3, NaN, 1} gives {2, 0, 1}.
    std::stable_sort(Order.begin(), Order.end(), [&X](int A, int B) {
        const double a = X[size_t(A)], b = X[size_t(B)];
        if (std::isnan(a) || std::isnan(b))
            return !std::isnan(a) && std::isnan(b);
        return a < b;
    });
    return Order;
}

namespace {

// The points not taken yet, bucketed in square cells.
class TNeighbourGrid
{
public:
    explicit TNeighbourGrid(const std::vector<TPointF>& APoints)
        : Points(APoints)
    {
        double X0 = std::numeric_limits<double>::infinity(), Y0 = X0, X1 = -X0, Y1 = -X0;
        for (const TPointF& P : Points) {
            X0 = std::min(X0, P.x);
            Y0 = std::min(Y0, P.y);
            X1 = std::max(X1, P.x);
            Y1 = std::max(Y1, P.y);
        }
        Left = X0;
        Top = Y0;
        // About one point per cell, never more cells than points.
        const double Area = std::max((X1 - X0) * (Y1 - Y0), 1.0);
        Cell = std::max(std::sqrt(Area / double(Points.size())), 1e-9);
        Cols = std::clamp(int((X1 - X0) / Cell) + 1, 1, int(Points.size()));
        Rows = std::clamp(int((Y1 - Y0) / Cell) + 1, 1, int(Points.size()));
        // Example: 10 points over a 100 x 10 pixel box give Cell = sqrt(1000 / 10) = 10, Cols = 11
        // clamped to 10, and Rows = 2. Cell is then widened to max(100/10, 10/2) = 10 so that the
        // Cols x Rows cells span the whole box. The factor just above 1 keeps the far edge inside
        // the last cell, and the 1e-9 floor keeps Cell above zero when all points coincide.
        Cell = std::max({ (X1 - X0) / Cols, (Y1 - Y0) / Rows, 1e-9 }) * (1 + 1e-9);
        Buckets.resize(size_t(Cols) * size_t(Rows));
        Slot.resize(Points.size());
        for (size_t i = 0; i < Points.size(); ++i) {
            std::vector<int>& B = Buckets[BucketOf(Points[i])];
            Slot[i] = int(B.size());
            B.push_back(int(i));
        }
    }

    // Removes point i in constant time by moving its bucket's last entry into its slot and
    // updating that entry's Slot; each point may be taken only once, since Slot is never cleared.
    void Take(int i)
    {
        std::vector<int>& B = Buckets[BucketOf(Points[size_t(i)])];
        const int At = Slot[size_t(i)];
        B[size_t(At)] = B.back();
        Slot[size_t(B[size_t(At)])] = At;
        B.pop_back();
    }

    // The nearest point left to P, the lower index among equally near ones; -1 when none.
    int Nearest(TPointF P, double& Dist2) const
    {
        const int CX = ColOf(P.x), CY = RowOf(P.y);
        int Best = -1;
        Dist2 = std::numeric_limits<double>::infinity();
        // Rings of cells are searched outward from P's cell; max(Cols, Rows) rings reach every
        // cell from any start, so -1 with Dist2 infinite comes back only when every point is
        // taken.
        const int MaxRing = std::max(Cols, Rows);
        for (int R = 0; R <= MaxRing; ++R) {
            for (int Y = CY - R; Y <= CY + R; ++Y) {
                if (Y < 0 || Y >= Rows)
                    continue;
                const bool Edge = Y == CY - R || Y == CY + R;
                // Rows on the ring's top and bottom edges are scanned across; inner rows only at X
                // = CX - R and CX + R, stepping 2R; ring 0 is the single cell, left by the break
                // below.
                for (int X = CX - R; X <= CX + R; X += Edge ? 1 : 2 * R) {
                    if (X >= 0 && X < Cols)
                        for (int i : Buckets[size_t(Y) * size_t(Cols) + size_t(X)]) {
                            const double dx = Points[size_t(i)].x - P.x, dy = Points[size_t(i)].y - P.y;
                            const double D = dx * dx + dy * dy;
                            if (D < Dist2 || (D == Dist2 && i < Best)) {
                                Dist2 = D;
                                Best = i;
                            }
                        }
                    if (R == 0)
                        break;
                }
            }
            // Whatever lies beyond ring R is at least R cells away.
            const double Reach = R * Cell;
            // Example: with Cell = 10, a point at distance 8 found by ring 1 ends the search,
            // since 64 <= 100; ring 0 alone ends it only for a point at distance 0.
            if (Best >= 0 && Dist2 <= Reach * Reach)
                break;
        }
        return Best;
    }

private:
    const std::vector<TPointF>& Points;
    double Left = 0, Top = 0, Cell = 1;
    int Cols = 1, Rows = 1;
    std::vector<std::vector<int>> Buckets;
    std::vector<int> Slot;

    int ColOf(double X) const { return std::clamp(int((X - Left) / Cell), 0, Cols - 1); }
    int RowOf(double Y) const { return std::clamp(int((Y - Top) / Cell), 0, Rows - 1); }
    size_t BucketOf(TPointF P) const { return size_t(RowOf(P.y)) * size_t(Cols) + size_t(ColOf(P.x)); }
};

} // namespace

std::vector<int> OrderAlongCurve(const std::vector<TPointF>& Points)
{
    const int N = int(Points.size());
    std::vector<int> Identity(Points.size());
    std::iota(Identity.begin(), Identity.end(), 0);
    if (N <= 2)
        return Identity;
    for (const TPointF& P : Points)
        if (!std::isfinite(P.x) || !std::isfinite(P.y))
            return Identity;
    TNeighbourGrid Grid(Points);
    // The chain as two halves from the first point: Head grows one way,
    // Tail the other.
    std::vector<int> Head { 0 }, Tail;
    Grid.Take(0);
    // Each end's nearest point left; -1 once it has to be looked for again
    // (the end moved, or the point was taken by the other end).
    double DH = 0, DT = 0;
    int NH = -1, NT = -1;
    for (int Taken = 1; Taken < N; ++Taken) {
        const int HeadEnd = Head.back();
        const int TailEnd = Tail.empty() ? Head.front() : Tail.back();
        if (NH < 0)
            NH = Grid.Nearest(Points[size_t(HeadEnd)], DH);
        if (NT < 0)
            NT = Grid.Nearest(Points[size_t(TailEnd)], DT);
        // A cached nearest point stays valid while only other points are taken, so an end is
        // searched again only when it moved or lost its point. The nearer end wins, and on equal
        // distance the lower index; while Tail is empty both ends are point 0, so the first point
        // goes to Head.
        const bool ToHead = DH < DT || (DH == DT && NH <= NT);
        const int Next = ToHead ? NH : NT;
        Grid.Take(Next);
        (ToHead ? Head : Tail).push_back(Next);
        if (ToHead || NH == Next)
            NH = -1;
        if (!ToHead || NT == Next)
            NT = -1;
    }
    // Example: points 0, 1, 2 at x = 1, 0, 2. Point 1 wins the tie and joins Head, then point 2 is
    // nearer the tail end at x = 1 and joins Tail. That gives [2, 0, 1], reversed to [1, 0, 2].
    std::vector<int> Order(Tail.rbegin(), Tail.rend());
    Order.insert(Order.end(), Head.begin(), Head.end());
    // Start at the end whose point came first in the given order.
    if (Order.back() < Order.front())
        std::reverse(Order.begin(), Order.end());
    return Order;
}

double PathLength(const std::vector<TPointF>& Points, const std::vector<int>& Order)
{
    double Sum = 0;
    const size_t N = Order.empty() ? Points.size() : Order.size();
    for (size_t k = 1; k < N; ++k) {
        const TPointF A = Points[Order.empty() ? k - 1 : size_t(Order[k - 1])];
        const TPointF B = Points[Order.empty() ? k : size_t(Order[k])];
        Sum += std::hypot(B.x - A.x, B.y - A.y);
    }
    return Sum;
}
