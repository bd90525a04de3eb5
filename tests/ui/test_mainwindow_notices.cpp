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
    static std::pair<int, int> Rows(const QSignalSpy& S) { return { S.last()[1].toInt(), S.last()[2].toInt() }; }
};

class NoticesTest : public MainWindowTest
{ };

TEST_F(NoticesTest, APressInsertsOneGridRowAndUndoRemovesIt)
{
    Calibrate();
    Press(120, 275); // the first point brings its series
    Press(140, 150);
    ASSERT_EQ(Input().SeriesCount(), 1);
    ASSERT_EQ(Form->GridRowCount(), 3);
    TModelSpy Grid(Form->grCoords->model());
    TModelSpy List(Form->lbSeries->model());

    Press(240, 200);
    EXPECT_EQ(Grid.Resets.count(), 0);
    ASSERT_EQ(Grid.Inserted.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Grid.Inserted), std::make_pair(2, 2));
    EXPECT_EQ(Form->GridRowCount(), 4);
    // (240 - 100) / 40, (400 - 200) / 100
    EXPECT_EQ(Form->GridCell(1, 3), "3.5");
    EXPECT_EQ(Form->GridCell(2, 3), "2");

    Form->aUndo->trigger();
    EXPECT_EQ(Grid.Resets.count(), 0);
    ASSERT_EQ(Grid.Removed.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Grid.Removed), std::make_pair(2, 2));
    EXPECT_EQ(Form->GridRowCount(), 3);
    Form->aRedo->trigger();
    EXPECT_EQ(Grid.Inserted.count(), 2);
    EXPECT_EQ(Form->GridCell(1, 3), "3.5");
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
    Form->SetGridSelection({ 1, 2, 2, 3 });
    Press(180, 300);
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 2, 2, 3 }));
    // Undo of the last two points: the rows kept are selected as far as
    // they go.
    Form->aUndo->trigger();
    Form->aUndo->trigger();
    EXPECT_EQ(Form->GridRowCount(), 3);
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 2, 2, 2 }));
}

TEST_F(NoticesTest, ASeriesThatComesOrGoesIsOneLineOfTheList)
{
    Calibrate();
    Press(120, 275);
    Script.AnswerInput("second");
    Form->aInsertSeries->trigger();
    ASSERT_EQ(Form->lbSeries->count(), 2);
    TModelSpy List(Form->lbSeries->model());
    TModelSpy Grid(Form->grCoords->model());

    Press(140, 150);
    Press(160, 400);
    EXPECT_EQ(Form->GridRowCount(), 3);
    Script.AnswerInput("renamed");
    Form->aRenameSerie->trigger();
    Form->aUndo->trigger(); // the name
    EXPECT_EQ(Form->lbSeries->item(1)->text(), "second");
    Form->aUndo->trigger(); // a point
    Form->aUndo->trigger(); // the other point
    Form->aUndo->trigger(); // the series "second"
    EXPECT_EQ(List.Resets.count(), 0);
    ASSERT_EQ(List.Removed.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(List.Removed), std::make_pair(1, 1));
    ASSERT_EQ(Form->lbSeries->count(), 1);
    EXPECT_EQ(Form->lbSeries->item(0)->text(), "<Unnamed>");
    // The series shown before it was inserted is shown again.
    EXPECT_EQ(Form->SelectedSeriesLine(), 0);
    EXPECT_EQ(Form->GridRowCount(), 2);

    Form->aRedo->trigger();
    ASSERT_EQ(List.Inserted.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(List.Inserted), std::make_pair(1, 1));
    EXPECT_EQ(Form->lbSeries->item(1)->text(), "second");
    EXPECT_EQ(Form->SelectedSeriesLine(), 1);
    EXPECT_EQ(List.Resets.count(), 0);
}

TEST_F(NoticesTest, APlotThatComesOrGoesIsOneLineOfThePlotList)
{
    TModelSpy Plots(Form->lvPlots->model());
    Form->aAddPlot->trigger();
    EXPECT_EQ(Plots.Resets.count(), 0);
    ASSERT_EQ(Plots.Inserted.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Plots.Inserted), std::make_pair(1, 1));
    EXPECT_EQ(Form->SelectedPlotLine(), 1);
    Form->aUndo->trigger();
    ASSERT_EQ(Plots.Removed.count(), 1);
    EXPECT_EQ(TModelSpy::Rows(Plots.Removed), std::make_pair(1, 1));
    EXPECT_EQ(Form->SelectedPlotLine(), 0);
    EXPECT_EQ(Form->lvPlots->model()->rowCount(), 1);
    EXPECT_EQ(Plots.Resets.count(), 0);
}

TEST_F(NoticesTest, TheCalibrationControlsFollowUndoOfACalibrationStep)
{
    Calibrate();
    Press(120, 275);
    Press(140, 150);
    // A calibration made by presses maps along the clicked axes.
    ASSERT_TRUE(Form->aMappingAffine->isChecked());
    Form->aMappingTurned->trigger();
    ASSERT_TRUE(Form->aMappingTurned->isChecked());
    // The values shown go through the mapping: the grid is told, not
    // refilled.
    TModelSpy Grid(Form->grCoords->model());
    QSignalSpy Values(Form->grCoords->model(), &QAbstractItemModel::dataChanged);
    Form->aUndo->trigger();
    EXPECT_TRUE(Form->aMappingAffine->isChecked());
    EXPECT_FALSE(Form->aMappingTurned->isChecked());
    EXPECT_EQ(Values.count(), 1);
    Form->aRedo->trigger();
    EXPECT_TRUE(Form->aMappingTurned->isChecked());
    EXPECT_EQ(Values.count(), 2);
    EXPECT_EQ(Grid.Resets.count() + Grid.Inserted.count() + Grid.Removed.count(), 0);
    EXPECT_EQ(Form->GridRowCount(), 3);
}

} // namespace
