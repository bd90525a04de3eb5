#pragma once
// Connected groups of seed pixels (8-neighbourhood), found row by row.

#include "core/types.h"
#include "extract/colormatch.h"

#include <functional>
#include <vector>

namespace Extract {

struct TPixelRun
{
    int Y;
    int X0; // first and last seed of the run in row Y
    int X1;
};

struct TComponent
{
    std::vector<TPixelRun> Runs;
    TRect Box; // Right and Bottom exclusive
    int Count = 0;
    int Width() const { return Box.Width(); }
    int Height() const { return Box.Height(); }
    int Extent() const { return std::max(Width(), Height()); }
};

// Every group of seeds inside Region of a prepared picture. Progress as in
// extraction: false from it stops and gives nothing, with Cancelled set.
std::vector<TComponent> FindComponents(const QImage& Prepared, const TRect& Region, const TColorMatch& Match,
    const std::function<bool(double)>& Progress = {}, bool* Cancelled = nullptr);

// The weighted centre of a group, its anti-aliased rim included; pixels that
// seed other groups are left out.
TPointF ComponentCentre(
    const QImage& Prepared, const TRect& Region, const TColorMatch& Match, const TComponent& C);

} // namespace Extract
