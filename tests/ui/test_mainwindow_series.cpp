// The series list, the value grid and their commands.

#include "mainwindow_fixture.h"
#include "serieslistdelegate.h"

#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolTip>

namespace {

using TWhat = TScriptedPrompter::TAsked::TWhat;

class SeriesTest : public MainWindowTest
{
protected:
    // A calibrated document with one series "data" of the given pixel points,
    // selected and shown in the grid.
    void MakeSeries(const std::vector<TPoint>& Points, const char* Name = "data")
    {
        Calibrate();
        Script.Asked.clear();
        TDataSet* S = Input().AddSeries();
        S->SetName(Name);
        for (const TPoint& P : Points)
            S->AddPoint(P.x, P.y);
        Form->RefreshSeriesList();
        Form->SelectSeriesLine(Input().SeriesCount() - 1);
        Form->lbSeriesClick();
    }
    void Key(QWidget* W, int K)
    {
        QKeyEvent Press(QEvent::KeyPress, K, Qt::NoModifier);
        QApplication::sendEvent(W, &Press);
    }
    // Five points reading (0.5, 1.25), (1, 2.5), (1.5, 0), (2, -1), (2.5, 3).
    const std::vector<TPoint> Five { { 120, 275 }, { 140, 150 }, { 160, 400 }, { 180, 500 }, { 200, 100 } };
};

TEST_F(SeriesTest, FillsTheGridFromTheCurrentSeries)
{
    MakeSeries(Five);
    ASSERT_TRUE(Form->GridShowsSeries());
    EXPECT_EQ(Form->GridRowCount(), 6);
    EXPECT_EQ(Form->GridColCount(), 3);
    const char* Expected[6][3] = { { "#", "x", "y" }, { "1", "0.5", "1.25" }, { "2", "1", "2.5" },
        { "3", "1.5", "0" }, { "4", "2", "-1" }, { "5", "2.5", "3" } };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Form->GridCell(c, r), Expected[r][c]) << c << "," << r;
    // The view shows the same texts: the header row and the cells.
    QAbstractItemModel* M = Form->grCoords->model();
    EXPECT_EQ(M->headerData(1, Qt::Horizontal).toString(), "x");
    EXPECT_EQ(M->headerData(0, Qt::Horizontal).toString(), "#");
    EXPECT_EQ(M->data(M->index(4, 2)).toString(), "3");
    EXPECT_FALSE(Form->grCoords->horizontalHeader()->isHidden());
    // The point numbers are fixed: not selectable.
    EXPECT_FALSE(M->flags(M->index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 1, 1, 1 }));

    // An empty series, or none: the empty grid.
    Input().AddSeries();
    Form->RefreshSeriesList();
    Form->SelectSeriesLine(1);
    Form->lbSeriesClick();
    EXPECT_FALSE(Form->GridShowsSeries());
    EXPECT_EQ(Form->GridRowCount(), 1);
    EXPECT_EQ(Form->GridColCount(), 1);
    EXPECT_TRUE(Form->grCoords->horizontalHeader()->isHidden());
    Form->FillGrid(-1);
    EXPECT_FALSE(Form->GridShowsSeries());
    Form->FillGrid(7);
    EXPECT_FALSE(Form->GridShowsSeries());
}

// A session opened, in a new window or over another document, shows its
// first series selected with its values in the grid.
TEST_F(SeriesTest, AnOpenedSessionShowsItsFirstSeriesInTheGrid)
{
    MakeSeries(Five);
    TDataSet* S = Input().AddSeries();
    S->SetName("second");
    S->AddPoint(300, 200);
    Form->RefreshSeriesList();
    Form->SelectSeriesLine(1);
    Form->lbSeriesClick();
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath(QStringLiteral("two.phs")).toStdString();
    Form->SaveSession(Path);

    for (const bool Fresh : { true, false }) {
        SCOPED_TRACE(Fresh ? "new window" : "over the window's own document");
        if (Fresh) {
            Form.reset();
            Form = std::make_unique<TMainForm>();
            Watch(*Form);
        } else {
            Form->SelectSeriesLine(1);
            Form->lbSeriesClick();
        }
        Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
        Form->OpenSession(Path);
        EXPECT_EQ(Form->lbSeries->count(), 2);
        EXPECT_EQ(Form->SelectedSeriesLine(), 0);
        ASSERT_TRUE(Form->GridShowsSeries());
        EXPECT_EQ(Form->GridRowCount(), 6);
        EXPECT_EQ(Form->GridCell(1, 1), "0.5");
        EXPECT_EQ(Form->GridCell(2, 5), "3");
    }
}

TEST_F(SeriesTest, RefillsWhenTheCoordinateSystemChanges)
{
    MakeSeries(Five);
    Input().SetScaleX(20); // factor doubles
    EXPECT_EQ(Form->GridCell(1, 1), "1");
    EXPECT_EQ(Form->GridCell(1, 5), "5");
    Input().SetScaleY(6);
    EXPECT_EQ(Form->GridCell(2, 1), "2.5");
    // A point added elsewhere than through a press shows up too.
    Input().GetSeries(0)->AddPoint(100, 400);
    EXPECT_EQ(Form->GridRowCount(), 7);
}

TEST_F(SeriesTest, DrawsASwatchInTheSeriesColourAndTheName)
{
    Calibrate();
    for (int i = 0; i < 9; ++i)
        Input().AddSeries()->SetName("S" + std::to_string(i));
    Form->RefreshSeriesList();
    auto* Delegate = qobject_cast<TSeriesListDelegate*>(Form->lbSeries->itemDelegate());
    ASSERT_NE(Delegate, nullptr);
    const int H = Delegate->ItemHeight();
    EXPECT_GE(H, 13);
    EXPECT_EQ(Form->lbSeries->sizeHintForRow(0), H);

    auto Paint = [&](int Row) {
        QImage Img(120, H, QImage::Format_RGB32);
        Img.fill(Qt::gray);
        QPainter P(&Img);
        QStyleOptionViewItem Option;
        Option.initFrom(Form->lbSeries);
        Option.rect = QRect(0, 0, 120, H);
        Option.state = QStyle::State_Enabled | QStyle::State_Active;
        Delegate->paint(&P, Option, Form->lbSeries->model()->index(Row, 0));
        return Img;
    };
    const QRect Swatch = TSeriesListDelegate::SwatchRect(QRect(0, 0, 120, H), H);
    EXPECT_EQ(Swatch.left(), 2);
    EXPECT_EQ(Swatch.width(), 32);
    EXPECT_EQ(Swatch.height(), 2 * H / 3);
    EXPECT_EQ(Swatch.top(), H / 2 - (2 * H / 3) / 2);

    const QImage Ninth = Paint(8), First = Paint(0), Second = Paint(1);
    const QPoint Inside = Swatch.center();
    EXPECT_EQ(First.pixel(Inside), qRgb(255, 0, 0));
    EXPECT_EQ(Second.pixel(Inside), qRgb(0, 128, 255));
    EXPECT_EQ(Ninth.pixel(Inside), qRgb(255, 0, 0)); // series 8 takes colour 0 again
    // Outlined in the text colour; the text starts at x 40.
    const QRgb Text = Form->lbSeries->palette().color(QPalette::Active, QPalette::Text).rgb();
    EXPECT_EQ(First.pixel(Swatch.left(), Inside.y()), Text);
    EXPECT_EQ(First.pixel(Swatch.right(), Inside.y()), Text);
    bool TextBefore40 = false, TextAfter40 = false;
    for (int y = 0; y < H; ++y)
        for (int x = Swatch.right() + 1; x < 120; ++x)
            if (First.pixel(x, y) != First.pixel(Swatch.right() + 2, 0))
                (x < 40 ? TextBefore40 : TextAfter40) = true;
    EXPECT_FALSE(TextBefore40);
    EXPECT_TRUE(TextAfter40);
}

TEST_F(SeriesTest, InsertsASeriesAndSwitchesToGathering)
{
    Input().AddSeries();
    Input().AddSeries();
    Form->RefreshSeriesList();
    Script.AnswerInput("Run 3");
    Form->aInsertSeries->trigger();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Caption, "Start new data series");
    EXPECT_EQ(Script.Asked[0].Text, "Name:");
    EXPECT_EQ(Script.Asked[0].Default, "Data Series 2");
    ASSERT_EQ(Input().SeriesCount(), 3);
    EXPECT_EQ(Input().GetSeries(2)->Name, "Run 3");
    EXPECT_EQ(Form->lbSeries->count(), 3);
    EXPECT_EQ(Form->lbSeries->item(2)->text(), "Run 3");
    EXPECT_EQ(Form->SelectedSeriesLine(), 2);
    EXPECT_TRUE(Form->aModeGatherData->isChecked());
    EXPECT_FALSE(Form->GridShowsSeries());

    // Cancel inserts nothing; the empty name is accepted.
    Script.AnswerInput(std::nullopt);
    Form->aInsertSeriesExecute();
    EXPECT_EQ(Input().SeriesCount(), 3);
    Script.AnswerInput("");
    Form->aInsertSeriesExecute();
    EXPECT_EQ(Input().SeriesCount(), 4);
    EXPECT_EQ(Form->lbSeries->item(3)->text(), "");
}

TEST_F(SeriesTest, RenamesTheSelectedSeries)
{
    MakeSeries(Five, "old");
    Script.AnswerInput("new");
    Form->aRenameSerie->trigger();
    EXPECT_EQ(Script.Asked[0].Caption, "Series Properties");
    EXPECT_EQ(Script.Asked[0].Text, "Series Name:");
    EXPECT_EQ(Script.Asked[0].Default, "old");
    EXPECT_EQ(Input().GetSeries(0)->Name, "new");
    EXPECT_EQ(Form->lbSeries->item(0)->text(), "new");
    EXPECT_EQ(Form->SelectedSeriesLine(), 0);
    // Without a selected line: no question.
    Form->SelectSeriesLine(-1);
    Form->aRenameSerieExecute();
    EXPECT_EQ(Script.Asked.size(), 1u);
}

TEST_F(SeriesTest, DeletesTheSelectedSeriesWithTheDeleteKey)
{
    MakeSeries(Five, "first");
    Input().AddSeries()->SetName("second");
    Form->RefreshSeriesList();
    Form->SelectSeriesLine(0);
    Form->lbSeriesClick();
    ASSERT_TRUE(Form->GridShowsSeries());
    Key(Form->lbSeries, Qt::Key_Delete);
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Name, "second");
    ASSERT_EQ(Form->lbSeries->count(), 1);
    EXPECT_EQ(Form->lbSeries->item(0)->text(), "second");
    EXPECT_EQ(Form->SelectedSeriesLine(), -1);
    EXPECT_FALSE(Form->GridShowsSeries());
    // Nothing selected: nothing deleted.
    Form->aDeleteSeries->trigger();
    EXPECT_EQ(Input().SeriesCount(), 1);
}

TEST_F(SeriesTest, AxisLabelsHeadTheValueColumns)
{
    MakeSeries(Five);
    Script.AnswerInput("time");
    Form->aLabelX->trigger();
    EXPECT_EQ(Script.Asked[0].Caption, "Set up coordinate system");
    EXPECT_EQ(Script.Asked[0].Text, "Enter X axis label:");
    EXPECT_EQ(Script.Asked[0].Default, "x");
    EXPECT_EQ(Input().XLabel, "time");
    EXPECT_EQ(Form->GridCell(1, 0), "time");
    EXPECT_EQ(Form->grCoords->model()->headerData(1, Qt::Horizontal).toString(), "time");

    Script.AnswerInput("");
    Form->aLabelY->trigger();
    EXPECT_EQ(Script.Asked[1].Text, "Enter Y axis label:");
    EXPECT_EQ(Input().YLabel, "");
    EXPECT_EQ(Form->GridCell(2, 0), "");

    // While the grid is empty only the document changes.
    Form->FillGrid(-1);
    Script.AnswerInput("volts");
    Form->aLabelYExecute();
    EXPECT_EQ(Input().YLabel, "volts");
}

TEST_F(SeriesTest, HighlightsTheSelectedRowsAfterTheGridMoved)
{
    MakeSeries(Five);
    TDataDraw& Draw = *Form->Document->Draw;
    Form->SetGridSelection({ 1, 2, 2, 4 });
    Form->grCoordsMouseUp();
    EXPECT_EQ(Form->LastSelection, (TGridRect { 1, 2, 2, 4 }));
    EXPECT_EQ(Draw.SelSeries, 0);
    EXPECT_EQ(Draw.SelFirst, 1);
    EXPECT_EQ(Draw.SelLast, 3);

    // A key moves the selection first, then the highlight follows it.
    Form->SetGridSelection({ 1, 2, 1, 2 });
    Key(Form->grCoords, Qt::Key_Down);
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 3, 1, 3 }));
    EXPECT_EQ(Draw.SelFirst, 2);
    EXPECT_EQ(Draw.SelLast, 2);
    // A gathered point clears the highlight and forgets it, so the same
    // selection highlights again at the next key.
    Press(300, 250);
    EXPECT_EQ(Draw.SelSeries, -1);
    EXPECT_EQ(Form->LastSelection, (TGridRect { -1, -1, -1, -1 }));
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 3, 1, 3 }));
    Key(Form->grCoords, Qt::Key_Shift);
    EXPECT_EQ(Draw.SelFirst, 2);
    EXPECT_EQ(Draw.SelLast, 2);

    // Select all highlights at once.
    Form->aSelectAll->trigger();
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 1, 2, 6 }));
    EXPECT_EQ(Draw.SelFirst, 0);
    EXPECT_EQ(Draw.SelLast, 5);
}

TEST_F(SeriesTest, SelectAllTakesEveryValueCell)
{
    MakeSeries(Five);
    Form->aSelectAllExecute();
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 1, 2, 5 }));
    // Nothing to select without a selected line.
    Form->SetGridSelection({ 1, 1, 1, 1 });
    Form->SelectSeriesLine(-1);
    Form->aSelectAllExecute();
    EXPECT_EQ(Form->GridSelection(), (TGridRect { 1, 1, 1, 1 }));
}

TEST_F(SeriesTest, ACellOrHeaderCutOffByItsColumnShowsItsWholeTextAsTooltip)
{
    MakeSeries({ { 120, 275 } });
    Input().SetScaleY(1); // y = (400 - py) / 300
    ASSERT_EQ(Form->GridCell(2, 1), "0.416666666666667");
    TCoordGrid* Grid = Form->grCoords;
    // Columns narrowed by the user.
    Grid->setColumnWidth(1, 96);
    Grid->setColumnWidth(2, 96);
    const QModelIndex X = Grid->model()->index(0, 1), Y = Grid->model()->index(0, 2);
    EXPECT_EQ(Grid->CutOffText(X), ""); // 0.5 fits into 96 pixels
    EXPECT_EQ(Grid->CutOffText(Y), "0.416666666666667");
    EXPECT_EQ(Grid->CutOffHeaderText(1), "");

    // The tooltip event over the cell shows it.
    Form->show();
    QApplication::processEvents();
    const QPoint At = Grid->visualRect(Y).center();
    QHelpEvent Help(QEvent::ToolTip, At, Grid->viewport()->mapToGlobal(At));
    QApplication::sendEvent(Grid->viewport(), &Help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "0.416666666666667");
    QToolTip::hideText();

    // A wider column shows all of it; a long label is cut off in the header.
    Grid->setColumnWidth(2, 400);
    EXPECT_EQ(Grid->CutOffText(Y), "");
    Input().SetXLabel("Time since the start of the run (s)");
    EXPECT_EQ(Grid->CutOffHeaderText(1), "Time since the start of the run (s)");
    EXPECT_EQ(Grid->CutOffHeaderText(0), "");
}

struct TCopyCase
{
    TGridRect Selection;
    const char* Text;
};

class CopyTest : public SeriesTest, public ::testing::WithParamInterface<TCopyCase>
{
};

TEST_P(CopyTest, PutsTheSelectedCellsOnTheClipboard)
{
    MakeSeries(Five);
    QGuiApplication::clipboard()->setText("before");
    Form->SetGridSelection(GetParam().Selection);
    Form->aCopySelection->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyTest,
    ::testing::Values(TCopyCase { { 1, 1, 2, 2 }, "x\ty\r\n0.5\t1.25\r\n1\t2.5\r\n" },
        TCopyCase { { 2, 1, 2, 1 }, "y\r\n1.25\r\n" },
        TCopyCase { { 1, 3, 1, 5 }, "x\r\n1.5\r\n2\r\n2.5\r\n" },
        TCopyCase { { 1, 4, 2, 4 }, "x\ty\r\n2\t-1\r\n" }));

TEST_F(SeriesTest, CopiesWithTheLocaleSeparatorAndNothingWithoutASeries)
{
    TLocaleGuard Comma(CommaLocale());
    MakeSeries(Five);
    Form->SetGridSelection({ 1, 1, 2, 1 });
    Form->aCopySelectionExecute();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "x\ty\r\n0,5\t1,25\r\n");

    QGuiApplication::clipboard()->setText("kept");
    Form->SelectSeriesLine(-1);
    Form->aCopySelectionExecute();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

struct TDeleteCase
{
    TModalResult Answer;
    size_t PointsLeft;
};

class DeleteSelectionTest : public SeriesTest, public ::testing::WithParamInterface<TDeleteCase>
{
};

TEST_P(DeleteSelectionTest, AsksAndDeletesOnlyOnYes)
{
    MakeSeries(Five, "Run A");
    Form->DocumentModified = false;
    Form->SetGridSelection({ 1, 2, 2, 4 });
    Script.AnswerMessage(GetParam().Answer);
    Key(Form->grCoords, Qt::Key_Delete);

    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Text, "Delete 3 data points from series Run A?");
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(Script.Asked[0].Buttons, TMsgButtons(mbYes | mbNo | mbCancel));
    EXPECT_EQ(Input().GetSeries(0)->Points.size(), GetParam().PointsLeft);
    EXPECT_EQ(Form->DocumentModified, GetParam().Answer == TModalResult::Yes);
    EXPECT_EQ(Form->GridRowCount(), int(GetParam().PointsLeft) + 1);
    if (GetParam().Answer == TModalResult::Yes) {
        // Points 1 to 3 are gone; the rest is renumbered from 1.
        EXPECT_EQ(Input().GetSeries(0)->Points, (std::vector<TPointF> { Five[0], Five[4] }));
        EXPECT_EQ(Form->GridCell(0, 2), "2");
        EXPECT_EQ(Form->GridCell(1, 2), "2.5");
        EXPECT_EQ(Form->Document->Draw->SelSeries, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteSelectionTest,
    ::testing::Values(TDeleteCase { TModalResult::Yes, 2 }, TDeleteCase { TModalResult::No, 5 },
        TDeleteCase { TModalResult::Cancel, 5 }));

TEST_F(SeriesTest, KeepsColumnWidthsWhileTheGridIsEmpty)
{
    MakeSeries(Five);
    Input().AddSeries();
    Form->RefreshSeriesList();
    EXPECT_EQ(Form->grCoords->columnWidth(0), 32);
    const int Value = Form->grCoords->ValueColumnWidth();
    EXPECT_EQ(Form->grCoords->columnWidth(1), Value);
    Form->grCoords->setColumnWidth(1, 150);
    Form->grCoordsMouseUp();
    EXPECT_EQ(Form->SavedColWidths, (std::array<int, 3> { 32, 150, Value }));

    Form->SelectSeriesLine(1); // the empty series
    Form->lbSeriesClick();
    EXPECT_FALSE(Form->GridShowsSeries());
    Form->grCoordsMouseUp(); // an empty grid stores nothing
    EXPECT_EQ(Form->SavedColWidths[1], 150);
    Form->SelectSeriesLine(0);
    Form->lbSeriesClick();
    EXPECT_EQ(Form->grCoords->columnWidth(1), 150);

    // Remembered widths (as the settings give them) apply at the next refill.
    Form->SavedColWidths = { 40, 60, 70 };
    Form->FillGrid(0);
    EXPECT_EQ(Form->grCoords->columnWidth(0), 40);
    EXPECT_EQ(Form->grCoords->columnWidth(2), 70);
}

TEST_F(SeriesTest, AClickOnTheListAppliesItsSelection)
{
    MakeSeries(Five, "a");
    Input().AddSeries()->SetName("b");
    Input().GetSeries(1)->AddPoint(100, 400);
    Form->RefreshSeriesList();
    EXPECT_EQ(Form->SelectedSeriesLine(), 0); // kept by the rebuild
    Form->lbSeries->setCurrentRow(1); // as the user's click or key does
    EXPECT_EQ(Form->GridRowCount(), 2);
    EXPECT_EQ(Form->GridCell(1, 1), "0");
    // The rebuild keeps the line, or takes the last one.
    Input().DeleteSeries(1, 1);
    Form->RefreshSeriesList();
    EXPECT_EQ(Form->SelectedSeriesLine(), 0);
}

} // namespace
