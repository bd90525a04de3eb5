// Extraction costs on a 25-megapixel chart, each next to one plain read of
// all the picture's pixels in the same run; snapping, which must cost the
// same on any picture size.

#include "extract/colormatch.h"
#include "extract/lineextract.h"
#include "extract/markerextract.h"
#include "extract/snap.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace {

constexpr TColor Blue = RGBColor(0, 0, 230);
constexpr TColor Green = RGBColor(0, 150, 0);

// A chart scanned at high resolution: grid, frame, a 5-pixel curve across
// and 2000 markers.
QImage MakeChart(int Side)
{
    QImage I(Side, Side, QImage::Format_RGB32);
    I.fill(Qt::white);
    QPainter P(&I);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.setPen(QPen(QColor(210, 210, 210), Side / 1000.0));
    for (int k = 1; k < 20; ++k) {
        P.drawLine(QPointF(k * Side / 20.0, 0), QPointF(k * Side / 20.0, Side));
        P.drawLine(QPointF(0, k * Side / 20.0), QPointF(Side, k * Side / 20.0));
    }
    P.setPen(QPen(Qt::black, Side / 1000.0));
    P.drawRect(QRectF(2, 2, Side - 4, Side - 4));
    QPainterPath Path;
    Path.moveTo(10, Side / 2.0);
    for (double x = 10; x < Side - 10; x += 2)
        Path.lineTo(x, Side / 2.0 + Side / 4.0 * std::sin(x / Side * 9.0));
    P.setPen(QPen(QColor(0, 0, 230), Side / 1000.0));
    P.drawPath(Path);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0, 150, 0));
    for (int k = 0; k < 2000; ++k) {
        const double x = 20 + std::fmod(k * 97.31, Side - 40.0),
                     y = 20 + std::fmod(k * 53.17 + k * k * 0.013, Side - 40.0);
        P.drawEllipse(QPointF(x, y), Side / 700.0, Side / 700.0);
    }
    return I;
}

const QImage& Chart(int Side)
{
    static std::map<int, QImage> Charts;
    auto It = Charts.find(Side);
    if (It == Charts.end())
        It = Charts.emplace(Side, MakeChart(Side)).first;
    return It->second;
}

// The baseline: one plain read of every pixel.
void BM_PlainRead25MP(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    for (auto _ : State) {
        uint32_t Sum = 0;
        for (int y = 0; y < I.height(); ++y) {
            const auto* Row = reinterpret_cast<const uint32_t*>(I.constScanLine(y));
            for (int x = 0; x < I.width(); ++x)
                Sum += Row[x];
        }
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(BM_PlainRead25MP)->Unit(benchmark::kMillisecond);

void BM_ExtractLine25MP(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    Extract::TLineOptions O;
    O.Color = Blue;
    for (auto _ : State)
        benchmark::DoNotOptimize(Extract::ExtractLine(I, O));
}
BENCHMARK(BM_ExtractLine25MP)->Unit(benchmark::kMillisecond);

void BM_ExtractMarkers25MP(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    Extract::TMarkerOptions O;
    O.Color = Green;
    O.MinSize = 4;
    O.MaxSize = 20;
    for (auto _ : State)
        benchmark::DoNotOptimize(Extract::ExtractMarkers(I, O));
}
BENCHMARK(BM_ExtractMarkers25MP)->Unit(benchmark::kMillisecond);

// The same two with the picture's colours read beforehand, as apply and the
// window's panel run them when several extractions share a picture.
void BM_ExtractLine25MPColorsKnown(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    Extract::TLineOptions O;
    O.Color = Blue;
    O.Colors = Extract::ReadPictureColors(I, { 0, 0, I.width(), I.height() });
    for (auto _ : State)
        benchmark::DoNotOptimize(Extract::ExtractLine(I, O));
}
BENCHMARK(BM_ExtractLine25MPColorsKnown)->Unit(benchmark::kMillisecond);

void BM_ExtractMarkers25MPColorsKnown(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    Extract::TMarkerOptions O;
    O.Color = Green;
    O.MinSize = 4;
    O.MaxSize = 20;
    O.Colors = Extract::ReadPictureColors(I, { 0, 0, I.width(), I.height() });
    for (auto _ : State)
        benchmark::DoNotOptimize(Extract::ExtractMarkers(I, O));
}
BENCHMARK(BM_ExtractMarkers25MPColorsKnown)->Unit(benchmark::kMillisecond);

// The baseline of the curve's checks: the plain colour-mask pass that every
// line extraction starts with (each pixel of the picture matched against the
// curve's colour), with the picture's colours read beforehand as in the
// line run beside it (BM_ExtractLine25MPColorsKnown). The rest of that run's
// time goes to following the curve and checking every point found (course,
// width, dash pieces, crossings, bridging).
void BM_ColorMask25MP(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    const Extract::TPictureColors Colors = Extract::ReadPictureColors(I, { 0, 0, I.width(), I.height() });
    const Extract::TColorMatch Match = Extract::MatchOnPicture(Colors, Blue, 20.0);
    const QImage Prepared = Extract::PreparePicture(I);
    for (auto _ : State) {
        size_t Seeds = 0;
        const QRgb Back = Match.Background();
        for (int y = 0; y < Prepared.height(); ++y) {
            const auto* Row = reinterpret_cast<const QRgb*>(Prepared.constScanLine(y));
            for (int x = 0; x < Prepared.width(); ++x)
                Seeds += Row[x] != Back && Match.IsSeed(Row[x]);
        }
        benchmark::DoNotOptimize(Seeds);
    }
}
BENCHMARK(BM_ColorMask25MP)->Unit(benchmark::kMillisecond);

// Reading the picture's colours alone: the background and the other inks.
void BM_ReadPictureColors25MP(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    for (auto _ : State)
        benchmark::DoNotOptimize(Extract::ReadPictureColors(I, { 0, 0, I.width(), I.height() }));
}
BENCHMARK(BM_ReadPictureColors25MP)->Unit(benchmark::kMillisecond);

// The background colour, beside the same samples counted in a hash map of
// nodes (how it was counted before).
void BM_BackgroundColor25MP(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    for (auto _ : State)
        benchmark::DoNotOptimize(Extract::BackgroundColor(I, { 0, 0, I.width(), I.height() }));
}
BENCHMARK(BM_BackgroundColor25MP)->Unit(benchmark::kMicrosecond);

void BM_BackgroundColorHashMap25MP(benchmark::State& State)
{
    const QImage& I = Chart(5000);
    const int Stride = std::max(1, int(std::sqrt(double(I.width()) * I.height() / 250000.0)));
    for (auto _ : State) {
        std::unordered_map<QRgb, int> Count;
        for (int y = 0; y < I.height(); y += Stride) {
            const QRgb* Row = reinterpret_cast<const QRgb*>(I.constScanLine(y));
            for (int x = 0; x < I.width(); x += Stride)
                ++Count[Row[x] | 0xFF000000u];
        }
        QRgb Best = 0;
        int BestCount = -1;
        for (const auto& [C, N] : Count)
            if (N > BestCount || (N == BestCount && C > Best)) {
                Best = C;
                BestCount = N;
            }
        benchmark::DoNotOptimize(Best);
    }
}
BENCHMARK(BM_BackgroundColorHashMap25MP)->Unit(benchmark::kMicrosecond);

// Snapping onto the curve on a 1 MP and a 25 MP picture.
void BM_Snap(benchmark::State& State)
{
    const int Side = int(State.range(0));
    const QImage& I = Chart(Side);
    Extract::TSnapOptions O;
    O.Color = Blue;
    O.Radius = 10.0;
    const double x = Side * 0.3;
    const TPointF At { x, Side / 2.0 + Side / 4.0 * std::sin(x / Side * 9.0) + 3 };
    for (auto _ : State)
        benchmark::DoNotOptimize(Extract::Snap(I, At, O));
}
BENCHMARK(BM_Snap)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
