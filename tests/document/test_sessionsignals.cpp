// The edit layer's signals: every kind of step tells exactly what it changed
// (which signal, which plot, series and rows), when it is done, undone and
// redone, in that order, and nothing else.

#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "document/sessionsignals.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every signal as one line, in the order they came.
struct TRecorder
{
    std::vector<std::string> Log;

    // Connects a lambda to each signal of the given TSessionSignals; each one appends a line of
    // the signal's name and its integer arguments in order, so "PointsInserted 0 0 3 3" means plot
    // 0, series 0, rows 3 to 3.
    explicit TRecorder(TSessionSignals& S)
    {
        using T = TSessionSignals;
        // Each connection captures a copy of this lambda, and through it the recorder, so all
        // lines go into the one Log in the order the signals came.
        const auto Say = [this](std::string Name, std::vector<int> Args) {
            for (int A : Args)
                Name += " " + std::to_string(A);
            Log.push_back(Name);
        };
        QObject::connect(&S, &T::PointsInserted, [Say](int P, int S, int F, int L) {
            Say("PointsInserted", { P, S, F, L });
        });
        QObject::connect(&S, &T::PointsRemoved, [Say](int P, int S, int F, int L) {
            Say("PointsRemoved", { P, S, F, L });
        });
        QObject::connect(&S, &T::PointsChanged, [Say](int P, int S, int F, int L) {
            Say("PointsChanged", { P, S, F, L });
        });
        QObject::connect(&S, &T::SeriesInserted, [Say](int P, int F, int L) {
            Say("SeriesInserted", { P, F, L });
        });
        QObject::connect(&S, &T::SeriesRemoved, [Say](int P, int F, int L) {
            Say("SeriesRemoved", { P, F, L });
        });
        // Rename and restyle carry only the plot and the series index, so their lines hold two
        // numbers.
        QObject::connect(&S, &T::SeriesRenamed, [Say](int P, int I) { Say("SeriesRenamed", { P, I }); });
        QObject::connect(&S, &T::SeriesRestyled, [Say](int P, int I) { Say("SeriesRestyled", { P, I }); });
        QObject::connect(&S, &T::CalibrationChanged, [Say](int P) { Say("CalibrationChanged", { P }); });
        QObject::connect(&S, &T::AxisLabelsChanged, [Say](int P) { Say("AxisLabelsChanged", { P }); });
        QObject::connect(&S, &T::PictureChanged, [Say] { Say("PictureChanged", {}); });
        QObject::connect(&S, &T::PlotsInserted, [Say](int F, int L) { Say("PlotsInserted", { F, L }); });
        QObject::connect(&S, &T::PlotsRemoved, [Say](int F, int L) { Say("PlotsRemoved", { F, L }); });
        QObject::connect(&S, &T::PlotRenamed, [Say](int P) { Say("PlotRenamed", { P }); });
        // The current-plot and current-series lines are logged as "CurrentPlot" and
        // "CurrentSeries", not as the signal names; the expected lists in the cases use these
        // shorter words.
        QObject::connect(&S, &T::CurrentPlotChanged, [Say](int P) { Say("CurrentPlot", { P }); });
        QObject::connect(&S, &T::CurrentSeriesChanged, [Say](int I) { Say("CurrentSeries", { I }); });
        // The bool is logged as 0 or 1, giving "Modified 1" when the document becomes modified.
        QObject::connect(&S, &T::ModifiedChanged, [Say](bool M) { Say("Modified", { int(M) }); });
    }

    // Returns what was logged so far and leaves Log empty, so each later Take holds only the
    // signals of the next action.
    std::vector<std::string> Take()
    {
        std::vector<std::string> R;
        R.swap(Log);
        return R;
    }
};

// Builds a real PNG of the given size in memory, so a picture step has actual image bytes to load.
TPicture SmallPicture(int W, int H)
{
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(qRgb(10, 200, 30));
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "PNG");
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "png", "p.png");
    return P;
}

// A calibrated plot with series "a" (three points, not in x order) and an
// empty series "b"; then a second plot "other" whose series "c" holds two
// points; plot 0 current again, "a" shown.
void Build(TEditor& E)
{
    // The origin and the two axis points are set first, so plot 0 is calibrated before any series
    // exist.
    E.SetOrigin({ 100, 400 });
    E.SetXAxis({ 500, 400 }, 10);
    E.SetYAxis({ 100, 100 }, 5);
    E.InsertSeries("a");
    // Series "a" gets three points whose x values run 300, 150, 200; the "sorted by x" case
    // depends on this order to produce a change over rows 0 to 2.
    E.AddPoints(0, { { 300, 200 }, { 150, 250 }, { 200, 300 } });
    E.InsertSeries("b");
    // Adding a plot makes it current, as the "plot added" case shows with "CurrentPlot 2", so
    // series "c" and its two points below land on plot 1.
    E.AddPlot("other", E.Document().Input->State());
    E.InsertSeries("c");
    E.AddPoints(0, { { 120, 120 }, { 130, 130 } });
    // Plot 0 and series "a" are made current again; undo lines such as "CurrentSeries 0" expect
    // this starting state.
    E.SetCurrentPlot(0);
    E.SetCurrentSeries(0);
}

struct TSignalsFixture : ::testing::Test
{
    // A 640 x 480 paint box; Build's points, such as the origin at (100, 400), lie inside it.
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };
    TEditor Editor { Doc };

    void SetUp() override { Build(Editor); }
};

// One kind of edit with the exact signal lines it must produce.
struct TSignalCase
{
    const char* Name;
    std::function<void(TEditor&)> Edit;
    // After a redo the same lines must come again, in the same order.
    std::vector<std::string> Done; // also what a redo says
    std::vector<std::string> Undone;
};

TEST_F(TSignalsFixture, EveryKindOfStepTellsWhatItChangedDoneUndoneAndRedone)
{
    const std::vector<TSignalCase> Cases {
        { "one point",
            [](TEditor& E) {
                E.AddPoint(0, { 400, 100 });
            },
            { "PointsInserted 0 0 3 3" }, { "PointsRemoved 0 0 3 3" } },
        { "a batch into an empty series",
            [](TEditor& E) {
                E.AddPoints(1, { { 1, 1 }, { 2, 2 }, { 3, 3 } });
            },
            { "PointsInserted 0 1 0 2", "CurrentSeries 1" }, { "PointsRemoved 0 1 0 2", "CurrentSeries 0" } },
        { "points deleted", [](TEditor& E) { E.DeletePoints(0, 1, 2); }, { "PointsRemoved 0 0 1 2" },
            { "PointsInserted 0 0 1 2" } },
        { "a point moved",
            [](TEditor& E) {
                E.MovePoint(0, 2, { 210, 310 });
            },
            { "PointsChanged 0 0 2 2" }, { "PointsChanged 0 0 2 2" } },
        { "sorted by x", [](TEditor& E) { E.SortPointsByX(0); }, { "PointsChanged 0 0 0 2" },
            { "PointsChanged 0 0 0 2" } },
        { "series inserted", [](TEditor& E) { E.InsertSeries("new"); },
            { "SeriesInserted 0 2 2", "CurrentSeries 2" }, { "SeriesRemoved 0 2 2", "CurrentSeries 0" } },
        { "series deleted", [](TEditor& E) { E.DeleteSeries(0); },
            { "SeriesRemoved 0 0 0", "CurrentSeries -1" }, { "SeriesInserted 0 0 0", "CurrentSeries 0" } },
        { "series renamed", [](TEditor& E) { E.RenameSeries(0, "ay"); }, { "SeriesRenamed 0 0" },
            { "SeriesRenamed 0 0" } },
        { "series restyled",
            [](TEditor& E) {
                TMarkStyle S;
                S.Size = 9;
                E.SetSeriesStyle(0, S);
            },
            { "SeriesRestyled 0 0" }, { "SeriesRestyled 0 0" } },
        { "a new series with its points",
            [](TEditor& E) {
                E.AddSeries("found", { { 5, 5 }, { 6, 6 } }, TRecipe {});
            },
            { "SeriesInserted 0 2 2", "CurrentSeries 2" }, { "SeriesRemoved 0 2 2", "CurrentSeries 0" } },
        { "several series extracted",
            [](TEditor& E) {
                TRecipe R1, R2;
                R1.Series = "r1";
                R2.Series = "r2";
                E.AddExtractedSet({ { { { 5, 5 } }, R1 }, { { { 6, 6 } }, R2 } });
            },
            { "SeriesInserted 0 2 3", "CurrentSeries 2" }, { "SeriesRemoved 0 2 3", "CurrentSeries 0" } },
        { "origin moved",
            [](TEditor& E) {
                E.SetOrigin({ 90, 410 });
            },
            { "CalibrationChanged 0" }, { "CalibrationChanged 0" } },
        { "whole coordinate system",
            [](TEditor& E) {
                TCalibration C = E.Input().Calibration();
                C.ValueX = 20;
                E.SetCoordinateSystem(C);
            },
            { "CalibrationChanged 0" }, { "CalibrationChanged 0" } },
        { "x label", [](TEditor& E) { E.SetXLabel("time"); }, { "AxisLabelsChanged 0" },
            { "AxisLabelsChanged 0" } },
        { "picture", [](TEditor& E) { E.LoadPicture(SmallPicture(40, 30), "p.png"); }, { "PictureChanged" },
            { "PictureChanged" } },
        { "plot added", [](TEditor& E) { E.AddPlot("third"); },
            { "PlotsInserted 2 2", "CurrentPlot 2", "CurrentSeries -1" },
            { "PlotsRemoved 2 2", "CurrentPlot 0", "CurrentSeries 0" } },
        { "plot renamed", [](TEditor& E) { E.RenamePlot(1, "inset"); }, { "PlotRenamed 1" },
            { "PlotRenamed 1" } },
        // The plot after it takes the deleted one's number: another plot is
        // current under the same number.
        { "current plot deleted", [](TEditor& E) { E.DeletePlot(0); },
            { "PlotsRemoved 0 0", "CurrentPlot 0" }, { "PlotsInserted 0 0", "CurrentPlot 0" } },
        { "other plot deleted", [](TEditor& E) { E.DeletePlot(1); }, { "PlotsRemoved 1 1" },
            { "PlotsInserted 1 1" } },
        { "plot chosen", [](TEditor& E) { E.SetCurrentPlot(1); }, { "CurrentPlot 1" }, { "CurrentPlot 0" } },
    };
    for (const TSignalCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case gets its own freshly built document, so no case's steps or signals leak into
        // the next.
        TMemoryPaintBox B { 640, 480 };
        TDocument D { &B };
        TEditor E { D };
        Build(E);

        // The recorder is attached after Build, so Build's own signals are never logged.
        TRecorder R(E.Signals());
        const int Steps = E.Stack().count();
        C.Edit(E);
        // Each edit must add exactly one step, so the one Undo and one Redo below act on that edit
        // alone.
        ASSERT_EQ(E.Stack().count(), Steps + 1);
        EXPECT_EQ(R.Take(), C.Done);
        E.Undo();
        EXPECT_EQ(R.Take(), C.Undone);
        E.Redo();
        EXPECT_EQ(R.Take(), C.Done);
    }
}

TEST_F(TSignalsFixture, TheFirstPointOfADocumentBringsItsSeriesAsOneSignal)
{
    TMemoryPaintBox B { 640, 480 };
    TDocument D { &B };
    TEditor E { D };
    TRecorder R(E.Signals());
    // On a document with no series, this first point creates a series as well; the test expects
    // one SeriesInserted and no PointsInserted, then CurrentSeries 0 and Modified 1, with Undo
    // reversing all three.
    E.AddPoint(-1, { 3, 4 });
    EXPECT_EQ(
        R.Take(), (std::vector<std::string> { "SeriesInserted 0 0 0", "CurrentSeries 0", "Modified 1" }));
    E.Undo();
    EXPECT_EQ(
        R.Take(), (std::vector<std::string> { "SeriesRemoved 0 0 0", "CurrentSeries -1", "Modified 0" }));
}

TEST_F(TSignalsFixture, AStepUndoneOnAnotherPlotNamesItsPlotThenShowsIt)
{
    // Made on plot 1, undone while plot 0 is shown: plot 1 is current
    // again, and the rows named are plot 1's.
    Editor.SetCurrentPlot(1);
    // Plot 1's series "c" already holds rows 0 and 1, so this point becomes row 2, hence "1 0 2 2"
    // below.
    Editor.AddPoint(0, { 140, 140 });
    Editor.SetCurrentPlot(0);
    // Undoing the choice of plot 0 makes plot 1 current again before the recorder is attached.
    Editor.Undo(); // choosing plot 0
    TRecorder R(Editor.Signals());
    // Plot 1 is already current at this point, so only PointsRemoved is logged and no CurrentPlot
    // line follows.
    Editor.Undo(); // the point, on plot 1
    EXPECT_EQ(R.Take(), (std::vector<std::string> { "PointsRemoved 1 0 2 2" }));
    EXPECT_EQ(Doc.CurrentPlot(), 1);
    Editor.Redo();
    Editor.Redo(); // choosing plot 0 again
    // The first Redo puts the point back on plot 1, and the second Redo chooses plot 0 again,
    // which adds the CurrentPlot line.
    EXPECT_EQ(R.Take(), (std::vector<std::string> { "PointsInserted 1 0 2 2", "CurrentPlot 0" }));
}

TEST_F(TSignalsFixture, AHundredThousandPointsAreOneSignalEachWay)
{
    std::vector<TPointF> Points;
    // Produces x from 0 to 499.995 and y from 0 to 479, for indices 0 to 99999.
    for (int i = 0; i < 100000; ++i)
        Points.push_back({ i * 0.005, double(i % 480) });
    QSignalSpy Inserted(&Editor.Signals(), &TSessionSignals::PointsInserted);
    QSignalSpy Removed(&Editor.Signals(), &TSessionSignals::PointsRemoved);
    Editor.AddPoints(1, Points);
    ASSERT_EQ(Inserted.count(), 1);
    // The batch goes into the empty series "b" (index 1) of plot 0, so a single signal covers rows
    // 0 to 99999.
    EXPECT_EQ(Inserted[0], (QVariantList { 0, 1, 0, 99999 }));
    Editor.Undo();
    ASSERT_EQ(Removed.count(), 1);
    EXPECT_EQ(Removed[0], (QVariantList { 0, 1, 0, 99999 }));
    EXPECT_EQ(Doc.Input->GetSeries(1)->Count(), 0);
    Editor.Redo();
    // The redo sends one more PointsInserted, while the count of removals stays at 1.
    EXPECT_EQ(Inserted.count(), 2);
    EXPECT_EQ(Removed.count(), 1);
}

TEST_F(TSignalsFixture, TheModifiedStateFollowsTheHistorysCleanState)
{
    // Records every ModifiedChanged value; Build has already left the document modified.
    QSignalSpy Modified(&Editor.Signals(), &TSessionSignals::ModifiedChanged);
    Editor.MarkSaved();
    Editor.SetXLabel("a");
    Editor.Undo();
    Editor.Redo();
    // A change beyond the history, then a new history.
    Editor.MarkSaved();
    // ForceModified marks a change that is not a step in the history, and ResetHistory then clears
    // the history and the modified state together.
    Editor.ForceModified();
    Editor.ResetHistory();
    std::vector<bool> Seen;
    for (const QVariantList& Args : Modified)
        Seen.push_back(Args[0].toBool());
    // Trace: MarkSaved gives false, SetXLabel true, Undo false, Redo true, MarkSaved false,
    // ForceModified true, ResetHistory false, which makes seven values.
    EXPECT_EQ(Seen, (std::vector<bool> { false, true, false, true, false, true, false }));
}

TEST_F(TSignalsFixture, EditsThatAreNoStepsSayNothing)
{
    TRecorder R(Editor.Signals());
    // Plot 0 has only series 0 and 1, so there is no series 7 to delete.
    Editor.DeleteSeries(7);
    // Moving a point to the place where it already is, and renaming a plot to its own name, change
    // nothing.
    Editor.MovePoint(0, 0, Doc.Input->GetSeries(0)->GetPoint(0));
    Editor.RenamePlot(0, Doc.PlotName(0));
    Editor.SetCurrentPlot(0);
    // Plot 0 is already current on the line above, and an empty batch adds no rows; none of these
    // five calls may signal anything.
    Editor.AddPoints(0, {});
    EXPECT_TRUE(R.Take().empty());
}

} // namespace
