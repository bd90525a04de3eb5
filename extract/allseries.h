#pragma once
// Every curve and marker set of a chart at once: each colour the region is
// drawn in is tried as a curve, then as markers, and what holds up becomes a
// series named by its colour ("blue line", "red squares").

#include "core/types.h"
#include "extract/lineextract.h"

#include <QImage>

#include <string>
#include <vector>

namespace Extract {

struct TAllOptions
{
    TRect Region; // where to look; empty means the whole picture
    double Tolerance = 20.0; // as for one series
    double Step = 1.0;
    int MaxGap = 20;
    double MinSize = 3.0;
    double MaxSize = 30.0;
    TProgress Progress;
};

struct TFoundSeries
{
    std::string Name;
    bool Markers = false;
    TColor Color = 0;
    std::vector<TPointF> Points;
    TLineReport Report; // curves: how sure
};

// The curves and marker sets, most used colour first. A curve must reach
// over a quarter of the region's width and be seen over most of it; markers
// must be at least three, solid (thicker than a line: text and tick marks are
// not), and not the points of a curve already found. Rules, frames and axes
// (rows or columns filled with a colour) are never curves. Empty when
// Progress stops the work.
std::vector<TFoundSeries> ExtractAll(const QImage& Picture, const TAllOptions& Options);

// The everyday name of a colour: "blue", "dark red", "grey", ...
std::string ColorName(TColor Color);

} // namespace Extract
