// Export at chosen x values: 100 series of 10,000 points each resampled at
// 10,000 x values and written as CSV, against the plain export of the same
// points (a table of the same size) in the same run.
#include "core/dataexport.h"
#include "core/resample.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

namespace {

constexpr int SeriesCount = 100;
constexpr int PointsPerSeries = 10'000;

struct TBenchInput
{
    TDataInput Input;

    TBenchInput()
    {
        Input.Quiet = true;
        Input.SetOrigin({ 100, 4000 });
        Input.SetPointX({ 3100, 4000 });
        Input.SetScaleX(100);
        Input.SetPointY({ 100, 100 });
        Input.SetScaleY(10);
        // Curves along x, each a little noisy, gathered in order of x the
        // way an extraction gives them.
        std::mt19937 Rng(42);
        std::uniform_real_distribution<double> Noise(-2, 2);
        for (int s = 0; s < SeriesCount; ++s) {
            TDataSet* S = Input.AddSeries();
            S->Name = "Series " + std::to_string(s);
            S->Points.resize(PointsPerSeries);
            for (int k = 0; k < PointsPerSeries; ++k)
                S->Points[size_t(k)] = { 100 + 3000.0 * k / (PointsPerSeries - 1),
                    2000 + 1500 * std::sin(k / 700.0 + s) + Noise(Rng) };
        }
        Input.Update();
    }
};

const TDataInput& Input()
{
    static const TBenchInput B;
    return B.Input;
}

std::vector<TExportPlotSource> Sources()
{
    return { { "Plot 1", &Input() } };
}

void BM_PlainExportCsv(benchmark::State& State)
{
    for (auto _ : State) {
        const TDataExport E(Sources());
        benchmark::DoNotOptimize(E.CsvText());
    }
    State.SetLabel("100 series x 10,000 points, as gathered");
}

void BM_ExportAtXCsv(benchmark::State& State)
{
    // 10,000 x values over the whole axis (0 to 100).
    const TAtX At = TAtX::Range("0:0.01:99.99");
    for (auto _ : State) {
        TDataExport E(Sources(), false);
        benchmark::DoNotOptimize(ResampleAtX(E, At, "."));
        benchmark::DoNotOptimize(E.CsvText());
    }
    State.SetLabel("the same series at 10,000 x values");
}

} // namespace

BENCHMARK(BM_PlainExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAtXCsv)->Unit(benchmark::kMillisecond);
