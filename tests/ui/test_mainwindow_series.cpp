// The series list, the value grid and their commands.

#include "mainwindow_fixture.h"
#include "ui/models/serieslistdelegate.h"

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

// Adds three helpers to the window fixture. MakeSeries builds a document with one gathered series,
// Key sends a plain key press, and Five is the shared point set. The default calibration reads x =
// (px - 100) / 40 and y = (400 - py) / 100, so (120, 275) gives (0.5, 1.25).
class SeriesTest : public MainWindowTest
{
protected:
    // A calibrated document with one series "data" of the given pixel points,
    // selected and shown in the grid.
    void MakeSeries(const std::vector<TPoint>& Points, const char* Name = "data")
    {
        // Calibrating first lets each later press turn into a value rather than a bare pixel.
        Calibrate();
        // Questions asked during calibration are dropped here, so a test that checks Script.Asked
        // sees only its own questions.
        Script.Asked.clear();
        // Insert Series makes it current and starts gathering: one press a point.
        InsertSeries(Name);
        // In gathering mode each press adds exactly one point, so the series holds Points.size()
        // points in this order.
        for (const TPoint& P : Points)
            Press(P.x, P.y);
        // The newest series is the last line, and choosing it fills the grid.
        ChooseSeries(*Form, Input().SeriesCount() - 1);
    }
    void Key(QWidget* W, int K)
    {
        QKeyEvent Press(QEvent::KeyPress, K, Qt::NoModifier);
        // sendEvent delivers the event synchronously, so the widget has handled the key before Key
        // returns.
        QApplication::sendEvent(W, &Press);
    }
    // Five points reading (0.5, 1.25), (1, 2.5), (1.5, 0), (2, -1), (2.5, 3).
    const std::vector<TPoint> Five { { 120, 275 }, { 140, 150 }, { 160, 400 }, { 180, 500 }, { 200, 100 } };
};

TEST_F(SeriesTest, FillsTheGridFromTheCurrentSeries)
{
    MakeSeries(Five);
    ASSERT_TRUE(GridShowsSeries(*Form));
    // Six rows are the header row plus the five points; three columns are the point number, x and
    // y.
    EXPECT_EQ(GridRowCount(*Form), 6);
    EXPECT_EQ(GridColCount(*Form), 3);
    // Indexed [row][column], while GridCell takes the column first.
    const char* Expected[6][3] = { { "#", "x", "y" }, { "1", "0.5", "1.25" }, { "2", "1", "2.5" },
        { "3", "1.5", "0" }, { "4", "2", "-1" }, { "5", "2.5", "3" } };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(GridCell(*Form, c, r), Expected[r][c]) << c << "," << r;
    // The view shows the same texts: the header row and the cells.
    QAbstractItemModel* M = W<TCoordGrid>(*Form, "grCoords")->model();
    // The model has no header row, so its horizontal header carries the labels and the model's
    // rows are the points alone.
    EXPECT_EQ(M->headerData(1, Qt::Horizontal).toString(), "x");
    EXPECT_EQ(M->headerData(0, Qt::Horizontal).toString(), "#");
    // Model row 4 is the fifth point, shown in grid row 5; column 2 is its y, which is 3.
    EXPECT_EQ(M->data(M->index(4, 2)).toString(), "3");
    EXPECT_FALSE(W<TCoordGrid>(*Form, "grCoords")->horizontalHeader()->isHidden());
    // The point numbers are fixed: not selectable.
    EXPECT_FALSE(M->flags(M->index(0, 0)) & Qt::ItemIsSelectable);
    // A filled grid starts with the first value cell selected: column 1, row 1.
    EXPECT_EQ(GridSelection(*Form), (TGridRect { 1, 1, 1, 1 }));

    // An empty series, or none: the empty grid.
    InsertSeries("empty");
    ChooseSeries(*Form, 1);
    EXPECT_FALSE(GridShowsSeries(*Form));
    // Without points the grid shrinks to a single cell and hides its header.
    EXPECT_EQ(GridRowCount(*Form), 1);
    EXPECT_EQ(GridColCount(*Form), 1);
    EXPECT_TRUE(W<TCoordGrid>(*Form, "grCoords")->horizontalHeader()->isHidden());
    // -1 clears the list selection, which also empties the grid.
    ChooseSeries(*Form, -1);
    EXPECT_FALSE(GridShowsSeries(*Form));
}

// A session opened, in a new window or over another document, shows its
// first series selected with its values in the grid.
TEST_F(SeriesTest, AnOpenedSessionShowsItsFirstSeriesInTheGrid)
{
    // Two series are built so that reopening has a second line it could wrongly keep selected.
    MakeSeries(Five);
    InsertSeries("second");
    Press(300, 200);
    ChooseSeries(*Form, 1);
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath(QStringLiteral("two.phs")).toStdString();
    SaveAs(Path);

    // One pass opens into a new window, the other opens over the document already shown.
    for (const bool Fresh : { true, false }) {
        SCOPED_TRACE(Fresh ? "new window" : "over the window's own document");
        if (Fresh) {
            Form.reset();
            Form = std::make_unique<TMainForm>();
            Watch(*Form);
        } else {
            ChooseSeries(*Form, 1);
        }
        // Opening a session without its picture asks a question; Ignore lets the open go on.
        Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
        Form->OpenSession(Path);
        EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 2);
        EXPECT_EQ(SelectedSeriesLine(*Form), 0);
        ASSERT_TRUE(GridShowsSeries(*Form));
        EXPECT_EQ(GridRowCount(*Form), 6);
        // Cell (1, 1) is the first point's x and cell (2, 5) is the last point's y, both unchanged
        // by saving.
        EXPECT_EQ(GridCell(*Form, 1, 1), "0.5");
        EXPECT_EQ(GridCell(*Form, 2, 5), "3");
    }
}

TEST_F(SeriesTest, RefillsWhenTheCoordinateSystemChanges)
{
    MakeSeries(Five);
    // Defining px 500 as 20, where the default read 10, makes x = (px - 100) / 20, so px 120 now
    // reads 1 and px 200 reads 5.
    PressAxis("aModeDefineXAxis", 500, 400, "20"); // factor doubles
    EXPECT_EQ(GridCell(*Form, 1, 1), "1");
    EXPECT_EQ(GridCell(*Form, 1, 5), "5");
    // Defining py 100 as 6 makes y = (400 - py) / 50, so py 150 reads 5 and py 275 reads 2.5.
    PressAxis("aModeDefineYAxis", 100, 100, "6");
    EXPECT_EQ(GridCell(*Form, 2, 1), "2.5");
    // A point that comes back otherwise than through a press (Redo) shows up too.
    Trigger(*Form, "aModeGatherData");
    // A seventh point is gathered, then undone and redone, to check that the grid follows history
    // as well as presses.
    Press(100, 400);
    Trigger(*Form, "aUndo");
    EXPECT_EQ(GridRowCount(*Form), 6);
    Trigger(*Form, "aRedo");
    EXPECT_EQ(GridRowCount(*Form), 7);
}

TEST_F(SeriesTest, DrawsASwatchInTheSeriesColourAndTheName)
{
    Calibrate();
    // Nine series are made so that index 8 can be compared with index 0 below.
    for (int i = 0; i < 9; ++i)
        InsertSeries("S" + std::to_string(i));
    auto* Delegate = qobject_cast<TSeriesListDelegate*>(W<QListWidget>(*Form, "lbSeries")->itemDelegate());
    ASSERT_NE(Delegate, nullptr);
    const int H = Delegate->ItemHeight();
    EXPECT_GE(H, 13);
    // The list sizes each row by the delegate's own height.
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->sizeHintForRow(0), H);

    // Paints one row off screen into a grey image in the enabled, active state, so pixels can be
    // read without showing the window.
    auto Paint = [&](int Row) {
        QImage Img(120, H, QImage::Format_RGB32);
        Img.fill(Qt::gray);
        QPainter P(&Img);
        QStyleOptionViewItem Option;
        Option.initFrom(W<QListWidget>(*Form, "lbSeries"));
        Option.rect = QRect(0, 0, 120, H);
        Option.state = QStyle::State_Enabled | QStyle::State_Active;
        Delegate->paint(&P, Option, W<QListWidget>(*Form, "lbSeries")->model()->index(Row, 0));
        return Img;
    };
    // The swatch sits 2 px from the left and is 32 px wide and two thirds of the row high,
    // centred. With H = 18 it is 12 high with its top at 9 - 6 = 3.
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
    const QRgb Text
        = W<QListWidget>(*Form, "lbSeries")->palette().color(QPalette::Active, QPalette::Text).rgb();
    // The leftmost and rightmost swatch columns in the text colour show an outline around the
    // fill.
    EXPECT_EQ(First.pixel(Swatch.left(), Inside.y()), Text);
    EXPECT_EQ(First.pixel(Swatch.right(), Inside.y()), Text);
    // The pixel just right of the swatch in the top row serves as the background sample. Any other
    // colour to the right counts as drawn text and must lie at x 40 or beyond.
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
    // With two series present, the proposed name for the next one is "Data Series 2".
    InsertSeries("Data Series 0");
    InsertSeries("Data Series 1");
    Script.AnswerInput("Run 3");
    Act(*Form, "aInsertSeries")->trigger();
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Caption, "Start new data series");
    EXPECT_EQ(Script.Asked[0].Text, "Name:");
    EXPECT_EQ(Script.Asked[0].Default, "Data Series 2");
    ASSERT_EQ(Input().SeriesCount(), 3);
    EXPECT_EQ(Input().GetSeries(2)->Name, "Run 3");
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 3);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(2)->text(), "Run 3");
    EXPECT_EQ(SelectedSeriesLine(*Form), 2);
    // Inserting a series also switches to gathering, so the next press adds a point to it.
    EXPECT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
    // The new series is current but empty, so the grid is empty.
    EXPECT_FALSE(GridShowsSeries(*Form));

    // Cancel inserts nothing; the empty name is accepted.
    Script.AnswerInput(std::nullopt);
    Trigger(*Form, "aInsertSeries");
    EXPECT_EQ(Input().SeriesCount(), 3);
    Script.AnswerInput("");
    Trigger(*Form, "aInsertSeries");
    EXPECT_EQ(Input().SeriesCount(), 4);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(3)->text(), "");
}

TEST_F(SeriesTest, RenamesTheSelectedSeries)
{
    MakeSeries(Five, "old");
    Script.AnswerInput("new");
    Act(*Form, "aRenameSerie")->trigger();
    EXPECT_EQ(Script.Asked[0].Caption, "Series Properties");
    EXPECT_EQ(Script.Asked[0].Text, "Series Name:");
    EXPECT_EQ(Script.Asked[0].Default, "old");
    EXPECT_EQ(Input().GetSeries(0)->Name, "new");
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(0)->text(), "new");
    EXPECT_EQ(SelectedSeriesLine(*Form), 0);
    // Without a selected line: no question.
    ChooseSeries(*Form, -1);
    Trigger(*Form, "aRenameSerie");
    EXPECT_EQ(Script.Asked.size(), 1u);
}

TEST_F(SeriesTest, DeletesTheSelectedSeriesWithTheDeleteKey)
{
    MakeSeries(Five, "first");
    InsertSeries("second");
    ChooseSeries(*Form, 0);
    ASSERT_TRUE(GridShowsSeries(*Form));
    // The list handles the Delete key itself and removes the selected series.
    Key(W<QListWidget>(*Form, "lbSeries"), Qt::Key_Delete);
    ASSERT_EQ(Input().SeriesCount(), 1);
    EXPECT_EQ(Input().GetSeries(0)->Name, "second");
    ASSERT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 1);
    EXPECT_EQ(W<QListWidget>(*Form, "lbSeries")->item(0)->text(), "second");
    // After the deletion no line is selected, so the grid empties.
    EXPECT_EQ(SelectedSeriesLine(*Form), -1);
    EXPECT_FALSE(GridShowsSeries(*Form));
    // Nothing selected: nothing deleted.
    Act(*Form, "aDeleteSeries")->trigger();
    EXPECT_EQ(Input().SeriesCount(), 1);
}

TEST_F(SeriesTest, AxisLabelsHeadTheValueColumns)
{
    MakeSeries(Five);
    Script.AnswerInput("time");
    Act(*Form, "aLabelX")->trigger();
    EXPECT_EQ(Script.Asked[0].Caption, "Set up coordinate system");
    EXPECT_EQ(Script.Asked[0].Text, "Enter X axis label:");
    EXPECT_EQ(Script.Asked[0].Default, "x");
    EXPECT_EQ(Input().XLabel, "time");
    // The label heads the x column both in grid row 0 and in the model's header.
    EXPECT_EQ(GridCell(*Form, 1, 0), "time");
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->model()->headerData(1, Qt::Horizontal).toString(), "time");

    // An empty label is taken as given; it is not replaced by the default.
    Script.AnswerInput("");
    Act(*Form, "aLabelY")->trigger();
    EXPECT_EQ(Script.Asked[1].Text, "Enter Y axis label:");
    EXPECT_EQ(Input().YLabel, "");
    EXPECT_EQ(GridCell(*Form, 2, 0), "");

    // While the grid is empty only the document changes.
    ChooseSeries(*Form, -1);
    Script.AnswerInput("volts");
    Trigger(*Form, "aLabelY");
    EXPECT_EQ(Input().YLabel, "volts");
}

TEST_F(SeriesTest, HighlightsTheSelectedRowsAfterTheGridMoved)
{
    MakeSeries(Five);
    const TDataDraw& Draw = *Doc(*Form).Draw;
    // Grid rows 2 to 4 are points 1 to 3 counted from zero (grid row r is point r - 1). Releasing
    // the mouse on the header hands that range to the drawing.
    SetGridSelection(*Form, { 1, 2, 2, 4 });
    ReleaseOnGridHeader(*Form);
    EXPECT_EQ(Draw.SelSeries, 0);
    EXPECT_EQ(Draw.SelFirst, 1);
    EXPECT_EQ(Draw.SelLast, 3);

    // A key moves the selection first, then the highlight follows it.
    SetGridSelection(*Form, { 1, 2, 1, 2 });
    // Down moves the one-cell selection from row 2 to row 3, and the highlight then follows it to
    // point 2.
    Key(W<TCoordGrid>(*Form, "grCoords"), Qt::Key_Down);
    EXPECT_EQ(GridSelection(*Form), (TGridRect { 1, 3, 1, 3 }));
    EXPECT_EQ(Draw.SelFirst, 2);
    EXPECT_EQ(Draw.SelLast, 2);
    // A gathered point clears the highlight and forgets it, so the same
    // selection highlights again at the next key.
    Press(300, 250);
    EXPECT_EQ(Draw.SelSeries, -1);
    EXPECT_EQ(GridSelection(*Form), (TGridRect { 1, 3, 1, 3 }));
    // Shift moves nothing, but any key reapplies the current selection, which was forgotten when
    // the highlight was cleared.
    Key(W<TCoordGrid>(*Form, "grCoords"), Qt::Key_Shift);
    EXPECT_EQ(Draw.SelFirst, 2);
    EXPECT_EQ(Draw.SelLast, 2);

    // Select all highlights at once.
    Act(*Form, "aSelectAll")->trigger();
    // After the gathered press there are six points, so select all covers rows 1 to 6, which are
    // points 0 to 5.
    EXPECT_EQ(GridSelection(*Form), (TGridRect { 1, 1, 2, 6 }));
    EXPECT_EQ(Draw.SelFirst, 0);
    EXPECT_EQ(Draw.SelLast, 5);
}

TEST_F(SeriesTest, SelectAllTakesEveryValueCell)
{
    MakeSeries(Five);
    Trigger(*Form, "aSelectAll");
    // Select all covers the value columns 1 and 2 only; column 0 holds the fixed numbers.
    EXPECT_EQ(GridSelection(*Form), (TGridRect { 1, 1, 2, 5 }));
    // Nothing to select without a selected line (the grid empties with it).
    SetGridSelection(*Form, { 1, 1, 1, 1 });
    ChooseSeries(*Form, -1);
    const TGridRect Before = GridSelection(*Form);
    Trigger(*Form, "aSelectAll");
    EXPECT_EQ(GridSelection(*Form), Before);
    // The view also reports no selected cells, not just an unchanged rectangle.
    EXPECT_EQ(GridView(*Form)->selectionModel()->selectedIndexes().size(), 0);
}

TEST_F(SeriesTest, ACellOrHeaderCutOffByItsColumnShowsItsWholeTextAsTooltip)
{
    MakeSeries({ { 120, 275 } });
    // Defining py 100 as 1 gives y = (400 - 275) / 300 = 0.41666..., a long text for the narrow
    // column.
    PressAxis("aModeDefineYAxis", 100, 100, "1"); // y = (400 - py) / 300
    ASSERT_EQ(GridCell(*Form, 2, 1), "0.416666666666667");
    TCoordGrid* Grid = W<TCoordGrid>(*Form, "grCoords");
    // Columns narrowed by the user.
    Grid->setColumnWidth(1, 96);
    Grid->setColumnWidth(2, 96);
    const QModelIndex X = Grid->model()->index(0, 1), Y = Grid->model()->index(0, 2);
    // CutOffText is empty when the whole text fits, and is the full text when the column cuts it.
    EXPECT_EQ(Grid->CutOffText(X), ""); // 0.5 fits into 96 pixels
    EXPECT_EQ(Grid->CutOffText(Y), "0.416666666666667");
    EXPECT_EQ(Grid->CutOffHeaderText(1), "");

    // The tooltip event over the cell shows it.
    Form->show();
    QApplication::processEvents();
    const QPoint At = Grid->visualRect(Y).center();
    // The event carries the viewport position and the same point mapped to global coordinates.
    QHelpEvent Help(QEvent::ToolTip, At, Grid->viewport()->mapToGlobal(At));
    QApplication::sendEvent(Grid->viewport(), &Help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "0.416666666666667");
    // The tooltip is hidden so the width checks below start without it.
    QToolTip::hideText();

    // A wider column shows all of it; a long label is cut off in the header.
    Grid->setColumnWidth(2, 400);
    EXPECT_EQ(Grid->CutOffText(Y), "");
    Script.AnswerInput("Time since the start of the run (s)");
    Trigger(*Form, "aLabelX");
    EXPECT_EQ(Grid->CutOffHeaderText(1), "Time since the start of the run (s)");
    // The "#" header still fits in column 0, so only column 1 reports a cut.
    EXPECT_EQ(Grid->CutOffHeaderText(0), "");
}

// One clipboard case: a grid selection and the exact text expected. Copied rows end in CRLF, cells
// are joined by tabs, and the selected columns' labels come first.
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
    // A sentinel value makes a copy that writes nothing fail the comparison.
    QGuiApplication::clipboard()->setText("before");
    SetGridSelection(*Form, GetParam().Selection);
    Act(*Form, "aCopySelection")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), GetParam().Text);
}

// For example, {1, 3, 1, 5} is column x over rows 3 to 5, giving the label and then 1.5, 2 and
// 2.5.
INSTANTIATE_TEST_SUITE_P(Cases, CopyTest,
    ::testing::Values(TCopyCase { { 1, 1, 2, 2 }, "x\ty\r\n0.5\t1.25\r\n1\t2.5\r\n" },
        TCopyCase { { 2, 1, 2, 1 }, "y\r\n1.25\r\n" },
        TCopyCase { { 1, 3, 1, 5 }, "x\r\n1.5\r\n2\r\n2.5\r\n" },
        TCopyCase { { 1, 4, 2, 4 }, "x\ty\r\n2\t-1\r\n" }));

TEST_F(SeriesTest, CopiesWithTheLocaleSeparatorAndNothingWithoutASeries)
{
    // In a comma locale the copied numbers use a decimal comma, while tabs and CRLF stay as they
    // are.
    TLocaleGuard Comma(CommaLocale());
    MakeSeries(Five);
    SetGridSelection(*Form, { 1, 1, 2, 1 });
    Trigger(*Form, "aCopySelection");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "x\ty\r\n0,5\t1,25\r\n");

    // With no series chosen, copying must leave this text untouched.
    QGuiApplication::clipboard()->setText("kept");
    ChooseSeries(*Form, -1);
    Trigger(*Form, "aCopySelection");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// The answer to the confirmation and the number of points expected to remain out of five.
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
    QTemporaryDir Dir;
    // Saving first clears the modified flag, so the check below shows that only Yes changes the
    // document.
    SaveAs(Dir.filePath(QStringLiteral("run.phs")).toStdString());
    ASSERT_FALSE(Modified(*Form));
    // Rows 2 to 4 select three points, the count named in the question.
    SetGridSelection(*Form, { 1, 2, 2, 4 });
    Script.AnswerMessage(GetParam().Answer);
    Key(W<TCoordGrid>(*Form, "grCoords"), Qt::Key_Delete);

    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Text, "Delete 3 data points from series Run A?");
    EXPECT_EQ(Script.Asked[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(Script.Asked[0].Buttons, TMsgButtons(mbYes | mbNo | mbCancel));
    EXPECT_EQ(Input().GetSeries(0)->Points.size(), GetParam().PointsLeft);
    EXPECT_EQ(Modified(*Form), GetParam().Answer == TModalResult::Yes);
    // The grid always has one header row more than the series has points.
    EXPECT_EQ(GridRowCount(*Form), int(GetParam().PointsLeft) + 1);
    if (GetParam().Answer == TModalResult::Yes) {
        // Points 1 to 3 are gone; the rest is renumbered from 1.
        EXPECT_EQ(Input().GetSeries(0)->Points, (std::vector<TPointF> { Five[0], Five[4] }));
        EXPECT_EQ(GridCell(*Form, 0, 2), "2");
        EXPECT_EQ(GridCell(*Form, 1, 2), "2.5");
        EXPECT_EQ(Doc(*Form).Draw->SelSeries, -1);
    }
}

// No and Cancel both keep all five points and leave the document unmodified.
INSTANTIATE_TEST_SUITE_P(Answers, DeleteSelectionTest,
    ::testing::Values(TDeleteCase { TModalResult::Yes, 2 }, TDeleteCase { TModalResult::No, 5 },
        TDeleteCase { TModalResult::Cancel, 5 }));

TEST_F(SeriesTest, KeepsColumnWidthsWhileTheGridIsEmpty)
{
    MakeSeries(Five);
    InsertSeries("empty");
    ChooseSeries(*Form, 0);
    // The number column is 32 px wide, and value columns start at the grid's ValueColumnWidth.
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->columnWidth(0), 32);
    const int Value = W<TCoordGrid>(*Form, "grCoords")->ValueColumnWidth();
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->columnWidth(1), Value);
    W<TCoordGrid>(*Form, "grCoords")->setColumnWidth(1, 150);
    // Releasing on the header stores the current widths, here 150 for column 1.
    ReleaseOnGridHeader(*Form);

    ChooseSeries(*Form, 1); // the empty series
    // Reselecting the current line goes through the empty grid once more.
    ChooseSeries(*Form, SelectedSeriesLine(*Form));
    EXPECT_FALSE(GridShowsSeries(*Form));
    ReleaseOnGridHeader(*Form); // an empty grid stores nothing
    // Back on a filled grid, the widths stored before the empty grid return; column 2 keeps its
    // default.
    ChooseSeries(*Form, 0);
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->columnWidth(0), 32);
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->columnWidth(1), 150);
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->columnWidth(2), Value);

    // Remembered widths (as the settings give them) apply at the next refill.
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath(QStringLiteral("widths.phs")).toStdString();
    SaveAs(Path);
    // The old window is gone before the settings file is overwritten, and the new window reads the
    // widths written here.
    Form.reset();
    {
        QFile Ini(QString::fromStdString(Settings.Path()));
        ASSERT_TRUE(Ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(
            Ini.write("[Window]\nMaximized=0\n[Columns]\nCol0Width=40\nCol1Width=60\nCol2Width=70\n"), 0);
    }
    Form = std::make_unique<TMainForm>();
    Watch(*Form);
    Script.AnswerMessage(TModalResult::Ignore); // the session has no picture
    Form->OpenSession(Path);
    ASSERT_TRUE(GridShowsSeries(*Form));
    // The widths read from the settings are applied when the opened session fills the grid.
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->columnWidth(0), 40);
    EXPECT_EQ(W<TCoordGrid>(*Form, "grCoords")->columnWidth(2), 70);
}

TEST_F(SeriesTest, AClickOnTheListAppliesItsSelection)
{
    MakeSeries(Five, "a");
    InsertSeries("b");
    Press(100, 400);
    ChooseSeries(*Form, 0);
    EXPECT_EQ(SelectedSeriesLine(*Form), 0);
    // setCurrentRow changes the list as a click would, and that alone must refill the grid.
    W<QListWidget>(*Form, "lbSeries")->setCurrentRow(1); // as the user's click or key does
    EXPECT_EQ(GridRowCount(*Form), 2);
    // Series b has one point at (100, 400), which reads (0, 0), so the grid has two rows.
    EXPECT_EQ(GridCell(*Form, 1, 1), "0");
    // A line that goes (the series' insertion undone) leaves the others' selection.
    ChooseSeries(*Form, 0);
    // Two undos remove b's point and then b itself, which drops its list line.
    Trigger(*Form, "aUndo"); // the point of b
    Trigger(*Form, "aUndo"); // b itself
    ASSERT_EQ(W<QListWidget>(*Form, "lbSeries")->count(), 1);
    EXPECT_EQ(SelectedSeriesLine(*Form), 0);
}

} // namespace
