#pragma once
// new --kind bars|polar: the calibration of a bar or polar plot from the
// command line (plotkind.h), for one plot or one --plot group.

#include "core/datainput.h"

#include <functional>
#include <string>

struct TKindOptions
{
    std::function<bool(const char*)> IsSet;
    std::function<std::string(const char*)> Value;
    std::string Of; // " of plot \"NAME\"" or empty, for messages
};

// The options only bar and polar plots take, beside --kind and --origin,
// --x-point and --y-point.
inline const char* const KindOnlyOptions[]
    = { "center", "radius-point", "angle0", "clockwise", "radians", "log-r" };

// Whether the options ask for a bar or polar plot (--kind other than xy);
// throws TCliUsageError for an unknown kind.
bool WantsKind(const TKindOptions& Options);
// Its calibration; throws TCliUsageError naming the bad option and value.
TInputState ReadKindCalibration(const TKindOptions& Options);
