// Extraction as the window runs it, without a window: charts drawn from known
// functions with a known calibration, the points added to a series as one
// step of the history with their recipe, and runs off the GUI thread.

#include "../support/sinechart.h"

#include "core/recipe.h"
#include "document/document.h"
#include "document/editor.h"
#include "document/extraction.h"
#include "document/paintbox.h"
#include "document/picture.h"
#include "scriptedprompter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using SineChart::Curve;
using SineChart::ValueX;
using SineChart::ValueY;

const QColor Blue(0, 0, 230);
const QColor Green(0, 150, 0);

const std::vector<TPointF> Markers
    = { { 101.3, 300.6 }, { 188.7, 120.2 }, { 275.5, 350.9 }, { 402.1, 210.4 }, { 517.8, 90.3 } };

QImage Chart(bool WithMarkers)
{
    QImage I = Synth::Blank();
    Synth::DrawFrameAndGrid(I, Synth::EvenRows());
    Synth::DrawCurve(I, Curve, Blue, 3.0);
    if (WithMarkers)
        for (const TPointF& M : Markers)
            Synth::DrawMarker(I, M, 9.0, Green, Synth::TShape::Circle);
    return I;
}

class ExtractionTest : public ::testing::Test
{
protected:
    TScriptedPrompter Script;
    TMemoryPaintBox Box;
    TDocument Doc { &Box };
    TEditor Editor { Doc };
    TExtraction X { Editor };

    void Load(const QImage& Image)
    {
        TPicture P;
        P.SetGenerated(Image);
        Editor.LoadPicture(P, "chart.png");
        Editor.SetCoordinateSystem(SineChart::Calibration());
    }

    void WaitFinished()
    {
        if (!X.Running())
            return;
        // The result comes back through the event loop; two minutes is far
        // beyond any run here, so a hang fails instead of blocking the suite.
        bool Done = false;
        const QMetaObject::Connection C
            = QObject::connect(&X, &TExtraction::Finished, [&Done] { Done = true; });
        const QDeadlineTimer Deadline(120000);
        while (!Done && !Deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QObject::disconnect(C);
        ASSERT_FALSE(X.Running());
    }

    static double RmsNormalDistance(const std::vector<TPointF>& Points)
    {
        double Sum = 0.0;
        for (const TPointF& P : Points)
            Sum += std::pow(Synth::NormalDistance(Curve, P), 2);
        return std::sqrt(Sum / double(Points.size()));
    }
};

TEST_F(ExtractionTest, RegionDefaultsToTheCalibrationRectangle)
{
    TPicture P;
    P.SetGenerated(Chart(false));
    Editor.LoadPicture(P, "chart.png");
    // Without a calibration: the whole picture.
    EXPECT_EQ(X.Region(), (TRect { 0, 0, Synth::Width, Synth::Height }));
    EXPECT_STREQ(X.RegionSource(), "whole picture");
    Load(Chart(false));
    EXPECT_EQ(X.Region(), (TRect { 60, 40, 601, 441 }));
    EXPECT_STREQ(X.RegionSource(), "calibration");
    X.SetRegion(TRect { 10, 20, 110, 220 });
    EXPECT_EQ(X.Region(), (TRect { 10, 20, 110, 220 }));
    EXPECT_STREQ(X.RegionSource(), "drawn");
    // A region reaching beyond the picture is cut at its edges.
    X.SetRegion(TRect { -10, 300, 700, 900 });
    EXPECT_EQ(X.Region(), (TRect { 0, 300, Synth::Width, Synth::Height }));
    X.SetRegion(TRect { 800, 10, 900, 100 });
    EXPECT_EQ(X.Region(), (TRect { 0, 300, Synth::Width, Synth::Height }));
    X.SetRegion(std::nullopt);
    EXPECT_EQ(X.Region(), (TRect { 60, 40, 601, 441 }));
}

TEST_F(ExtractionTest, PickingOnTheCurvesEdgeGivesItsColour)
{
    Load(Chart(false));
    // Half a pixel above the centre of the 3-pixel line, on its anti-aliased rim.
    X.PickColor({ 300, std::round(Curve(300) - 1.5) });
    ASSERT_TRUE(X.Settings().Color);
    EXPECT_EQ(*X.Settings().Color, RGBColor(0, 0, 230));
}

TEST_F(ExtractionTest, CurveAddedAsOneStepWithItsRecipe)
{
    Load(Chart(false));
    X.PickColor({ 300, std::round(Curve(300)) });
    X.SetStep(2.0);
    X.Run();
    ASSERT_FALSE(X.Running());
    const std::vector<TPointF> Found = X.Points();
    // Every second pixel between the frame's sides, less the frame itself.
    ASSERT_GE(Found.size(), size_t(0.99 * (600 - 62) / 2.0));
    EXPECT_LE(RmsNormalDistance(Found), 0.1);
    // Every 2 pixels along x (along y where the curve is steeper).
    for (size_t i = 1; i < Found.size(); ++i) {
        EXPECT_GT(Found[i].x - Found[i - 1].x, 0.0);
        EXPECT_LE(Found[i].x - Found[i - 1].x, 2.0 + 1e-9);
    }

    const int StepsBefore = Editor.Stack().count();
    ASSERT_EQ(Doc.Input->SeriesCount(), 0);
    const int Series = X.AddToSeries(-1);
    EXPECT_EQ(Series, 0);
    EXPECT_EQ(Editor.Stack().count(), StepsBefore + 1);
    EXPECT_EQ(Editor.Stack().undoText().toStdString(), "Extract curve");
    ASSERT_EQ(Doc.Input->SeriesCount(), 1);
    const TDataSet& S = *Doc.Input->GetSeries(0);
    ASSERT_EQ(S.Points.size(), Found.size());
    for (const TPointF& P : S.Points) {
        const TValuePoint V = Doc.Input->PositionToValue(P);
        EXPECT_NEAR(V.x, ValueX(P.x), 1e-9);
        // A single point within a quarter pixel of the curve along its normal
        // is at most 0.45 pixels (0.0045) off upright where it is steepest
        // (slope 1.5).
        EXPECT_NEAR(V.y, ValueY(Curve(P.x)), 0.0045);
    }
    ASSERT_EQ(Doc.Recipes.size(), 1u);
    const TRecipe& R = Doc.Recipes[0];
    EXPECT_EQ(R.Series, S.Name);
    EXPECT_EQ(R.Mode, TRecipe::TMode::Line);
    EXPECT_EQ(R.Color, RGBColor(0, 0, 230));
    EXPECT_EQ(R.Tolerance, 20.0);
    EXPECT_EQ(R.Step, 2.0);
    EXPECT_EQ(R.Units, TRecipe::TUnits::Pixels);
    EXPECT_EQ(R.Left, 60.0);
    EXPECT_EQ(R.Top, 40.0);
    EXPECT_EQ(R.Right, 601.0);
    EXPECT_EQ(R.Bottom, 441.0);

    // The session written carries the recipe with its parameters.
    QTemporaryDir Dir;
    const std::string File = Dir.filePath(QStringLiteral("s.phs")).toStdString();
    Doc.SaveToFile(File);
    TMemoryPaintBox Box2;
    TDocument Reloaded(&Box2);
    Reloaded.LoadFromFile(File);
    ASSERT_EQ(Reloaded.Recipes.size(), 1u);
    EXPECT_EQ(Reloaded.Recipes[0], R);

    Editor.Undo();
    EXPECT_EQ(Doc.Input->SeriesCount(), 0);
    EXPECT_TRUE(Doc.Recipes.empty());
    Editor.Redo();
    ASSERT_EQ(Doc.Input->SeriesCount(), 1);
    EXPECT_EQ(Doc.Input->GetSeries(0)->Points.size(), Found.size());
    EXPECT_EQ(Doc.Recipes.size(), 1u);
}

TEST_F(ExtractionTest, MarkersAppendToTheCurrentSeries)
{
    Load(Chart(true));
    const int Series = Editor.InsertSeries("Scatter");
    Editor.AddPoint(Series, { 70, 70 });
    X.SetMode(TRecipe::TMode::Markers);
    X.SetColor(RGBColor(0, 150, 0));
    X.SetMarkerSizes(4, 20);
    X.Run();
    const std::vector<TPointF> Found = X.Points();
    ASSERT_EQ(Found.size(), Markers.size());
    for (size_t i = 0; i < Found.size(); ++i) {
        EXPECT_NEAR(Found[i].x, Markers[i].x, 0.1);
        EXPECT_NEAR(Found[i].y, Markers[i].y, 0.1);
    }
    const int StepsBefore = Editor.Stack().count();
    EXPECT_EQ(X.AddToSeries(Series), Series);
    EXPECT_EQ(Editor.Stack().count(), StepsBefore + 1);
    EXPECT_EQ(Editor.Stack().undoText().toStdString(), "Extract markers");
    EXPECT_EQ(Doc.Input->GetSeries(Series)->Points.size(), 1 + Markers.size());
    ASSERT_EQ(Doc.Recipes.size(), 1u);
    EXPECT_EQ(Doc.Recipes[0].Series, "Scatter");
    EXPECT_EQ(Doc.Recipes[0].Mode, TRecipe::TMode::Markers);
    EXPECT_EQ(Doc.Recipes[0].MinSize, 4.0);
    EXPECT_EQ(Doc.Recipes[0].MaxSize, 20.0);
    Editor.Undo();
    ASSERT_EQ(Doc.Input->GetSeries(Series)->Points.size(), 1u);
    EXPECT_EQ(Doc.Input->GetSeries(Series)->Points[0], (TPointF { 70, 70 }));
    EXPECT_TRUE(Doc.Recipes.empty());
}

TEST_F(ExtractionTest, NothingRunsOrIsAddedWithoutAColour)
{
    Load(Chart(false));
    X.Run();
    EXPECT_FALSE(X.HasResult());
    const int StepsBefore = Editor.Stack().count();
    EXPECT_EQ(X.AddToSeries(-1), -1);
    EXPECT_EQ(Editor.Stack().count(), StepsBefore);
}

TEST_F(ExtractionTest, ResultIsDroppedWhenThePictureChanges)
{
    Load(Chart(false));
    X.SetColor(RGBColor(0, 0, 230));
    X.Run();
    ASSERT_TRUE(X.HasResult());
    TPicture Other;
    Other.SetGenerated(Synth::Blank());
    Editor.LoadPicture(Other, "blank.png");
    EXPECT_FALSE(X.HasResult());
    EXPECT_EQ(X.AddToSeries(-1), -1);
}

TEST_F(ExtractionTest, SnapReachIsTenScreenPixels)
{
    Load(Chart(false));
    X.SetColor(RGBColor(0, 0, 230));
    // 8 pixels above the line where it falls at a slope of 0.67: 6.6 picture
    // pixels from it, 6.6 screen pixels at 100 %, 3.3 at 50 %, 13 at 200 %.
    const double x = 400;
    const TPointF Press { x, std::round(Curve(x)) - 8 };
    struct TCase
    {
        double Zoom;
        bool Snaps;
    };
    for (const TCase C : { TCase { 1.0, true }, TCase { 0.5, true }, TCase { 2.0, false } }) {
        const std::optional<TPointF> S = X.Snap(Press, 10.0, C.Zoom);
        EXPECT_EQ(bool(S), C.Snaps) << "zoom " << C.Zoom;
        if (S) {
            EXPECT_LE(Synth::NormalDistance(Curve, *S), 0.25) << "zoom " << C.Zoom;
        }
    }
}

TEST_F(ExtractionTest, MaskTintCoversTheLineByItsWeight)
{
    Load(Chart(false));
    const QImage& P = Doc.Picture.Image();
    const TRect R { 200, 100, 300, 400 };
    const QImage Tint
        = MaskTint(P, R, 1, RGBColor(0, 0, 230), 20.0, qRgb(255, 255, 255), {}, qRgb(255, 0, 255));
    ASSERT_EQ(Tint.size(), QSize(100, 300));
    // On the line's centre fully tinted, far off it nothing.
    const int x = 250, y = int(std::round(Curve(250)));
    EXPECT_GT(qAlpha(Tint.pixel(x - 200, y - 100)), 140);
    EXPECT_EQ(qAlpha(Tint.pixel(x - 200, y - 100 + 20)), 0);
    // Sampled every 4 pixels: a quarter of the size either way.
    const QImage Coarse
        = MaskTint(P, R, 4, RGBColor(0, 0, 230), 20.0, qRgb(255, 255, 255), {}, qRgb(255, 0, 255));
    EXPECT_EQ(Coarse.size(), QSize(25, 75));
}

// A picture above the size worked on in the foreground.
QImage LargeChart()
{
    QImage I(2400, 1800, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(Blue, 3.0));
    QPainterPath Path;
    Path.moveTo(Synth::ToPaint(10, 900));
    for (double x = 10; x <= 2390; x += 0.5)
        Path.lineTo(Synth::ToPaint(x, 900 - 500 * std::sin(x / 300.0)));
    P.drawPath(Path);
    return I;
}

TEST_F(ExtractionTest, LargePictureRunsInTheBackground)
{
    Load(LargeChart());
    X.SetRegion(TRect { 0, 0, 2400, 1800 });
    X.SetColor(RGBColor(0, 0, 230));
    int Progressed = 0;
    QObject::connect(&X, &TExtraction::Progress, [&](double) { ++Progressed; });
    X.Run();
    EXPECT_TRUE(X.Running());
    WaitFinished();
    EXPECT_GT(Progressed, 0);
    const std::vector<TPointF> Found = X.Points();
    ASSERT_GE(Found.size(), size_t(0.99 * 2380));
    // The same points as a run in the foreground.
    const std::vector<TPointF> Here = RunExtraction(Doc.Picture.Image(), X.Settings(), X.Region());
    EXPECT_EQ(Found, Here);
}

TEST_F(ExtractionTest, CancelledRunLeavesTheDocumentUnchanged)
{
    Load(LargeChart());
    X.SetColor(RGBColor(0, 0, 230));
    // Holds the worker at its first progress report until the cancel is made.
    std::atomic<bool> Go { false };
    X.OnWorkerProgress = [&Go] {
        while (!Go.load())
            std::this_thread::yield();
    };
    bool WasCancelled = false;
    QObject::connect(&X, &TExtraction::Finished, [&](bool Cancelled) { WasCancelled = Cancelled; });
    const int StepsBefore = Editor.Stack().count();
    X.Run();
    ASSERT_TRUE(X.Running());
    EXPECT_THROW(X.Run(), std::runtime_error);
    X.Cancel();
    Go = true;
    WaitFinished();
    EXPECT_TRUE(WasCancelled);
    EXPECT_FALSE(X.HasResult());
    EXPECT_EQ(X.AddToSeries(-1), -1);
    EXPECT_EQ(Editor.Stack().count(), StepsBefore);
    EXPECT_EQ(Doc.Input->SeriesCount(), 0);
    EXPECT_TRUE(Doc.Recipes.empty());
}

} // namespace
