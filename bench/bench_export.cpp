// Exporting a million points to CSV, against the floor: writing the same
// bytes with one fwrite; and the same export on log axes and with the affine
// mapping, against the linear calibration in the same run.
#include "core/dataexport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

constexpr int PointCount = 1'000'000;

// The calibrations compared: the classic one, log10 on both axes, and the
// affine mapping of a sheared system.
enum TCalibrationCase
{
    Linear = 0,
    Log = 1,
    Affine = 2,
};

struct TBenchInput
{
    TDataInput Input;

    explicit TBenchInput(TCalibrationCase Case)
    {
        Input.Quiet = true;
        Input.SetOrigin({ 100, 4000 });
        Input.SetPointX({ 3100, 4000 });
        Input.SetScaleX(7.3);
        // The affine case leans the Y axis by 600 px over its height.
        Input.SetPointY(Case == Affine ? TPoint { 700, 100 } : TPoint { 100, 100 });
        Input.SetScaleY(2.9);
        if (Case == Log) {
            Input.SetOriginValues(0.01, 1);
            Input.SetScaleX(1000);
            Input.SetScaleY(1e6);
            Input.SetAxisKinds(TAxisKind::Log10, TAxisKind::Log10);
        } else if (Case == Affine) {
            Input.SetMapping(TMapping::Affine);
        }
        // Four series of different lengths, a million points in all.
        std::mt19937 Rng(42);
        std::uniform_int_distribution<int> Coord(0, 3999);
        const int Lengths[] = { 400'000, 300'000, 200'000, 100'000 };
        for (int N : Lengths) {
            TDataSet* S = Input.AddSeries();
            S->Points.resize(size_t(N));
            for (TPointF& P : S->Points)
                P = TPoint { Coord(Rng), Coord(Rng) };
        }
        Input.Update();
    }
};

const TDataInput& Input(TCalibrationCase Case = Linear)
{
    static const TBenchInput B[] = { TBenchInput(Linear), TBenchInput(Log), TBenchInput(Affine) };
    return B[Case].Input;
}

const char* CaseName(int64_t Case)
{
    return Case == Log ? "log10 axes" : Case == Affine ? "affine mapping" : "linear";
}

std::string FileName()
{
    static const std::string Name = (std::filesystem::temp_directory_path()
        / ("cg_bench_export_" + std::to_string(::getpid()) + ".csv"))
                                        .string();
    return Name;
}

void BM_ExportCsv(benchmark::State& State)
{
    // What the export command does: snapshot, table, file.
    const TDataInput& In = Input(TCalibrationCase(State.range(0)));
    for (auto _ : State) {
        TDataExport E(In);
        E.SaveToCsv(FileName());
    }
    State.SetLabel(CaseName(State.range(0)));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(std::filesystem::file_size(FileName())));
    State.SetItemsProcessed(int64_t(State.iterations()) * PointCount);
    std::filesystem::remove(FileName());
}
BENCHMARK(BM_ExportCsv)->Arg(Linear)->Arg(Log)->Arg(Affine)->Unit(benchmark::kMillisecond);

void BM_ValuesOfAllPoints(benchmark::State& State)
{
    // PixelToValue alone, for every point: the part the calibration changes.
    const TDataInput& In = Input(TCalibrationCase(State.range(0)));
    for (auto _ : State) {
        double Sum = 0;
        for (int i = 0; i < In.SeriesCount(); ++i)
            for (const TPointF& P : In.GetSeries(i)->Points) {
                const TValuePoint V = In.PixelToValue(P);
                Sum += V.x + V.y;
            }
        benchmark::DoNotOptimize(Sum);
    }
    State.SetLabel(CaseName(State.range(0)));
    State.SetItemsProcessed(int64_t(State.iterations()) * PointCount);
}
BENCHMARK(BM_ValuesOfAllPoints)->Arg(Linear)->Arg(Log)->Arg(Affine)->Unit(benchmark::kMillisecond);

void BM_SaveToCsv(benchmark::State& State)
{
    // The writer alone, on a table already built.
    const TDataExport E(Input());
    for (auto _ : State)
        E.SaveToCsv(FileName());
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(std::filesystem::file_size(FileName())));
    State.SetItemsProcessed(int64_t(State.iterations()) * PointCount);
    std::filesystem::remove(FileName());
}
BENCHMARK(BM_SaveToCsv)->Unit(benchmark::kMillisecond);

void BM_FwriteSameBytes(benchmark::State& State)
{
    const std::string Bytes = TDataExport(Input()).CsvText();
    for (auto _ : State) {
        std::FILE* F = std::fopen(FileName().c_str(), "wb");
        if (!F || std::fwrite(Bytes.data(), 1, Bytes.size(), F) != Bytes.size()) {
            State.SkipWithError("cannot write the file");
            if (F)
                std::fclose(F);
            break;
        }
        if (std::fclose(F) != 0) {
            State.SkipWithError("cannot close the file");
            break;
        }
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes.size()));
    State.SetItemsProcessed(int64_t(State.iterations()) * PointCount);
    std::filesystem::remove(FileName());
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
