#include "lineextract.h"

#include "colormatch.h"
#include "strip.h"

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
};

class TLineFinder
{
public:
    TLineFinder(const QImage& APicture, const TLineOptions& AOptions)
        : Picture(PreparePicture(APicture))
        , Options(AOptions)
        , R(ClipRegion(Picture, AOptions.Region))
        , Colors(AOptions.Colors ? *AOptions.Colors : ReadPictureColors(Picture, R))
        , Match(MatchOnPicture(Colors, InkFor(Picture, R, AOptions.Color, Colors, AOptions.Start ? &*AOptions.Start : nullptr),
              AOptions.Tolerance))
    { }

    bool Scan();
    void MarkInterruptedRules(const std::vector<int>& Xs, const std::vector<int>& Ys, const std::vector<int>& RowCount,
                              const std::vector<int>& ColumnCount);
    std::vector<TPointF> Run(TLineReport* Report = nullptr);

private:
    const QRgb* Row(int y) const { return reinterpret_cast<const QRgb*>(Picture.constScanLine(y)); }
    bool IsRuleRow(int y) const { return y >= R.Top && y < R.Bottom && RuleRow[size_t(y - R.Top)]; }
    bool IsRuleColumn(int x) const { return x >= R.Left && x < R.Right && RuleColumn[size_t(x - R.Left)]; }
    const std::vector<TStripRun>& ColumnRuns(int x);
    std::optional<TStripRun> GuidedColumnRun(int x, double Predicted, int Reach);
    std::vector<TTracePoint> Track(int x0, const TStripRun& Start, int Dir);
    std::vector<TTracePoint> TraceFrom(int x0, const TStripRun& Start);
    std::vector<TTracePoint> AutoTrace();
    std::vector<TTracePoint> HintedTrace(TPointF Start);
    std::optional<TStripRun> RowRun(int y, double Expected);
    static std::vector<TTracePoint> Trimmed(std::vector<TTracePoint> Trace);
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
    for (int y = R.Top; y < R.Bottom; ++y)
    {
        if (Options.Progress && (y - R.Top) % ReportEvery == 0 && !Options.Progress(0.9 * (y - R.Top) / std::max(1, H)))
            return false;
        const QRgb* Line = Row(y);
        for (int x = R.Left; x < R.Right; ++x)
        {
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
        if (!RuleRow[size_t(i)] && ((i > 0 && RuleRow[size_t(i - 1)] == 1) || (i + 1 < H && RuleRow[size_t(i + 1)] == 1)))
            RuleRow[size_t(i)] = 2;
    for (int i = 0; i < W; ++i)
        if (!RuleColumn[size_t(i)] && ((i > 0 && RuleColumn[size_t(i - 1)] == 1) || (i + 1 < W && RuleColumn[size_t(i + 1)] == 1)))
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

void TLineFinder::MarkInterruptedRules(const std::vector<int>& Xs, const std::vector<int>& Ys, const std::vector<int>& RowCount,
                                       const std::vector<int>& ColumnCount)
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
    for (size_t k = 0; k < Xs.size(); ++k)
    {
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
        for (size_t i = 0; i < P.size();)
        {
            size_t j = i;
            while (j + 1 < P.size() && P[j + 1] - P[j] <= 1)
                ++j;
            if (int(j - i + 1) >= MinRun)
            {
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
            for (int j : {i - 1, i + 1})
                if (j >= 0 && j < H && !RuleRow[size_t(j)] && RowCount[size_t(j)] >= 0.3 * RowCount[size_t(i)])
                    RuleRow[size_t(j)] = 2;
    for (int i = 0; i < W; ++i)
        if (RuleColumn[size_t(i)] == 3)
            for (int j : {i - 1, i + 1})
                if (j >= 0 && j < W && !RuleColumn[size_t(j)] && ColumnCount[size_t(j)] >= 0.3 * ColumnCount[size_t(i)])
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
    for (size_t k = 0; k < Spans.size(); ++k)
    {
        int LimitLo = k > 0 ? (Spans[k - 1].Last + Spans[k].First) / 2 + 1 : R.Top;
        int LimitHi = k + 1 < Spans.size() ? (Spans[k].Last + Spans[k + 1].First) / 2 : R.Bottom - 1;
        for (int d = 1; d <= EdgeReach; ++d)
        {
            if (IsRuleRow(Spans[k].First - d))
                LimitLo = std::max(LimitLo, Spans[k].First - d + 1);
            if (IsRuleRow(Spans[k].Last + d))
                LimitHi = std::min(LimitHi, Spans[k].Last + d - 1);
        }
        Runs[i].push_back(MeasureRun(Match, Pixel, R.Top, R.Bottom - 1, Spans[k].First, Spans[k].Last, LimitLo, LimitHi));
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
    const int Lo = std::max(R.Top, int(std::floor(Predicted)) - Reach), Hi = std::min(R.Bottom - 1, int(std::ceil(Predicted)) + Reach);
    int Peak = -1;
    float PeakWeight = FaintSeed;
    for (int y = Lo; y <= Hi; ++y)
    {
        if (IsRuleRow(y))
            continue;
        const float W = Match.Weight(Row(y)[x]);
        if (W > PeakWeight)
        {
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

std::vector<TTracePoint> TLineFinder::Track(int x0, const TStripRun& Start, int Dir)
{
    std::vector<TTracePoint> Out;
    TTracePoint Last{double(x0), Start.Centre, Start.Length(), Start.Weight};
    double Slope = 0.0;
    bool HaveSlope = false;
    for (int x = x0 + Dir; x >= R.Left && x < R.Right; x += Dir)
    {
        const double Dx = std::abs(x - Last.X);
        if (Dx > Options.MaxGap + 1)
            break;
        const double Predicted = Last.Y + Slope * (x - Last.X);
        const double Allowed = 3.0 + 0.5 * Last.Length + (Dx - 1.0) * (1.0 + std::abs(Slope));
        const TStripRun* Best = nullptr;
        double BestDistance = 0.0;
        for (const TStripRun& Run : ColumnRuns(x))
        {
            const double Outside = Predicted < Run.First ? Run.First - Predicted : Predicted > Run.Last ? Predicted - Run.Last : 0.0;
            if (Outside > Allowed)
                continue;
            // Much longer than the line so far: a line of the colour crossing it.
            if (Run.Length() > 2 * Last.Length + 6)
                continue;
            const double D = std::abs(Run.Centre - Predicted);
            if (!Best || D < BestDistance)
            {
                Best = &Run;
                BestDistance = D;
            }
        }
        std::optional<TStripRun> Faint;
        if (!Best && std::abs(Slope) <= 3.0 && (Faint = GuidedColumnRun(x, Predicted, 3 + int(std::ceil(std::abs(Slope))))))
            Best = &*Faint;
        if (!Best)
            continue;
        const double NewSlope = (Best->Centre - Last.Y) / (x - Last.X);
        Slope = HaveSlope ? 0.5 * (Slope + NewSlope) : NewSlope;
        HaveSlope = true;
        Last = {double(x), Best->Centre, Best->Length(), Best->Weight};
        Out.push_back(Last);
    }
    return Out;
}

std::vector<TTracePoint> TLineFinder::TraceFrom(int x0, const TStripRun& Start)
{
    std::vector<TTracePoint> Left = Track(x0, Start, -1);
    std::vector<TTracePoint> Right = Track(x0, Start, +1);
    std::vector<TTracePoint> Out(Left.rbegin(), Left.rend());
    Out.push_back({double(x0), Start.Centre, Start.Length(), Start.Weight});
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
    for (int x = R.Left; x < R.Right && Tries < 40; ++x)
    {
        for (const TStripRun Run : ColumnRuns(x))
        {
            bool Known = false;
            for (double y : Covered[size_t(x - R.Left)])
                Known = Known || std::abs(y - Run.Centre) < 3.0;
            if (Known)
                continue;
            ++Tries;
            std::vector<TTracePoint> T = TraceFrom(x, Run);
            if (const double W = WeightOf(T); W > BestWeight)
            {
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
        for (int x : {x0 - d, x0 + d})
        {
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
    for (size_t k = 0; k < Spans.size(); ++k)
    {
        const int LimitLo = k > 0 ? (Spans[k - 1].Last + Spans[k].First) / 2 + 1 : R.Left;
        const int LimitHi = k + 1 < Spans.size() ? (Spans[k].Last + Spans[k + 1].First) / 2 : R.Right - 1;
        const TStripRun Run = MeasureRun(Match, Pixel, R.Left, R.Right - 1, Spans[k].First, Spans[k].Last, LimitLo, LimitHi);
        if (std::abs(Run.Centre - Expected) > 2.5 || Run.Length() > 12)
            continue;
        if (!Best || std::abs(Run.Centre - Expected) < std::abs(Best->Centre - Expected))
            Best = Run;
    }
    return Best;
}

std::vector<TTracePoint> TLineFinder::Trimmed(std::vector<TTracePoint> T)
{
    // A speck of the colour the trace jumped from (or to) across a gap is no
    // part of the curve.
    for (int Pass = 0; Pass < 2; ++Pass)
    {
        size_t Piece = 1;
        while (Piece < T.size() && T[Piece].X - T[Piece - 1].X <= 2.5)
            ++Piece;
        if (Piece < 5 && Piece < T.size())
            T.erase(T.begin(), T.begin() + long(Piece));
        std::reverse(T.begin(), T.end());
        for (TTracePoint& P : T)
            P.X = -P.X;
    }
    // The end of the line crosses its last columns only partly: those are
    // no measure of its centre.
    for (int Pass = 0; Pass < 2; ++Pass)
    {
        if (T.size() > 12)
        {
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
    for (size_t i = 1; i + 1 < n; ++i)
    {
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
    // a few full columns in a row.
    size_t Mid = n / 2;
    double MidScore = 1e300;
    for (size_t i = std::max<size_t>(4, n / 4); i + 4 < n && i <= 3 * n / 4; ++i)
    {
        double Score = 0.0;
        for (size_t k = i - 3; k <= i + 3; ++k)
        {
            Score += std::abs(T[k].Y - 0.5 * (T[k - 1].Y + T[k + 1].Y));
            if (T[k].Weight < Faint || T[k + 1].X - T[k].X > 1.5)
                Score += 100.0;
        }
        if (Score < MidScore)
        {
            Mid = i;
            MidScore = Score;
        }
    }
    Keep[Mid] = 1;
    for (int Dir : {-1, +1})
    {
        std::vector<size_t> Kept{Mid};
        // Mid's neighbours towards the middle set the course to begin with.
        for (size_t k = 1; k <= 4; ++k)
        {
            const long j = long(Mid) - Dir * long(k);
            if (j >= 0 && j < long(n))
                Kept.insert(Kept.begin(), size_t(j));
        }
        long i = long(Mid) + Dir;
        while (i >= 0 && i < long(n))
        {
            // A line y = a + b (x - x0) + c (x - x0)^2 through the last kept points.
            // The course: y = a + b u + c u^2 with u = x - x0, fitted to the
            // last kept points (one pass over a fixed count; the loop form
            // leaves room to try fewer where a longer stretch fits badly).
            const double x0 = T[Kept.back()].X;
            double Ca = T[Kept.back()].Y, Cb = 0.0, Cc = 0.0;
            for (size_t Want : {16u})
            {
                std::vector<size_t> Use;
                for (size_t k = Kept.size(); k-- > 0 && Use.size() < Want;)
                    if (T[Kept[k]].Weight >= Faint || Kept.size() <= 8)
                        Use.push_back(Kept[k]);
                if (Use.size() < 2)
                    continue;
                double S[5] = {0, 0, 0, 0, 0}, Sy[3] = {0, 0, 0};
                for (size_t k : Use)
                {
                    const double u = T[k].X - x0, y = T[k].Y;
                    double p = 1.0;
                    for (int e = 0; e < 5; ++e, p *= u)
                    {
                        S[e] += p;
                        if (e < 3)
                            Sy[e] += p * y;
                    }
                }
                double a = 0, b = 0, c = 0;
                const double M[3][3] = {{S[0], S[1], S[2]}, {S[1], S[2], S[3]}, {S[2], S[3], S[4]}};
                auto Det3 = [](const double A[3][3]) {
                    return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0])
                           + A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
                };
                const double D = Det3(M);
                // A bend is only told from aliasing steps over some length,
                // or where a longer stretch fitted no course.
                if (Use.size() >= 6 && std::abs(T[Use.front()].X - T[Use.back()].X) >= 12 && std::abs(D) > 1e-6)
                {
                    double Abc[3];
                    for (int Col = 0; Col < 3; ++Col)
                    {
                        double A[3][3];
                        for (int r = 0; r < 3; ++r)
                            for (int q = 0; q < 3; ++q)
                                A[r][q] = q == Col ? Sy[r] : M[r][q];
                        Abc[Col] = Det3(A) / D;
                    }
                    a = Abc[0], b = Abc[1], c = Abc[2];
                }
                else
                {
                    const double D2 = S[0] * S[2] - S[1] * S[1];
                    b = std::abs(D2) > 1e-9 ? (S[0] * Sy[1] - S[1] * Sy[0]) / D2 : 0.0;
                    a = (Sy[0] - b * S[1]) / S[0];
                }
                // Fitting well overall, and at its newest end (where a bend
                // begins) too.
                double Sq = 0.0;
                std::vector<double> Recent;
                for (size_t m = 0; m < Use.size(); ++m)
                {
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
                const double Allowed = Loose ? 1.5 + 0.5 * Width + 0.05 * Dx : 0.7 + 0.15 * Width + 0.005 * Dx * Dx;
                const double Across = std::abs(P.Y - Y) / Norm;
                const bool Wide = P.Length > Width * Norm + 3.0 + 0.5 * Width * Norm;
                return Across <= Allowed && !Wide;
            };
            if (Fits(T[size_t(i)], false))
            {
                Keep[size_t(i)] = 1;
                Kept.push_back(size_t(i));
                i += Dir;
                continue;
            }
            // Off course: the course found again within the gap allowed?
            long Back = -1;
            bool Near = false;
            for (long j = i + Dir; j >= 0 && j < long(n) && std::abs(T[size_t(j)].X - T[size_t(i)].X) <= Options.MaxGap; j += Dir)
                if (Fits(T[size_t(j)], false))
                {
                    Back = j;
                    Near = true;
                    break;
                }
            if (Back < 0)
                for (long j = i; j >= 0 && j + Dir >= 0 && j + Dir < long(n) && std::abs(T[size_t(j)].X - T[size_t(i)].X) <= Options.MaxGap; j += Dir)
                    if (Fits(T[size_t(j)], true) && Fits(T[size_t(j + Dir)], true))
                    {
                        Back = j;
                        break;
                    }
            if (Back < 0)
                break;
            if (!Near)
            {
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
    for (size_t i = 0; i < n && n > 1; ++i)
    {
        const size_t a = i >= 2 ? i - 2 : 0, b = std::min(n - 1, i + 2);
        Steep[i] = std::abs(T[b].Y - T[a].Y) > std::abs(T[b].X - T[a].X);
    }
    std::vector<TPointF> Out;
    for (size_t i = 0; i < n;)
    {
        if (!Steep[i])
        {
            Out.push_back({T[i].X, T[i].Y});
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
            Out.push_back({T[0].X, T[0].Y});
        for (size_t k = From; k < To; ++k)
        {
            const TTracePoint& P = T[k];
            const TTracePoint& Q = T[k + 1];
            // Across a gap the line is bridged, not measured.
            if (Q.Y == P.Y || Q.X - P.X > Options.MaxGap + 1)
                continue;
            auto Add = [&](int y) {
                const double Expected = P.X + (y - P.Y) * (Q.X - P.X) / (Q.Y - P.Y);
                if (const auto Run = RowRun(y, Expected))
                    Out.push_back({Run->Centre, double(y)});
            };
            if (Q.Y > P.Y)
                for (int y = int(std::floor(P.Y)) + 1; y <= int(std::floor(Q.Y)); ++y)
                    Add(y);
            else
                for (int y = int(std::ceil(P.Y)) - 1; y >= int(std::ceil(Q.Y)); --y)
                    Add(y);
        }
        if (j == n)
            Out.push_back({T[n - 1].X, T[n - 1].Y});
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
    for (const TPointF& P : Line)
    {
        while (Seg + 2 < T.size() && T[Seg + 1].X < P.x)
            ++Seg;
        double D = 1e300;
        for (size_t k = Seg > 0 ? Seg - 1 : 0; k + 1 < T.size() && k <= Seg + 1; ++k)
        {
            const double Ax = T[k].X, Ay = T[k].Y, Dx = T[k + 1].X - Ax, Dy = T[k + 1].Y - Ay;
            if (Dx > Options.MaxGap + 1)
                continue;
            const double LL = Dx * Dx + Dy * Dy;
            const double t = LL > 0 ? std::clamp(((P.x - Ax) * Dx + (P.y - Ay) * Dy) / LL, 0.0, 1.0) : 0.0;
            D = std::min(D, std::hypot(Ax + t * Dx - P.x, Ay + t * Dy - P.y));
        }
        if (D <= 1.0 || D == 1e300)
            Out.push_back(P);
    }
    return Out;
}

std::vector<TPointF> TLineFinder::Resample(const std::vector<TPointF>& Line) const
{
    if (Line.empty())
        return {};
    const double Step = std::max(0.05, Options.Step);
    std::vector<TPointF> Out{Line.front()};
    double Travelled = 0.0; // since the last output point
    for (size_t i = 1; i < Line.size(); ++i)
    {
        const TPointF P = Line[i - 1], Q = Line[i];
        const double Length = std::max(std::abs(Q.x - P.x), std::abs(Q.y - P.y));
        if (Length <= 0.0)
            continue;
        double At = Step - Travelled; // distance into this segment of the next point
        while (At <= Length + 1e-9)
        {
            const double t = At / Length;
            Out.push_back({P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y)});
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
    const std::vector<TTracePoint> Kept = Trimmed(Verified(std::move(Trace)));
    std::vector<TPointF> Out = Resample(OnCourse(WithRowsOnSteepParts(Kept), Kept));
    if (Report && !Out.empty())
    {
        Report->From = Out.front().x;
        Report->To = Out.back().x;
        // Columns were read one by one along the trace: a step of more than
        // one column is a stretch where nothing was seen.
        for (size_t i = 1; i < Kept.size(); ++i)
            if (Kept[i].X - Kept[i - 1].X > 1.5)
                Report->Bridges.push_back({Kept[i - 1].X, Kept[i].X});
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
    for (const TPointF& P : Points)
    {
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
