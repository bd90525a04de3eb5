// The renderer's two costs: a rebuild after a change of the data, measured
// against one plain copy of the picture, and a repaint, which must cost the
// exposed area and not the picture size.

#include "core/datadraw.h"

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
// PointCount points spread over 10 series.
struct TScene
{
    TDataInput Input;
    TImageTarget Screen;
    QImage Picture;
    std::unique_ptr<TDataDraw> Draw;

    TScene(int Side, int PointCount)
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
            for (int i = 0; i < PointCount / 10; ++i)
                S->Points.push_back(TPoint { int(Next() % uint32_t(Side)), int(Next() % uint32_t(Side)) });
        }
        Draw = std::make_unique<TDataDraw>(&Input, &Screen, TRect { 0, 0, Side, Side });
        Draw->OnDrawBackground = [this](TObject*, QImage& Canvas, const TRect& R) {
            QPainter P(&Canvas);
            P.drawImage(QPoint(R.Left, R.Top), Picture);
        };
    }
};

void BM_PictureCopy(benchmark::State& State)
{
    const int Side = int(State.range(0));
    const QImage Picture = MakePicture(Side, Side);
    QImage Target(Side, Side, QImage::Format_RGB32);
    for (auto _ : State) {
        QPainter P(&Target);
        P.drawImage(QPoint(0, 0), Picture);
        P.end();
        benchmark::DoNotOptimize(Target.constBits());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Picture.sizeInBytes());
}
BENCHMARK(BM_PictureCopy)->Arg(5000)->Unit(benchmark::kMillisecond);

// range(1): whether the owner tells the renderer that the picture covers
// the buffer, which spares the white fill; range(2): number of points.
void BM_Redraw(benchmark::State& State)
{
    const int Side = int(State.range(0));
    TScene Scene(Side, int(State.range(2)));
    Scene.Draw->BackgroundOpaque = State.range(1) != 0;
    Scene.Draw->Redraw();
    for (auto _ : State) {
        Scene.Draw->Redraw();
        benchmark::DoNotOptimize(Scene.Draw->Buffer.constBits());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * Scene.Draw->Buffer.sizeInBytes());
}
BENCHMARK(BM_Redraw)
    ->Args({ 5000, 0, 100000 })
    ->Args({ 5000, 1, 100000 })
    ->Args({ 5000, 1, 0 })
    ->Unit(benchmark::kMillisecond);

// A repaint: Paint, then the paint box paints its exposed 800 x 600 area
// (with a few highlight squares) from the buffer.
void BM_PaintExposed(benchmark::State& State)
{
    const int Side = int(State.range(0));
    TScene Scene(Side, 100000);
    Scene.Draw->Redraw();
    Scene.Draw->SetSelection(0, 0, 20);
    const TRect Exposed { 100, 100, 900, 700 };
    QImage Window(Exposed.Width(), Exposed.Height(), QImage::Format_RGB32);
    for (auto _ : State) {
        Scene.Draw->PaintSelection();
        QPainter P(&Window);
        P.translate(-Exposed.Left, -Exposed.Top);
        Scene.Screen.View.Compose(P, Exposed);
        P.end();
        benchmark::DoNotOptimize(Window.constBits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintExposed)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
