// The value grid's model follows the edit layer's signals: one point added is
// one row inserted (no reset, whatever the series' length), an undo removes
// just those rows, a move changes one row, a new calibration changes the
// values and nothing else; Qt's model tester watches every change.

#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/sessionsignals.h"
#include "ui/models/seriesgridmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The members are built in their declaration order, and each one takes the member before it: Doc
// its paint box, Editor the document, Model the document's Input. Reordering them would hand a
// constructor an object that is not yet built.
struct TGridModelFixture : ::testing::Test
{
    TMemoryPaintBox Box { 640, 480 };
    TDocument Doc { &Box };
    TEditor Editor { Doc };
    TSeriesGridModel Model { Doc.Input.get() };

    // A calibrated plot: x = (px - 100) / 40, y = (400 - py) / 60; series
    // "a" with N points, series "b" with one, the grid showing "a".
    void Build(int N)
    {
        Editor.SetOrigin({ 100, 400 });
        Editor.SetXAxis({ 500, 400 }, 10);
        Editor.SetYAxis({ 100, 100 }, 5);
        Editor.InsertSeries("a");
        // The remainders keep every pixel in 100..499 across and 101..400 down for any N, so large
        // series stay inside the 640 x 480 box.
        std::vector<TPointF> P;
        for (int i = 0; i < N; ++i)
            P.push_back({ 100.0 + (i % 400), 400.0 - (i % 300) });
        // Build(0) skips AddPoints and leaves "a" with no points, which the empty-series test
        // relies on.
        if (N > 0)
            Editor.AddPoints(0, P);
        Editor.InsertSeries("b");
        Editor.AddPoint(1, { 140, 340 });
        // Follow ties the model to the editor's signals and gets the plot to show through the
        // callback; Fill(0) then shows series "a".
        Model.Follow(Editor.Signals(), [this] { return Doc.CurrentPlot(); });
        Model.Fill(0);
    }
};

// Each N gets its own document, editor and model, so the lengths never share state. The spies
// count resets and insertions made by the one added point.
TEST_F(TGridModelFixture, OnePointAddedIsOneRowInsertedAtAnyLength)
{
    for (int N : { 1000, 10000, 100000 }) {
        SCOPED_TRACE(N);
        TMemoryPaintBox B { 640, 480 };
        TDocument D { &B };
        TEditor E { D };
        TSeriesGridModel M { D.Input.get() };
        E.SetOrigin({ 100, 400 });
        E.SetXAxis({ 500, 400 }, 10);
        E.SetYAxis({ 100, 100 }, 5);
        E.InsertSeries("a");
        // Every point sits on the same pixel, so only the count varies between the runs.
        std::vector<TPointF> P(size_t(N), TPointF { 150, 350 });
        E.AddPoints(0, P);
        M.Follow(E.Signals(), [&D] { return D.CurrentPlot(); });
        M.Fill(0);
        // In Fatal mode the tester stops the test at the first inconsistency it finds in the
        // model's signals or data.
        QAbstractItemModelTester Tester(&M, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy Resets(&M, &QAbstractItemModel::modelReset);
        QSignalSpy Inserted(&M, &QAbstractItemModel::rowsInserted);
        E.AddPoint(0, { 300, 100 });
        EXPECT_EQ(Resets.count(), 0);
        ASSERT_EQ(Inserted.count(), 1);
        // The rowsInserted arguments are the parent, the first row and the last row. First and
        // last both equal N, so exactly one row was appended after the N old rows, at model row N.
        EXPECT_EQ(Inserted[0][1].toInt(), N);
        EXPECT_EQ(Inserted[0][2].toInt(), N);
        EXPECT_EQ(M.rowCount(), N + 1);
        // (300 - 100) / 40 = 5, (400 - 100) / 60 = 5.
        EXPECT_EQ(M.CellText(1, N + 1), "5");
        EXPECT_EQ(M.CellText(2, N + 1), "5");
        // This spy is made after the add, so it counts only what the undo removes.
        QSignalSpy Removed(&M, &QAbstractItemModel::rowsRemoved);
        E.Undo();
        EXPECT_EQ(Resets.count(), 0);
        ASSERT_EQ(Removed.count(), 1);
        EXPECT_EQ(Removed[0][1].toInt(), N);
        EXPECT_EQ(M.rowCount(), N);
    }
}

// Series "b" is index 1 and the grid shows series 0. Adding to "b" and choosing series 0, which is
// already shown, must change neither the rows nor their data.
TEST_F(TGridModelFixture, PointsOfOtherSeriesAndPlotsLeaveTheRowsAlone)
{
    Build(5);
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy Resets(&Model, &QAbstractItemModel::modelReset);
    QSignalSpy Inserted(&Model, &QAbstractItemModel::rowsInserted);
    QSignalSpy Changed(&Model, &QAbstractItemModel::dataChanged);
    Editor.AddPoint(1, { 200, 200 });
    Editor.SetCurrentSeries(0);
    EXPECT_EQ(Inserted.count(), 0);
    EXPECT_EQ(Changed.count(), 0);
    EXPECT_EQ(Model.rowCount(), 5);
    EXPECT_EQ(Resets.count(), 0);
}

// The grid rows are one past the model rows. The deletion of model rows 1 and 2 comes as a single
// removal (first 1, last 2), and the undo as a single insertion of the same span.
TEST_F(TGridModelFixture, DeletedRowsGoAndComeBackWithUndo)
{
    Build(6);
    QSignalSpy Resets(&Model, &QAbstractItemModel::modelReset);
    QSignalSpy Removed(&Model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy Inserted(&Model, &QAbstractItemModel::rowsInserted);
    // These are the texts of points 2 and 4. Once points 1 and 2 are gone, point 4 moves up to
    // grid row 3, and the undo brings point 2 back to that row.
    const std::string Third = Model.CellText(1, 3);
    const std::string Fifth = Model.CellText(1, 5);
    Editor.DeletePoints(0, 1, 2); // rows 1 and 2 (grid rows 2 and 3)
    ASSERT_EQ(Removed.count(), 1);
    EXPECT_EQ(Removed[0][1].toInt(), 1);
    EXPECT_EQ(Removed[0][2].toInt(), 2);
    EXPECT_EQ(Model.rowCount(), 4);
    EXPECT_EQ(Model.CellText(1, 3), Fifth);
    Editor.Undo();
    ASSERT_EQ(Inserted.count(), 1);
    EXPECT_EQ(Inserted[0][1].toInt(), 1);
    EXPECT_EQ(Inserted[0][2].toInt(), 2);
    EXPECT_EQ(Model.rowCount(), 6);
    EXPECT_EQ(Model.CellText(1, 3), Third);
    EXPECT_EQ(Resets.count(), 0);
}

// The move gives one dataChanged whose top-left and bottom-right are both model row 2. The
// recalibration gives one dataChanged spanning rows 0 to 3. Only the label change touches the
// headers.
TEST_F(TGridModelFixture, AMovedPointChangesItsRowACalibrationEveryValue)
{
    Build(4);
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy Changed(&Model, &QAbstractItemModel::dataChanged);
    QSignalSpy Headers(&Model, &QAbstractItemModel::headerDataChanged);
    Editor.MovePoint(0, 2, { 180, 280 });
    ASSERT_EQ(Changed.count(), 1);
    EXPECT_EQ(Changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(Changed[0][1].toModelIndex().row(), 2);
    // (180 - 100) / 40 = 2, (400 - 280) / 60 = 2.
    EXPECT_EQ(Model.CellText(1, 3), "2");
    EXPECT_EQ(Model.CellText(2, 3), "2");
    Changed.clear();
    // With 20 at the same pixel, each pixel is worth twice as much x, so point 2's x of (180 -
    // 100) / 40 = 2 becomes 4.
    Editor.SetXAxis({ 500, 400 }, 20); // x doubles
    ASSERT_EQ(Changed.count(), 1);
    EXPECT_EQ(Changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(Changed[0][1].toModelIndex().row(), 3);
    EXPECT_EQ(Model.CellText(1, 3), "4");
    EXPECT_EQ(Headers.count(), 0);
    Editor.SetXLabel("time");
    EXPECT_EQ(Headers.count(), 1);
    EXPECT_EQ(Model.CellText(1, 0), "time");
}

// An empty series is not shown. Its first point brings one row and three columns; the undo hides
// the series again but keeps a single blank row.
TEST_F(TGridModelFixture, AnEmptySeriesTakesItsColumnsWithItsFirstPoint)
{
    Build(0);
    ASSERT_FALSE(Model.ShowsSeries());
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Editor.AddPoint(0, { 140, 340 });
    EXPECT_TRUE(Model.ShowsSeries());
    EXPECT_EQ(Model.rowCount(), 1);
    EXPECT_EQ(Model.columnCount(), 3);
    EXPECT_TRUE(Model.Shows(0));
    Editor.Undo();
    EXPECT_FALSE(Model.ShowsSeries());
    EXPECT_EQ(Model.rowCount(), 1); // the one blank cell
}

// With "b" shown, deleting series 0 moves "b" to index 0 and the undo moves it back to 1. Deleting
// the series that is shown leaves the grid with no series.
TEST_F(TGridModelFixture, ASeriesDeletedBeforeTheOneShownMovesItUp)
{
    Build(3);
    Model.Fill(1); // "b", one point
    Editor.DeleteSeries(0);
    EXPECT_EQ(Model.SeriesIndex(), 0);
    EXPECT_TRUE(Model.Shows(0));
    Editor.Undo();
    EXPECT_EQ(Model.SeriesIndex(), 1);
    EXPECT_TRUE(Model.Shows(1));
    // The series shown deleted: the grid empties.
    Editor.DeleteSeries(1);
    EXPECT_FALSE(Model.ShowsSeries());
}

} // namespace
