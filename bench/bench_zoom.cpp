// A repaint of the picture area at 25 %, 100 % and 800 % next to today's
// repaint at 100 % (the renderer's image copied to the screen), on a 25 MP
// and a 1 MP picture with 100 000 points; one zoom step (the view rendered
// again at the next zoom, and below 100 % also to a zoom whose tiles are all
// made afresh); and the one-time reduction of a picture for the zoomed-out
// levels. The Redraws counter shows that none of it rebuilds the
// renderer's image.

#include "core/datadraw.h"
#include "core/viewtransform.h"
#include "core/zoomview.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>

namespace {

QImage MakePicture(int W, int H)
{
    QImage P(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y) {
        auto* Row = reinterpret_cast<uint32_t*>(P.scanLine(y));
        for (int x = 0; x < W; ++x)
            Row[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | 0x40u;
    }
    return P;
}

// A picture of Side x Side pixels with a turned, complete calibration and
// 100 000 points spread over 10 series, the renderer's image built once.
struct TScene
{
    TDataInput Input;
    TImageTarget Screen;
    QImage Picture;
    std::unique_ptr<TDataDraw> Draw;
    TZoomedView View;

    explicit TScene(int Side)
        : Screen(Side, Side)
        , Picture(MakePicture(Side, Side))
    {
        Input.SetOrigin({ double(Side / 10), double(Side - Side / 10) });
        Input.SetPointX({ double(Side - Side / 10), double(Side - Side / 8) });
        Input.SetPointY({ double(Side / 8), double(Side / 10) });
        Input.SetScaleX(100);
        Input.SetScaleY(50);
        uint32_t Seed = 12345;
        auto Next = [&Seed]() {
            Seed = Seed * 1664525u + 1013904223u;
            return Seed >> 8;
        };
        for (int s = 0; s < 10; ++s) {
            TDataSet* S = Input.AddSeries();
            for (int i = 0; i < 10000; ++i)
                S->Points.push_back(
                    { double(int(Next() % uint32_t(Side))), double(int(Next() % uint32_t(Side))) });
        }
        Draw = std::make_unique<TDataDraw>(&Input, &Screen, TRect { 0, 0, Side, Side });
        Draw->OnDrawBackground = [this](TObject*, QImage& Canvas, const TRect& R) {
            QPainter P(&Canvas);
            P.drawImage(QPoint(R.Left, R.Top), Picture);
        };
        Draw->BackgroundOpaque = true;
        Draw->Redraw();
        Draw->SetSelection(0, 0, 20);
    }

    // The view at Zoom with the middle of the picture in the middle of an
    // 800 x 600 window (or the picture's corner there when it is smaller).
    TViewTransform Middle(double Zoom) const
    {
        TViewTransform T;
        T.SetZoom(Zoom);
        const double Half = Picture.width() * Zoom / 2;
        T.SetOffset(QPointF(std::round(400 - Half), std::round(300 - Half)));
        return T;
    }
};

const TRect Window { 0, 0, 800, 600 };

// Today's repaint at 100 %: the exposed part of the renderer's image.
void BM_RepaintToday(benchmark::State& State)
{
    TScene Scene(int(State.range(0)));
    const TRect Exposed { 100, 100, 900, 700 };
    QImage Screen(Exposed.Width(), Exposed.Height(), QImage::Format_RGB32);
    for (auto _ : State) {
        Scene.Draw->PaintSelection();
        QPainter P(&Screen);
        P.translate(-Exposed.Left, -Exposed.Top);
        Scene.Screen.View.Compose(P, Exposed);
        P.end();
        benchmark::DoNotOptimize(Screen.constBits());
        benchmark::ClobberMemory();
    }
    State.counters["Redraws"] = Scene.Draw->RedrawCount - 1;
}
BENCHMARK(BM_RepaintToday)->Arg(5000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// range(0): picture side; range(1): zoom in percent.
void BM_RepaintZoomed(benchmark::State& State)
{
    TScene Scene(int(State.range(0)));
    const TViewTransform T = Scene.Middle(double(State.range(1)) / 100.0);
    QImage Screen(800, 600, QImage::Format_RGB32);
    {
        // The reduced levels are made once per picture, not per repaint.
        QPainter P(&Screen);
        Scene.View.Compose(P, Window, T, Scene.Screen.View, Scene.Draw.get(), &Scene.Picture, 0xFFFFFFFFu);
    }
    for (auto _ : State) {
        QPainter P(&Screen);
        Scene.View.Compose(P, Window, T, Scene.Screen.View, Scene.Draw.get(), &Scene.Picture, 0xFFFFFFFFu);
        P.end();
        benchmark::DoNotOptimize(Screen.constBits());
        benchmark::ClobberMemory();
    }
    State.counters["Redraws"] = Scene.Draw->RedrawCount - 1;
}
BENCHMARK(BM_RepaintZoomed)
    ->Args({ 5000, 25 })
    ->Args({ 5000, 100 })
    ->Args({ 5000, 800 })
    ->Args({ 1000, 25 })
    ->Args({ 1000, 100 })
    ->Args({ 1000, 800 })
    ->Unit(benchmark::kMicrosecond);

// One zoom step about the window's middle and the whole window rendered at
// the new zoom, going 100 % -> 150 % -> 100 % ... (range(1) = 1), or
// 25 % -> 33 % -> 25 % (range(1) = 0).
void BM_ZoomStep(benchmark::State& State)
{
    TScene Scene(int(State.range(0)));
    const bool Near100 = State.range(1) != 0;
    const double A = Near100 ? 1.0 : 0.25, B = TViewTransform::NextZoomIn(A);
    TViewTransform T = Scene.Middle(A);
    QImage Screen(800, 600, QImage::Format_RGB32);
    {
        QPainter P(&Screen);
        Scene.View.Compose(P, Window, T, Scene.Screen.View, Scene.Draw.get(), &Scene.Picture, 0xFFFFFFFFu);
    }
    bool Up = true;
    for (auto _ : State) {
        T.ZoomAbout(QPointF(400, 300), Up ? B : A);
        Up = !Up;
        QPainter P(&Screen);
        Scene.View.Compose(P, Window, T, Scene.Screen.View, Scene.Draw.get(), &Scene.Picture, 0xFFFFFFFFu);
        P.end();
        benchmark::DoNotOptimize(Screen.constBits());
        benchmark::ClobberMemory();
    }
    State.counters["Redraws"] = Scene.Draw->RedrawCount - 1;
}
BENCHMARK(BM_ZoomStep)->Args({ 5000, 1 })->Args({ 5000, 0 })->Unit(benchmark::kMicrosecond);

// A zoom step below 100 % to a zoom never shown before: the tiles the view
// needs are made from scratch (25 % -> 33 %, every tile dropped first).
void BM_ZoomStepNewTiles(benchmark::State& State)
{
    TScene Scene(int(State.range(0)));
    const double A = 0.25, B = TViewTransform::NextZoomIn(A);
    TViewTransform T = Scene.Middle(A);
    QImage Screen(800, 600, QImage::Format_RGB32);
    bool Up = true;
    for (auto _ : State) {
        Scene.View.DropTiles();
        T.ZoomAbout(QPointF(400, 300), Up ? B : A);
        Up = !Up;
        QPainter P(&Screen);
        Scene.View.Compose(P, Window, T, Scene.Screen.View, Scene.Draw.get(), &Scene.Picture, 0xFFFFFFFFu);
        P.end();
        benchmark::DoNotOptimize(Screen.constBits());
        benchmark::ClobberMemory();
    }
    State.counters["Redraws"] = Scene.Draw->RedrawCount - 1;
}
BENCHMARK(BM_ZoomStepNewTiles)->Arg(5000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The once-per-picture reduction to the levels below 100 %.
void BM_PyramidBuild(benchmark::State& State)
{
    const QImage Picture = MakePicture(int(State.range(0)), int(State.range(0)));
    for (auto _ : State) {
        TPicturePyramid Py;
        Py.SetSource(Picture);
        benchmark::DoNotOptimize(Py.Level(4).constBits());
    }
}
BENCHMARK(BM_PyramidBuild)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
