#pragma once
// The calibration as data (three reference positions and the plot values at
// them, the kind of each axis and how positions between the axes are mapped)
// and the one law that turns a picture position into plot values. Every value
// the program shows, copies, exports or writes comes through TCalibrationMap.
//
// With u the relative position along the X axis (0 at the origin, 1 at the X
// axis point) and v the same along the Y axis:
//   linear axis  x = x0 + u * (x1 - x0)
//   log10 axis   x = x0 * (x1 / x0)^u
// The turned mapping (the default) finds u by turning the picture by the X
// axis angle and treating the Y axis as perpendicular to it; the affine
// mapping solves P - O = u * (PX - O) + v * (PY - O) exactly, so sheared axes
// map exactly too.

#include "core/plotkind.h"
#include "core/types.h"

#include <cmath>
#include <string>
#include <string_view>

// A date axis maps like a linear one; its values are seconds since
// 1970-01-01 UTC, shown and written as dates (datetext.h).
class QLocale;

enum class TAxisKind
{
    Linear,
    Log10,
    Date
};

enum class TMapping
{
    Turned,
    Affine
};

// The mapping of a calibration made from scratch (in the window or by the
// batch tool's new): the exact one. A session that names no mapping was made
// before the choice existed and keeps the turned one it was made with.
inline constexpr TMapping NewCalibrationMapping = TMapping::Affine;

// The names the session file and the batch tool use: "Linear", "Log10",
// "Date"; "Turned", "Affine". The readers ignore case and return false for any other
// text.
const char* AxisKindName(TAxisKind Kind);
bool AxisKindFromName(std::string_view Name, TAxisKind& Kind);
const char* MappingName(TMapping Mapping);
bool MappingFromName(std::string_view Name, TMapping& Mapping);

struct TCalibration
{
    TPointF Origin;
    TPointF PointX;
    TPointF PointY;
    double OriginValueX = 0.0; // x0
    double OriginValueY = 0.0; // y0
    double ValueX = 0.0; // x1, the value at PointX
    double ValueY = 0.0; // y1, the value at PointY
    TAxisKind KindX = TAxisKind::Linear;
    TAxisKind KindY = TAxisKind::Linear;
    TMapping Mapping = TMapping::Turned;
    // An x-y plot, or bars or polar (plotkind.h), which read the fields
    // above as that file tells.
    TPlotShape Shape;
    friend bool operator==(const TCalibration&, const TCalibration&) = default;
};

// Why an axis of Kind cannot run from V0 at the origin to V1 at its axis
// point, as a message naming the axis (Axis is "X" or "Y") and the value;
// empty when it can. A linear axis takes any finite values; a log10 axis needs
// both values greater than 0 and different.
std::string AxisValuesProblem(std::string_view Axis, TAxisKind Kind, double V0, double V1);

// Why a log axis cannot be made of an axis of Kind: a date axis is never
// logarithmic. Names the axis; empty when it can.
std::string LogAxisProblem(std::string_view Axis, TAxisKind Kind);

// A value of an axis of Kind as the user sees it: a date as ISO text,
// every other value as NumberText(V, Precision, Separator).
std::string AxisValueText(TAxisKind Kind, double V, int Precision, std::string_view Separator);
// Reads what a user typed for an axis of Kind: a number (with Separator),
// or on a date axis a date (datetext.h; with a locale, its short date too).
// False with the reason in Problem.
bool TryAxisValueText(TAxisKind Kind, std::string_view Text, double& V, std::string_view Separator,
    std::string& Problem, const QLocale* Locale = nullptr);

// The angle of the X axis on screen, counter-clockwise, in radians; 0 when the
// X axis point lies straight above or below the origin.
double XAxisAngle(TPointF Origin, TPointF PointX);
// Euclidean distance, computed in extended precision.
double PositionDistance(TPointF A, TPointF B);
// |V| below 1e-12: the zero test of the calibration.
bool IsNearZero(double V);

// What an axis spans from the origin to its axis point: value units on a
// linear axis, decades on a log10 axis (x1 - x0 or log10 x1 - log10 x0).
double AxisSpan(TAxisKind Kind, double V0, double V1);
// How far one pixel along an axis goes: value units on a linear axis, decades
// on a log10 axis. NaN when the axis spans nothing or its points coincide.
double AxisStepPerPixel(TAxisKind Kind, double V0, double V1, double PixelLength);

class TCalibrationMap
{
public:
    // Maps every position to (0, 0): a calibration never worked out yet.
    TCalibrationMap() = default;
    // An incomplete calibration: the pixel offset from Origin, y counted up.
    static TCalibrationMap PixelOffsets(TPointF Origin);
    // A complete calibration. A log axis whose values do not allow it (see
    // AxisValuesProblem) maps as linear, and an affine mapping whose three
    // points lie on one line maps as turned, so no value is ever NaN
    // because of the calibration.
    static TCalibrationMap Build(const TCalibration& C);

    TValuePoint Map(TPointF P) const
    {
        if (Shape.Kind != TPlotKind::XY)
            return MapShaped(P);
        const double du = P.x - OriginX;
        const double dv = P.y - OriginY;
        return { X.Value(A * du - B * dv), Y.Value(-(C * du + D * dv)) };
    }

    // Whether Build had to fall back to the turned mapping.
    bool AffineDegenerate() const { return Degenerate; }

private:
    // One axis: Value(t) for the coordinate t the mapping gives along it.
    struct TAxisLaw
    {
        double Offset = 0.0; // x0
        double Factor = 0.0; // per unit of t: (x1 - x0) or ln(x1 / x0), over the axis length when turned
        bool Log = false;
        double Value(double t) const;
    };

    double OriginX = 0.0, OriginY = 0.0;
    // Screen offset (y down) to the coordinates along the axes. Written the
    // way the turned mapping has always computed them (cos and sin of the X
    // axis angle), so its values stay the same to the last bit.
    double A = 1.0, B = 0.0, C = 0.0, D = 1.0;
    TAxisLaw X, Y;
    bool Degenerate = false;
    // Bars and polar plots: the law of their one value axis (X holds it),
    // and for bars the category position beside it, in pixels.
    TPlotShape Shape;
    TPointF AxisPoint; // bars: the value axis point; polar: the radius point
    TPointF Angle0; // polar: a point on the ray of angle 0
    double AxisLength = 0.0;
    TValuePoint MapShaped(TPointF P) const;
};

inline double TCalibrationMap::TAxisLaw::Value(double t) const
{
    if (Log) {
        // Computed in log space where the factor alone leaves the range of
        // a double (an axis from 1e-200 to 1e200), so the value stays finite
        // wherever it is representable.
        const double Growth = std::exp(t * Factor);
        if (std::isfinite(Growth) && Growth != 0.0)
            return Offset * Growth;
        return std::exp(std::log(Offset) + t * Factor);
    }
    // An origin value of 0 adds nothing, and leaves the sign of a zero as it was.
    return Offset == 0.0 ? t * Factor : Offset + t * Factor;
}
