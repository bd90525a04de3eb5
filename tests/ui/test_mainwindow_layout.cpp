// The main window's layout: at its least size every panel stays usable, the
// value grid's columns show a value of 15 significant digits whole, and at
// the default size every column of the grid shows whole.

#include "mainwindow_fixture.h"

#include <QHeaderView>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtTest/QTest>

#include "ui/mainwindow/extractpanel.h"
#include "ui/view/zoomlens.h"

#include <QAction>
#include <QImage>
#include <QMenu>

namespace {

class LayoutTest : public MainWindowTest
{
protected:
    void ShowWithLongSeries()
    {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Calibrate();
        InsertSeries("long");
        for (int i = 0; i < 40; ++i)
            Press(100 + 7 * i, 400 - 5 * i);
        ChooseSeries(*Form, 0);
        ASSERT_TRUE(GridShowsSeries(*Form));
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Whole rows of values the grid shows below its row of names.
    int VisibleGridRows() const
    {
        return W<TCoordGrid>(*Form, "grCoords")->viewport()->height()
            / W<TCoordGrid>(*Form, "grCoords")->rowHeight(0);
    }
    // The room a cell's text has: the column less the style's margin on both
    // sides and the grid line.
    int TextRoom(int Column) const
    {
        const int Margin
            = W<TCoordGrid>(*Form, "grCoords")
                  ->style()
                  ->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, W<TCoordGrid>(*Form, "grCoords"))
            + 1;
        return W<TCoordGrid>(*Form, "grCoords")->columnWidth(Column) - 2 * Margin - 1;
    }
};

TEST_F(LayoutTest, AtItsLeastSizeEveryPanelStaysUsable)
{
    ShowWithLongSeries();
    const QSize Least = Form->minimumSizeHint();
    // It fits a small screen.
    EXPECT_LE(Least.width(), 800);
    EXPECT_LE(Least.height(), 600);
    Form->resize(Least);
    Settle();
    ASSERT_EQ(Form->size(), Least);
    // Five rows of values below the names, above and beside the scroll bars
    // the long series brings.
    EXPECT_TRUE(W<TCoordGrid>(*Form, "grCoords")->verticalScrollBar()->isVisible());
    EXPECT_TRUE(W<TCoordGrid>(*Form, "grCoords")->horizontalHeader()->isVisible());
    EXPECT_GE(VisibleGridRows(), TMainForm::LeastValueRows);
    EXPECT_GE(W<QScrollArea>(*Form, "sbWorkspace")->viewport()->width(), 200);
    EXPECT_GE(W<QScrollArea>(*Form, "sbWorkspace")->viewport()->height(), 150);
    EXPECT_GE(
        W<QListWidget>(*Form, "lbSeries")->height(), W<QListWidget>(*Form, "lbSeries")->minimumHeight());
    EXPECT_GE(W<TZoomLens>(*Form, "pbZoom")->height(), W<TZoomLens>(*Form, "pbZoom")->minimumHeight());
    // The point numbers and one value column show whole in the tool box.
    EXPECT_GE(W<TCoordGrid>(*Form, "grCoords")->viewport()->width(),
        W<TCoordGrid>(*Form, "grCoords")->columnWidth(0) + W<TCoordGrid>(*Form, "grCoords")->columnWidth(1));

    // Every panel pulled to its largest: the others keep their least sizes.
    Form->SetToolBoxSize(5000);
    Form->SetSeriesListSize(5000);
    Form->SetZoomSize(5000);
    Settle();
    EXPECT_EQ(Form->size(), Least);
    EXPECT_GE(VisibleGridRows(), TMainForm::LeastValueRows);
    EXPECT_GE(W<QScrollArea>(*Form, "sbWorkspace")->viewport()->width(), 200);
    EXPECT_GE(W<QScrollArea>(*Form, "sbWorkspace")->viewport()->height(), 150);
}

// At the window's default size, with the extraction panel docked beside
// the tool box too, and in a wider window, the grid's three columns lie
// whole within its view: no value is cut at the right.
TEST_F(LayoutTest, AtTheDefaultSizeEveryGridColumnIsWhole)
{
    QImage Chart(640, 480, QImage::Format_RGB32);
    Chart.fill(Qt::white);
    const QString Picture = Settings.Folder() + QStringLiteral("/chart.png");
    ASSERT_TRUE(Chart.save(Picture));
    Form->LoadPictureFile(Picture.toStdString());
    ShowWithLongSeries();
    const auto ColumnsWhole = [this](const char* When) {
        Settle();
        const QTableView* Grid = W<TCoordGrid>(*Form, "grCoords");
        for (int Column = 0; Column < 3; ++Column) {
            const int Left = Grid->columnViewportPosition(Column);
            EXPECT_GE(Left, 0) << When << ": column " << Column;
            EXPECT_LE(Left + Grid->columnWidth(Column), Grid->viewport()->width())
                << When << ": column " << Column;
        }
    };
    ColumnsWhole("default size");
    for (QAction* A : Menu(*Form, "hmData")->actions())
        if (A->objectName() == QLatin1String("aExtractCurve"))
            A->trigger();
    const TExtractPanel* Panel = Form->findChild<TExtractPanel*>();
    ASSERT_NE(Panel, nullptr);
    ASSERT_TRUE(Panel->isVisible());
    ColumnsWhole("extraction panel open");
    Form->resize(Form->width() + 300, Form->height() + 100);
    ColumnsWhole("a wider window");
}

TEST_F(LayoutTest, ValueColumnsShowTheWidestValueWhole)
{
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // One pixel left of the origin reads -1.23456789012345E-123 when 100
    // pixels along the X axis are worth 1.23456789012345E-121.
    PressOrigin(100, 400);
    Script.AnswerInput("1.23456789012345E-121");
    Press(200, 400);
    Script.AnswerInput("1");
    Press(100, 300);
    Act(*Form, "aModeGatherData")->trigger();
    Press(99, 300);
    ASSERT_TRUE(GridShowsSeries(*Form));
    const QModelIndex Cell = W<TCoordGrid>(*Form, "grCoords")->model()->index(0, 1);
    const QString Text = Cell.data(Qt::DisplayRole).toString();
    EXPECT_EQ(Text, "-1.23456789012345E-123");
    const QFontMetrics Metrics(W<TCoordGrid>(*Form, "grCoords")->font());
    EXPECT_LE(Metrics.horizontalAdvance(Text), TextRoom(1));
    EXPECT_TRUE(W<TCoordGrid>(*Form, "grCoords")->CutOffText(Cell).isEmpty());
    // Whatever the digits: the same shape with each digit everywhere, and
    // the longest fixed notation, fit both value columns.
    for (char D = '0'; D <= '9'; ++D) {
        const QString S(QChar::fromLatin1(D));
        const QString Scientific = "-" + S + "." + S.repeated(14) + "E-" + S.repeated(3);
        const QString Fixed = "-0.000" + S.repeated(15);
        for (int Column : { 1, 2 }) {
            EXPECT_LE(Metrics.horizontalAdvance(Scientific), TextRoom(Column)) << D;
            EXPECT_LE(Metrics.horizontalAdvance(Fixed), TextRoom(Column)) << D;
        }
    }
    // The drawn cell is the text itself, not a shortened one: the delegate
    // would put an ellipsis at the end.
    const QRect At = W<TCoordGrid>(*Form, "grCoords")->visualRect(Cell);
    ASSERT_FALSE(At.isEmpty());
    QStyleOptionViewItem Option;
    Option.initFrom(W<TCoordGrid>(*Form, "grCoords"));
    Option.rect = At;
    Option.font = W<TCoordGrid>(*Form, "grCoords")->font();
    Option.features |= QStyleOptionViewItem::HasDisplay;
    Option.text = Text;
    Option.textElideMode = W<TCoordGrid>(*Form, "grCoords")->textElideMode();
    const QRect TextRect
        = W<TCoordGrid>(*Form, "grCoords")
              ->style()
              ->subElementRect(QStyle::SE_ItemViewItemText, &Option, W<TCoordGrid>(*Form, "grCoords"));
    EXPECT_EQ(Metrics.elidedText(Text, Option.textElideMode, TextRect.width()), Text);
}

} // namespace
