#pragma once
// The scale of an axis from its labelled ticks: the tick's exact position on
// the page and the number its label says. Linear or log10, whichever the
// labels follow; an axis whose labels follow neither is not guessed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TTickValue
{
    double Position = 0; // along the axis, page points
    double Value = 0;
    bool PowerOfTen = false; // written "10^n" (a log axis' label)
};

struct TTickAxisFit
{
    bool Ok = false;
    bool Log = false;
    // Position = A + B * Value, or A + B * log10(Value) on a log axis.
    double A = 0;
    double B = 0;
    double MaxResidual = 0; // page points, the worst tick's distance from the fit
    std::string Problem; // why it is not Ok

    double PositionOf(double Value) const;
    double ValueAt(double Position) const;
};

// Least squares of position on value (or its log10). With three ticks or
// more the scale that fits better is taken, and it must fit every tick to
// within a thousandth of their span (at least 0.05 pt); with two ticks the
// labels decide: powers of ten written 10^n make a log axis.
TTickAxisFit FitAxis(const std::vector<TTickValue>& Ticks);

// A tick label's number: "0.5", "−2", "1e3", "1.5E-2", "10^3", "2×10^-3",
// "10³", with an ASCII or Unicode minus; spaces around are ignored. '^' marks
// where a raised exponent begins. PowerOfTen is set for the "10^n" form.
std::optional<double> ParseTickLabel(std::string_view Utf8, bool* PowerOfTen = nullptr);
