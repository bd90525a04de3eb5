#pragma once
// The colours series are drawn, listed and exported in: series i has colour
// i mod 8, so the ninth series looks like the first.

#include "core/types.h"

constexpr int SeriesColorCount = 8;

constexpr TColor SeriesPalette[SeriesColorCount] = {
    RGBColor(255, 0, 0),
    RGBColor(0, 128, 255),
    RGBColor(0, 192, 0),
    RGBColor(254, 224, 2),
    RGBColor(128, 0, 255),
    RGBColor(255, 0, 128),
    RGBColor(0, 192, 255),
    RGBColor(255, 128, 0),
};

inline constexpr TColor SeriesColor(int i)
{
    const int k = i % SeriesColorCount;
    return SeriesPalette[k < 0 ? k + SeriesColorCount : k];
}
