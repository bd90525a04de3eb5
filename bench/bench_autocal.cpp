// Automatic calibration of a 1-megapixel chart, next to the baseline of one
// Tesseract call on the whole picture (what a page-OCR approach costs at the
// least); and a picture of ten thousand text-like blobs, which must finish
// within five times the chart's target. Run on one core with
// OMP_THREAD_LIMIT=1 (Tesseract's own threads would otherwise count).

#include "../tests/autocal/synthchart.h"
#include "autocal/autocal.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <QGuiApplication>

#include <memory>
#include <random>

namespace {

// 1000 x 1000 pixels: a linear chart with six labelled ticks on each axis.
const QImage& Chart()
{
    static const QImage Img = [] {
        static TSynthChart C { "bench", SynthLinear(0, 20, 6), SynthLinear(0, 0.5, 6) };
        C.Width = C.Height = 1000;
        return DrawSynthChart(C).Image;
    }();
    return Img;
}

// The same size, with ten thousand small digits scattered over it and a
// frame whose sides carry none.
const QImage& Blobs()
{
    static const QImage Img = [] {
        QImage I(1000, 1000, QImage::Format_RGB32);
        I.fill(Qt::white);
        QPainter P(&I);
        P.setPen(Qt::black);
        P.drawRect(60, 60, 880, 880);
        QFont F("DejaVu Sans");
        F.setPixelSize(8);
        P.setFont(F);
        std::mt19937 Rng(3);
        std::uniform_int_distribution<int> Pos(0, 990), Digit(0, 9);
        for (int i = 0; i < 10000; ++i)
            P.drawText(Pos(Rng), Pos(Rng) + 8, QString::number(Digit(Rng)));
        return I;
    }();
    return Img;
}

void BM_AutoCalibrate1MP(benchmark::State& State)
{
    for (auto _ : State) {
        const TAutoCalResult R = ProposeCalibrations(Chart());
        if (!R.Best())
            State.SkipWithError(R.Summary().c_str());
        benchmark::DoNotOptimize(R);
    }
}
BENCHMARK(BM_AutoCalibrate1MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TesseractWholePage1MP(benchmark::State& State)
{
    const QImage Grey = Chart().convertToFormat(QImage::Format_Grayscale8);
    for (auto _ : State) {
        auto Api = std::make_unique<tesseract::TessBaseAPI>();
        Api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY);
        Api->SetVariable("debug_file", "/dev/null");
        Api->SetImage(Grey.constBits(), Grey.width(), Grey.height(), 1, int(Grey.bytesPerLine()));
        std::unique_ptr<char[]> Text(Api->GetUTF8Text());
        benchmark::DoNotOptimize(Text);
        Api->End();
    }
}
BENCHMARK(BM_TesseractWholePage1MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutoCalibrateTenThousandBlobs(benchmark::State& State)
{
    std::string Said;
    for (auto _ : State) {
        const TAutoCalResult R = ProposeCalibrations(Blobs());
        Said = R.Summary();
        benchmark::DoNotOptimize(R);
    }
    State.SetLabel(Said);
}
BENCHMARK(BM_AutoCalibrateTenThousandBlobs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
