#pragma once
// How much of a chosen colour each pixel of a region holds, for showing the
// user what a colour and tolerance pick out.

#include "core/types.h"

#include <QImage>

#include <vector>

namespace Extract {

struct TMask
{
    TRect Region; // the part of the picture the weights cover
    std::vector<float> Weights; // 0..1, row by row over Region
    float At(int x, int y) const;
};

// Region empty means the whole picture.
TMask ColorMask(const QImage& Picture, TColor Color, double Tolerance, const TRect& Region = {});

} // namespace Extract
