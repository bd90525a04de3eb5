// The window redoes only what a step changed: a press on the picture inserts
// one grid row, undo takes just that row away, a series or plot that comes
// or goes is one line of its list, and none of it resets a model.

#include "mainwindow_fixture.h"

#include <QListView>
#include <QListWidget>
#include <QSignalSpy>

namespace {

// Every structural change of a model, counted.
struct TModelSpy
{
    explicit TModelSpy(QAbstractItemModel* M)
        : Resets(M, &QAbstractItemModel::modelReset)
        , Inserted(M, &QAbstractItemModel::rowsInserted)
        , Removed(M, &QAbstractItemModel::rowsRemoved)
        , Layouts(M, &QAbstractItemModel::layoutChanged)
    { }
    QSignalSpy Resets, Inserted, Removed, Layouts;
    // The rows of the last insertion or removal.
    static std::pair<int, int> Rows(const QSignalSpy& S)
    {
        return { S.last()[1].toInt(), S.last()[2].toInt() };
    }
};

class NoticesTest : public MainWindowTest
{
};

TEST_F(NoticesTest, APressInsertsOneGridRowAndUndoRemovesIt)
{
    Calibrate();
    Press(120, 275); // the first point brings its series
    Press(140, 150);
    ASSERT_EQ(Input().SeriesCount(), 1);
    ASSERT_EQ(GridRowCount(*Form), 3);
    TModelSpy Grid(W<TCoordGrid>(*Form, "grCoords")->model());
    TModelSpy List(W<QListWidget>(*Form, "lbSeries")->model());

    Press(240, 200);
    EXPECT_EQ(Grid.Resets.count(), 0);
    ASSERT_EQ(Grid.Inserted.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Grid.Inserted), std::make_pair(2, 2));
    EXPECT_EQ(GridRowCount(*Form), 4);
    // (240 - 100) / 40, (400 - 200) / 100
    EXPECT_EQ(GridCell(*Form, 1, 3), "3.5");
    EXPECT_EQ(GridCell(*Form, 2, 3), "2");

    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Grid.Resets.count(), 0);
    ASSERT_EQ(Grid.Removed.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Grid.Removed), std::make_pair(2, 2));
    EXPECT_EQ(GridRowCount(*Form), 3);
    Act(*Form, "aRedo")->trigger();
    EXPECT_EQ(Grid.Inserted.count(), 2);
    EXPECT_EQ(GridCell(*Form, 1, 3), "3.5");
    EXPECT_EQ(Grid.Resets.count(), 0);
    // The series list had nothing to do.
    EXPECT_EQ(List.Resets.count() + List.Inserted.count() + List.Removed.count(), 0);
}

TEST_F(NoticesTest, TheSelectedGridRowsStayWhenAPointIsAdded)
{
    Calibrate();
    Press(120, 275);
    Press(140, 150);
    Press(160, 400);
    SetGridSelection(*Form, { 1, 2, 2, 3 });
    Press(180, 300);
    EXPECT_EQ(GridSelection(*Form), (TGridRect { 1, 2, 2, 3 }));
    // Undo of the last two points: the rows kept are selected as far as
    // they go.
    Act(*Form, "aUndo")->trigger();
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(GridRowCount(*Form), 3);
    EXPECT_EQ(GridSelection(*Form), (TGridRect { 1, 2, 2, 2 }));
}

TEST_F(NoticesTest, ASeriesThatComesOrGoesIsOneLineOfTheList)
{
    Calibrate();
    Press(120, 275);
    Script.AnswerInput("second");
    Act(*Form, "aInsertSeries")->trigger();
    ASSERT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 2);
    TModelSpy List(W<QListWidget>(*Form, "lbSeries")->model());
    TModelSpy Grid(W<TCoordGrid>(*Form, "grCoords")->model());

    Press(140, 150);
    Press(160, 400);
    EXPECT_EQ(GridRowCount(*Form), 3);
    Script.AnswerInput("renamed");
    Act(*Form, "aRenameSerie")->trigger();
    Act(*Form, "aUndo")->trigger(); // the name
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(1)->text(), "second");
    Act(*Form, "aUndo")->trigger(); // a point
    Act(*Form, "aUndo")->trigger(); // the other point
    Act(*Form, "aUndo")->trigger(); // the series "second"
    EXPECT_EQ(List.Resets.count(), 0);
    ASSERT_EQ(List.Removed.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(List.Removed), std::make_pair(1, 1));
    ASSERT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 1);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(0)->text(), "<Unnamed>");
    // The series shown before it was inserted is shown again.
    EXPECT_EQ(SelectedSeriesLine(*Form), 0);
    EXPECT_EQ(GridRowCount(*Form), 2);

    Act(*Form, "aRedo")->trigger();
    ASSERT_EQ(List.Inserted.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(List.Inserted), std::make_pair(1, 1));
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(1)->text(), "second");
    EXPECT_EQ(SelectedSeriesLine(*Form), 1);
    EXPECT_EQ(List.Resets.count(), 0);
}

TEST_F(NoticesTest, APlotThatComesOrGoesIsOneLineOfThePlotList)
{
    TModelSpy Plots(W<QListView>(*Form, "lvPlots")->model());
    Act(*Form, "aAddPlot")->trigger();
    EXPECT_EQ(Plots.Resets.count(), 0);
    ASSERT_EQ(Plots.Inserted.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Plots.Inserted), std::make_pair(1, 1));
    EXPECT_EQ(SelectedPlotLine(*Form), 1);
    Act(*Form, "aUndo")->trigger();
    ASSERT_EQ(Plots.Removed.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Plots.Removed), std::make_pair(1, 1));
    EXPECT_EQ(SelectedPlotLine(*Form), 0);
    EXPECT_EQ(W<QListView>(*Form, "lvPlots")->model()->rowCount(), 1);
    EXPECT_EQ(Plots.Resets.count(), 0);
}

TEST_F(NoticesTest, TheCalibrationControlsFollowUndoOfACalibrationStep)
{
    Calibrate();
    Press(120, 275);
    Press(140, 150);
    // A calibration made by presses maps along the clicked axes.
    ASSERT_TRUE(Act(*Form, "aMappingAffine")->isChecked());
    Act(*Form, "aMappingTurned")->trigger();
    ASSERT_TRUE(Act(*Form, "aMappingTurned")->isChecked());
    // The values shown go through the mapping: the grid is told, not
    // refilled.
    TModelSpy Grid(W<TCoordGrid>(*Form, "grCoords")->model());
    QSignalSpy Values(W<TCoordGrid>(*Form, "grCoords")->model(), &QAbstractItemModel::dataChanged);
    Act(*Form, "aUndo")->trigger();
    EXPECT_TRUE(Act(*Form, "aMappingAffine")->isChecked());
    EXPECT_FALSE(Act(*Form, "aMappingTurned")->isChecked());
    EXPECT_EQ(Values.count(), 1);
    Act(*Form, "aRedo")->trigger();
    EXPECT_TRUE(Act(*Form, "aMappingTurned")->isChecked());
    EXPECT_EQ(Values.count(), 2);
    EXPECT_EQ(Grid.Resets.count() + Grid.Inserted.count() + Grid.Removed.count(), 0);
    EXPECT_EQ(GridRowCount(*Form), 3);
}

} // namespace
