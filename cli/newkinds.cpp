/*
 * Builds the calibration of a bar or polar plot from the new command's options, read through the
 * IsSet and Value callbacks of TKindOptions so one plot and one --plot group share this code.
 * ReadKindCalibration expects WantsKind to have returned true, since a missing or xy kind would
 * take its polar branch. It refuses options of the other kinds, parses point options with
 * ReadGiven, checks axis values with AxisValuesProblem and fills a TInputState. Misuse throws
 * TCliUsageError and unusable values throw std::runtime_error, each message ending with O.Of.
 */
#include "cli/newkinds.h"

#include "cli/cli.h"

#include <charconv>
#include <cmath>

namespace {

// A leading '+' is allowed here, which from_chars alone would refuse. The whole text must be
// consumed, so "3,", " 3" and an empty view all fail.
bool ReadNumber(std::string_view Text, double& V)
{
    if (!Text.empty() && Text.front() == '+')
        Text.remove_prefix(1);
    const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), V);
    return R.ec == std::errc() && R.ptr == Text.data() + Text.size() && std::isfinite(V);
}

// "X,Y" then, after "=", up to MaxValues numbers (at least MinValues).
struct TGiven
{
    TPointF At;
    std::vector<double> Values;
};

TGiven ReadGiven(
    const TKindOptions& O, const char* Option, size_t MinValues, size_t MaxValues, const char* Form)
{
    // Splits at the first '=': before it, two numbers around the first comma; after it, a
    // comma-separated list. So "120,340=0,5" gives At (120,340) and Values {0,5}. "120,340" has no
    // values and passes only when MinValues is 0, and "120,340=" fails on the empty number.
    const std::string Text = O.Value(Option);
    const auto Bad = [&]() {
        return TCliUsageError { std::string("new: --") + Option + " \"" + Text + "\" is not " + Form + O.Of };
    };
    const size_t Eq = Text.find('=');
    const std::string_view Where = std::string_view(Text).substr(0, Eq);
    const size_t Comma = Where.find(',');
    TGiven G;
    if (Comma == std::string_view::npos || !ReadNumber(Where.substr(0, Comma), G.At.x)
        || !ReadNumber(Where.substr(Comma + 1), G.At.y))
        throw Bad();
    if (Eq != std::string::npos) {
        std::string_view Rest = std::string_view(Text).substr(Eq + 1);
        while (true) {
            const size_t Next = Rest.find(',');
            double V = 0;
            if (!ReadNumber(Rest.substr(0, Next), V))
                throw Bad();
            G.Values.push_back(V);
            if (Next == std::string_view::npos)
                break;
            Rest = Rest.substr(Next + 1);
        }
    }
    if (G.Values.size() < MinValues || G.Values.size() > MaxValues)
        throw Bad();
    return G;
}

void Refuse(const TKindOptions& O, const char* Kind, std::initializer_list<const char*> Options)
{
    for (const char* Option : Options)
        if (O.IsSet(Option))
            throw TCliUsageError { std::string("new: --") + Option + " is not for " + Kind + " plots"
                + O.Of };
}

void Need(const TKindOptions& O, const char* Option, const char* Form)
{
    if (!O.IsSet(Option))
        throw TCliUsageError { std::string("new: missing --") + Option + " " + Form + O.Of };
}

} // namespace

bool WantsKind(const TKindOptions& O)
{
    // Without --kind, a polar or bar option is a usage error rather than something silently
    // ignored. An explicit --kind xy returns false without this check.
    if (!O.IsSet("kind")) {
        for (const char* Option : KindOnlyOptions)
            if (O.IsSet(Option))
                throw TCliUsageError { std::string("new: --") + Option + " is for --kind polar" + O.Of };
        return false;
    }
    const std::string Name = O.Value("kind");
    TPlotKind Kind = TPlotKind::XY;
    if (!PlotKindFromName(Name, Kind))
        throw TCliUsageError { "new: --kind \"" + Name + "\" is not xy, bars or polar" + O.Of };
    return Kind != TPlotKind::XY;
}

TInputState ReadKindCalibration(const TKindOptions& O)
{
    TPlotKind Kind = TPlotKind::XY;
    // The result is not checked, because WantsKind has already refused unknown names.
    PlotKindFromName(O.Value("kind"), Kind);
    TInputState S;
    TCalibration& C = S.Calibration;
    C.Mapping = NewCalibrationMapping;
    C.Shape.Kind = Kind;
    if (Kind == TPlotKind::Bars) {
        Refuse(O, "bar",
            { "center", "radius-point", "angle0", "clockwise", "radians", "log-r", "date-x", "date-y",
                "affine", "right-angled" });
        Need(O, "origin", "X,Y=VX,VY");
        // Equal IsSet results mean both points or neither, and exactly one is needed.
        if (O.IsSet("x-point") == O.IsSet("y-point"))
            throw TCliUsageError {
                "new: bars take --y-point X,Y=V (upright bars) or --x-point X,Y=V (lying bars), one of them"
                + O.Of
            };
        const bool Horizontal = O.IsSet("x-point");
        // Only the value axis may be logarithmic, so lying bars refuse --log-y and upright bars
        // refuse --log-x.
        if (O.IsSet(Horizontal ? "log-y" : "log-x"))
            throw TCliUsageError { std::string("new: the bars' values lie along the ")
                + (Horizontal ? "X" : "Y") + " axis; --" + (Horizontal ? "log-y" : "log-x")
                + " is not for them" + O.Of };
        // For example, upright bars with --origin 50,400=0,10 take V0 = 10, the Y value, and
        // --origin 50,400=10 also gives V0 = 10.
        const TGiven Origin = ReadGiven(O, "origin", 1, 2, "X,Y=VX,VY");
        const char* PointOption = Horizontal ? "x-point" : "y-point";
        const TGiven Point = ReadGiven(O, PointOption, 1, 1, "X,Y=V");
        // The value axis' value at the origin: the only one given, or the
        // one of that axis.
        const double V0 = Origin.Values.size() == 1 ? Origin.Values[0] : Origin.Values[Horizontal ? 0 : 1];
        const TAxisKind AxisKind
            = O.IsSet(Horizontal ? "log-x" : "log-y") ? TAxisKind::Log10 : TAxisKind::Linear;
        if (const std::string Problem
            = AxisValuesProblem(Horizontal ? "X" : "Y", AxisKind, V0, Point.Values[0]);
            !Problem.empty())
            throw std::runtime_error(Problem + O.Of);
        if (Origin.At == Point.At)
            throw TCliUsageError { std::string("new: --") + PointOption + " lies on the origin" + O.Of };
        C.Origin = Origin.At;
        C.Shape.Horizontal = Horizontal;
        // Only the value axis gets its point and scale, and the Set flags of the other axis stay
        // false.
        if (Horizontal) {
            C.PointX = Point.At;
            C.OriginValueX = V0;
            C.ValueX = Point.Values[0];
            C.KindX = AxisKind;
            S.PointXSet = S.ScaleXSet = true;
        } else {
            C.PointY = Point.At;
            C.OriginValueY = V0;
            C.ValueY = Point.Values[0];
            C.KindY = AxisKind;
            S.PointYSet = S.ScaleYSet = true;
        }
        S.OriginSet = true;
        return S;
    }
    Refuse(O, "polar",
        { "origin", "x-point", "y-point", "log-x", "log-y", "date-x", "date-y", "affine", "right-angled" });
    Need(O, "center", "X,Y");
    Need(O, "radius-point", "X,Y=R");
    // The radius at the centre, R0, is optional and defaults to 0, which a logarithmic radius
    // cannot use, hence the check below.
    const TGiven Centre = ReadGiven(O, "center", 0, 1, "X,Y or X,Y=R0");
    const TGiven Radius = ReadGiven(O, "radius-point", 1, 1, "X,Y=R");
    const bool Log = O.IsSet("log-r");
    const double R0 = Centre.Values.empty() ? 0.0 : Centre.Values[0];
    if (Log && Centre.Values.empty())
        throw TCliUsageError {
            "new: --log-r needs the radius at the centre, as --center X,Y=R0 with R0 above 0" + O.Of
        };
    if (const std::string Problem
        = AxisValuesProblem("radius", Log ? TAxisKind::Log10 : TAxisKind::Linear, R0, Radius.Values[0]);
        !Problem.empty())
        throw std::runtime_error(Problem + O.Of);
    if (Centre.At == Radius.At)
        throw TCliUsageError { "new: --radius-point lies on the centre" + O.Of };
    // The polar plot reuses the XY fields: Origin holds the centre, PointX and the X values hold
    // the radius scale, and PointY holds the angle-zero ray.
    C.Origin = Centre.At;
    C.PointX = Radius.At;
    C.OriginValueX = R0;
    C.ValueX = Radius.Values[0];
    C.KindX = Log ? TAxisKind::Log10 : TAxisKind::Linear;
    // Without --angle0 the ray to the right: the centre itself stands for it.
    C.PointY = C.Origin;
    if (O.IsSet("angle0")) {
        const TGiven Ray = ReadGiven(O, "angle0", 0, 0, "X,Y");
        if (Ray.At == Centre.At)
            throw TCliUsageError { "new: --angle0 lies on the centre" + O.Of };
        C.PointY = Ray.At;
    }
    C.Shape.Clockwise = O.IsSet("clockwise");
    C.Shape.Radians = O.IsSet("radians");
    S.OriginSet = S.PointXSet = S.ScaleXSet = true;
    // PointYSet is true only with --angle0, although PointY always holds a position.
    S.PointYSet = O.IsSet("angle0");
    return S;
}
