// Number text is written for every cell of every export and grid refill:
// compare it with the C library's "%.15g" on the same values.
#include "core/numtext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// A million doubles, each a mantissa in [-1, 1) times 10 to a power from -8 to 8. Values therefore
// span about sixteen decades. The fixed seed gives every run the same numbers.
std::vector<double> Values()
{
    std::mt19937_64 Rng(42);
    std::uniform_real_distribution<double> Mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> Exponent(-8, 8);
    std::vector<double> V(1'000'000);
    for (double& X : V)
        X = Mantissa(Rng) * std::pow(10.0, Exponent(Rng));
    return V;
}

// Built on first call and then shared, so both benchmarks format exactly the same values.
const std::vector<double>& Data()
{
    static const std::vector<double> V = Values();
    return V;
}

void BM_NumberText(benchmark::State& State)
{
    const std::string Sep = LocaleDecimalSeparator();
    std::string Out;
    for (auto _ : State) {
        Out.clear();
        for (double X : Data()) {
            AppendNumberText(Out, X, 15, Sep);
            Out += ',';
        }
        benchmark::DoNotOptimize(Out.data());
    }
    // Items are iterations times one million values, so both benchmarks report comparable values
    // per second.
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(Data().size()));
}
BENCHMARK(BM_NumberText)->Unit(benchmark::kMillisecond);

void BM_Snprintf15g(benchmark::State& State)
{
    std::string Out;
    char Buf[32];
    for (auto _ : State) {
        Out.clear();
        for (double X : Data()) {
            // A %.15g value fits in 32 bytes; "-9.99999999999999e-09" takes 21. N is the length
            // written, so the terminator is not appended.
            int N = std::snprintf(Buf, sizeof Buf, "%.15g", X);
            Out.append(Buf, size_t(N));
            Out += ',';
        }
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(Data().size()));
}
BENCHMARK(BM_Snprintf15g)->Unit(benchmark::kMillisecond);

} // namespace
