/*
 * Reads the numbers printed on tick labels and fits each axis's scale from them. ParseTickLabel
 * first turns a label into plain ASCII with Plain, then reads it with Number, either as one number
 * or as a mantissa times ten to a raised exponent. FitAxis fits tick position against the value
 * and against its log10 with LeastSquares, keeps one of the two lines and rejects it when a tick
 * lies too far from it. PositionOf and ValueAt then convert both ways with the kept A and B.
 */
#include "document/vectorpdf/tickfit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A line Y = A + B X together with the largest vertical distance of any point from it. Ok only
// when the slope is finite and nonzero.
struct TLine
{
    double A = 0, B = 0, MaxResidual = 0;
    bool Ok = false;
};

// Ordinary least squares about the means. When X holds fewer than two distinct values, Sxx is zero
// (or NaN when there are no points) and the line comes back not Ok. FitAxis passes the values as X
// and the positions as Y.
TLine LeastSquares(const std::vector<double>& X, const std::vector<double>& Y)
{
    TLine L;
    const size_t N = X.size();
    double Mx = 0, My = 0;
    for (size_t i = 0; i < N; ++i) {
        Mx += X[i];
        My += Y[i];
    }
    Mx /= double(N);
    My /= double(N);
    double Sxx = 0, Sxy = 0;
    for (size_t i = 0; i < N; ++i) {
        Sxx += (X[i] - Mx) * (X[i] - Mx);
        Sxy += (X[i] - Mx) * (Y[i] - My);
    }
    if (!(Sxx > 0) || !std::isfinite(Sxx) || !std::isfinite(Sxy))
        return L;
    L.B = Sxy / Sxx;
    L.A = My - L.B * Mx;
    for (size_t i = 0; i < N; ++i)
        L.MaxResidual = std::max(L.MaxResidual, std::fabs(L.A + L.B * X[i] - Y[i]));
    L.Ok = L.B != 0 && std::isfinite(L.A) && std::isfinite(L.B);
    return L;
}

// Replaces the multi-byte characters a label may hold by ASCII stand-ins.
std::string Plain(std::string_view S)
{
    static const std::pair<std::string_view, std::string_view> Map[] = {
        { "\u2212", "-" },
        { "\u2013", "-" },
        { "\u00d7", "x" },
        { "\u22c5", "x" },
        { "\u00b7", "x" },
        { "\u2070",
            "\x01"
            "0" },
        { "\u00b9",
            "\x01"
            "1" },
        { "\u00b2",
            "\x01"
            "2" },
        { "\u00b3",
            "\x01"
            "3" },
        { "\u2074",
            "\x01"
            "4" },
        { "\u2075",
            "\x01"
            "5" },
        { "\u2076",
            "\x01"
            "6" },
        { "\u2077",
            "\x01"
            "7" },
        { "\u2078",
            "\x01"
            "8" },
        { "\u2079",
            "\x01"
            "9" },
        { "\u207b",
            "\x01"
            "-" },
        { "\u2009", "" },
        { "\u00a0", "" },
        { " ", "" },
    };
    std::string Out;
    bool InSuper = false;
    for (size_t i = 0; i < S.size();) {
        bool Done = false;
        // Entries are tried in order and the first match at this position wins. A byte that no
        // entry matches is copied unchanged.
        for (const auto& [From, To] : Map)
            if (S.substr(i, From.size()) == From) {
                if (!To.empty() && To[0] == '\x01') {
                    if (!InSuper)
                        Out += '^';
                    InSuper = true;
                    Out += To.substr(1);
                } else {
                    Out += To;
                }
                i += From.size();
                Done = true;
                break;
            }
        if (!Done)
            Out += S[i++];
    }
    return Out;
}

// from_chars takes no leading '+', so one is dropped first. The whole text must be consumed and
// the value must be finite, so "1.5x", "inf" and "nan" are refused.
bool Number(std::string_view T, double& V)
{
    if (!T.empty() && T.front() == '+')
        T.remove_prefix(1);
    if (T.empty())
        return false;
    const auto R = std::from_chars(T.data(), T.data() + T.size(), V);
    return R.ec == std::errc() && R.ptr == T.data() + T.size() && std::isfinite(V);
}

} // namespace

// On a log axis Value must be positive for the position to be finite.
double TTickAxisFit::PositionOf(double Value) const
{
    return A + B * (Log ? std::log10(Value) : Value);
}

// The inverse of PositionOf. B is nonzero on every Ok fit.
double TTickAxisFit::ValueAt(double Position) const
{
    const double T = (Position - A) / B;
    return Log ? std::pow(10.0, T) : T;
}

std::optional<double> ParseTickLabel(std::string_view Utf8, bool* PowerOfTen)
{
    if (PowerOfTen)
        *PowerOfTen = false;
    // Example: "2×10⁻³" becomes "2x10^-3". The caret splits it into base "2x10" and exponent -3,
    // which gives 0.002.
    const std::string S = Plain(Utf8);
    const size_t Caret = S.find('^');
    double V = 0;
    if (Caret == std::string::npos) {
        if (!Number(S, V))
            return std::nullopt;
        return V;
    }
    const std::string_view Base = std::string_view(S).substr(0, Caret);
    double Exponent = 0;
    // The exponent must be a whole number no larger than 300 in size, which keeps pow of ten
    // itself finite.
    if (!Number(std::string_view(S).substr(Caret + 1), Exponent) || Exponent != std::floor(Exponent)
        || std::fabs(Exponent) > 300)
        return std::nullopt;
    double Mantissa = 1;
    // Only the bare form with a positive sign counts as a power of ten. "-10^2" reads as -100 but
    // is not marked.
    if (Base == "10" || Base == "-10") {
        Mantissa = Base[0] == '-' ? -1 : 1;
        if (PowerOfTen && Mantissa > 0)
            *PowerOfTen = true;
    } else if (Base.size() > 3 && Base.substr(Base.size() - 3) == "x10") {
        if (!Number(Base.substr(0, Base.size() - 3), Mantissa))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    V = Mantissa * std::pow(10.0, Exponent);
    if (!std::isfinite(V))
        return std::nullopt;
    return V;
}

TTickAxisFit FitAxis(const std::vector<TTickValue>& Ticks)
{
    TTickAxisFit Fit;
    if (Ticks.size() < 2) {
        Fit.Problem = "fewer than two ticks have a readable label";
        return Fit;
    }
    std::vector<double> P, V, LogV;
    bool AllPositive = true, AllPowers = true;
    double Lo = Ticks[0].Position, Hi = Lo;
    for (const TTickValue& T : Ticks) {
        P.push_back(T.Position);
        V.push_back(T.Value);
        AllPositive = AllPositive && T.Value > 0;
        AllPowers = AllPowers && T.PowerOfTen;
        // A non-positive value gets 0 here only to keep the vectors aligned; no log fit is made
        // then.
        LogV.push_back(T.Value > 0 ? std::log10(T.Value) : 0);
        Lo = std::min(Lo, T.Position);
        Hi = std::max(Hi, T.Position);
    }
    // Example: on ticks that span 400 pt, each may stray 0.4 pt from the line; a span of 20 pt
    // gets the 0.05 pt floor instead.
    const double Allowed = std::max(0.05, 1e-3 * (Hi - Lo));
    const TLine Lin = LeastSquares(V, P);
    const TLine Log = AllPositive ? LeastSquares(LogV, P) : TLine {};
    bool UseLog;
    // Two ticks fit either scale exactly, so only the form of their labels can choose. With three
    // or more, the smaller worst residual wins and a tie keeps the linear scale: ticks 1, 10 and
    // 100 at 0, 50 and 100 pt fit the log scale exactly.
    if (Ticks.size() == 2)
        UseLog = AllPowers && Log.Ok;
    else if (!Log.Ok)
        UseLog = false;
    else if (!Lin.Ok)
        UseLog = true;
    else
        UseLog = Log.MaxResidual < Lin.MaxResidual;
    const TLine& L = UseLog ? Log : Lin;
    if (!L.Ok) {
        Fit.Problem = "the ticks' labels do not change along the axis";
        return Fit;
    }
    if (L.MaxResidual > Allowed) {
        Fit.Problem = "the ticks' labels follow neither a linear nor a log scale";
        return Fit;
    }
    Fit.Ok = true;
    Fit.Log = UseLog;
    Fit.A = L.A;
    Fit.B = L.B;
    Fit.MaxResidual = L.MaxResidual;
    return Fit;
}
