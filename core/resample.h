#pragma once
// An export at chosen x values: every series of every plot resampled at the
// same x values by linear interpolation in its plot's value space (log
// axes in log space, date axes in seconds), never beyond its first or last
// point (an empty cell there). A series is put in order along x first; one
// that folds back on itself (a loop, a hysteresis) has no one value at an
// x: it keeps its drawing order and is resampled at as many points, evenly
// along its length, with a warning naming it. A series' error bars are
// resampled with it, each bound interpolated between the two points around
// an x as y is; where either of them has no error bar, the bounds are empty.

#include "core/calibration.h"

#include <string>
#include <string_view>
#include <vector>

class TDataExport;

// Where the x values come from: a range "START:STEP:END" (END included when
// a step lands on it), or the lines of a file, one x a line (blank lines
// skipped). Their text is read for each plot by its x axis' kind: a date
// axis takes dates (datetext.h) and a step in seconds or with a unit
// ("90", "30s", "15min", "6h", "1d").
class TAtX
{
public:
    static TAtX Range(std::string Text);
    // Reads the file now; throws std::runtime_error naming it when it cannot.
    static TAtX File(const std::string& FileName);

    // The x values for an axis of Kind, numbers read with Separator.
    // Throws std::runtime_error saying what is wrong: for a file, naming
    // it and the line ("xs.txt:3: ...").
    std::vector<double> Values(TAxisKind Kind, std::string_view Separator) const;

private:
    std::string RangeText;
    std::string FileName;
    std::vector<std::string> Lines;
    bool FromFile = false;
};

// The most x values an export takes.
inline constexpr size_t MaxAtXValues = 10'000'000;

// Resamples every series of every plot of Export (made with its table left
// unbuilt, or built: it is built again) at the x values of At, and builds
// the tables, a value outside a series written as an empty cell. Returns a
// warning for every series resampled along its length. Throws like
// TAtX::Values, naming the plot when the picture has several.
std::vector<std::string> ResampleAtX(TDataExport& Export, const TAtX& At, std::string_view Separator);
