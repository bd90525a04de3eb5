/*
 * Turns a range text or a file's lines into x values and resamples every series of every plot of
 * an export at them. ResampleAtX walks the export and its MorePlots, reads the x values for each
 * plot by that plot's x axis kind, runs Resample on each series, then marks NaN cells blank and
 * rebuilds the table. Resample drops points whose values are not finite and maps values through
 * each axis' law (log10 on a log axis with only positive values). It then interpolates along x
 * after sorting, or, for a curve that folds back, hands off to AlongLength, which spaces points by
 * drawn length. Error bars follow their points on both paths through Between.
 */
#include "core/resample.h"

#include "core/dataexport.h"
#include "core/datetext.h"
#include "core/numtext.h"
#include "core/pointorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace {

// Marks a missing value: an x outside the series, the log of a value not above 0, or an absent
// error bound.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Range and file reading share this call; on failure Problem gets the reader's text.
bool ReadX(std::string_view Text, TAxisKind Kind, std::string_view Separator, double& V, std::string& Problem)
{
    return TryAxisValueText(Kind, Text, V, Separator, Problem);
}

// A step of a date axis: seconds, or a number with a unit.
bool ReadDateStep(std::string_view Text, std::string_view Separator, double& V)
{
    // A text ending in none of these units is read as plain seconds by the last line, so "90"
    // gives 90 and "15min" gives 15 * 60 = 900.
    static const std::pair<const char*, double> Units[]
        = { { "min", 60 }, { "s", 1 }, { "h", 3600 }, { "d", 86400 } };
    for (const auto& [Unit, Seconds] : Units) {
        const std::string_view U = Unit;
        // At least one character must come before the unit, so a bare "s" is not read as a unit
        // with an empty number.
        if (Text.size() > U.size() && Text.substr(Text.size() - U.size()) == U) {
            if (!TryNumberText(Text.substr(0, Text.size() - U.size()), V, Separator))
                return false;
            V *= Seconds;
            return true;
        }
    }
    return TryNumberText(Text, V, Separator);
}

std::vector<double> RangeValues(const std::string& Text, TAxisKind Kind, std::string_view Separator)
{
    const std::string Example = Kind == TAxisKind::Date ? "2020-01-01:1d:2020-12-31" : "0:0.5:10";
    // The example shown in the error follows the axis kind, so a date axis gets a date example.
    const std::string Bad = "\"" + Text + "\" is no range of x values START:STEP:END, such as " + Example;
    // A date may hold colons itself: the first split whose three parts read wins.
    std::vector<size_t> Colons;
    for (size_t i = 0; i < Text.size(); ++i)
        if (Text[i] == ':')
            Colons.push_back(i);
    std::string Problem;
    // Splits are tried as pairs of colons in order: "0:0.5:10" has colons at 1 and 5, giving START
    // "0", STEP "0.5" and END "10".
    for (size_t a = 0; a < Colons.size(); ++a)
        for (size_t b = a + 1; b < Colons.size(); ++b) {
            const std::string_view T = Text;
            double Start, Step, End;
            const std::string_view StepText = T.substr(Colons[a] + 1, Colons[b] - Colons[a] - 1);
            if (!ReadX(T.substr(0, Colons[a]), Kind, Separator, Start, Problem)
                || !(Kind == TAxisKind::Date ? ReadDateStep(StepText, Separator, Step)
                                             : TryNumberText(StepText, Step, Separator))
                || !ReadX(T.substr(Colons[b] + 1), Kind, Separator, End, Problem))
                continue;
            // A split that reads but cannot step from START to END throws at once instead of
            // trying another split; "10:1:0" gives (0 - 10) / 1 = -10 < 0, and a NaN or infinite
            // step fails isfinite.
            if (!std::isfinite(Step) || Step == 0 || (End - Start) / Step < 0)
                throw std::runtime_error(Bad + ": the step must lead from START to END.");
            // The small upward nudge counts an END that a step lands on only up to rounding:
            // "0:0.1:0.3" gives 2.9999999999999996, which floors to 3 after the nudge, so four
            // values 0, 0.1, 0.2 and 0.3.
            const double Steps = std::floor((End - Start) / Step * (1 + 1e-12) + 1e-9);
            // Written negated so that a NaN or infinite count also throws.
            if (!(Steps < double(MaxAtXValues)))
                throw std::runtime_error(
                    Bad + ": it gives more than " + std::to_string(MaxAtXValues) + " x values.");
            std::vector<double> Values(size_t(Steps) + 1);
            for (size_t k = 0; k < Values.size(); ++k)
                Values[k] = Start + double(k) * Step;
            return Values;
        }
    // The reader's own problem text is added only when there were exactly two colons, the one
    // split the text could mean.
    throw std::runtime_error(Bad + (Colons.size() == 2 && !Problem.empty() ? ": " + Problem : "."));
}

// A value's coordinate on its axis' law: log10 of it on a log axis.
struct TLaw
{
    bool Log = false;
    // On a log axis a value not above 0 has no coordinate and becomes NaN.
    double To(double V) const { return Log ? (V > 0 ? std::log10(V) : NaN) : V; }
    double From(double T) const { return Log ? std::pow(10.0, T) : T; }
};

TLaw LawOf(TAxisKind Kind, const std::vector<TValuePoint>& Values, bool X)
{
    TLaw L;
    // Only Log10 is mapped through log10; every other kind, dates in seconds included, is linear.
    L.Log = Kind == TAxisKind::Log10;
    // A log axis whose values are not all above 0 was mapped as linear.
    for (const TValuePoint& V : Values)
        if ((X ? V.x : V.y) <= 0)
            L.Log = false;
    return L;
}

// Whether the drawing order runs both ways along x and taking the points in
// order of x makes a line much longer than the drawing: a curve that folds
// back, not points gathered out of order.
bool FoldsBack(const std::vector<double>& X, const std::vector<TPointF>& Pixels, const std::vector<int>& ByX)
{
    // Up and Down record whether x ever rises and ever falls between drawn neighbours; a series
    // that only rises or only falls is never taken as folding back.
    bool Up = false, Down = false;
    for (size_t i = 1; i < X.size(); ++i) {
        Up = Up || X[i] > X[i - 1];
        Down = Down || X[i] < X[i - 1];
    }
    if (!(Up && Down))
        return false;
    // "Much longer" means more than a quarter longer in order of x than in drawing order; a loop
    // whose two branches are sorted together zigzags between them and exceeds this.
    return PathLength(Pixels, ByX) > 1.25 * PathLength(Pixels);
}

// The error bar between two points' at t of the way, each bound as y is
// (in the axis' own space); none where either point has none.
TErrorValues Between(const TErrorValues& A, const TErrorValues& B, double t, const TLaw& LY)
{
    const auto One = [&](double U, double V) {
        if (std::isnan(U) || std::isnan(V))
            return NaN;
        // At t of exactly 0 or 1 the bound is returned as given, without the round trip through
        // log10 and pow; on a log axis a bound not above 0 gives NaN for any other t.
        return t == 0.0 ? U : t == 1.0 ? V : LY.From(LY.To(U) + t * (LY.To(V) - LY.To(U)));
    };
    return { One(A.Low, B.Low), One(A.High, B.High) };
}

// N points evenly along the drawn line, in its order.
void AlongLength(TExportSeries& E, size_t N, const TLaw& LX, const TLaw& LY)
{
    // Copies are taken because E's vectors are reassigned to N entries below while the originals
    // are still read.
    const std::vector<TPointF> Pixels = E.Pixels;
    const std::vector<TValuePoint> Values = E.Values;
    const std::vector<TErrorValues> Errors = E.Errors;
    if (!Errors.empty())
        E.Errors.assign(N, {});
    // Run[i] is the pixel length drawn from the first point to point i.
    std::vector<double> Run(Pixels.size(), 0.0);
    for (size_t i = 1; i < Pixels.size(); ++i)
        Run[i] = Run[i - 1] + std::hypot(Pixels[i].x - Pixels[i - 1].x, Pixels[i].y - Pixels[i - 1].y);
    E.Values.assign(N, {});
    E.Pixels.assign(N, {});
    size_t Seg = 1;
    for (size_t k = 0; k < N; ++k) {
        // The k-th target length; with N = 3 and a total of 10, S is 0, 5 and 10.
        const double S = N == 1 ? 0.0 : Run.back() * double(k) / double(N - 1);
        // Seg only moves forward as S grows, stopping at the first segment whose end reaches S, or
        // at the last one; this needs at least two points, which the caller's check of three
        // guarantees.
        while (Seg + 1 < Run.size() && Run[Seg] < S)
            ++Seg;
        const double Len = Run[Seg] - Run[Seg - 1];
        // A zero-length segment, a repeated pixel, takes its start point instead of dividing by
        // zero.
        const double t = Len > 0 ? std::clamp((S - Run[Seg - 1]) / Len, 0.0, 1.0) : 0.0;
        const TPointF A = Pixels[Seg - 1], B = Pixels[Seg];
        E.Pixels[k] = { A.x + t * (B.x - A.x), A.y + t * (B.y - A.y) };
        const TValuePoint VA = Values[Seg - 1], VB = Values[Seg];
        // Values are interpolated in each axis' law: on a log y axis, halfway between 1 and 100
        // gives 10.
        E.Values[k] = { LX.From(LX.To(VA.x) + t * (LX.To(VB.x) - LX.To(VA.x))),
            LY.From(LY.To(VA.y) + t * (LY.To(VB.y) - LY.To(VA.y))) };
        if (!Errors.empty())
            E.Errors[k] = Between(Errors[Seg - 1], Errors[Seg], t, LY);
    }
}

// Series E at the x values Xs, or along its length; true for the latter.
bool Resample(TExportSeries& E, const std::vector<double>& Xs, TAxisKind KindX, TAxisKind KindY)
{
    // Points whose values are no numbers have no place on the line.
    std::vector<TValuePoint> Values;
    std::vector<TPointF> Pixels;
    std::vector<TErrorValues> Errors;
    // Whether the series has error bars is decided before filtering; a point beyond the end of
    // Errors gets an empty one.
    const bool HasErrors = !E.Errors.empty();
    for (size_t i = 0; i < E.Values.size(); ++i)
        if (std::isfinite(E.Values[i].x) && std::isfinite(E.Values[i].y)) {
            Values.push_back(E.Values[i]);
            Pixels.push_back(E.Pixels[i]);
            if (HasErrors)
                Errors.push_back(i < E.Errors.size() ? E.Errors[i] : TErrorValues());
        }
    // The laws are taken from the kept points only, so a dropped non-finite point cannot switch an
    // axis to linear.
    const TLaw LX = LawOf(KindX, Values, true), LY = LawOf(KindY, Values, false);
    std::vector<double> X(Values.size()), Y(Values.size());
    for (size_t i = 0; i < Values.size(); ++i) {
        X[i] = LX.To(Values[i].x);
        Y[i] = LY.To(Values[i].y);
    }
    // lower_bound below relies on SX rising, so ByX lists the indices in order of X.
    const std::vector<int> ByX = OrderByValue(X);
    // Fewer than three points cannot fold back; this path returns true so the caller warns.
    if (Values.size() >= 3 && FoldsBack(X, Pixels, ByX)) {
        E.Values = std::move(Values);
        E.Pixels = std::move(Pixels);
        E.Errors = std::move(Errors);
        // As many points as there are x values, but placed along the length, not at them.
        AlongLength(E, Xs.size(), LX, LY);
        return true;
    }
    std::vector<double> SX(X.size()), SY(X.size());
    std::vector<TPointF> SP(X.size());
    std::vector<TErrorValues> SE(HasErrors ? X.size() : 0);
    for (size_t k = 0; k < ByX.size(); ++k) {
        SX[k] = X[size_t(ByX[k])];
        SY[k] = Y[size_t(ByX[k])];
        SP[k] = Pixels[size_t(ByX[k])];
        if (HasErrors)
            SE[k] = Errors[size_t(ByX[k])];
    }
    // Each output row starts as its x with an empty y and a NaN pixel; x values outside the series
    // keep this and are written as empty cells.
    E.Values.assign(Xs.size(), {});
    E.Pixels.assign(Xs.size(), {});
    if (HasErrors)
        E.Errors.assign(Xs.size(), {});
    for (size_t k = 0; k < Xs.size(); ++k) {
        const double U = LX.To(Xs[k]);
        E.Values[k] = { Xs[k], NaN };
        E.Pixels[k] = { NaN, NaN };
        // The negated test also skips a U that is NaN, such as an x not above 0 on a log axis, and
        // an empty series leaves every row empty.
        if (SX.empty() || !(U >= SX.front() && U <= SX.back()))
            continue;
        // The first point at U itself, else the segment around it.
        const size_t Hi = size_t(std::lower_bound(SX.begin(), SX.end(), U) - SX.begin());
        // Hi is in range because U is at most the last x; among equal x values the first is taken.
        if (SX[Hi] == U) {
            E.Values[k].y = LY.From(SY[Hi]);
            E.Pixels[k] = SP[Hi];
            if (HasErrors)
                E.Errors[k] = SE[Hi];
            continue;
        }
        // Hi is above 0 here, since U equal to the first x was caught above, and SX[Lo] < U <
        // SX[Hi], so the division is by a positive number.
        const size_t Lo = Hi - 1;
        const double t = (U - SX[Lo]) / (SX[Hi] - SX[Lo]);
        // Example: x 0 and 10 with y 2 and 4 at U = 2.5 give t = 0.25 and y = 2.5.
        E.Values[k].y = LY.From(SY[Lo] + t * (SY[Hi] - SY[Lo]));
        E.Pixels[k] = { SP[Lo].x + t * (SP[Hi].x - SP[Lo].x), SP[Lo].y + t * (SP[Hi].y - SP[Lo].y) };
        if (HasErrors)
            E.Errors[k] = Between(SE[Lo], SE[Hi], t, LY);
    }
    return false;
}

} // namespace

TAtX TAtX::Range(std::string Text)
{
    TAtX A;
    // The text is kept unread because each plot reads it by its own x axis kind.
    A.RangeText = std::move(Text);
    return A;
}

TAtX TAtX::File(const std::string& FileName)
{
    TAtX A;
    A.FromFile = true;
    A.FileName = FileName;
    // Binary mode keeps CR bytes, which are stripped just below so CR LF and LF files read alike.
    std::ifstream F(FileName, std::ios::binary);
    if (!F)
        throw std::runtime_error("Cannot read " + FileName + ": " + std::strerror(errno ? errno : ENOENT));
    std::string Line;
    while (std::getline(F, Line)) {
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        A.Lines.push_back(Line);
        // Blank lines count too; reading stops at the first line past the limit.
        if (A.Lines.size() > MaxAtXValues)
            throw std::runtime_error(
                FileName + " holds more than " + std::to_string(MaxAtXValues) + " lines.");
    }
    // Only bad() is checked, since getline reaching the end of the file sets eof and fail as a
    // matter of course.
    if (F.bad())
        throw std::runtime_error("Cannot read " + FileName + ": " + std::strerror(errno ? errno : EIO));
    return A;
}

std::vector<double> TAtX::Values(TAxisKind Kind, std::string_view Separator) const
{
    if (!FromFile)
        return RangeValues(RangeText, Kind, Separator);
    std::vector<double> Values;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string& L = Lines[i];
        // Whitespace-only lines are skipped, but i + 1 still names the file's own line number in
        // errors.
        if (L.find_first_not_of(" \t") == std::string::npos)
            continue;
        double V;
        std::string Problem;
        if (!ReadX(L, Kind, Separator, V, Problem))
            throw std::runtime_error(FileName + ":" + std::to_string(i + 1) + ": " + Problem);
        Values.push_back(V);
    }
    if (Values.empty())
        throw std::runtime_error(FileName + " holds no x values.");
    return Values;
}

std::vector<std::string> ResampleAtX(TDataExport& Export, const TAtX& At, std::string_view Separator)
{
    std::vector<std::string> Warnings;
    // The main export comes first, then each of MorePlots, all handled alike.
    std::vector<TDataExport*> All { &Export };
    for (TDataExport& P : Export.MorePlots)
        All.push_back(&P);
    for (TDataExport* P : All) {
        const std::string Of = All.size() > 1 ? " of plot \"" + P->PlotName + "\"" : "";
        std::vector<double> Xs;
        try {
            // Read again for each plot because each has its own KindX; a bad text throws for the
            // first plot that cannot read it.
            Xs = At.Values(P->KindX, Separator);
        } catch (const std::runtime_error& E) {
            throw std::runtime_error(E.what() + (Of.empty() ? "" : " (the x axis" + Of + ")"));
        }
        for (TExportSeries& E : P->Entries)
            if (Resample(E, Xs, P->KindX, P->KindY))
                Warnings.push_back("Series \"" + E.Name + "\"" + Of
                    + " folds back on itself: it is written at " + std::to_string(Xs.size())
                    + " points evenly along its length, in the order it was drawn, instead of at the x "
                      "values.");
        // BlankNaN is set before the table is rebuilt, so NaN values are written as empty cells.
        P->BlankNaN = true;
        P->BuildTable();
    }
    return Warnings;
}
