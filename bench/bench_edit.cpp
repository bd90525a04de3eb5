// The edit layer's costs next to the redraw they bring: undo and redo of a
// 100 000-point batch against one Redraw of the same document, one
// gathering press through the edit layer against Redraw alone, and a press
// beside 100 000 points of other series or of another plot.

#include "document/document.h"
#include "document/editor.h"
#include "document/paintbox.h"
#include "document/picture.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

TPicture MakePicture(int Side)
{
    QImage Img(Side, Side, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y) {
        auto* Row = reinterpret_cast<uint32_t*>(Img.scanLine(y));
        for (int x = 0; x < Side; ++x)
            Row[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | 0x40u;
    }
    QByteArray Bytes;
    QBuffer Buf(&Bytes);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "BMP");
    TPicture P;
    P.LoadFromBytes(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), "bmp", "b.bmp");
    return P;
}

std::vector<TPointF> Spread(int Side, int Count)
{
    std::vector<TPointF> P;
    P.reserve(size_t(Count));
    uint32_t Seed = 12345;
    for (int i = 0; i < Count; ++i) {
        Seed = Seed * 1664525u + 1013904223u;
        const double X = (Seed >> 8) % uint32_t(Side) + 0.25;
        Seed = Seed * 1664525u + 1013904223u;
        P.push_back({ X, double((Seed >> 8) % uint32_t(Side)) });
    }
    return P;
}

// A 1000 x 1000 picture, a complete calibration and one series.
struct TScene
{
    TMemoryPaintBox Box { 1000, 1000 };
    TDocument Doc { &Box };
    TEditor Editor { Doc };

    explicit TScene(int Points)
    {
        Editor.LoadPicture(MakePicture(1000), "b.bmp");
        Editor.SetOrigin({ 100, 900 });
        Editor.SetXAxis({ 900, 880 }, 100);
        Editor.SetYAxis({ 120, 100 }, 50);
        const int S = Editor.InsertSeries("data");
        Editor.AddPoints(S, Spread(1000, Points));
    }
};

QGuiApplication& App()
{
    static int Argc = 1;
    static char Name[] = "bench_edit";
    static char* Argv[] = { Name, nullptr };
    static QGuiApplication A(Argc, Argv);
    return A;
}

void BM_RedrawWithBatch(benchmark::State& State)
{
    App();
    TScene S(100000);
    for (auto _ : State)
        S.Doc.Draw->Redraw();
}
BENCHMARK(BM_RedrawWithBatch)->Unit(benchmark::kMillisecond);

// One undo or one redo per iteration, alternating: the document has the
// 100 000 points half of the time.
void BM_UndoOrRedoBatch(benchmark::State& State)
{
    App();
    TScene S(100000);
    bool Undo = true;
    for (auto _ : State) {
        if (Undo)
            S.Editor.Undo();
        else
            S.Editor.Redo();
        Undo = !Undo;
    }
}
BENCHMARK(BM_UndoOrRedoBatch)->Unit(benchmark::kMillisecond);

void BM_RedrawGathering(benchmark::State& State)
{
    App();
    TScene S(1000);
    for (auto _ : State)
        S.Doc.Draw->Redraw();
}
BENCHMARK(BM_RedrawGathering)->Unit(benchmark::kMillisecond);

// A press in the gathering mode as the window makes it: one point through
// the edit layer (a step on the stack, the notification, the redraw).
void BM_GatherPressThroughEditor(benchmark::State& State)
{
    App();
    TScene S(1000);
    double X = 200;
    for (auto _ : State) {
        S.Editor.AddPoint(0, { X, 500 });
        X = X > 800 ? 200 : X + 1;
    }
}
BENCHMARK(BM_GatherPressThroughEditor)->Unit(benchmark::kMillisecond);

// A press into a new series of a plot whose other series hold 100 000
// points, against the same press when those points belong to another plot
// of the picture (drawn in its own colours under the current one).
void BM_GatherPressBesideOtherSeries(benchmark::State& State)
{
    App();
    TScene S(100000);
    const int Series = S.Editor.InsertSeries("new");
    double X = 200;
    for (auto _ : State) {
        S.Editor.AddPoint(Series, { X, 500 });
        X = X > 800 ? 200 : X + 1;
    }
}
BENCHMARK(BM_GatherPressBesideOtherSeries)->Unit(benchmark::kMillisecond);

void BM_GatherPressBesideOtherPlot(benchmark::State& State)
{
    App();
    TScene S(100000);
    S.Editor.AddPlot("second", S.Doc.Input->State());
    const int Series = S.Editor.InsertSeries("new");
    double X = 200;
    for (auto _ : State) {
        S.Editor.AddPoint(Series, { X, 500 });
        X = X > 800 ? 200 : X + 1;
    }
}
BENCHMARK(BM_GatherPressBesideOtherPlot)->Unit(benchmark::kMillisecond);

} // namespace
