#pragma once
// A calibration proposed from the picture alone: the axis lines found at any
// angle (turned or sheared), the ticks along them, the numbers printed at the
// ticks read one cut-out at a time, and a fit of value against position that
// every consistent tick takes part in. One proposal per frame found; a frame
// whose axes cannot be read with confidence gets none, with the reason.

#include "core/axisfit.h"
#include "core/calibration.h"
#include "core/types.h"

#include <QImage>

#include <string>
#include <vector>

// One number printed along an axis, and what became of it.
struct TAutoLabel
{
    TPointF At; // its place on the axis line (its tick, else its middle)
    bool OnTick = false; // At is a tick's (or grid line's), not the label's middle
    TPointF BoxTopLeft, BoxBottomRight; // where the label was read
    std::string Text; // as read
    bool Readable = false; // Text is a number
    double ReadValue = 0.0;
    double Value = 0.0; // used (read, or corrected from its neighbours)
    TAxisMarkUse Use = TAxisMarkUse::Dropped;
    double Position = 0.0; // of At along the axis, in pixels from the frame's corner
    bool Typed = false; // ReadValue is what the user typed, not what was read
};

struct TAutoAxis
{
    bool Found = false; // a line with numbers along it
    bool Ok = false; // its numbers give a confident fit
    std::string Problem;
    TPointF From, To; // the axis line as found
    std::vector<TAutoLabel> Labels;
    std::vector<TPointF> Ticks; // every tick stroke found on the line
    std::vector<double> TickPositions; // the same, in pixels along the axis from the frame's corner
    int MinorTicksUsed = 0; // unlabelled ticks of a log axis (2..9 times a power of ten) in the fit
    TAxisFit Fit; // value against position along From -> To, in pixels from From
};

struct TAutoFrame
{
    TAutoAxis X, Y;
    bool Ok = false;
    std::string Problem; // why no proposal, when !Ok
    double Confidence = 0.0; // the smaller of the two axes'
    TCalibration Calibration; // the proposal, when Ok
    TPointF Corner; // where the two axis lines meet
    TPointF Ex, Ey; // unit vectors along the X axis (right) and the Y axis (up)
    bool Cornered = false; // they meet at (or near) an end of both: one panel's axes
    double MinConfidence = 0.6; // what the proposal was held to
    // Bars (TAutoCalOptions::Bars): the proposal is a bar plot's, read off
    // the value axis alone; the other axis carries the categories.
    TPlotShape Shape;
    // Calibration points the user dragged (origin, X, Y), with the values
    // they stood for: a proposal made again keeps each where the user put it
    // while it stands for the same values.
    struct TMoved
    {
        bool Set = false;
        TPointF At;
        double ValueX = 0.0, ValueY = 0.0;
    };
    TMoved Moved[3];
    // The line printed right above the panel ("(a)", "(b) Growth"), read
    // when the picture holds several panels; empty when there is none.
    std::string Title;
};

struct TAutoCalResult
{
    std::vector<TAutoFrame> Frames; // the best frame first
    // What was found, for a user whose picture gave no proposal.
    int LinesFound = 0;
    int BlobsFound = 0;
    int WordsFound = 0;
    int OcrCalls = 0;
    bool BlobLimitHit = false;
    std::string Problem; // set when nothing at all could be tried (no OCR data, no axes)

    // The first frame with a proposal, or null.
    const TAutoFrame* Best() const;
    // The panels of the picture in reading order (rows from the top, each
    // left to right): every frame with a proposal, and every frame whose
    // axes meet at a corner like theirs but whose labels could not be read
    // (its Problem says why). Empty when no frame has a proposal.
    std::vector<const TAutoFrame*> Panels() const;
    // One line: what was found and, failing, why.
    std::string Summary() const;
};

struct TAutoCalOptions
{
    // Pictures larger than this are not worked on (pixels).
    qint64 MaxPixels = 40'000'000;
    // Below this confidence an axis gives no proposal.
    double MinConfidence = 0.6;
    // A bar plot (Bars, upright or lying) is calibrated by its value axis
    // alone: the axis along the bars' feet has names or nothing at its
    // ticks, and a line there with no numbers still makes the frame's corner.
    TPlotShape Shape;
};

TAutoCalResult ProposeCalibrations(const QImage& Picture, const TAutoCalOptions& Options = {});

// The user's value for label Label of the frame's Y (else X) axis, taken as if
// it had been read so: the axis is fitted again from every readable label
// and the frame's proposal (Ok, Problem, Confidence, Calibration) made anew.
// False when there is no such label.
bool SetLabelValue(TAutoFrame& Frame, bool IsY, size_t Label, double Value);

// The user's place for calibration point Which (0 the origin, 1 the X
// point, 2 the Y point) of the frame's proposal: it keeps its values and
// stands at At, now and when the proposal is made again for the same
// values. False when the frame has no proposal or Which is no point.
bool MoveCalibrationPoint(TAutoFrame& Frame, int Which, TPointF At);
