#include "extract/lineextract.h"

#include "extract/colormatch.h"
#include "extract/strip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace Extract {

namespace {

// The least weight that marks a line pixel where the trace expects the line.
constexpr float FaintSeed = 0.12f;

struct TSpan
{
    int First;
    int Last;
};

struct TTracePoint
{
    double X;
    double Y;
    int Length;
    double Weight;
    // The centre of ink of a whole dot or short dash, not of one strip.
    bool Whole = false;
};

// A curve's offset from a chord, as a cubic of the share t along it.
struct TBend
{
    double C[4] = { 0, 0, 0, 0 };
    double Nx = 0.0, Ny = 0.0; // the chord's unit normal
    double Raw(double t) const { return C[0] + t * (C[1] + t * (C[2] + t * C[3])); }
    // Made to meet the chord's ends.
    double Across(double t) const { return Raw(t) - (1.0 - t) * Raw(0.0) - t * Raw(1.0); }
};

std::optional<TBend> BendAcross(const std::vector<TPointF>& Line, size_t i);
long JoinsSmoothly(const std::vector<TTracePoint>& T, const std::vector<size_t>& Kept, long i, int Dir,
    double Width, double Faint);
std::vector<TPointF> WithBentBridges(const std::vector<TPointF>& Line);

// A course y = A + B u + C u^2, u = x - X0.
struct TCourse
{
    double X0 = 0.0, A = 0.0, B = 0.0, C = 0.0;
    double Y(double x) const { return A + (x - X0) * (B + C * (x - X0)); }
};

// The course of the last stretch of Out up to Last, bent as it was, where
// the stretch shows a bend clearly; else straight on at Slope (C = 0).
TCourse BendBefore(const std::vector<TTracePoint>& Out, const TTracePoint& Last, double Slope)
{
    TCourse Straight { Last.X, Last.Y, Slope, 0.0 };
    // Not the last few columns: the two curves' runs begin to merge there,
    // their centres drawn towards each other.
    std::vector<const TTracePoint*> Use;
    for (size_t k = Out.size(); k-- > 0 && Use.size() < 40;) {
        const double Far = std::abs(Out[k].X - Last.X);
        if (Far > 52.0)
            break;
        if (Far >= 12.0)
            Use.push_back(&Out[k]);
    }
    if (Use.size() < 16 || std::abs(Use.back()->X - Use.front()->X) < 15.0)
        return Straight;
    double S[5] = { 0, 0, 0, 0, 0 }, Sy[3] = { 0, 0, 0 };
    for (const TTracePoint* P : Use) {
        const double u = P->X - Last.X;
        double p = 1.0;
        for (int e = 0; e < 5; ++e, p *= u) {
            S[e] += p;
            if (e < 3)
                Sy[e] += p * P->Y;
        }
    }
    double M[3][4]
        = { { S[0], S[1], S[2], Sy[0] }, { S[1], S[2], S[3], Sy[1] }, { S[2], S[3], S[4], Sy[2] } };
    for (int c = 0; c < 3; ++c) {
        int Pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::abs(M[r][c]) > std::abs(M[Pivot][c]))
                Pivot = r;
        if (std::abs(M[Pivot][c]) < 1e-9)
            return Straight;
        std::swap(M[c], M[Pivot]);
        for (int r = 0; r < 3; ++r)
            if (r != c) {
                const double F = M[r][c] / M[c][c];
                for (int k = c; k < 4; ++k)
                    M[r][k] -= F * M[c][k];
            }
    }
    const TCourse Bent { Last.X, M[0][3] / M[0][0], M[1][3] / M[1][1], M[2][3] / M[2][2] };
    double Sq = 0.0;
    for (const TTracePoint* P : Use)
        Sq += (P->Y - Bent.Y(P->X)) * (P->Y - Bent.Y(P->X));
    // A fit that strays (steps of aliasing, a blot) or bends more than a
    // curve drawn smooth does is no guide.
    if (Sq / double(Use.size()) > 0.09 || std::abs(Bent.C) > 0.05)
        return Straight;
    // A bend too slight to move the course by half a pixel over the
    // crossing is left out: its estimate there is as much the other
    // curve's pull on the runs as the curve's own bend.
    if (std::abs(Bent.C) * 20.0 * 20.0 < 0.5)
        return Straight;
    return Bent;
}

class TLineFinder
{
public:
    TLineFinder(const QImage& APicture, const TLineOptions& AOptions)
        : Picture(PreparePicture(APicture))
        , Options(AOptions)
        , R(ClipRegion(Picture, AOptions.Region))
        , Colors(AOptions.Colors ? *AOptions.Colors : ReadPictureColors(Picture, R))
        , Match(MatchOnPicture(Colors,
              InkFor(Picture, R, AOptions.Color, Colors, AOptions.Start ? &*AOptions.Start : nullptr),
              AOptions.Tolerance))
    { }

    bool Scan();
    void MarkInterruptedRules(const std::vector<int>& Xs, const std::vector<int>& Ys,
        const std::vector<int>& RowCount, const std::vector<int>& ColumnCount);
    std::vector<TPointF> Run(TLineReport* Report = nullptr);

private:
    const QRgb* Row(int y) const { return reinterpret_cast<const QRgb*>(Picture.constScanLine(y)); }
    bool IsRuleRow(int y) const { return y >= R.Top && y < R.Bottom && RuleRow[size_t(y - R.Top)]; }
    bool IsRuleColumn(int x) const { return x >= R.Left && x < R.Right && RuleColumn[size_t(x - R.Left)]; }
    const std::vector<TStripRun>& ColumnRuns(int x);
    std::optional<TStripRun> GuidedColumnRun(int x, double Predicted, int Reach);
    std::vector<TTracePoint> Track(
        int x0, const TStripRun& Start, int Dir, std::optional<double> StartSlope = std::nullopt);
    std::vector<TTracePoint> TraceFrom(int x0, const TStripRun& Start);
    std::vector<TTracePoint> AutoTrace();
    std::vector<TTracePoint> HintedTrace(TPointF Start);
    std::optional<TStripRun> RowRun(int y, double Expected);
    static std::vector<TTracePoint> Trimmed(std::vector<TTracePoint> Trace);
    // Rows: Trace runs along rows, X being Sense times the row.
    std::vector<TTracePoint> DashesMeasured(
        const std::vector<TTracePoint>& Trace, bool Rows = false, double Sense = 1.0) const;
    std::optional<TPointF> InkCentre(TPointF Rough, int Radius) const;
    std::vector<TTracePoint> Verified(std::vector<TTracePoint> Trace) const;
    std::vector<TPointF> OnCourse(std::vector<TPointF> Line, const std::vector<TTracePoint>& Trace) const;
    std::vector<TPointF> WithRowsOnSteepParts(const std::vector<TTracePoint>& Trace);
    std::vector<TPointF> Resample(const std::vector<TPointF>& Line) const;

    QImage Picture;
    TLineOptions Options;
    TRect R;
    TPictureColors Colors;
    TColorMatch Match;
    std::vector<char> RuleRow, RuleColumn;
    std::vector<int> ColumnStart; // seeds of column x: SeedY[ColumnStart[x-L] .. ColumnStart[x-L+1])
    std::vector<int> SeedY;
    std::vector<char> RunsReady;
    std::vector<std::vector<TStripRun>> Runs;
};

bool TLineFinder::Scan()
{
    const int W = R.Width(), H = R.Height();
    std::vector<int> RowCount(size_t(H), 0), ColumnCount(size_t(W), 0);
    std::vector<uint32_t> Seeds; // packed (y - Top) << 16 | (x - Left) would limit sizes; keep pairs
    std::vector<int> SeedXs, SeedYs;
    const QRgb Back = Match.Background();
    const int ReportEvery = std::max(1, H / 100);
    for (int y = R.Top; y < R.Bottom; ++y) {
        if (Options.Progress && (y - R.Top) % ReportEvery == 0
            && !Options.Progress(0.9 * (y - R.Top) / std::max(1, H)))
            return false;
        const QRgb* Line = Row(y);
        for (int x = R.Left; x < R.Right; ++x) {
            const QRgb C = Line[x];
            if (C == Back || !Match.IsSeed(C))
                continue;
            SeedXs.push_back(x);
            SeedYs.push_back(y);
            ++RowCount[size_t(y - R.Top)];
            ++ColumnCount[size_t(x - R.Left)];
        }
    }
    // A frame or grid line of the target colour fills its row or column.
    RuleRow.assign(size_t(H), 0);
    RuleColumn.assign(size_t(W), 0);
    for (int i = 0; i < H; ++i)
        RuleRow[size_t(i)] = W >= 20 && RowCount[size_t(i)] >= 0.9 * W;
    for (int i = 0; i < W; ++i)
        RuleColumn[size_t(i)] = H >= 20 && ColumnCount[size_t(i)] >= 0.9 * H;
    // A grid line that a legend or a text box interrupts fills less of its
    // row, but what it fills lies in long straight runs, which a curve only
    // makes where it is flat for a long way.
    MarkInterruptedRules(SeedXs, SeedYs, RowCount, ColumnCount);
    // Beside a rule, its blurred or anti-aliased fringe.
    for (int i = 0; i < H; ++i)
        if (!RuleRow[size_t(i)]
            && ((i > 0 && RuleRow[size_t(i - 1)] == 1) || (i + 1 < H && RuleRow[size_t(i + 1)] == 1)))
            RuleRow[size_t(i)] = 2;
    for (int i = 0; i < W; ++i)
        if (!RuleColumn[size_t(i)]
            && ((i > 0 && RuleColumn[size_t(i - 1)] == 1) || (i + 1 < W && RuleColumn[size_t(i + 1)] == 1)))
            RuleColumn[size_t(i)] = 2;
    // Seeds by column, each column in order of y (the scan went row by row).
    ColumnStart.assign(size_t(W) + 1, 0);
    for (size_t k = 0; k < SeedXs.size(); ++k)
        if (!IsRuleRow(SeedYs[k]) && !IsRuleColumn(SeedXs[k]))
            ++ColumnStart[size_t(SeedXs[k] - R.Left) + 1];
    for (int i = 0; i < W; ++i)
        ColumnStart[size_t(i) + 1] += ColumnStart[size_t(i)];
    SeedY.assign(size_t(ColumnStart[size_t(W)]), 0);
    std::vector<int> Fill(ColumnStart.begin(), ColumnStart.end() - 1);
    for (size_t k = 0; k < SeedXs.size(); ++k)
        if (!IsRuleRow(SeedYs[k]) && !IsRuleColumn(SeedXs[k]))
            SeedY[size_t(Fill[size_t(SeedXs[k] - R.Left)]++)] = SeedYs[k];
    RunsReady.assign(size_t(W), 0);
    Runs.assign(size_t(W), {});
    return true;
}

void TLineFinder::MarkInterruptedRules(const std::vector<int>& Xs, const std::vector<int>& Ys,
    const std::vector<int>& RowCount, const std::vector<int>& ColumnCount)
{
    const int W = R.Width(), H = R.Height();
    if (W < 20 || H < 20)
        return;
    // Only rows and columns holding enough of the colour are looked at.
    const double Share = 0.35;
    std::vector<int> Rows, Columns;
    for (int i = 0; i < H; ++i)
        if (!RuleRow[size_t(i)] && RowCount[size_t(i)] >= Share * W)
            Rows.push_back(i);
    for (int i = 0; i < W; ++i)
        if (!RuleColumn[size_t(i)] && ColumnCount[size_t(i)] >= Share * H)
            Columns.push_back(i);
    if (Rows.empty() && Columns.empty())
        return;
    // Seeds of those rows and columns, in scan order (by row, then column).
    std::vector<int> RowIndex(size_t(H), -1), ColumnIndex(size_t(W), -1);
    for (size_t k = 0; k < Rows.size(); ++k)
        RowIndex[size_t(Rows[k])] = int(k);
    for (size_t k = 0; k < Columns.size(); ++k)
        ColumnIndex[size_t(Columns[k])] = int(k);
    std::vector<std::vector<int>> InRow(Rows.size()), InColumn(Columns.size());
    for (size_t k = 0; k < Xs.size(); ++k) {
        const int x = Xs[k] - R.Left, y = Ys[k] - R.Top;
        if (RowIndex[size_t(y)] >= 0)
            InRow[size_t(RowIndex[size_t(y)])].push_back(x);
        if (ColumnIndex[size_t(x)] >= 0)
            InColumn[size_t(ColumnIndex[size_t(x)])].push_back(y);
    }
    // Pixels in runs of at least MinRun, and the stretch from the first of
    // those runs to the end of the last: a grid line reaches across the
    // region, a flat stretch of a curve only part of the way.
    auto InLongRuns = [](std::vector<int>& P, int MinRun, int& Span) {
        std::sort(P.begin(), P.end());
        int Total = 0, From = -1, To = -1;
        for (size_t i = 0; i < P.size();) {
            size_t j = i;
            while (j + 1 < P.size() && P[j + 1] - P[j] <= 1)
                ++j;
            if (int(j - i + 1) >= MinRun) {
                Total += int(j - i + 1);
                From = From < 0 ? P[i] : From;
                To = P[j];
            }
            i = j + 1;
        }
        Span = From < 0 ? 0 : To - From + 1;
        return Total;
    };
    int Span = 0;
    for (size_t k = 0; k < Rows.size(); ++k)
        if (InLongRuns(InRow[k], std::max(16, W / 32), Span) >= Share * W && Span >= 0.7 * W)
            RuleRow[size_t(Rows[k])] = 3;
    for (size_t k = 0; k < Columns.size(); ++k)
        if (InLongRuns(InColumn[k], std::max(16, H / 32), Span) >= Share * H && Span >= 0.7 * H)
            RuleColumn[size_t(Columns[k])] = 3;
    // Their fringe only where there is one: a picture drawn without
    // anti-aliasing has none, and a curve crossing the rule keeps its
    // pixels beside it.
    for (int i = 0; i < H; ++i)
        if (RuleRow[size_t(i)] == 3)
            for (int j : { i - 1, i + 1 })
                if (j >= 0 && j < H && !RuleRow[size_t(j)]
                    && RowCount[size_t(j)] >= 0.3 * RowCount[size_t(i)])
                    RuleRow[size_t(j)] = 2;
    for (int i = 0; i < W; ++i)
        if (RuleColumn[size_t(i)] == 3)
            for (int j : { i - 1, i + 1 })
                if (j >= 0 && j < W && !RuleColumn[size_t(j)]
                    && ColumnCount[size_t(j)] >= 0.3 * ColumnCount[size_t(i)])
                    RuleColumn[size_t(j)] = 2;
}

const std::vector<TStripRun>& TLineFinder::ColumnRuns(int x)
{
    const size_t i = size_t(x - R.Left);
    if (RunsReady[i])
        return Runs[i];
    RunsReady[i] = 1;
    std::vector<int> Ys(SeedY.begin() + ColumnStart[i], SeedY.begin() + ColumnStart[i + 1]);
    std::vector<TSpan> Spans;
    GroupSeeds(Ys, 2, Spans);
    auto Pixel = [&](int y) { return Row(y)[x]; };
    for (size_t k = 0; k < Spans.size(); ++k) {
        int LimitLo = k > 0 ? (Spans[k - 1].Last + Spans[k].First) / 2 + 1 : R.Top;
        int LimitHi = k + 1 < Spans.size() ? (Spans[k].Last + Spans[k + 1].First) / 2 : R.Bottom - 1;
        for (int d = 1; d <= EdgeReach; ++d) {
            if (IsRuleRow(Spans[k].First - d))
                LimitLo = std::max(LimitLo, Spans[k].First - d + 1);
            if (IsRuleRow(Spans[k].Last + d))
                LimitHi = std::min(LimitHi, Spans[k].Last + d - 1);
        }
        Runs[i].push_back(
            MeasureRun(Match, Pixel, R.Top, R.Bottom - 1, Spans[k].First, Spans[k].Last, LimitLo, LimitHi));
    }
    return Runs[i];
}

std::optional<TStripRun> TLineFinder::GuidedColumnRun(int x, double Predicted, int Reach)
{
    // Where the trace expects the line, a fainter run is trusted than any
    // that may start a trace: a thin line blurred and noisy can fade below
    // the seed level for a column or two.
    if (IsRuleColumn(x))
        return std::nullopt;
    const int Lo = std::max(R.Top, int(std::floor(Predicted)) - Reach),
              Hi = std::min(R.Bottom - 1, int(std::ceil(Predicted)) + Reach);
    int Peak = -1;
    float PeakWeight = FaintSeed;
    for (int y = Lo; y <= Hi; ++y) {
        if (IsRuleRow(y))
            continue;
        const float W = Match.Weight(Row(y)[x]);
        if (W > PeakWeight) {
            Peak = y;
            PeakWeight = W;
        }
    }
    if (Peak < 0)
        return std::nullopt;
    int First = Peak, Last = Peak;
    while (First - 1 >= Lo && !IsRuleRow(First - 1) && Match.Weight(Row(First - 1)[x]) >= 0.5f * PeakWeight)
        --First;
    while (Last + 1 <= Hi && !IsRuleRow(Last + 1) && Match.Weight(Row(Last + 1)[x]) >= 0.5f * PeakWeight)
        ++Last;
    // Filling the window to its edge, the run goes on beyond it: a line
    // across the trace's course (a frame, an axis), not the line followed.
    if ((First == Lo && Lo > R.Top) || (Last == Hi && Hi < R.Bottom - 1))
        return std::nullopt;
    int LimitLo = First, LimitHi = Last;
    while (LimitLo > std::max(R.Top, First - EdgeReach) && !IsRuleRow(LimitLo - 1))
        --LimitLo;
    while (LimitHi < std::min(R.Bottom - 1, Last + EdgeReach) && !IsRuleRow(LimitHi + 1))
        ++LimitHi;
    auto Pixel = [&](int y) { return Row(y)[x]; };
    return MeasureRun(Match, Pixel, R.Top, R.Bottom - 1, First, Last, LimitLo, LimitHi);
}

std::vector<TTracePoint> TLineFinder::Track(
    int x0, const TStripRun& Start, int Dir, std::optional<double> StartSlope)
{
    std::vector<TTracePoint> Out;
    TTracePoint Last { double(x0), Start.Centre, Start.Length(), Start.Weight };
    double Slope = StartSlope.value_or(0.0);
    bool HaveSlope = StartSlope.has_value();
    // The longest of the last few runs: the end of a dash crosses its
    // column only partly, and the next dash must not look too long beside it.
    int Recent[4] = { Start.Length(), Start.Length(), Start.Length(), Start.Length() };
    int Taken = 0;
    int FaintInRow = 0;
    bool InMerge = false;
    std::optional<int> MergedAt, NeighbourAt;
    std::optional<TCourse> Bend;
    double Typical = Start.Weight; // of the runs found at the seed level
    for (int x = x0 + Dir; x >= R.Left && x < R.Right; x += Dir) {
        const int Longest = *std::max_element(std::begin(Recent), std::end(Recent));
        const double Dx = std::abs(x - Last.X);
        // A long shallow crossing hides the line for longer than a gap.
        if (Dx > Options.MaxGap + 1 && !(MergedAt && std::abs(x - *MergedAt) <= 2))
            break;
        // Through a crossing the course keeps the bend it had before.
        const double Turn = Bend ? 2.0 * Bend->C * (Last.X - Bend->X0) : 0.0;
        const double Predicted
            = Last.Y + (Slope + Turn) * (x - Last.X) + (Bend ? Bend->C * (x - Last.X) * (x - Last.X) : 0.0);
        // Until the trace has some length its slope is a guess (a dot's
        // columns all lie level), so the next piece may lie further off.
        const bool Guessed
            = !HaveSlope || ((Out.empty() || std::abs(Out.back().X - x0) < 6.0) && !StartSlope);
        const double Allowed
            = 3.0 + 0.5 * Longest + (Dx - 1.0) * (1.0 + std::abs(Slope) + (Guessed ? 1.5 : 0.0));
        const TStripRun* Best = nullptr;
        double BestDistance = 0.0;
        for (const TStripRun& Run : ColumnRuns(x)) {
            const double Outside = Predicted < Run.First ? Run.First - Predicted
                : Predicted > Run.Last                   ? Predicted - Run.Last
                                                         : 0.0;
            if (Outside > Allowed)
                continue;
            // Much longer than the line so far: a line of the colour crossing it.
            if (Run.Length() > 2 * Longest + 6)
                continue;
            const double D = std::abs(Run.Centre - Predicted);
            if (!Best || D < BestDistance) {
                Best = &Run;
                BestDistance = D;
            }
        }
        // Faint runs bridge a fading column or two; a long row of them is
        // something else of a lighter shade (a grey grid line in a dotted
        // line's gaps).
        std::optional<TStripRun> Faint;
        if (!Best && std::abs(Slope) <= 3.0
            && (Faint = GuidedColumnRun(x, Predicted, 3 + int(std::ceil(std::abs(Slope)))))
            && (FaintInRow < 4 || Faint->Weight >= 0.35 * Typical))
            Best = &*Faint;
        if (!Best)
            continue;
        // Where a curve of the colour crosses or touches this one the runs
        // merge: longer, their centre between the two. No measure of
        // either, and no guide to the course, which goes on as before the
        // crossing so the trace leaves it on its own curve.
        // Another run of the colour close beside it, as full as the line: a
        // curve that may merge with this one next (not a piece of this one
        // that a line of another colour cut off).
        if (!Faint)
            for (const TStripRun& Run : ColumnRuns(x))
                if (&Run != Best && std::max(Run.First - Best->Last, Best->First - Run.Last) <= Longest + 4
                    && Run.Length() >= Longest - 1 && Run.Weight >= 0.6 * Typical)
                    NeighbourAt = x;
        if (!Faint && Taken >= 4 && (Dx <= 1.5 || InMerge) && NeighbourAt && std::abs(x - *NeighbourAt) <= 8
            && Best->Length() >= Longest + 2 + std::max(0.0, std::abs(Slope) - 1.0)
            && Best->Weight >= 1.3 * Typical) {
            if (!InMerge && !Bend)
                Bend = BendBefore(Out, Last, Slope);
            InMerge = true;
            MergedAt = x;
            continue;
        }
        InMerge = false;
        // Just beyond, where the two still overlap (or lie level across a
        // symmetric crossing), only runs on the course held are taken, and
        // they do not turn it.
        const bool NearMerge = MergedAt && std::abs(x - *MergedAt) <= 12;
        if (NearMerge && std::abs(Best->Centre - Predicted) > 0.6 + 0.002 * Dx * Dx) {
            MergedAt = x;
            continue;
        }
        if (NearMerge) {
            // Still wider or heavier than the line: the two overlap there.
            if (Best->Length() > Longest) {
                MergedAt = x;
                continue;
            }
            // A clean run on the course: measured, the course unturned.
            Last = { double(x), Best->Centre, Best->Length(), Best->Weight };
            Out.push_back(Last);
            continue;
        }
        if (Bend) {
            // Out of the crossing: the course leaves it as the bend went.
            Slope += 2.0 * Bend->C * (x - Bend->X0);
            Bend.reset();
        }
        FaintInRow = Faint ? FaintInRow + 1 : 0;
        if (!Faint)
            Typical = 0.8 * Typical + 0.2 * Best->Weight;
        const double NewSlope = (Best->Centre - Last.Y) / (x - Last.X);
        if (!NearMerge)
            Slope = HaveSlope ? 0.5 * (Slope + NewSlope) : NewSlope;
        HaveSlope = true;
        Last = { double(x), Best->Centre, Best->Length(), Best->Weight };
        // Across a dot or a dash's cut end the centres step along flat or
        // steep: the chord over a few pixels keeps the course over the gap.
        for (size_t k = Out.size(); !NearMerge && k-- > 0 && Out.size() - k <= 16;)
            if (std::abs(Last.X - Out[k].X) >= 6.0) {
                if (Out.size() - k > 6)
                    break; // no gaps: the running slope follows bends sooner
                Slope = (Last.Y - Out[k].Y) / (Last.X - Out[k].X);
                break;
            }
        Recent[Taken++ % 4] = Best->Length();
        Out.push_back(Last);
    }
    return Out;
}

std::vector<TTracePoint> TLineFinder::TraceFrom(int x0, const TStripRun& Start)
{
    // The way right, once found, sets the course to start the way left.
    std::vector<TTracePoint> Right = Track(x0, Start, +1);
    std::optional<double> Slope;
    for (const TTracePoint& P : Right)
        if (P.X - x0 >= 6.0) {
            Slope = (P.Y - Start.Centre) / (P.X - x0);
            break;
        }
    std::vector<TTracePoint> Left = Track(x0, Start, -1, Slope);
    std::vector<TTracePoint> Out(Left.rbegin(), Left.rend());
    Out.push_back({ double(x0), Start.Centre, Start.Length(), Start.Weight });
    Out.insert(Out.end(), Right.begin(), Right.end());
    return Out;
}

std::vector<TTracePoint> TLineFinder::AutoTrace()
{
    // Specks of the colour (noise, a stray label) only make short traces,
    // and a faint fringe (a blurred frame) a light one: try the runs from the
    // left and keep the trace holding the most line colour.
    std::vector<TTracePoint> Best;
    double BestWeight = 0.0;
    auto WeightOf = [](const std::vector<TTracePoint>& T) {
        double W = 0.0;
        for (const TTracePoint& P : T)
            W += P.Weight;
        return W;
    };
    // Where traces tried so far went, column by column.
    std::vector<std::vector<double>> Covered(size_t(R.Width()));
    int Tries = 0;
    for (int x = R.Left; x < R.Right && Tries < 40; ++x) {
        for (const TStripRun Run : ColumnRuns(x)) {
            bool Known = false;
            for (double y : Covered[size_t(x - R.Left)])
                Known = Known || std::abs(y - Run.Centre) < 3.0;
            if (Known)
                continue;
            ++Tries;
            std::vector<TTracePoint> T = TraceFrom(x, Run);
            if (const double W = WeightOf(T); W > BestWeight) {
                Best = T;
                BestWeight = W;
            }
            for (const TTracePoint& P : T)
                Covered[size_t(int(P.X) - R.Left)].push_back(P.Y);
        }
    }
    return Best;
}

std::vector<TTracePoint> TLineFinder::HintedTrace(TPointF Start)
{
    const int x0 = std::clamp(int(std::lround(Start.x)), R.Left, std::max(R.Left, R.Right - 1));
    for (int d = 0; d <= Options.MaxGap; ++d)
        for (int x : { x0 - d, x0 + d }) {
            if (x < R.Left || x >= R.Right)
                continue;
            const std::vector<TStripRun>& Here = ColumnRuns(x);
            const TStripRun* Best = nullptr;
            for (const TStripRun& Run : Here)
                if (!Best || std::abs(Run.Centre - Start.y) < std::abs(Best->Centre - Start.y))
                    Best = &Run;
            if (Best)
                return TraceFrom(x, TStripRun(*Best));
        }
    return {};
}

std::optional<TStripRun> TLineFinder::RowRun(int y, double Expected)
{
    if (y < R.Top || y >= R.Bottom || IsRuleRow(y))
        return std::nullopt;
    const int Reach = 8;
    const int Lo = std::max(R.Left, int(std::floor(Expected)) - Reach);
    const int Hi = std::min(R.Right - 1, int(std::ceil(Expected)) + Reach);
    const QRgb* Line = Row(y);
    std::vector<int> Xs;
    for (int x = Lo; x <= Hi; ++x)
        if (!IsRuleColumn(x) && Match.Weight(Line[x]) >= FaintSeed)
            Xs.push_back(x);
    std::vector<TSpan> Spans;
    GroupSeeds(Xs, 2, Spans);
    auto Pixel = [&](int x) { return Line[x]; };
    std::optional<TStripRun> Best;
    for (size_t k = 0; k < Spans.size(); ++k) {
        const int LimitLo = k > 0 ? (Spans[k - 1].Last + Spans[k].First) / 2 + 1 : R.Left;
        const int LimitHi = k + 1 < Spans.size() ? (Spans[k].Last + Spans[k + 1].First) / 2 : R.Right - 1;
        const TStripRun Run
            = MeasureRun(Match, Pixel, R.Left, R.Right - 1, Spans[k].First, Spans[k].Last, LimitLo, LimitHi);
        if (std::abs(Run.Centre - Expected) > 2.5 || Run.Length() > 12)
            continue;
        if (!Best || std::abs(Run.Centre - Expected) < std::abs(Best->Centre - Expected))
            Best = Run;
    }
    return Best;
}

std::optional<TPointF> TLineFinder::InkCentre(TPointF Rough, int Radius) const
{
    // The dot's own pixels, flooded from its middle: a column or a row
    // followed across it may have seen only part of it where neighbouring
    // dots share its columns.
    const int Cx = int(std::lround(Rough.x)), Cy = int(std::lround(Rough.y));
    const int X0 = std::max(R.Left, Cx - Radius), X1 = std::min(R.Right - 1, Cx + Radius);
    const int Y0 = std::max(R.Top, Cy - Radius), Y1 = std::min(R.Bottom - 1, Cy + Radius);
    if (X0 > X1 || Y0 > Y1)
        return std::nullopt;
    const int W = X1 - X0 + 1;
    auto WeightAt
        = [&](int x, int y) { return IsRuleRow(y) || IsRuleColumn(x) ? 0.0f : Match.Weight(Row(y)[x]); };
    int Sx = -1, Sy = -1;
    float Best = FaintSeed;
    for (int y = std::max(Y0, Cy - 1); y <= std::min(Y1, Cy + 1); ++y)
        for (int x = std::max(X0, Cx - 1); x <= std::min(X1, Cx + 1); ++x)
            if (const float Wt = WeightAt(x, y); Wt > Best)
                Best = Wt, Sx = x, Sy = y;
    if (Sx < 0)
        return std::nullopt;
    std::vector<char> Seen(size_t(W) * size_t(Y1 - Y0 + 1), 0);
    std::vector<std::pair<int, int>> Stack { { Sx, Sy } };
    Seen[size_t(Sy - Y0) * size_t(W) + size_t(Sx - X0)] = 1;
    double Sum = 0.0, Mx = 0.0, My = 0.0;
    while (!Stack.empty()) {
        const auto [x, y] = Stack.back();
        Stack.pop_back();
        const double Wt = WeightAt(x, y);
        Sum += Wt;
        Mx += Wt * x;
        My += Wt * y;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < X0 || nx > X1 || ny < Y0 || ny > Y1)
                    continue;
                char& S = Seen[size_t(ny - Y0) * size_t(W) + size_t(nx - X0)];
                if (S || WeightAt(nx, ny) < FaintSeed)
                    continue;
                // Ink reaching the window's edge is more than a dot.
                if (nx == X0 || nx == X1 || ny == Y0 || ny == Y1)
                    return std::nullopt;
                S = 1;
                Stack.push_back({ nx, ny });
            }
    }
    if (Sum <= 0.0)
        return std::nullopt;
    return TPointF { Mx / Sum, My / Sum };
}

std::vector<TTracePoint> TLineFinder::DashesMeasured(
    const std::vector<TTracePoint>& T, bool Rows, double Sense) const
{
    // A dashed or dotted line leaves pieces between gaps. The columns at a
    // piece's ends cross the line only partly (a dash's cut end, the round
    // side of a dot), so their centres lie off the curve: a short piece
    // counts as one point at its centre of ink, which lies on the curve; a
    // longer one loses its partial end columns.
    constexpr size_t ShortPiece = 6;
    // Neighbouring columns of one piece hold runs that touch; on a steep
    // stretch a gap shows as runs apart along y.
    auto Joined = [](const TTracePoint& A, const TTracePoint& B) {
        return B.X - A.X <= 1.5 && std::abs(B.Y - A.Y) <= 0.5 * (A.Length + B.Length) + 0.5;
    };
    std::vector<TTracePoint> Out;
    Out.reserve(T.size());
    for (size_t i = 0; i < T.size();) {
        size_t j = i + 1;
        while (j < T.size() && Joined(T[j - 1], T[j]))
            ++j;
        const bool GapBefore = i > 0, GapAfter = j < T.size();
        if (!GapBefore && !GapAfter) {
            Out.insert(Out.end(), T.begin() + long(i), T.begin() + long(j));
            break;
        }
        if (j - i <= ShortPiece) {
            TTracePoint C { 0.0, 0.0, 0, 0.0 };
            double Sum = 0.0;
            for (size_t k = i; k < j; ++k) {
                const double W = std::max(1e-6, T[k].Weight);
                C.X += W * T[k].X;
                C.Y += W * T[k].Y;
                Sum += W;
                C.Length = std::max(C.Length, T[k].Length);
                C.Weight = std::max(C.Weight, T[k].Weight);
            }
            C.X /= Sum;
            C.Y /= Sum;
            C.Whole = true;
            const int Radius = int(std::ceil(std::max(T[j - 1].X - T[i].X, double(C.Length)))) + 3;
            const TPointF Rough = Rows ? TPointF { C.Y, Sense * C.X } : TPointF { C.X, C.Y };
            if (const std::optional<TPointF> Ink = InkCentre(Rough, Radius)) {
                C.X = Rows ? Sense * Ink->y : Ink->x;
                C.Y = Rows ? Ink->x : Ink->y;
            }
            Out.push_back(C);
        } else {
            std::vector<double> Ws;
            for (size_t k = i; k < j; ++k)
                Ws.push_back(T[k].Weight);
            std::nth_element(Ws.begin(), Ws.begin() + long(Ws.size() / 2), Ws.end());
            const double Partial = 0.8 * Ws[Ws.size() / 2];
            size_t From = i, To = j;
            for (int k = 0; k < 3 && GapBefore && To - From > 2 && T[From].Weight < Partial; ++k)
                ++From;
            for (int k = 0; k < 3 && GapAfter && To - From > 2 && T[To - 1].Weight < Partial; ++k)
                --To;
            Out.insert(Out.end(), T.begin() + long(From), T.begin() + long(To));
        }
        i = j;
    }
    return Out;
}

std::vector<TTracePoint> TLineFinder::Trimmed(std::vector<TTracePoint> T)
{
    // Where gaps are the line's pattern (dashes, dots) a short piece at the
    // end is the line's own.
    size_t Gaps = 0;
    for (size_t i = 1; i < T.size(); ++i)
        Gaps += T[i].X - T[i - 1].X > 2.5;
    const bool Dashed = Gaps >= 8 && Gaps * 20 >= T.size();
    // A speck of the colour the trace jumped from (or to) across a gap is no
    // part of the curve.
    for (int Pass = 0; Pass < 2; ++Pass) {
        size_t Piece = 1;
        while (Piece < T.size() && T[Piece].X - T[Piece - 1].X <= 2.5)
            ++Piece;
        if (Piece < 5 && Piece < T.size() && !Dashed)
            T.erase(T.begin(), T.begin() + long(Piece));
        std::reverse(T.begin(), T.end());
        for (TTracePoint& P : T)
            P.X = -P.X;
    }
    // The end of the line crosses its last columns only partly: those are
    // no measure of its centre.
    for (int Pass = 0; Pass < 2; ++Pass) {
        if (T.size() > 12) {
            std::vector<double> Next;
            for (size_t i = 3; i < 12; ++i)
                Next.push_back(T[i].Weight);
            std::nth_element(Next.begin(), Next.begin() + 4, Next.end());
            const double Typical = Next[4];
            size_t Drop = 0;
            while (Drop < 3 && T[Drop].Weight < 0.8 * Typical)
                ++Drop;
            // Only the outermost columns can be partial.
            if (Drop > 0 && T[Drop - 1].Weight < 0.8 * Typical)
                T.erase(T.begin(), T.begin() + long(Drop));
        }
        std::reverse(T.begin(), T.end());
        for (TTracePoint& P : T)
            P.X = -P.X;
    }
    return T;
}

// The first point of the piece of T that begins at i (its points one column
// apart, going Dir) where it and the points kept before it lie on one
// quadratic, within about the line's width, across the gap between them; -1
// where they do not. A few points of the piece off that quadratic (a dash's
// ragged end in a JPEG) are passed over.
long JoinsSmoothly(const std::vector<TTracePoint>& T, const std::vector<size_t>& Kept, long i, int Dir,
    double Width, double Faint)
{
    std::vector<size_t> Piece { size_t(i) };
    for (long j = i + Dir; j >= 0 && j < long(T.size()) && Piece.size() < 12; j += Dir) {
        if (std::abs(T[size_t(j)].X - T[Piece.back()].X) > 1.5)
            break;
        Piece.push_back(size_t(j));
    }
    // A lone point (a dot, a short dash measured whole) would bend a fit
    // through it to itself.
    if (Piece.size() < 4)
        return -1;
    const double x0 = T[Kept.back()].X;
    std::vector<size_t> Before;
    for (size_t k = Kept.size(); k-- > 0 && Before.size() < 16;) {
        if (std::abs(T[Kept[k]].X - x0) > 48.0)
            break;
        if (T[Kept[k]].Weight >= Faint)
            Before.push_back(Kept[k]);
    }
    if (Before.size() < 4 || std::abs(T[Before.back()].X - x0) < 6.0)
        return -1;
    // Least squares y = a + b u + c u^2, u from the gap's middle.
    const double Mid = 0.5 * (x0 + T[size_t(i)].X);
    double a = 0.0, b = 0.0, c = 0.0;
    auto Fit = [&](const std::vector<size_t>& Ps) {
        double S[5] = { 0, 0, 0, 0, 0 }, Sy[3] = { 0, 0, 0 };
        for (size_t k : Ps) {
            const double u = T[k].X - Mid;
            double p = 1.0;
            for (int e = 0; e < 5; ++e, p *= u) {
                S[e] += p;
                if (e < 3)
                    Sy[e] += p * T[k].Y;
            }
        }
        double M[3][4]
            = { { S[0], S[1], S[2], Sy[0] }, { S[1], S[2], S[3], Sy[1] }, { S[2], S[3], S[4], Sy[2] } };
        for (int Col = 0; Col < 3; ++Col) {
            int Pivot = Col;
            for (int r = Col + 1; r < 3; ++r)
                if (std::abs(M[r][Col]) > std::abs(M[Pivot][Col]))
                    Pivot = r;
            if (std::abs(M[Pivot][Col]) < 1e-9)
                return false;
            std::swap(M[Col], M[Pivot]);
            for (int r = 0; r < 3; ++r)
                if (r != Col) {
                    const double F = M[r][Col] / M[Col][Col];
                    for (int k = Col; k < 4; ++k)
                        M[r][k] -= F * M[Col][k];
                }
        }
        a = M[0][3] / M[0][0], b = M[1][3] / M[1][1], c = M[2][3] / M[2][2];
        return true;
    };
    auto Across = [&](size_t k) {
        const double u = T[k].X - Mid, Slope = b + 2 * c * u;
        return std::abs(T[k].Y - (a + b * u + c * u * u)) / std::sqrt(1.0 + Slope * Slope);
    };
    const double Allowed = 0.6 + 0.15 * Width;
    std::vector<size_t> All = Before;
    All.insert(All.end(), Piece.begin(), Piece.end());
    if (!Fit(All))
        return -1;
    // Once more without the piece's points far off the first fit.
    std::vector<size_t> Close = Before;
    for (size_t k : Piece)
        if (Across(k) <= 2.0 * Allowed)
            Close.push_back(k);
    if (Close.size() < Before.size() + 3 || !Fit(Close))
        return -1;
    long First = -1;
    size_t On = 0;
    for (size_t k : Piece)
        if (Across(k) <= Allowed) {
            ++On;
            First = First < 0 ? long(k) : First;
        }
    double Sq = 0.0;
    for (size_t k : Before)
        Sq += Across(k) * Across(k);
    if (3 * On < 2 * Piece.size() || Sq / double(Before.size()) > 0.16)
        return -1;
    return First;
}

std::vector<TTracePoint> TLineFinder::Verified(std::vector<TTracePoint> T) const
{
    // Walks out from the middle of the trace, where it is surely on the
    // curve, and keeps a point only where it continues the curve so far: at
    // the line's width and on the course of the last stretch. A point off
    // that course with the course found again further on (a grid crossing,
    // a blot) is dropped; with no return the curve has ended there, and
    // whatever the follower took beyond (a label, a legend sample, a frame
    // it ran into) goes.
    const size_t n = T.size();
    if (n < 8)
        return T;
    // The line's width across, from its runs where it is flat.
    std::vector<double> Widths;
    for (size_t i = 1; i + 1 < n; ++i) {
        const double s = (T[i + 1].Y - T[i - 1].Y) / std::max(1.0, T[i + 1].X - T[i - 1].X);
        Widths.push_back(T[i].Length / std::sqrt(1.0 + s * s));
    }
    std::nth_element(Widths.begin(), Widths.begin() + long(Widths.size() / 2), Widths.end());
    const double Width = std::max(1.0, Widths[Widths.size() / 2]);
    std::vector<double> Weights;
    for (const TTracePoint& P : T)
        Weights.push_back(P.Weight);
    std::nth_element(Weights.begin(), Weights.begin() + long(n / 2), Weights.end());
    // A faint column (the line fading under a crossing, a blurred copy) is
    // kept where it agrees but never steers the course.
    const double Faint = 0.35 * Weights[n / 2];
    std::vector<char> Keep(n, 0);
    // The walk starts in the middle half where the trace runs smoothest over
    // a few full columns in a row (or full dashes, where gaps are the
    // line's pattern).
    size_t Gaps = 0;
    for (size_t i = 1; i < n; ++i)
        Gaps += T[i].X - T[i - 1].X > 1.5;
    const bool Dashed = Gaps >= 8 && Gaps * 20 >= n;
    size_t Mid = n / 2;
    double MidScore = 1e300;
    // The middle half along x: pieces measured whole make a dashed trace's
    // points sparse where a solid stretch beside it keeps one a column.
    const double MidFrom = T.front().X + 0.25 * (T.back().X - T.front().X);
    const double MidTo = T.front().X + 0.75 * (T.back().X - T.front().X);
    for (size_t i = 4; i + 4 < n; ++i) {
        if (T[i].X < MidFrom || T[i].X > MidTo)
            continue;
        double Score = 0.0;
        for (size_t k = i - 3; k <= i + 3; ++k) {
            Score += std::abs(T[k].Y - 0.5 * (T[k - 1].Y + T[k + 1].Y));
            if (T[k].Weight < Faint || (!Dashed && T[k + 1].X - T[k].X > 1.5))
                Score += 100.0;
        }
        if (Score < MidScore) {
            Mid = i;
            MidScore = Score;
        }
    }
    Keep[Mid] = 1;
    for (int Dir : { -1, +1 }) {
        std::vector<size_t> Kept { Mid };
        // Mid's neighbours towards the middle set the course to begin with.
        // A dashed line's neighbours reach over a few dashes, so the course
        // bends with the curve across the next gap.
        for (size_t k = 1; k <= 4 || (Dashed && k <= 24); ++k) {
            const long j = long(Mid) - Dir * long(k);
            if (j < 0 || j >= long(n) || (k > 4 && std::abs(T[size_t(j)].X - T[Mid].X) > 24.0))
                break;
            Kept.insert(Kept.begin(), size_t(j));
        }
        long i = long(Mid) + Dir;
        while (i >= 0 && i < long(n)) {
            // A line y = a + b (x - x0) + c (x - x0)^2 through the last kept points.
            // The course: y = a + b u + c u^2 with u = x - x0, fitted to the
            // last kept points (one pass over a fixed count; the loop form
            // leaves room to try fewer where a longer stretch fits badly).
            const double x0 = T[Kept.back()].X;
            double Ca = T[Kept.back()].Y, Cb = 0.0, Cc = 0.0;
            for (size_t Want : { 16u }) {
                std::vector<size_t> Use;
                // A dashed line gives a point a dash: the same count
                // reaches much further, past where a quadratic holds.
                for (size_t k = Kept.size(); k-- > 0 && Use.size() < Want;) {
                    // Too short a stretch to see the bend (a piece and
                    // the gap after it) reaches one piece further.
                    const double Far = std::abs(T[Kept[k]].X - x0);
                    const bool Bent = Use.size() >= 6 && std::abs(T[Use.back()].X - x0) >= 12.0;
                    if (Use.size() >= 4 && Far > 24.0 && (Bent || Far > 48.0))
                        break;
                    if (T[Kept[k]].Weight >= Faint || Kept.size() <= 8)
                        Use.push_back(Kept[k]);
                }
                if (Use.size() < 2)
                    continue;
                double S[5] = { 0, 0, 0, 0, 0 }, Sy[3] = { 0, 0, 0 };
                for (size_t k : Use) {
                    const double u = T[k].X - x0, y = T[k].Y;
                    double p = 1.0;
                    for (int e = 0; e < 5; ++e, p *= u) {
                        S[e] += p;
                        if (e < 3)
                            Sy[e] += p * y;
                    }
                }
                double a = 0, b = 0, c = 0;
                const double M[3][3] = { { S[0], S[1], S[2] }, { S[1], S[2], S[3] }, { S[2], S[3], S[4] } };
                auto Det3 = [](const double A[3][3]) {
                    return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1])
                        - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0])
                        + A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
                };
                const double D = Det3(M);
                // A bend is only told from aliasing steps over some length,
                // or where a longer stretch fitted no course.
                const double Span = std::abs(T[Use.front()].X - T[Use.back()].X);
                const bool Sparse = Use.size() >= 4 && Span >= 2.0 * double(Use.size());
                if ((Use.size() >= 6 || Sparse) && Span >= 12 && std::abs(D) > 1e-6) {
                    double Abc[3];
                    for (int Col = 0; Col < 3; ++Col) {
                        double A[3][3];
                        for (int r = 0; r < 3; ++r)
                            for (int q = 0; q < 3; ++q)
                                A[r][q] = q == Col ? Sy[r] : M[r][q];
                        Abc[Col] = Det3(A) / D;
                    }
                    a = Abc[0], b = Abc[1], c = Abc[2];
                } else {
                    const double D2 = S[0] * S[2] - S[1] * S[1];
                    b = std::abs(D2) > 1e-9 ? (S[0] * Sy[1] - S[1] * Sy[0]) / D2 : 0.0;
                    a = (Sy[0] - b * S[1]) / S[0];
                }
                // Fitting well overall, and at its newest end (where a bend
                // begins) too.
                double Sq = 0.0;
                std::vector<double> Recent;
                for (size_t m = 0; m < Use.size(); ++m) {
                    const double u = T[Use[m]].X - x0, e = T[Use[m]].Y - (a + b * u + c * u * u);
                    Sq += e * e / (1.0 + b * b);
                    if (m < 5)
                        Recent.push_back(std::abs(e) / std::sqrt(1.0 + b * b));
                }
                Ca = a, Cb = b, Cc = c;
                // The median of the newest, so one blot does not count as a bend.
                std::sort(Recent.begin(), Recent.end());
                if (Sq / double(Use.size()) <= 0.36 && Recent[Recent.size() / 2] <= 0.5)
                    break;
            }
            auto Predict = [&](double x, double& Slope) {
                const double u = x - x0;
                Slope = Cb + 2 * Cc * u;
                return Ca + Cb * u + Cc * u * u;
            };
            // Loose: how far a point may stray to be taken as the course
            // found again after a stretch the follower got wrong.
            auto Fits = [&](const TTracePoint& P, bool Loose) {
                double Slope = 0.0;
                const double Y = Predict(P.X, Slope);
                const double Norm = std::sqrt(1.0 + Slope * Slope);
                const double Dx = std::abs(P.X - x0);
                const double Allowed
                    = Loose ? 1.5 + 0.5 * Width + 0.05 * Dx : 0.7 + 0.15 * Width + 0.005 * Dx * Dx;
                const double Across = std::abs(P.Y - Y) / Norm;
                const bool Wide = P.Length > Width * Norm + 3.0 + 0.5 * Width * Norm;
                return Across <= Allowed && !Wide;
            };
            if (Fits(T[size_t(i)], false)) {
                Keep[size_t(i)] = 1;
                Kept.push_back(size_t(i));
                i += Dir;
                continue;
            }
            // Across a dashed line's gap the course reaches from one short
            // piece over as long a gap, and where the curve bends a bend
            // read off so short a piece misses the next piece by more than
            // its width. One smooth curve through the pieces on both sides
            // tells the next piece from anything else (a dash level beyond
            // the curve's end, a label).
            // A speck in the gap (JPEG ringing, measured as a dot) is
            // passed over to the next piece within the gap allowed.
            long Joined = -1;
            if (Dashed && std::abs(T[size_t(i)].X - T[Kept.back()].X) > 1.5)
                for (long j = i; Joined < 0 && j >= 0 && j < long(n)
                     && std::abs(T[size_t(j)].X - T[size_t(i)].X) <= Options.MaxGap;
                     j += Dir)
                    if (j == i || std::abs(T[size_t(j)].X - T[size_t(j - Dir)].X) > 1.5)
                        Joined = JoinsSmoothly(T, Kept, j, Dir, Width, Faint);
            if (Joined >= 0) {
                Keep[size_t(Joined)] = 1;
                Kept.push_back(size_t(Joined));
                i = Joined + Dir;
                continue;
            }
            // Off course: the course found again within the gap allowed?
            long Back = -1;
            bool Near = false;
            for (long j = i + Dir;
                 j >= 0 && j < long(n) && std::abs(T[size_t(j)].X - T[size_t(i)].X) <= Options.MaxGap;
                 j += Dir)
                if (Fits(T[size_t(j)], false)) {
                    Back = j;
                    Near = true;
                    break;
                }
            if (Back < 0)
                for (long j = i; j >= 0 && j + Dir >= 0 && j + Dir < long(n)
                     && std::abs(T[size_t(j)].X - T[size_t(i)].X) <= Options.MaxGap;
                     j += Dir)
                    if (Fits(T[size_t(j)], true) && Fits(T[size_t(j + Dir)], true)) {
                        Back = j;
                        break;
                    }
            if (Back < 0) {
                break;
            }
            if (!Near) {
                // Steers the course from here on.
                Keep[size_t(Back)] = 1;
                Kept.push_back(size_t(Back));
                Back += Dir;
            }
            i = Back;
        }
    }
    std::vector<TTracePoint> Out;
    for (size_t i = 0; i < n; ++i)
        if (Keep[i])
            Out.push_back(T[i]);
    return Out;
}

std::vector<TPointF> TLineFinder::WithRowsOnSteepParts(const std::vector<TTracePoint>& T)
{

    // A column across a steep stretch holds a long, faint run; rows across
    // it hold short, full ones, so steep stretches are measured by rows.
    const size_t n = T.size();
    std::vector<char> Steep(n, 0);
    for (size_t i = 0; i < n && n > 1; ++i) {
        const size_t a = i >= 2 ? i - 2 : 0, b = std::min(n - 1, i + 2);
        Steep[i] = std::abs(T[b].Y - T[a].Y) > std::abs(T[b].X - T[a].X);
    }
    std::vector<TPointF> Out;
    for (size_t i = 0; i < n;) {
        if (!Steep[i]) {
            Out.push_back({ T[i].X, T[i].Y });
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && Steep[j])
            ++j;
        // The stretch runs from the shallow point before it to the one after.
        const size_t From = i > 0 ? i - 1 : i;
        const size_t To = j < n ? j : n - 1;
        if (i == 0)
            Out.push_back({ T[0].X, T[0].Y });
        // Rows across the stretch, as a trace along y (rising y, for a
        // stretch that falls: mirrored), so a dashed line's pieces are
        // measured as the columns' are.
        std::vector<TTracePoint> Rows;
        const double Sense = T[To].Y >= T[From].Y ? 1.0 : -1.0;
        for (size_t k = From; k < To; ++k) {
            const TTracePoint& P = T[k];
            const TTracePoint& Q = T[k + 1];
            // A dot's centre of ink is its measure; rows across it would
            // only see its round sides.
            if (P.Whole && k > From && (Rows.empty() || Sense * P.Y > Rows.back().X))
                Rows.push_back({ Sense * P.Y, P.X, P.Length, P.Weight, true });
            // Across a gap the line is bridged, not measured.
            if (Q.Y == P.Y || Q.X - P.X > Options.MaxGap + 1 || P.Whole || Q.Whole)
                continue;
            auto Add = [&](int y) {
                const double Expected = P.X + (y - P.Y) * (Q.X - P.X) / (Q.Y - P.Y);
                if (const auto Run = RowRun(y, Expected))
                    if (Rows.empty() || Sense * y > Rows.back().X)
                        Rows.push_back({ Sense * y, Run->Centre, Run->Length(), Run->Weight });
            };
            if (Q.Y > P.Y)
                for (int y = int(std::floor(P.Y)) + 1; y <= int(std::floor(Q.Y)); ++y)
                    Add(y);
            else
                for (int y = int(std::ceil(P.Y)) - 1; y >= int(std::ceil(Q.Y)); --y)
                    Add(y);
        }
        for (const TTracePoint& P : DashesMeasured(Rows, true, Sense))
            Out.push_back({ P.Y, Sense * P.X });
        if (j == n)
            Out.push_back({ T[n - 1].X, T[n - 1].Y });
        i = j;
    }
    // The trace follows a function of x, so x orders its points even where
    // rows and columns meet on a slope near 45 degrees.
    std::stable_sort(Out.begin(), Out.end(), [](const TPointF& A, const TPointF& B) { return A.x < B.x; });
    return Out;
}

std::vector<TPointF> TLineFinder::OnCourse(std::vector<TPointF> Line, const std::vector<TTracePoint>& T) const
{
    // A row measured across a steep stretch may catch a blot beside the
    // line: every point keeps near the course of the checked trace.
    if (T.size() < 2)
        return Line;
    std::vector<TPointF> Out;
    size_t Seg = 0;
    for (const TPointF& P : Line) {
        while (Seg + 2 < T.size() && T[Seg + 1].X < P.x)
            ++Seg;
        double D = 1e300;
        for (size_t k = Seg > 0 ? Seg - 1 : 0; k + 1 < T.size() && k <= Seg + 1; ++k) {
            const double Ax = T[k].X, Ay = T[k].Y, Dx = T[k + 1].X - Ax, Dy = T[k + 1].Y - Ay;
            if (Dx > Options.MaxGap + 1)
                continue;
            const double LL = Dx * Dx + Dy * Dy;
            const double t = LL > 0 ? std::clamp(((P.x - Ax) * Dx + (P.y - Ay) * Dy) / LL, 0.0, 1.0) : 0.0;
            D = std::min(D, std::hypot(Ax + t * Dx - P.x, Ay + t * Dy - P.y));
        }
        if (D <= 0.8 || D == 1e300)
            Out.push_back(P);
    }
    return Out;
}

std::optional<TBend> BendAcross(const std::vector<TPointF>& Line, size_t i)
{
    // A cubic across the gap, fitted to the line on both sides in a frame
    // along the gap's chord, bent so it meets both ends: a dashed or dotted
    // line keeps its curve between the pieces, where a straight chord
    // would cut inside the bend.
    const TPointF P = Line[i], Q = Line[i + 1];
    const double Dx = Q.x - P.x, Dy = Q.y - P.y, L = std::hypot(Dx, Dy);
    if (L <= 0.0)
        return std::nullopt;
    const double Ux = Dx / L, Uy = Dy / L;
    const double Reach = 8.0 + 3.0 * L;
    std::vector<std::pair<double, double>> Uv;
    int Before = 0, After = 0;
    for (size_t k = i + 1; k-- > 0 && Before < 12;) {
        const double u = (Line[k].x - P.x) * Ux + (Line[k].y - P.y) * Uy;
        if (std::hypot(Line[k].x - P.x, Line[k].y - P.y) > Reach || u > 1e-9
            || (Before > 0 && u >= Uv.back().first))
            break;
        Uv.push_back({ u, -(Line[k].x - P.x) * Uy + (Line[k].y - P.y) * Ux });
        ++Before;
    }
    for (size_t k = i + 1; k < Line.size() && After < 12; ++k) {
        const double u = (Line[k].x - P.x) * Ux + (Line[k].y - P.y) * Uy;
        if (std::hypot(Line[k].x - Q.x, Line[k].y - Q.y) > Reach || u < L - 1e-9
            || (After > 0 && u <= Uv.back().first))
            break;
        Uv.push_back({ u, -(Line[k].x - P.x) * Uy + (Line[k].y - P.y) * Ux });
        ++After;
    }
    if (Before < 3 || After < 3)
        return std::nullopt;
    // Least squares in u scaled to 0..1 over the chord.
    double M[4][5] = {};
    for (const auto& [u0, v] : Uv) {
        const double u = u0 / L;
        const double B[4] = { 1.0, u, u * u, u * u * u };
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                M[r][c] += B[r] * B[c];
            M[r][4] += B[r] * v;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int Pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(M[r][c]) > std::abs(M[Pivot][c]))
                Pivot = r;
        if (std::abs(M[Pivot][c]) < 1e-9)
            return std::nullopt;
        std::swap(M[c], M[Pivot]);
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                const double F = M[r][c] / M[c][c];
                for (int k = c; k < 5; ++k)
                    M[r][k] -= F * M[c][k];
            }
    }
    TBend B;
    for (int c = 0; c < 4; ++c)
        B.C[c] = M[c][4] / M[c][c];
    B.Nx = -Uy;
    B.Ny = Ux;
    // Far more bend than the chord's length allows is no curve but a fit
    // gone wrong: then the chord.
    if (std::abs(B.Across(0.5)) > 0.25 * L)
        return std::nullopt;
    return B;
}

std::vector<TPointF> WithBentBridges(const std::vector<TPointF>& Line)
{
    // Gaps filled with points of the curve's bend every quarter pixel, so
    // even steps along the result stay on the curve.
    std::vector<TPointF> Out;
    Out.reserve(Line.size());
    for (size_t i = 0; i < Line.size(); ++i) {
        Out.push_back(Line[i]);
        if (i + 1 == Line.size())
            break;
        const TPointF P = Line[i], Q = Line[i + 1];
        const double Length = std::hypot(Q.x - P.x, Q.y - P.y);
        if (Length <= 2.5)
            continue;
        const std::optional<TBend> Bend = BendAcross(Line, i);
        if (!Bend)
            continue;
        const int Parts = int(std::ceil(4.0 * Length));
        for (int k = 1; k < Parts; ++k) {
            const double t = double(k) / Parts, Off = Bend->Across(t);
            Out.push_back({ P.x + t * (Q.x - P.x) + Off * Bend->Nx, P.y + t * (Q.y - P.y) + Off * Bend->Ny });
        }
    }
    return Out;
}

std::vector<TPointF> TLineFinder::Resample(const std::vector<TPointF>& Bare) const
{
    if (Bare.empty())
        return {};
    const std::vector<TPointF> Line = WithBentBridges(Bare);
    const double Step = std::max(0.05, Options.Step);
    std::vector<TPointF> Out { Line.front() };
    double Travelled = 0.0; // since the last output point
    for (size_t i = 1; i < Line.size(); ++i) {
        const TPointF P = Line[i - 1], Q = Line[i];
        const double Length = std::max(std::abs(Q.x - P.x), std::abs(Q.y - P.y));
        if (Length <= 0.0)
            continue;
        double At = Step - Travelled; // distance into this segment of the next point
        while (At <= Length + 1e-9) {
            const double t = At / Length;
            Out.push_back({ P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y) });
            At += Step;
        }
        Travelled = Length - (At - Step);
    }
    return Out;
}

std::vector<TPointF> TLineFinder::Run(TLineReport* Report)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return {};
    if (!Scan())
        return {};
    std::vector<TTracePoint> Trace = Options.Start ? HintedTrace(*Options.Start) : AutoTrace();
    if (Options.Progress && !Options.Progress(0.95))
        return {};
    const std::vector<TTracePoint> Kept = Trimmed(Verified(DashesMeasured(Trace)));
    std::vector<TPointF> Out = Resample(OnCourse(WithRowsOnSteepParts(Kept), Kept));
    if (Report && !Out.empty()) {
        Report->From = Out.front().x;
        Report->To = Out.back().x;
        // Columns were read one by one along the trace: a step of more than
        // one column is a stretch where nothing was seen.
        for (size_t i = 1; i < Kept.size(); ++i)
            if (Kept[i].X - Kept[i - 1].X > 1.5)
                Report->Bridges.push_back({ Kept[i - 1].X, Kept[i].X });
    }
    return Out;
}

} // namespace

double TLineReport::Covered() const
{
    if (To <= From)
        return 0.0;
    double Bridged = 0.0;
    for (const auto& [A, B] : Bridges)
        Bridged += std::max(0.0, std::min(B, To) - std::max(A, From) - 1.0);
    return std::clamp(1.0 - Bridged / (To - From), 0.0, 1.0);
}

int TLineReport::BridgedAmong(const std::vector<TPointF>& Points) const
{
    // Bridges come in order of x and do not overlap.
    int N = 0;
    for (const TPointF& P : Points) {
        auto After = std::upper_bound(Bridges.begin(), Bridges.end(), P.x,
            [](double X, const std::pair<double, double>& B) { return X < B.first + 0.5; });
        if (After != Bridges.begin() && P.x < std::prev(After)->second - 0.5)
            ++N;
    }
    return N;
}

std::vector<TPointF> ExtractLine(const QImage& Picture, const TLineOptions& Options)
{
    TLineFinder Finder(Picture, Options);
    return Finder.Run();
}

std::vector<TPointF> ExtractLine(const QImage& Picture, const TLineOptions& Options, TLineReport& Report)
{
    Report = {};
    TLineFinder Finder(Picture, Options);
    return Finder.Run(&Report);
}

} // namespace Extract
