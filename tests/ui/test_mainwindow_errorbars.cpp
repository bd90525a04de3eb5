// Error bars in the real window: the Add Error Bar mode takes a point and
// its whisker ends from presses on the picture, Find Error Bars reads them
// off a drawn dot plot; the grid shows them and every change is one step.

#include "view_fixture.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QUndoStack>

#include <cmath>

namespace {

class ErrorBarsTest : public ViewTest
{
protected:
    // Calibrated so that pixel (px, py) reads ((px - 100) / 40, (400 - py) / 100).
    void Gather(std::initializer_list<std::pair<int, int>> At)
    {
        ZoomTo(1.0);
        Calibrate();
        ASSERT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
        for (auto [X, Y] : At)
            Press(X, Y);
        ChooseSeries(*Form, 0);
    }
    const TDataSet& Series() { return *Input().GetSeries(0); }
    int Steps() { return History(*Form).count(); }
};

TEST_F(ErrorBarsTest, PressesGiveAPointOneEndMirroredThenBothEachOneStep)
{
    ShowWithPicture(640, 480);
    Gather({ { 200, 300 }, { 260, 250 }, { 320, 200 } });
    Act(*Form, "aModeAddErrorBar")->trigger();
    EXPECT_TRUE(Act(*Form, "aModeAddErrorBar")->isChecked());
    EXPECT_EQ(W<QActionGroup>(*Form, "ModeGroup")->checkedAction(), Act(*Form, "aModeAddErrorBar"));
    EXPECT_TRUE(Menu(*Form, "hmData")->actions().contains(Act(*Form, "aModeAddErrorBar")));
    const int Before = Steps();
    EXPECT_EQ(GridColCount(*Form), 3);

    // The point nearest the press is chosen: no step yet.
    ViewPress(262, 247);
    EXPECT_EQ(Steps(), Before);
    EXPECT_TRUE(PanelText(*Form, 5).contains(QLatin1String("point 2 chosen")));
    // Its upper whisker's end (y 2): mirrored to 1 below the point's 1.5.
    ViewPress(262, 200);
    EXPECT_EQ(Steps(), Before + 1);
    EXPECT_EQ(History(*Form).undoText(), "Add error bar");
    EXPECT_TRUE(PanelText(*Form, 5).contains(QLatin1String("mirrored from one whisker")));
    TErrorValues V = BoundValues(Input(), Series().GetBound(1));
    EXPECT_NEAR(V.Low, 1.0, 1e-9);
    EXPECT_NEAR(V.High, 2.0, 1e-9);
    EXPECT_EQ(Series().BoundCount(), 1);
    // The grid shows the bounds beside x and y.
    ASSERT_EQ(GridColCount(*Form), 5);
    EXPECT_EQ(GridCell(*Form, 3, 0), "y_low");
    EXPECT_EQ(GridCell(*Form, 4, 0), "y_high");
    EXPECT_EQ(GridCell(*Form, 3, 2), "1");
    EXPECT_EQ(GridCell(*Form, 4, 2), "2");
    EXPECT_EQ(GridCell(*Form, 3, 1), "");
    // The other end (y 1.2) replaces the mirrored one.
    ViewPress(250, 280);
    EXPECT_EQ(Steps(), Before + 2);
    V = BoundValues(Input(), Series().GetBound(1));
    EXPECT_NEAR(V.Low, 1.2, 1e-9);
    EXPECT_NEAR(V.High, 2.0, 1e-9);
    // The end stands straight over the point, wherever the press was.
    EXPECT_EQ(Series().GetBound(1).Low.x, Series().GetPoint(1).x);
    EXPECT_FALSE(PanelText(*Form, 5).contains(QLatin1String("mirrored")));

    Act(*Form, "aUndo")->trigger();
    V = BoundValues(Input(), Series().GetBound(1));
    EXPECT_NEAR(V.Low, 1.0, 1e-9);
    Act(*Form, "aUndo")->trigger();
    EXPECT_FALSE(Series().HasBounds());
    EXPECT_EQ(GridColCount(*Form), 3);
    Act(*Form, "aRedo")->trigger();
    Act(*Form, "aRedo")->trigger();
    V = BoundValues(Input(), Series().GetBound(1));
    EXPECT_NEAR(V.Low, 1.2, 1e-9);
    EXPECT_EQ(GridCell(*Form, 3, 2), "1.2");
}

// Three dots at whole pixels with black whiskers and caps, the middle one
// drawn upward only; Find Error Bars with no colour picked asks for it.
TEST_F(ErrorBarsTest, FindErrorBarsReadsEveryWhiskerInOneStep)
{
    QImage I(640, 480, QImage::Format_RGB32);
    I.fill(Qt::white);
    struct TDot
    {
        int X, Y;
        double Up, Down; // picture rows of the ends; Down < 0: none drawn
    };
    const TDot Dots[] = { { 200, 300, 250.5, 341.25 }, { 260, 250, 190.75, -1 }, { 320, 200, 170.5, 235.5 } };
    {
        QPainter P(&I);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::FlatCap));
        for (const TDot& D : Dots)
            for (double End : { D.Up, D.Down }) {
                if (End < 0)
                    continue;
                P.drawLine(QPointF(D.X + 0.5, D.Y + 0.5), QPointF(D.X + 0.5, End + 0.5));
                P.drawLine(QPointF(D.X - 5.5, End + 0.5), QPointF(D.X + 6.5, End + 0.5));
            }
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(30, 100, 200));
        for (const TDot& D : Dots)
            P.drawEllipse(QPointF(D.X + 0.5, D.Y + 0.5), 5.0, 5.0);
    }
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    const QString Path = QDir(PictureDir.path()).filePath(QStringLiteral("dots.png"));
    ASSERT_TRUE(I.save(Path));
    Script.AnswerFile(Path.toStdString());
    Act(*Form, "aLoadPic")->trigger();
    Gather({ { 200, 300 }, { 260, 250 }, { 320, 200 } });
    const int Before = Steps();
    Script.AnswerInput("#000000");
    Act(*Form, "aFindErrorBars")->trigger();
    EXPECT_EQ(Steps(), Before + 1);
    EXPECT_EQ(History(*Form).undoText(), "Find error bars");
    EXPECT_EQ(PanelText(*Form, 5).toStdString(),
        "Find error bars: 3 error bars found (1 mirrored from one whisker), 0 points without one");
    ASSERT_EQ(Series().BoundCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TDot& D = Dots[i];
        const double Down = D.Down < 0 ? 2 * D.Y - D.Up : D.Down;
        const TErrorValues V = BoundValues(Input(), Series().GetBound(i));
        // Half a pixel is 0.005 in y.
        EXPECT_NEAR(V.High, (400 - D.Up) / 100, 0.005) << i;
        EXPECT_NEAR(V.Low, (400 - Down) / 100, 0.005) << i;
    }
    Act(*Form, "aUndo")->trigger();
    EXPECT_FALSE(Series().HasBounds());
}

} // namespace
