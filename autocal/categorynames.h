#pragma once
// The names of a bar chart's categories, read off the picture: the line of
// text under each upright bar (under its group, for grouped bars), past the
// axis line and tick marks at the bars' feet, cut out and read by Tesseract.

#include "core/types.h"

#include <QImage>

#include <string>
#include <vector>

// One name for each of Bars (their boxes, Right and Bottom exclusive, in
// category order), empty where none could be read. Lying bars, and a
// picture without Tesseract's English data, give no names at all.
std::vector<std::string> ReadCategoryNames(
    const QImage& Picture, const std::vector<TRect>& Bars, bool Horizontal);
