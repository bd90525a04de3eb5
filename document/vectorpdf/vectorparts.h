#pragma once
// What a page's drawing shows: plot frames with their ticks, tick labels and
// grid lines, and inside each frame its data curves, marker sets and legend.
// Everything else on the page (titles, decorations, filled areas) is left
// out. Works on TVectorPage alone, so it is tested without any PDF.

#include "document/vectorpdf/tickfit.h"
#include "document/vectorpdf/vectorpage.h"

#include <string>
#include <vector>

// A run of text read as one: a tick label or a legend entry. A raised,
// smaller part (an exponent) follows a '^'.
struct TVecWord
{
    std::string Text; // UTF-8
    TVecBox Box; // all of it
    TVecBox BaseBox; // without the raised part
    double Size = 0;
    bool Turned = false; // read from the bottom up; the boxes are still the page's
};

struct TVecTick
{
    double Position = 0; // x of a tick on a horizontal edge, y on a vertical one
    size_t Path = 0;
    bool Labelled = false;
    std::string Label;
    double Value = 0;
    bool PowerOfTen = false;
};

struct TVecAxis
{
    std::vector<TVecTick> Ticks; // in order of position
    TTickAxisFit Fit;
};

struct TVecCurve
{
    size_t Path = 0;
    std::string Name; // from the legend; empty when it has none
};

struct TVecMarkerSet
{
    std::vector<size_t> Paths;
    std::vector<TVecPoint> Centres; // page points
    uint32_t Shape = 0;
    uint32_t Style = 0;
    std::string Name;
};

struct TVecLegendEntry
{
    std::string Text;
    size_t SamplePath = 0; // the line or marker drawn beside the text
    bool Marker = false;
};

struct TVecFrame
{
    TVecBox Box;
    TVecAxis X; // the ticks of the bottom edge, or the top one when the bottom has no labels
    TVecAxis Y; // of the left edge, or the right one
    std::vector<size_t> GridLines;
    std::vector<TVecCurve> Curves;
    std::vector<TVecMarkerSet> Markers;
    std::vector<TVecLegendEntry> Legend;

    bool Calibrated() const { return X.Fit.Ok && Y.Fit.Ok; }
    // "Curve 1", "Markers 2": the name a series takes when the legend has none.
    std::string CurveName(size_t i) const;
    std::string MarkerName(size_t i) const;
};

struct TVecFigure
{
    std::vector<TVecFrame> Frames; // in reading order: rows from the top, each left to right
    std::vector<TVecWord> Words;
};

TVecFigure AnalyzeVectorPage(const TVectorPage& Page);

// The words of the page's text, with minus signs and exponents drawn as
// shapes taken in.
std::vector<TVecWord> VectorWords(const TVectorPage& Page, std::vector<bool>* PathsUsed = nullptr);
