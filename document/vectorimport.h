#pragma once
// Series and calibration of a session taken from a PDF page's drawing
// (vectorpdf/): a frame's curves and marker sets become series at their
// exact positions on the page rendered at a resolution, and its ticks and
// labels its calibration. One frame makes one plot, named from its title.

#include "document/vectorpdf/vectorpage.h"
#include "document/vectorpdf/vectorparts.h"

#include "core/datainput.h"
#include "core/recipe.h"
#include "core/types.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

class TDataInput;
class TDocument;
struct TPointF;

// Where page point (X, Y) lies on the page rendered at Dpi, in picture
// pixels (a whole number is a pixel's centre).
TPointF VectorToPicture(double X, double Y, double Dpi);

// "frame 2 (left 320.1 pt, top 10.8 pt)": a frame named in messages;
// Index counts from 0.
std::string VectorFrameName(const TVecFrame& Frame, size_t Index);

// Calibrates In from Frame's ticks: the origin at the first labelled tick of
// each axis, the axis points at the last ones, each axis linear or log10 as
// its labels are. Returns false, changing nothing, when an axis cannot be
// read; Problem then says why.
bool CalibrateFromVectorFrame(TDataInput& In, const TVecFrame& Frame, double Dpi, std::string& Problem);
// The same calibration as a state to set (all of it marked set).
bool VectorFrameCalibration(const TVecFrame& Frame, double Dpi, TInputState& State, std::string& Problem);

// The title printed right above frame Index of the figure ("(a) Growth"),
// words of one line joined by spaces; empty when there is none. A line that
// continues the text below another frame (its axis label) is no title.
std::string VectorFrameTitle(const TVecFigure& Figure, size_t Index);

// What reading a page's drawing would add: one plot per frame, in the
// figure's reading order. The window shows it before taking it, the batch
// tool takes it at once.
struct TVectorPlotPlan
{
    struct TSeries
    {
        std::string Name;
        std::vector<TPointF> Points; // picture positions at the plan's resolution
        TRecipe Recipe; // mode Vector, naming the page and the path
        bool Markers = false;
    };
    std::string Name; // the frame's title, else "Plot N"
    bool Titled = false;
    std::string Frame; // the frame as messages name it
    bool Calibrated = false;
    std::string Problem; // why not, when it is not
    TInputState State;
    std::vector<TSeries> Series;
};

// Whether page Page of the PDF in Bytes holds a plot frame drawn as vectors:
// what the page chooser offers to read. False for a page that cannot be
// read, and when Stop is set meanwhile.
bool PageHasVectorData(
    std::string_view Bytes, int Page, const std::string& FileName, const std::atomic<bool>& Stop);

std::vector<TVectorPlotPlan> PlanVectorPlots(
    const TVectorPage& Drawing, const TVecFigure& Figure, int Page, double Dpi, bool Series, bool Calibrate);

// Puts the plans into Doc without history (the batch tool): the first into
// the current plot when it has no series and no calibration yet, every
// other as a plot of its own. Returns the index of each plan's plot.
std::vector<int> AddVectorPlots(TDocument& Doc, const std::vector<TVectorPlotPlan>& Plans);
