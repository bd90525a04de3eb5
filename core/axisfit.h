#pragma once
// Which law the numbers printed along an axis follow, from (position, value)
// pairs: an arithmetic sequence (linear axis) or equal ratios (log10 axis:
// 1, 10, 100 or 1, 2, 5, 10, 20, 50). Whoever found the pairs (tick labels
// read off a picture, or text of a vector page) gets back the kind, the fit of
// value against position through every consistent pair, and which values were
// corrected from their neighbours or dropped. A value that breaks the sequence
// is never used as it was read.

#include "core/calibration.h"

#include <string>
#include <vector>

struct TAxisMark
{
    double Position = 0.0; // along the axis, in pixels (any origin, any direction)
    double Value = 0.0; // as read
};

enum class TAxisMarkUse
{
    Used, // fits the sequence as read
    Corrected, // read wrongly; Value is the one its neighbours give
    Dropped // fits nothing; not used
};

struct TAxisFitMark
{
    double Position = 0.0;
    double ReadValue = 0.0;
    double Value = 0.0; // what the fit uses (ReadValue unless corrected)
    TAxisMarkUse Use = TAxisMarkUse::Dropped;
};

struct TAxisFit
{
    bool Ok = false;
    std::string Problem; // why not, when !Ok
    TAxisKind Kind = TAxisKind::Linear;
    // t = Intercept + Slope * Position, with t the value (linear) or its
    // log10 (log10 axis).
    double Intercept = 0.0;
    double Slope = 0.0;
    double RmsPixels = 0.0; // of the used marks, in pixels along the axis
    double MaxPixels = 0.0;
    int UsedCount = 0; // used as read or corrected
    // 0..1: how far the proposal can be trusted (marks used, their share,
    // how straight the fit is).
    double Confidence = 0.0;
    std::vector<TAxisFitMark> Marks; // in the order given

    double ValueAt(double Position) const;
    double PositionOf(double Value) const;
};

struct TAxisFitOptions
{
    // A mark further than this from the fit (in pixels along the axis, or
    // this share of the median spacing when larger) breaks the sequence.
    double TolerancePixels = 1.5;
    double ToleranceSpacing = 0.08;
    int MinUsed = 3;
    double MinConfidence = 0.6;
};

TAxisFit FitAxisMarks(const std::vector<TAxisMark>& Marks, const TAxisFitOptions& Options = {});
