#include "core/calibration.h"

#include "core/datetext.h"
#include "core/numtext.h"

#include <limits>

namespace {

bool SameName(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i) {
        const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
        if (Lower(A[i]) != Lower(B[i]))
            return false;
    }
    return true;
}

// ln(V1 / V0) for values greater than 0. The quotient of values far apart
// (1e-200 and 1e200) leaves the range of a double; their logarithms' difference
// does not. Where the quotient fits, it is used as it always was.
double LogSpan(double V0, double V1)
{
    const double Ratio = V1 / V0;
    if (std::isfinite(Ratio) && Ratio > 0)
        return std::log(Ratio);
    return std::log(V1) - std::log(V0);
}

} // namespace

const char* AxisKindName(TAxisKind Kind)
{
    return Kind == TAxisKind::Log10 ? "Log10" : Kind == TAxisKind::Date ? "Date" : "Linear";
}

bool AxisKindFromName(std::string_view Name, TAxisKind& Kind)
{
    for (TAxisKind K : { TAxisKind::Linear, TAxisKind::Log10, TAxisKind::Date })
        if (SameName(Name, AxisKindName(K))) {
            Kind = K;
            return true;
        }
    return false;
}

const char* MappingName(TMapping Mapping)
{
    return Mapping == TMapping::Affine ? "Affine" : "Turned";
}

bool MappingFromName(std::string_view Name, TMapping& Mapping)
{
    for (TMapping M : { TMapping::Turned, TMapping::Affine })
        if (SameName(Name, MappingName(M))) {
            Mapping = M;
            return true;
        }
    return false;
}

std::string AxisValuesProblem(std::string_view Axis, TAxisKind Kind, double V0, double V1)
{
    const std::string Name(Axis);
    if (!std::isfinite(V0))
        return "The origin value of the " + Name + " axis, " + NumberText(V0) + ", is not a number.";
    if (!std::isfinite(V1))
        return "The value at the " + Name + " axis point, " + NumberText(V1) + ", is not a number.";
    if (Kind != TAxisKind::Log10)
        return {};
    const std::string Log = "A logarithmic " + Name + " axis needs ";
    if (V0 <= 0)
        return Log + "an origin value greater than 0, not " + NumberText(V0) + ".";
    if (V1 <= 0)
        return Log + "a value greater than 0 at its axis point, not " + NumberText(V1) + ".";
    if (V0 == V1)
        return Log + "different values at the origin and at its axis point, not " + NumberText(V0)
            + " at both.";
    return {};
}

std::string LogAxisProblem(std::string_view Axis, TAxisKind Kind)
{
    if (Kind != TAxisKind::Date)
        return {};
    return "The " + std::string(Axis)
        + " axis holds dates and times, which cannot be logarithmic: make it a "
          "number axis first.";
}

std::string AxisValueText(TAxisKind Kind, double V, int Precision, std::string_view Separator)
{
    return Kind == TAxisKind::Date ? DateText(V) : NumberText(V, Precision, Separator);
}

bool TryAxisValueText(TAxisKind Kind, std::string_view Text, double& V, std::string_view Separator,
    std::string& Problem, const QLocale* Locale)
{
    if (Kind == TAxisKind::Date)
        return Locale ? ParseDateTextOrLocale(Text, *Locale, V, Problem) : ParseDateText(Text, V, Problem);
    if (TryNumberText(Text, V, Separator))
        return true;
    Problem = std::string(Text) + " is no valid floating point value!";
    return false;
}

double XAxisAngle(TPointF Origin, TPointF PointX)
{
    // Origin.y - PointX.y rather than -(PointX.y - Origin.y): a level axis
    // must read +0, whose angle to the left is +pi, not -pi.
    const double dx = PointX.x - Origin.x;
    return dx == 0 ? 0.0 : std::atan2(Origin.y - PointX.y, dx);
}

double PositionDistance(TPointF A, TPointF B)
{
    const long double dx = (long double)B.x - A.x;
    const long double dy = (long double)B.y - A.y;
    return double(std::sqrt(dx * dx + dy * dy));
}

bool IsNearZero(double V)
{
    return std::fabs(V) < 1e-12;
}

double AxisSpan(TAxisKind Kind, double V0, double V1)
{
    // A log axis whose values do not allow it maps as linear, and so is measured.
    if (Kind == TAxisKind::Log10 && AxisValuesProblem("X", Kind, V0, V1).empty())
        return std::log10(V1) - std::log10(V0);
    return V1 - V0;
}

double AxisStepPerPixel(TAxisKind Kind, double V0, double V1, double PixelLength)
{
    const double Span = AxisSpan(Kind, V0, V1);
    if (IsNearZero(Span) || IsNearZero(PixelLength))
        return std::numeric_limits<double>::quiet_NaN();
    return Span / PixelLength;
}

TCalibrationMap TCalibrationMap::PixelOffsets(TPointF Origin)
{
    TCalibrationMap M;
    M.OriginX = Origin.x;
    M.OriginY = Origin.y;
    M.X.Factor = 1.0;
    M.Y.Factor = 1.0;
    return M;
}

TValuePoint TCalibrationMap::MapShaped(TPointF P) const
{
    const double du = P.x - OriginX, dv = P.y - OriginY;
    const double ax = AxisPoint.x - OriginX, ay = AxisPoint.y - OriginY;
    if (Shape.IsPolar()) {
        const double Radius = X.Value(std::hypot(du, dv) / AxisLength);
        return { PolarAngle({ OriginX, OriginY }, Angle0, P, Shape.Clockwise, Shape.Radians), Radius };
    }
    // Bars: how far along the value axis, and the position across it (to
    // the right, or up for horizontal bars) that the categories are counted by.
    const double t = (du * ax + dv * ay) / (AxisLength * AxisLength);
    return { Shape.Horizontal ? -dv : du, X.Value(t) };
}

TCalibrationMap TCalibrationMap::Build(const TCalibration& Cal)
{
    TCalibrationMap M;
    M.OriginX = Cal.Origin.x;
    M.OriginY = Cal.Origin.y;
    if (Cal.Shape.Kind != TPlotKind::XY) {
        // One value axis: the X axis of polar plots and horizontal bars, the
        // Y axis of vertical bars.
        const bool OnX = Cal.Shape.IsPolar() || Cal.Shape.Horizontal;
        const TAxisKind Kind = OnX ? Cal.KindX : Cal.KindY;
        const double V0 = OnX ? Cal.OriginValueX : Cal.OriginValueY;
        const double V1 = OnX ? Cal.ValueX : Cal.ValueY;
        M.Shape = Cal.Shape;
        M.AxisPoint = OnX ? Cal.PointX : Cal.PointY;
        M.Angle0 = Cal.PointY;
        M.AxisLength = PositionDistance(Cal.Origin, M.AxisPoint);
        const bool Log = Kind == TAxisKind::Log10 && AxisValuesProblem("X", Kind, V0, V1).empty();
        M.X = { V0, Log ? LogSpan(V0, V1) : V1 - V0, Log };
        // An axis point on the origin counts a pixel as one unit.
        if (IsNearZero(M.AxisLength)) {
            M.AxisLength = 1.0;
            M.X = { V0, 1.0, false };
        }
        return M;
    }
    const double d1 = PositionDistance(Cal.Origin, Cal.PointX);
    const double d2 = PositionDistance(Cal.Origin, Cal.PointY);
    const bool LogX = Cal.KindX == TAxisKind::Log10 && !IsNearZero(d1)
        && AxisValuesProblem("X", Cal.KindX, Cal.OriginValueX, Cal.ValueX).empty();
    const bool LogY = Cal.KindY == TAxisKind::Log10 && !IsNearZero(d2)
        && AxisValuesProblem("Y", Cal.KindY, Cal.OriginValueY, Cal.ValueY).empty();
    // What the whole axis spans, in the unit its law is linear in.
    const double SpanX = LogX ? LogSpan(Cal.OriginValueX, Cal.ValueX) : Cal.ValueX - Cal.OriginValueX;
    const double SpanY = LogY ? LogSpan(Cal.OriginValueY, Cal.ValueY) : Cal.ValueY - Cal.OriginValueY;
    M.X = { Cal.OriginValueX, 0.0, LogX };
    M.Y = { Cal.OriginValueY, 0.0, LogY };

    if (Cal.Mapping == TMapping::Affine) {
        const double ax = Cal.PointX.x - Cal.Origin.x, ay = Cal.PointX.y - Cal.Origin.y;
        const double bx = Cal.PointY.x - Cal.Origin.x, by = Cal.PointY.y - Cal.Origin.y;
        const double Det = ax * by - ay * bx;
        if (Det != 0.0 && std::isfinite(Det)) {
            // u = (du*by - dv*bx) / Det, v = (ax*dv - ay*du) / Det.
            M.A = by / Det;
            M.B = bx / Det;
            M.C = ay / Det;
            M.D = -ax / Det;
            M.X.Factor = SpanX;
            M.Y.Factor = SpanY;
            return M;
        }
        M.Degenerate = true;
    }

    const double Alpha = XAxisAngle(Cal.Origin, Cal.PointX);
    M.A = std::cos(Alpha);
    M.B = std::sin(Alpha);
    M.C = M.B;
    M.D = M.A;
    // Axis points on the origin: one pixel counts as one unit, as it always has.
    M.X.Factor = IsNearZero(d1) ? 1.0 : SpanX / d1;
    M.Y.Factor = IsNearZero(d2) ? 1.0 : SpanY / d2;
    return M;
}
