// Bar and polar plots in the window: Calibrate > Plot Kind, a polar plot
// calibrated by presses (centre, radius, ray of angle 0), presses that take
// bars' tops, and Data > Extract Bars; each change one step of the history.

#include "mainwindow_fixture.h"

#include "barchart.h"

#include <QAction>
#include <QMenu>

#include <cmath>

namespace {

class PlotKindTest : public MainWindowTest
{
protected:
    // The values the input gives the current series' points.
    std::vector<TValuePoint> Values(int Series = 0)
    {
        return Input().SeriesValues(*Input().GetSeries(Series));
    }
};

TEST_F(PlotKindTest, PlotKindMenuSitsInCalibrateAndEachKindIsOneStep)
{
    ASSERT_NE(Menu(*Form, "hmPlotKind"), nullptr);
    EXPECT_EQ(Menu(*Form, "hmSystem")->actions()[3]->menu(), Menu(*Form, "hmPlotKind"));
    EXPECT_TRUE(Act(*Form, "aKindXY")->isChecked());
    EXPECT_FALSE(Act(*Form, "aPolarClockwise")->isEnabled());
    Act(*Form, "aKindLyingBars")->trigger();
    EXPECT_TRUE(Input().Shape.IsBars());
    EXPECT_TRUE(Input().Shape.Horizontal);
    EXPECT_TRUE(Act(*Form, "aKindLyingBars")->isChecked());
    EXPECT_TRUE(Act(*Form, "aExtractBars")->isEnabled());
    Act(*Form, "aKindPolar")->trigger();
    EXPECT_TRUE(Input().Shape.IsPolar());
    EXPECT_FALSE(Input().Shape.Horizontal);
    Act(*Form, "aPolarRadians")->trigger();
    EXPECT_TRUE(Input().Shape.Radians);
    // Three steps back to the x-y plot, the menu following.
    Act(*Form, "aUndo")->trigger();
    EXPECT_FALSE(Input().Shape.Radians);
    EXPECT_FALSE(Act(*Form, "aPolarRadians")->isChecked());
    Act(*Form, "aUndo")->trigger();
    EXPECT_TRUE(Act(*Form, "aKindLyingBars")->isChecked());
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().Shape.Kind, TPlotKind::XY);
    EXPECT_TRUE(Act(*Form, "aKindXY")->isChecked());
    EXPECT_FALSE(Act(*Form, "aUndo")->isEnabled());
}

// Centre (300, 240) of radius 0, radius 10 at (400, 240), the ray of angle
// 0 straight up through (300, 140); then angles clockwise.
TEST_F(PlotKindTest, PolarPlotCalibratedByPresses)
{
    Act(*Form, "aKindPolar")->trigger();
    Script.AnswerInput("0");
    Press(300, 240);
    ASSERT_EQ(Script.Asked.size(), 1u);
    EXPECT_EQ(Script.Asked[0].Caption, "Define centre");
    EXPECT_EQ(Script.Asked[0].Text, "Radius at the centre:");
    EXPECT_TRUE(Act(*Form, "aModeDefineXAxis")->isChecked());
    Script.AnswerInput("10");
    Press(400, 240);
    ASSERT_EQ(Script.Asked.size(), 2u);
    EXPECT_EQ(Script.Asked[1].Caption, "Define radius");
    EXPECT_TRUE(Input().IsComplete());
    // The ray of angle 0 asks nothing: its angle is 0.
    EXPECT_TRUE(Act(*Form, "aModeDefineYAxis")->isChecked());
    Press(300, 140);
    EXPECT_EQ(Script.Asked.size(), 2u);
    EXPECT_TRUE(Act(*Form, "aModeGatherData")->isChecked());

    Press(300, 190); // up: on the ray, half the radius
    Press(350, 240); // right: a quarter turn counter-clockwise from up is 270
    ASSERT_EQ(Input().SeriesCount(), 1);
    std::vector<TValuePoint> V = Values();
    ASSERT_EQ(V.size(), 2u);
    EXPECT_NEAR(V[0].x, 0.0, 1e-9);
    EXPECT_NEAR(V[0].y, 5.0, 1e-9);
    EXPECT_NEAR(V[1].x, 270.0, 1e-9);
    EXPECT_NEAR(V[1].y, 5.0, 1e-9);
    Act(*Form, "aPolarClockwise")->trigger();
    V = Values();
    EXPECT_NEAR(V[1].x, 90.0, 1e-9);
    // Each change a step of its own.
    Act(*Form, "aUndo")->trigger();
    EXPECT_NEAR(Values()[1].x, 270.0, 1e-9);
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().GetSeries(0)->Count(), 1);
}

// Upright bars calibrated by two presses; presses just above bars 3, 1 and 2
// take their tops, counted from the left once all are there.
TEST_F(PlotKindTest, PressesNearBarTopsTakeTheBars)
{
    const TBarChart Chart = DrawBarChart(TBarLayout::Single);
    const QString Path = Settings.Folder() + QStringLiteral("/bars.png");
    ASSERT_TRUE(Chart.Image.save(Path));
    Form->LoadPictureFile(Path.toStdString());
    Act(*Form, "aKindBars")->trigger();
    Trigger(*Form, "aModeDefineOrigo");
    Script.AnswerInput("0");
    Press(80, 420);
    EXPECT_EQ(Script.Asked.back().Caption, "Define origin");
    EXPECT_TRUE(Act(*Form, "aModeDefineYAxis")->isChecked());
    Script.AnswerInput("9");
    Press(80, 60);
    ASSERT_TRUE(Input().IsComplete());
    EXPECT_TRUE(Act(*Form, "aModeGatherData")->isChecked());
    const size_t Asked = Script.Asked.size();

    for (int k : { 2, 0, 1 }) {
        const TPointF Top = Chart.Tops[0][size_t(k)];
        // A little above the bar's top and off its middle.
        Press(int(std::lround(Top.x)) + 7, int(std::lround(Top.y)) - 4);
    }
    EXPECT_EQ(Script.Asked.size(), Asked);
    ASSERT_EQ(Input().SeriesCount(), 1);
    const std::vector<TValuePoint> V = Values();
    ASSERT_EQ(V.size(), 3u);
    const int Bars[3] = { 2, 0, 1 };
    for (size_t i = 0; i < 3; ++i) {
        const TPointF Truth = Chart.Tops[0][size_t(Bars[i])];
        EXPECT_NEAR(Input().GetSeries(0)->Points[i].y, Truth.y, 0.25);
        EXPECT_EQ(V[i].x, double(Bars[i] + 1));
        // Origin pressed at pixel 420, 40 pixels a unit.
        EXPECT_NEAR(V[i].y, (420 - Truth.y) / 40, 0.25 / 40);
    }

    // Every bar of the colour as a new series, one step.
    Script.AnswerInput("#1f77b4");
    Act(*Form, "aExtractBars")->trigger();
    ASSERT_EQ(Input().SeriesCount(), 2);
    EXPECT_EQ(Input().GetSeries(1)->Name, "Bars #1f77b4");
    const std::vector<TValuePoint> All = Values(1);
    ASSERT_EQ(All.size(), BarValues[0].size());
    for (size_t k = 0; k < All.size(); ++k) {
        EXPECT_EQ(All[k].x, double(k + 1));
        EXPECT_NEAR(All[k].y, (420 - Chart.Tops[0][k].y) / 40, 0.25 / 40);
    }
    Act(*Form, "aUndo")->trigger();
    EXPECT_EQ(Input().SeriesCount(), 1);
}

} // namespace
