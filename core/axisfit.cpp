/*
 * Fits marks read along an axis to a straight line of their value, or of its log10, against
 * position. FitAxisMarks derives a tolerance from the median mark spacing and tries both kinds
 * with BestLine, where every pair proposes a line, Score counts the marks that agree with it and
 * FitLine refits it. The better kind wins, with linear winning ties. OnTheGrid then drops linear
 * marks that are off the common step, and CorrectedValue proposes values for the marks left out. A
 * last least-squares fit gives the line, its errors in pixels and a confidence made from the
 * share, the count and the straightness of the used marks.
 */
#include "core/axisfit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct TLine
{
    double Intercept = 0.0, Slope = 0.0;
    // Inverts t = Intercept + Slope * position. Every line built below has a nonzero Slope,
    // because pairs with equal t and fits with no covariance are rejected.
    double PositionOf(double t) const { return (t - Intercept) / Slope; }
};

struct TTrial
{
    TLine Line;
    std::vector<int> Inliers;
    // Infinity, so that any scored trial beats an unscored one with the same inlier count.
    double SquaredPixels = std::numeric_limits<double>::infinity();
};

double Median(std::vector<double> V)
{
    if (V.empty())
        return 0.0;
    // For an even count this takes the upper middle element without averaging: {1, 2, 3, 4} gives
    // 3.
    std::nth_element(V.begin(), V.begin() + long(V.size() / 2), V.end());
    return V[V.size() / 2];
}

// Least squares of t against position over the chosen marks.
bool FitLine(
    const std::vector<double>& P, const std::vector<double>& T, const std::vector<int>& Use, TLine& L)
{
    if (Use.size() < 2)
        return false;
    double Mp = 0, Mt = 0;
    for (int i : Use) {
        Mp += P[size_t(i)];
        Mt += T[size_t(i)];
    }
    Mp /= double(Use.size());
    Mt /= double(Use.size());
    double Spp = 0, Spt = 0;
    for (int i : Use) {
        Spp += (P[size_t(i)] - Mp) * (P[size_t(i)] - Mp);
        Spt += (P[size_t(i)] - Mp) * (T[size_t(i)] - Mt);
    }
    // Spp is 0 when all positions coincide. A zero Spt would give a zero slope, which PositionOf
    // divides by.
    if (Spp <= 0 || Spt == 0)
        return false;
    L.Slope = Spt / Spp;
    L.Intercept = Mt - L.Slope * Mp;
    return std::isfinite(L.Slope) && std::isfinite(L.Intercept);
}

void Score(const std::vector<double>& P, const std::vector<double>& T, const std::vector<bool>& Valid,
    double Tol, TTrial& Trial)
{
    Trial.Inliers.clear();
    Trial.SquaredPixels = 0;
    for (size_t k = 0; k < P.size(); ++k) {
        if (!Valid[k])
            continue;
        // Pixels along the axis between where the line puts this value and where the mark was
        // found.
        const double D = Trial.Line.PositionOf(T[k]) - P[k];
        if (std::fabs(D) <= Tol) {
            Trial.Inliers.push_back(int(k));
            Trial.SquaredPixels += D * D;
        }
    }
}

// More inliers wins, then smaller squared residuals. On a full tie this returns false, so
// whichever trial was found first is kept.
bool Better(const TTrial& A, const TTrial& B)
{
    if (A.Inliers.size() != B.Inliers.size())
        return A.Inliers.size() > B.Inliers.size();
    return A.SquaredPixels < B.SquaredPixels;
}

// Every pair of marks proposes a line; the one most marks agree with wins,
// then it is refitted on those marks until they stay the same.
TTrial BestLine(
    const std::vector<double>& P, const std::vector<double>& T, const std::vector<bool>& Valid, double Tol)
{
    TTrial Best;
    for (size_t i = 0; i < P.size(); ++i) {
        for (size_t j = i + 1; j < P.size(); ++j) {
            // Pairs closer than twice the tolerance propose nothing. Neither do pairs with equal
            // values, whose slope would be 0.
            if (!Valid[i] || !Valid[j] || std::fabs(P[j] - P[i]) < 2.0 * Tol || T[i] == T[j])
                continue;
            TTrial Trial;
            Trial.Line.Slope = (T[j] - T[i]) / (P[j] - P[i]);
            Trial.Line.Intercept = T[i] - Trial.Line.Slope * P[i];
            Score(P, T, Valid, Tol, Trial);
            if (Better(Trial, Best))
                Best = Trial;
        }
    }
    // At most four refits. The loop stops when the fit fails, keeps the previous trial if the
    // refit loses inliers, and stops once the inlier set no longer changes.
    for (int Round = 0; Round < 4 && Best.Inliers.size() >= 2; ++Round) {
        TTrial Next;
        if (!FitLine(P, T, Best.Inliers, Next.Line))
            break;
        Score(P, T, Valid, Tol, Next);
        if (Next.Inliers.size() < Best.Inliers.size())
            break;
        const bool Same = Next.Inliers == Best.Inliers;
        Best = Next;
        if (Same)
            break;
    }
    return Best;
}

// The value a misread mark should have carried: the nearest value of the
// sequence the other marks make, when the fit puts it at the mark's place.
bool CorrectedValue(TAxisKind Kind, const TLine& L, const std::vector<double>& T,
    const std::vector<int>& Inliers, double Position, double Tol, double& Value)
{
    const double Want = L.Intercept + L.Slope * Position;
    double Candidate;
    if (Kind == TAxisKind::Linear) {
        std::vector<double> Sorted;
        for (int i : Inliers)
            Sorted.push_back(T[size_t(i)]);
        std::sort(Sorted.begin(), Sorted.end());
        std::vector<double> Steps;
        for (size_t i = 1; i < Sorted.size(); ++i)
            Steps.push_back(Sorted[i] - Sorted[i - 1]);
        // The median gap between sorted inlier values: values 2, 4, 6, 10 give gaps 2, 2, 4 and a
        // step of 2.
        const double Step = Median(Steps);
        if (!(Step > 0))
            return false;
        // Snaps to the nearest whole step from the smallest value: with 2 and step 2, a Want of
        // 7.9 gives round(2.95) = 3, so 8.
        Candidate = Sorted[0] + std::round((Want - Sorted[0]) / Step) * Step;
        // 0.30000000000000004 is 0.3 as printed.
        const double Scale = std::pow(10.0, std::floor(std::log10(Step)) - 6);
        // Scale sits six decades below the step: a step of 0.1 gives 1e-7, which rounds away
        // binary residue.
        Candidate = std::round(Candidate / Scale) * Scale;
        if (std::fabs(Candidate) < Step * 1e-9)
            Candidate = 0.0;
        Value = Candidate;
    } else {
        // Log axes print 1..9 times a power of ten.
        const double Decade = std::floor(Want);
        // Want 1.32 gives decade 1 and 10^0.32 ≈ 2.09, rounded to 2, so 20. A mantissa that rounds
        // to 10 simply makes the next power.
        const double Mantissa = std::round(std::pow(10.0, Want - Decade));
        Value = Mantissa * std::pow(10.0, Decade);
        Candidate = std::log10(Value);
    }
    // A candidate is accepted only if its own place on the line lies within Tol of the mark.
    return std::fabs(L.PositionOf(Candidate) - Position) <= Tol;
}

// The numbers of a linear axis are whole steps apart. A mark near the line
// but off the steps (the other axis's "-0.4" under the corner of an axis of
// 2, 4, 6) is no part of the sequence. The step is the smallest gap between
// neighbours, and the reference the mark most others agree with.
std::vector<int> OnTheGrid(TAxisKind Kind, const std::vector<double>& T, const std::vector<int>& Inliers)
{
    if (Kind != TAxisKind::Linear || Inliers.size() < 3)
        return Inliers;
    std::vector<double> Sorted;
    for (int i : Inliers)
        Sorted.push_back(T[size_t(i)]);
    std::sort(Sorted.begin(), Sorted.end());
    double Step = std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < Sorted.size(); ++i)
        if (Sorted[i] - Sorted[i - 1] > 0)
            Step = std::min(Step, Sorted[i] - Sorted[i - 1]);
    // Every inlier carries the same value, so no step exists and the marks pass unchanged.
    if (!std::isfinite(Step))
        return Inliers;
    auto OnGrid = [&](double Ref, double V) {
        const double K = (V - Ref) / Step;
        // The value must lie within 2% of a whole number of steps from the reference. With
        // reference 2 and step 2, -0.4 gives K = -1.2, which is 0.2 off, so it is rejected.
        return std::fabs(K - std::round(K)) <= 0.02;
    };
    std::vector<int> Best;
    // Each mark serves as a reference in turn. The largest agreeing set wins, and the first one
    // found wins ties.
    for (int r : Inliers) {
        std::vector<int> Agree;
        for (int i : Inliers)
            if (OnGrid(T[size_t(r)], T[size_t(i)]))
                Agree.push_back(i);
        if (Agree.size() > Best.size())
            Best = Agree;
    }
    return Best;
}

} // namespace

double TAxisFit::ValueAt(double Position) const
{
    const double t = Intercept + Slope * Position;
    return Kind == TAxisKind::Log10 ? std::pow(10.0, t) : t;
}

double TAxisFit::PositionOf(double Value) const
{
    const double t = Kind == TAxisKind::Log10 ? std::log10(Value) : Value;
    return (t - Intercept) / Slope;
}

TAxisFit FitAxisMarks(const std::vector<TAxisMark>& Marks, const TAxisFitOptions& Options)
{
    TAxisFit Fit;
    // Every mark starts dropped, carrying its value as read, at its given index.
    for (const TAxisMark& M : Marks)
        Fit.Marks.push_back({ M.Position, M.Value, M.Value, TAxisMarkUse::Dropped });
    std::vector<double> P;
    std::vector<bool> Finite;
    for (const TAxisMark& M : Marks) {
        P.push_back(M.Position);
        Finite.push_back(std::isfinite(M.Position) && std::isfinite(M.Value));
    }
    std::vector<double> Sorted;
    for (size_t i = 0; i < P.size(); ++i)
        if (Finite[i])
            Sorted.push_back(P[i]);
    std::sort(Sorted.begin(), Sorted.end());
    std::vector<double> Gaps;
    for (size_t i = 1; i < Sorted.size(); ++i)
        if (Sorted[i] - Sorted[i - 1] > 1.0)
            Gaps.push_back(Sorted[i] - Sorted[i - 1]);
    // With the defaults and a median gap of 50 pixels, Tol = max(1.5, 0.08 * 50) = 4.
    const double Tol = std::max(Options.TolerancePixels, Options.ToleranceSpacing * Median(Gaps));

    struct TKindTrial
    {
        TAxisKind Kind;
        std::vector<double> T;
        TTrial Trial;
    };
    std::vector<TKindTrial> Kinds;
    for (TAxisKind Kind : { TAxisKind::Linear, TAxisKind::Log10 }) {
        TKindTrial K { Kind, {}, {} };
        std::vector<bool> Valid = Finite;
        for (size_t i = 0; i < Marks.size(); ++i) {
            const double V = Marks[i].Value;
            if (Kind == TAxisKind::Log10)
                Valid[i] = Valid[i] && V > 0;
            // An invalid mark gets t = 0 only as a placeholder; Valid keeps it out of every fit. A
            // log axis also requires a value above 0.
            K.T.push_back(Valid[i] ? (Kind == TAxisKind::Log10 ? std::log10(V) : V) : 0.0);
        }
        K.Trial = BestLine(P, K.T, Valid, Tol);
        Kinds.push_back(std::move(K));
    }
    // Linear wins ties: with two marks, or 1, 2, 3 read badly, nothing says log.
    const TKindTrial& Won = Better(Kinds[1].Trial, Kinds[0].Trial) ? Kinds[1] : Kinds[0];
    const int Read = int(std::count(Finite.begin(), Finite.end(), true));
    // The message tells too few finite reads apart from reads that fit no line.
    if (int(Won.Trial.Inliers.size()) < std::max(2, Options.MinUsed)) {
        Fit.Problem = Read < Options.MinUsed ? "too few numbers read (" + std::to_string(Read) + ")"
                                             : "the numbers read form no sequence";
        return Fit;
    }
    Fit.Kind = Won.Kind;
    TLine Line = Won.Trial.Line;
    std::vector<double> T = Won.T;
    std::vector<int> Use = OnTheGrid(Won.Kind, T, Won.Trial.Inliers);
    if (int(Use.size()) < std::max(2, Options.MinUsed)) {
        Fit.Problem = "the numbers read form no sequence";
        return Fit;
    }
    // The line is refitted only when OnTheGrid removed marks.
    if (Use.size() != Won.Trial.Inliers.size())
        FitLine(P, T, Use, Line);
    for (int i : Use)
        Fit.Marks[size_t(i)].Use = TAxisMarkUse::Used;
    // Corrections are judged against the marks as read, so no corrected value shapes a later
    // correction. Use grows, so the clash test below also sees earlier corrections.
    const std::vector<int> AsRead = Use;
    int Corrected = 0;
    for (size_t i = 0; i < Marks.size(); ++i) {
        // A mark with a finite position but an unreadable value can still be corrected.
        if (Fit.Marks[i].Use == TAxisMarkUse::Used || !std::isfinite(P[i]))
            continue;
        double V;
        if (!CorrectedValue(Won.Kind, Line, T, AsRead, P[i], Tol, V))
            continue;
        // Two marks at one place, or one value twice: not a sequence to trust.
        bool Clash = false;
        for (int u : Use)
            Clash = Clash || std::fabs(P[size_t(u)] - P[i]) < Tol
                || std::fabs(Fit.Marks[size_t(u)].Value - V) <= 1e-9 * std::max(1.0, std::fabs(V));
        if (Clash)
            continue;
        Fit.Marks[i].Value = V;
        Fit.Marks[i].Use = TAxisMarkUse::Corrected;
        // The final fit uses the corrected value.
        T[i] = Won.Kind == TAxisKind::Log10 ? std::log10(V) : V;
        Use.push_back(int(i));
        ++Corrected;
    }
    // If this fit fails, Line keeps its previous values.
    FitLine(P, T, Use, Line);
    Fit.Intercept = Line.Intercept;
    Fit.Slope = Line.Slope;
    double Sq = 0, Max = 0;
    for (int i : Use) {
        const double D = std::fabs(Line.PositionOf(T[size_t(i)]) - P[size_t(i)]);
        Sq += D * D;
        Max = std::max(Max, D);
    }
    Fit.UsedCount = int(Use.size());
    Fit.RmsPixels = std::sqrt(Sq / double(Use.size()));
    Fit.MaxPixels = Max;
    // A corrected mark counts half: the sequence had to be guessed there.
    const double Trusted = double(Fit.UsedCount) - 0.5 * Corrected;
    // Used marks over finite reads, with each correction counting half: 5 used, 1 of them
    // corrected, out of 6 read gives 4.5 / 6 = 0.75.
    const double Share = Trusted / double(std::max(1, Read));
    // Saturates at four marks as read: 3 gives 0.75.
    const double Count = std::min(1.0, double(AsRead.size()) / 4.0);
    // This is 1 while the RMS is at most half of TolerancePixels, and falls to 0 at that value
    // plus Tol. With 1.5, Tol 4 and an RMS of 2.75, it gives 1 - 2 / 4 = 0.5.
    const double Straight = std::clamp(1.0 - (Fit.RmsPixels - 0.5 * Options.TolerancePixels) / Tol, 0.0, 1.0);
    Fit.Confidence = Share * Count * Straight;
    // Rejected fits still return their line, errors and mark uses, with Ok left false.
    if (Fit.Confidence < Options.MinConfidence) {
        Fit.Problem = "the numbers read agree too little (" + std::to_string(Fit.UsedCount) + " of "
            + std::to_string(Read) + " in sequence)";
        return Fit;
    }
    Fit.Ok = true;
    return Fit;
}
