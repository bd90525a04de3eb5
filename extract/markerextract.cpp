#include "extract/markerextract.h"

#include "extract/colormatch.h"
#include "extract/components.h"
#include "extract/strip.h"

#include <algorithm>
#include <cmath>

namespace Extract {

namespace {

struct TSample
{
    double X;
    double Y;
    double W;
};

bool IsThin(const TComponent& C)
{
    // A bar or a line piece: much longer than it is wide, or mostly empty
    // along a diagonal.
    const int Long = C.Extent(), Short = std::min(C.Width(), C.Height());
    return Long >= 4 * std::max(1, Short) || (C.Count < 1.2 * Long && Long > 8 && Short <= 3);
}

// Splits a group of touching markers into Parts by k-means on its pixels;
// empty when the parts do not each look like one lone marker.
std::vector<TPointF> Split(const QImage& Picture, const TRect& Region, const TColorMatch& Match,
    const TComponent& C, int Parts, double TypicalCount, double MaxSize)
{
    std::vector<TSample> Seeds;
    for (const TPixelRun& Run : C.Runs)
        for (int x = Run.X0; x <= Run.X1; ++x)
            Seeds.push_back({ double(x), double(Run.Y), 1.0 });
    // Farthest-point start, then Lloyd iterations.
    std::vector<TPointF> Centre { { Seeds.front().X, Seeds.front().Y } };
    while (int(Centre.size()) < Parts) {
        double BestD = -1.0;
        TPointF Best {};
        for (const TSample& S : Seeds) {
            double D = 1e300;
            for (const TPointF& M : Centre)
                D = std::min(D, (S.X - M.x) * (S.X - M.x) + (S.Y - M.y) * (S.Y - M.y));
            if (D > BestD) {
                BestD = D;
                Best = { S.X, S.Y };
            }
        }
        Centre.push_back(Best);
    }
    std::vector<int> Owner(Seeds.size(), 0);
    auto Nearest = [&](double X, double Y) {
        int Best = 0;
        double BestD = 1e300;
        for (size_t k = 0; k < Centre.size(); ++k) {
            const double D = (X - Centre[k].x) * (X - Centre[k].x) + (Y - Centre[k].y) * (Y - Centre[k].y);
            if (D < BestD) {
                BestD = D;
                Best = int(k);
            }
        }
        return Best;
    };
    for (int Iteration = 0; Iteration < 30; ++Iteration) {
        std::vector<TSample> Sum(size_t(Parts), { 0.0, 0.0, 0.0 });
        for (size_t i = 0; i < Seeds.size(); ++i) {
            Owner[i] = Nearest(Seeds[i].X, Seeds[i].Y);
            TSample& S = Sum[size_t(Owner[i])];
            S.X += Seeds[i].X;
            S.Y += Seeds[i].Y;
            S.W += 1.0;
        }
        bool Moved = false;
        for (int k = 0; k < Parts; ++k) {
            if (Sum[size_t(k)].W <= 0.0)
                return {};
            const TPointF M { Sum[size_t(k)].X / Sum[size_t(k)].W, Sum[size_t(k)].Y / Sum[size_t(k)].W };
            Moved = Moved || std::abs(M.x - Centre[size_t(k)].x) + std::abs(M.y - Centre[size_t(k)].y) > 1e-6;
            Centre[size_t(k)] = M;
        }
        if (!Moved)
            break;
    }
    // Each part must be one marker's worth of pixels within the largest size.
    for (int k = 0; k < Parts; ++k) {
        int Count = 0;
        double X0 = 1e300, X1 = -1e300, Y0 = 1e300, Y1 = -1e300;
        for (size_t i = 0; i < Seeds.size(); ++i)
            if (Owner[i] == k) {
                ++Count;
                X0 = std::min(X0, Seeds[i].X);
                X1 = std::max(X1, Seeds[i].X);
                Y0 = std::min(Y0, Seeds[i].Y);
                Y1 = std::max(Y1, Seeds[i].Y);
            }
        if (Count < 0.5 * TypicalCount || Count > 1.6 * TypicalCount || X1 - X0 + 1 > MaxSize
            || Y1 - Y0 + 1 > MaxSize)
            return {};
    }
    // The weighted centre of each part, rim included, rim pixels going to the nearest part.
    std::vector<TSample> Sum(size_t(Parts), { 0.0, 0.0, 0.0 });
    const int L = std::max(Region.Left, C.Box.Left - EdgeReach),
              T = std::max(Region.Top, C.Box.Top - EdgeReach);
    const int Rt = std::min(Region.Right, C.Box.Right + EdgeReach),
              B = std::min(Region.Bottom, C.Box.Bottom + EdgeReach);
    for (int y = T; y < B; ++y) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
        for (int x = L; x < Rt; ++x) {
            const double W = Match.Weight(Line[x]);
            if (W <= 0.0)
                continue;
            const int k = Nearest(x, y);
            const double Dx = x - Centre[size_t(k)].x, Dy = y - Centre[size_t(k)].y;
            if (std::sqrt(Dx * Dx + Dy * Dy) > MaxSize)
                continue;
            Sum[size_t(k)].X += W * x;
            Sum[size_t(k)].Y += W * y;
            Sum[size_t(k)].W += W;
        }
    }
    std::vector<TPointF> Out;
    for (const TSample& S : Sum)
        Out.push_back({ S.X / S.W, S.Y / S.W });
    return Out;
}

// Sorted, disjoint spans of x (both ends included) of one row.
using TSpans = std::vector<std::pair<int, int>>;

TSpans Intersect(const TSpans& A, const TSpans& B)
{
    TSpans Out;
    for (size_t i = 0, j = 0; i < A.size() && j < B.size();) {
        const int Lo = std::max(A[i].first, B[j].first), Hi = std::min(A[i].second, B[j].second);
        if (Lo <= Hi)
            Out.push_back({ Lo, Hi });
        (A[i].second < B[j].second ? i : j)++;
    }
    return Out;
}

// Every span grown (or shrunk, By < 0) by By at both ends.
TSpans Grown(const TSpans& A, int By)
{
    TSpans Out;
    for (const auto& [Lo, Hi] : A) {
        const int L = Lo - By, H = Hi + By;
        if (L > H)
            continue;
        if (!Out.empty() && L <= Out.back().second + 1)
            Out.back().second = std::max(Out.back().second, H);
        else
            Out.push_back({ L, H });
    }
    return Out;
}

TSpans United(const TSpans& A, const TSpans& B)
{
    TSpans All(A);
    All.insert(All.end(), B.begin(), B.end());
    std::sort(All.begin(), All.end());
    return Grown(All, 0);
}

// The blobs of a group that hold lines too: a dot on its whisker or on a
// guide line, dots joined by an axis they touch. A line is thinner than a
// 3 x 3 square, a marker is not: what remains of the group where such a
// square fits (its opening) is the markers alone, each then taken with the
// seeds on its rim the opening shaved off.
std::vector<TComponent> Blobs(const TComponent& C)
{
    const int H = C.Height();
    std::vector<TSpans> Rows(size_t(H) + 2); // one empty row above and below
    for (const TPixelRun& Run : C.Runs)
        Rows[size_t(Run.Y - C.Box.Top + 1)].push_back({ Run.X0, Run.X1 });
    for (TSpans& R : Rows) {
        std::sort(R.begin(), R.end());
        R = Grown(R, 0);
    }
    std::vector<TSpans> Core(Rows.size()), Opened(Rows.size());
    for (size_t y = 1; y + 1 < Rows.size(); ++y)
        Core[y] = Intersect(Intersect(Grown(Rows[y - 1], -1), Grown(Rows[y], -1)), Grown(Rows[y + 1], -1));
    for (size_t y = 1; y + 1 < Rows.size(); ++y)
        Opened[y] = Intersect(Grown(United(United(Core[y - 1], Core[y]), Core[y + 1]), 1), Rows[y]);
    // The rim: seeds touching the opened part.
    std::vector<TSpans> Kept(Rows.size());
    for (size_t y = 1; y + 1 < Rows.size(); ++y)
        Kept[y] = Intersect(Grown(United(United(Opened[y - 1], Opened[y]), Opened[y + 1]), 1), Rows[y]);
    // Groups of the kept runs, corners touching.
    std::vector<TPixelRun> Runs;
    std::vector<size_t> RowStart(Rows.size() + 1, 0);
    for (size_t y = 0; y < Rows.size(); ++y) {
        RowStart[y] = Runs.size();
        for (const auto& [Lo, Hi] : Kept[y])
            Runs.push_back({ C.Box.Top + int(y) - 1, Lo, Hi });
    }
    RowStart[Rows.size()] = Runs.size();
    std::vector<size_t> Parent(Runs.size());
    for (size_t i = 0; i < Parent.size(); ++i)
        Parent[i] = i;
    auto Root = [&](size_t i) {
        while (Parent[i] != i)
            i = Parent[i] = Parent[Parent[i]];
        return i;
    };
    for (size_t y = 1; y < Rows.size(); ++y)
        for (size_t a = RowStart[y]; a < RowStart[y + 1]; ++a)
            for (size_t b = RowStart[y - 1]; b < RowStart[y]; ++b)
                if (Runs[b].X0 <= Runs[a].X1 + 1 && Runs[a].X0 <= Runs[b].X1 + 1) {
                    const size_t Ra = Root(a), Rb = Root(b);
                    Parent[std::max(Ra, Rb)] = std::min(Ra, Rb);
                }
    std::vector<TComponent> Out;
    std::vector<long> Index(Runs.size(), -1);
    for (size_t i = 0; i < Runs.size(); ++i) {
        const size_t R = Root(i);
        if (Index[R] < 0) {
            Index[R] = long(Out.size());
            TComponent N;
            N.Box = { Runs[i].X0, Runs[i].Y, Runs[i].X1 + 1, Runs[i].Y + 1 };
            Out.push_back(N);
        }
        TComponent& N = Out[size_t(Index[R])];
        N.Runs.push_back(Runs[i]);
        N.Count += Runs[i].X1 - Runs[i].X0 + 1;
        N.Box.Left = std::min(N.Box.Left, Runs[i].X0);
        N.Box.Right = std::max(N.Box.Right, Runs[i].X1 + 1);
        N.Box.Top = std::min(N.Box.Top, Runs[i].Y);
        N.Box.Bottom = std::max(N.Box.Bottom, Runs[i].Y + 1);
    }
    // A line 3 pixels thick leaves bits of itself; a marker is thicker.
    std::erase_if(Out, [](const TComponent& N) { return std::min(N.Width(), N.Height()) < 5; });
    return Out;
}

} // namespace

std::vector<TPointF> ExtractMarkers(const QImage& APicture, const TMarkerOptions& Options)
{
    const QImage Picture = PreparePicture(APicture);
    const TRect R = ClipRegion(Picture, Options.Region);
    if (R.Width() <= 0 || R.Height() <= 0)
        return {};
    const TColorMatch Match = MatchOnPicture(
        Options.Colors ? *Options.Colors : ReadPictureColors(Picture, R), Options.Color, Options.Tolerance);
    // A marker on the region's edge (a point on an axis) is measured whole
    // and kept when its centre lies inside.
    const int Margin = int(std::ceil(std::max(0.0, Options.MaxSize))) + EdgeReach;
    const TRect Around
        = ClipRegion(Picture, { R.Left - Margin, R.Top - Margin, R.Right + Margin, R.Bottom + Margin });
    auto Inside = [&](TPointF P) {
        return P.x > R.Left - 0.5 && P.x < R.Right - 0.5 && P.y > R.Top - 0.5 && P.y < R.Bottom - 0.5;
    };
    bool Cancelled = false;
    const std::vector<TComponent> Groups
        = FindComponents(Picture, Around, Match, Options.Progress, &Cancelled);
    if (Cancelled)
        return {};
    std::vector<TPointF> Out;
    std::vector<double> LoneCounts;
    std::vector<const TComponent*> Large;
    // Groups that are lines, or hold lines as well as markers.
    std::vector<const TComponent*> WithLines;
    for (const TComponent& C : Groups) {
        if (C.Extent() < Options.MinSize)
            continue;
        if (C.Extent() > Options.MaxSize) {
            Large.push_back(&C);
            continue;
        }
        if (IsThin(C)) {
            WithLines.push_back(&C);
            continue;
        }
        // A dot with a whisker on one side only, shorter than the largest
        // marker, is one group that is not thin: its centre would be pulled
        // towards the whisker. Where the lines taken off leave one blob
        // that is clearly less than the group, the blob is the marker.
        const std::vector<TComponent> Cores = Blobs(C);
        const bool Whiskered = Cores.size() == 1 && Cores[0].Count + 6 <= C.Count
            && Cores[0].Count <= 0.85 * C.Count && Cores[0].Extent() >= Options.MinSize && !IsThin(Cores[0]);
        const TComponent& Marker = Whiskered ? Cores[0] : C;
        const TPointF Centre = ComponentCentre(Picture, Around, Match, Marker);
        if (Inside(Centre))
            Out.push_back(Centre);
        LoneCounts.push_back(C.Count);
    }
    double Typical = 0.0;
    if (!LoneCounts.empty()) {
        std::nth_element(LoneCounts.begin(), LoneCounts.begin() + LoneCounts.size() / 2, LoneCounts.end());
        Typical = LoneCounts[LoneCounts.size() / 2];
    }
    for (const TComponent* C : Large) {
        const int Parts = Typical > 0.0 ? int(std::lround(C->Count / Typical)) : 0;
        std::vector<TPointF> Parted;
        if (Parts >= 2 && Parts <= 50)
            Parted = Split(Picture, Around, Match, *C, Parts, Typical, Options.MaxSize);
        if (Parted.empty())
            WithLines.push_back(C);
        for (const TPointF& P : Parted)
            if (Inside(P))
                Out.push_back(P);
    }
    for (const TComponent* C : WithLines)
        for (const TComponent& B : Blobs(*C)) {
            if (B.Extent() < Options.MinSize || B.Extent() > Options.MaxSize || IsThin(B))
                continue;
            const TPointF Centre = ComponentCentre(Picture, Around, Match, B);
            if (Inside(Centre))
                Out.push_back(Centre);
        }
    std::sort(Out.begin(), Out.end(),
        [](const TPointF& A, const TPointF& B) { return A.y != B.y ? A.y < B.y : A.x < B.x; });
    return Out;
}

} // namespace Extract
