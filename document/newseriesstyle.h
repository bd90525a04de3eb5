#pragma once
// How a new series is marked, whichever way it is made: gathered or
// extracted in the window, extracted or applied by the batch tool, read off
// a PDF page's drawing. A red mark on a red curve cannot be seen, so every
// one of them takes its colour here.

#include "core/markstyle.h"
#include "core/types.h"

#include <optional>
#include <vector>

class QImage;
class TDataInput;

// The few colours a picture is drawn in (none for no picture): the colours
// a new series' marks stand apart from.
std::vector<TColor> MarkBackgroundColors(const QImage& Picture);

// The style of a new series at place Index of Plot, on a picture drawn in
// PictureColors: the default while its palette colour is close to none of
// the picture's colours, the colours the plot's other series are drawn in
// and the colour of the curve it was extracted from (Curve); otherwise the
// first palette colour after it that is close to none of them, as a colour
// of its own.
TMarkStyle NewSeriesStyle(const std::vector<TColor>& PictureColors, const TDataInput& Plot, int Index,
    std::optional<TColor> Curve = std::nullopt);
