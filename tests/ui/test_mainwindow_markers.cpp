// The series' "Marker" menu and the colour new series get on a picture.

#include "mainwindow_fixture.h"
#include "ui/models/seriesmarkermenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

class MarkerTest : public MainWindowTest
{
protected:
    TSeriesMarkerMenu* Menu() { return Form->findChild<TSeriesMarkerMenu*>(QStringLiteral("pmMarker")); }
    // The choice of a part of the menu with this text, after the part has
    // opened (which checks the current series' choices).
    QAction* Choice(const QString& Part, const QString& Text)
    {
        for (QAction* P : Menu()->actions())
            if (P->menu() && P->menu()->title().remove('&') == Part) {
                emit P->menu()->aboutToShow();
                for (QAction* A : P->menu()->actions())
                    if (A->text() == Text)
                        return A;
            }
        return nullptr;
    }
    TColor Pixel(int X, int Y) { return TColor(Doc(*Form).Draw->Buffer.pixel(X, Y) & 0xFFFFFFu); }
};

TEST_F(MarkerTest, TheMenuRestylesTheCurrentSeriesAsOneStep)
{
    Calibrate();
    // Two points gathered with presses, into the first series.
    Act(*Form, "aModeGatherData")->trigger();
    Press(200, 300);
    Press(300, 300);
    ASSERT_EQ(Input().SeriesCount(), 1);
    ASSERT_EQ(Input().GetSeries(0)->Count(), 2);
    ASSERT_NE(Menu(), nullptr);
    // In the Series menu and in the list's pop-up.
    EXPECT_TRUE(::Menu(*Form, "hmSeries")->actions().contains(Menu()->menuAction()));
    EXPECT_TRUE(::Menu(*Form, "pmSeries")->actions().contains(Menu()->menuAction()));

    // The default shows checked: the 7-pixel plus, 1 pixel wide, the colour by place.
    ASSERT_NE(Choice("Shape", "Plus"), nullptr);
    EXPECT_TRUE(Choice("Shape", "Plus")->isChecked());
    EXPECT_TRUE(Choice("Size", "7 pixels")->isChecked());
    EXPECT_TRUE(Choice("Line Width", "1 pixel")->isChecked());
    EXPECT_TRUE(Choice("Colour", "By Place in the List")->isChecked());
    const TColor Red = RGBColor(255, 0, 0);
    EXPECT_EQ(Pixel(203, 300), Red); // the plus's arm
    EXPECT_NE(Pixel(203, 303), Red);

    const int Steps = History(*Form).count();
    Choice("Shape", "Square")->trigger();
    Choice("Size", "11 pixels")->trigger();
    Choice("Colour", "Black")->trigger();
    EXPECT_EQ(History(*Form).count(), Steps + 3);
    const TMarkStyle& S = Input().GetSeries(0)->Style;
    EXPECT_EQ(S.Shape, TMarkShape::Square);
    EXPECT_EQ(S.Size, 11);
    EXPECT_TRUE(S.HasColor);
    EXPECT_EQ(S.Color, RGBColor(0, 0, 0));
    // The picture shows black squares of 11 pixels: the corner (205, 305)
    // is marked, the centre is not.
    EXPECT_EQ(Pixel(205, 305), RGBColor(0, 0, 0));
    EXPECT_EQ(Pixel(305, 295), RGBColor(0, 0, 0));
    EXPECT_NE(Pixel(200, 300), RGBColor(0, 0, 0));
    EXPECT_TRUE(Choice("Shape", "Square")->isChecked());
    EXPECT_FALSE(Choice("Shape", "Plus")->isChecked());

    // Undone step by step with the Edit menu's Undo.
    Act(*Form, "aUndo")->trigger();
    EXPECT_FALSE(Input().GetSeries(0)->Style.HasColor);
    Act(*Form, "aUndo")->trigger();
    Act(*Form, "aUndo")->trigger();
    EXPECT_TRUE(Input().GetSeries(0)->Style.IsDefault());
    EXPECT_EQ(Pixel(203, 300), Red);
    EXPECT_EQ(Input().GetSeries(0)->Count(), 2);
}

TEST_F(MarkerTest, WithoutASeriesTheChoicesAreGreyedAndDoNothing)
{
    ASSERT_NE(Menu(), nullptr);
    QAction* Circle = Choice("Shape", "Circle");
    ASSERT_NE(Circle, nullptr);
    EXPECT_FALSE(Circle->isEnabled());
    const int Steps = History(*Form).count();
    Circle->trigger();
    EXPECT_EQ(History(*Form).count(), Steps);
}

// On a chart drawn in red (the first palette colour), the first series
// gathered is marked in blue, the palette's next colour, so its marks can
// be seen on the curve; it is saved with its colour.
TEST_F(MarkerTest, ANewSeriesOnARedChartIsNotRed)
{
    QImage Chart(640, 480, QImage::Format_RGB32);
    Chart.fill(Qt::white);
    {
        QPainter P(&Chart);
        P.setPen(QPen(Qt::black, 2));
        P.drawLine(100, 400, 600, 400);
        P.drawLine(100, 400, 100, 50);
        P.setPen(QPen(QColor(220, 30, 30), 4));
        for (int x = 100; x < 600; x += 4)
            P.drawLine(x, 300 - (x - 100) / 4, x + 4, 300 - (x - 96) / 4);
    }
    const QString Path = Settings.Folder() + QStringLiteral("/red.png");
    ASSERT_TRUE(Chart.save(Path));
    Form->LoadPictureFile(Path.toStdString());
    Calibrate();
    Act(*Form, "aModeGatherData")->trigger();
    Press(200, 275);
    ASSERT_EQ(Input().SeriesCount(), 1);
    const TMarkStyle& S = Input().GetSeries(0)->Style;
    EXPECT_TRUE(S.HasColor);
    EXPECT_EQ(S.Color, RGBColor(0, 128, 255));
    EXPECT_EQ(Pixel(203, 275), RGBColor(0, 128, 255));
}

} // namespace
