// Exporting a million points to CSV, against the floor: writing the same
// bytes with one fwrite.
#include "dataexport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

constexpr int PointCount = 1'000'000;

struct TBenchInput
{
    TDataInput Input;

    TBenchInput()
    {
        Input.Quiet = true;
        Input.SetOrigin({ 100, 4000 });
        Input.SetPointX({ 3100, 4000 });
        Input.SetScaleX(7.3);
        Input.SetPointY({ 100, 100 });
        Input.SetScaleY(2.9);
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

const TDataInput& Input()
{
    static const TBenchInput B;
    return B.Input;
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
    for (auto _ : State) {
        TDataExport E(Input());
        E.SaveToCsv(FileName());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(std::filesystem::file_size(FileName())));
    State.SetItemsProcessed(int64_t(State.iterations()) * PointCount);
    std::filesystem::remove(FileName());
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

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
