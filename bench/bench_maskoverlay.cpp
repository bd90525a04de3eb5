// The extraction panel's tint of the matching pixels, redrawn while the user
// moves the tolerance slider: the visible part of a 25-megapixel chart at
// 100 % and the whole of it zoomed out to fit, each next to one plain read of
// the same pixels in the same run.

#include "document/extraction.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>

namespace {

constexpr int Side = 5000;

const QImage& Chart()
{
    static const QImage I = [] {
        QImage C(Side, Side, QImage::Format_RGB32);
        C.fill(Qt::white);
        QPainter P(&C);
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(QColor(210, 210, 210), 5));
        for (int k = 1; k < 20; ++k) {
            P.drawLine(QPointF(k * Side / 20.0, 0), QPointF(k * Side / 20.0, Side));
            P.drawLine(QPointF(0, k * Side / 20.0), QPointF(Side, k * Side / 20.0));
        }
        QPainterPath Path;
        Path.moveTo(10, Side / 2.0);
        for (double x = 10; x < Side - 10; x += 2)
            Path.lineTo(x, Side / 2.0 + Side / 4.0 * std::sin(x / Side * 9.0));
        P.setPen(QPen(QColor(0, 0, 230), 5));
        P.drawPath(Path);
        return C;
    }();
    return I;
}

// The visible part of a window at 100 %, across the curve.
const TRect View { 1800, 1900, 3000, 2700 };

uint64_t PlainRead(const QImage& I, const TRect& R, int Sample)
{
    uint64_t Sum = 0;
    for (int y = R.Top; y < R.Bottom; y += Sample) {
        const QRgb* Line = reinterpret_cast<const QRgb*>(I.constScanLine(y));
        for (int x = R.Left; x < R.Right; x += Sample)
            Sum += Line[x];
    }
    return Sum;
}

void BM_PlainReadView(benchmark::State& State)
{
    const QImage& I = Chart();
    for (auto _ : State)
        benchmark::DoNotOptimize(PlainRead(I, View, 1));
}
BENCHMARK(BM_PlainReadView)->Unit(benchmark::kMillisecond);

void BM_MaskTintView(benchmark::State& State)
{
    const QImage& I = Chart();
    double Tolerance = 20;
    for (auto _ : State) {
        // Each frame a new tolerance, as the slider moves.
        Tolerance = Tolerance >= 40 ? 20 : Tolerance + 1;
        benchmark::DoNotOptimize(MaskTint(I, View, 1, RGBColor(0, 0, 230), Tolerance, qRgb(255, 255, 255),
            { qRgb(210, 210, 210) }, qRgb(255, 0, 255)));
    }
}
BENCHMARK(BM_MaskTintView)->Unit(benchmark::kMillisecond);

// Fit Picture in a window about 1000 pixels high: every fifth pixel.
const TRect Whole { 0, 0, Side, Side };

void BM_PlainReadFit(benchmark::State& State)
{
    const QImage& I = Chart();
    for (auto _ : State)
        benchmark::DoNotOptimize(PlainRead(I, Whole, 5));
}
BENCHMARK(BM_PlainReadFit)->Unit(benchmark::kMillisecond);

void BM_MaskTintFit(benchmark::State& State)
{
    const QImage& I = Chart();
    double Tolerance = 20;
    for (auto _ : State) {
        Tolerance = Tolerance >= 40 ? 20 : Tolerance + 1;
        benchmark::DoNotOptimize(MaskTint(I, Whole, 5, RGBColor(0, 0, 230), Tolerance, qRgb(255, 255, 255),
            { qRgb(210, 210, 210) }, qRgb(255, 0, 255)));
    }
}
BENCHMARK(BM_MaskTintFit)->Unit(benchmark::kMillisecond);

} // namespace
