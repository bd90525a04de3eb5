#include "markerextract.h"

#include "colormatch.h"
#include "components.h"
#include "strip.h"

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
std::vector<TPointF> Split(const QImage& Picture, const TRect& Region, const TColorMatch& Match, const TComponent& C,
                           int Parts, double TypicalCount, double MaxSize)
{
    std::vector<TSample> Seeds;
    for (const TPixelRun& Run : C.Runs)
        for (int x = Run.X0; x <= Run.X1; ++x)
            Seeds.push_back({double(x), double(Run.Y), 1.0});
    // Farthest-point start, then Lloyd iterations.
    std::vector<TPointF> Centre{{Seeds.front().X, Seeds.front().Y}};
    while (int(Centre.size()) < Parts)
    {
        double BestD = -1.0;
        TPointF Best{};
        for (const TSample& S : Seeds)
        {
            double D = 1e300;
            for (const TPointF& M : Centre)
                D = std::min(D, (S.X - M.x) * (S.X - M.x) + (S.Y - M.y) * (S.Y - M.y));
            if (D > BestD)
            {
                BestD = D;
                Best = {S.X, S.Y};
            }
        }
        Centre.push_back(Best);
    }
    std::vector<int> Owner(Seeds.size(), 0);
    auto Nearest = [&](double X, double Y) {
        int Best = 0;
        double BestD = 1e300;
        for (size_t k = 0; k < Centre.size(); ++k)
        {
            const double D = (X - Centre[k].x) * (X - Centre[k].x) + (Y - Centre[k].y) * (Y - Centre[k].y);
            if (D < BestD)
            {
                BestD = D;
                Best = int(k);
            }
        }
        return Best;
    };
    for (int Iteration = 0; Iteration < 30; ++Iteration)
    {
        std::vector<TSample> Sum(size_t(Parts), {0.0, 0.0, 0.0});
        for (size_t i = 0; i < Seeds.size(); ++i)
        {
            Owner[i] = Nearest(Seeds[i].X, Seeds[i].Y);
            TSample& S = Sum[size_t(Owner[i])];
            S.X += Seeds[i].X;
            S.Y += Seeds[i].Y;
            S.W += 1.0;
        }
        bool Moved = false;
        for (int k = 0; k < Parts; ++k)
        {
            if (Sum[size_t(k)].W <= 0.0)
                return {};
            const TPointF M{Sum[size_t(k)].X / Sum[size_t(k)].W, Sum[size_t(k)].Y / Sum[size_t(k)].W};
            Moved = Moved || std::abs(M.x - Centre[size_t(k)].x) + std::abs(M.y - Centre[size_t(k)].y) > 1e-6;
            Centre[size_t(k)] = M;
        }
        if (!Moved)
            break;
    }
    // Each part must be one marker's worth of pixels within the largest size.
    for (int k = 0; k < Parts; ++k)
    {
        int Count = 0;
        double X0 = 1e300, X1 = -1e300, Y0 = 1e300, Y1 = -1e300;
        for (size_t i = 0; i < Seeds.size(); ++i)
            if (Owner[i] == k)
            {
                ++Count;
                X0 = std::min(X0, Seeds[i].X);
                X1 = std::max(X1, Seeds[i].X);
                Y0 = std::min(Y0, Seeds[i].Y);
                Y1 = std::max(Y1, Seeds[i].Y);
            }
        if (Count < 0.5 * TypicalCount || Count > 1.6 * TypicalCount || X1 - X0 + 1 > MaxSize || Y1 - Y0 + 1 > MaxSize)
            return {};
    }
    // The weighted centre of each part, rim included, rim pixels going to the nearest part.
    std::vector<TSample> Sum(size_t(Parts), {0.0, 0.0, 0.0});
    const int L = std::max(Region.Left, C.Box.Left - EdgeReach), T = std::max(Region.Top, C.Box.Top - EdgeReach);
    const int Rt = std::min(Region.Right, C.Box.Right + EdgeReach), B = std::min(Region.Bottom, C.Box.Bottom + EdgeReach);
    for (int y = T; y < B; ++y)
    {
        const QRgb* Line = reinterpret_cast<const QRgb*>(Picture.constScanLine(y));
        for (int x = L; x < Rt; ++x)
        {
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
        Out.push_back({S.X / S.W, S.Y / S.W});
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
    const TRect Around = ClipRegion(Picture, {R.Left - Margin, R.Top - Margin, R.Right + Margin, R.Bottom + Margin});
    auto Inside = [&](TPointF P) { return P.x > R.Left - 0.5 && P.x < R.Right - 0.5 && P.y > R.Top - 0.5 && P.y < R.Bottom - 0.5; };
    bool Cancelled = false;
    const std::vector<TComponent> Groups = FindComponents(Picture, Around, Match, Options.Progress, &Cancelled);
    if (Cancelled)
        return {};
    std::vector<TPointF> Out;
    std::vector<double> LoneCounts;
    std::vector<const TComponent*> Large;
    for (const TComponent& C : Groups)
    {
        if (C.Extent() < Options.MinSize)
            continue;
        if (C.Extent() > Options.MaxSize)
        {
            Large.push_back(&C);
            continue;
        }
        if (IsThin(C))
            continue;
        const TPointF Centre = ComponentCentre(Picture, Around, Match, C);
        if (Inside(Centre))
            Out.push_back(Centre);
        LoneCounts.push_back(C.Count);
    }
    if (!LoneCounts.empty())
    {
        std::nth_element(LoneCounts.begin(), LoneCounts.begin() + LoneCounts.size() / 2, LoneCounts.end());
        const double Typical = LoneCounts[LoneCounts.size() / 2];
        for (const TComponent* C : Large)
        {
            const int Parts = int(std::lround(C->Count / Typical));
            if (Parts < 2 || Parts > 50)
                continue;
            for (const TPointF& P : Split(Picture, Around, Match, *C, Parts, Typical, Options.MaxSize))
                if (Inside(P))
                    Out.push_back(P);
        }
    }
    std::sort(Out.begin(), Out.end(), [](const TPointF& A, const TPointF& B) {
        return A.y != B.y ? A.y < B.y : A.x < B.x;
    });
    return Out;
}

} // namespace Extract
