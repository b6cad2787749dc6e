// ExpectedKnots at the sizes the window recommends and beyond, and the
// literal term-by-term loop for the ratio. ExpectedKnots must return within
// 5 ms for every n; its cost grows with n, so the largest n is the worst.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/expected_loops.h"
#include "tests/reference/literal_sums.h"

namespace {

void BM_ExpectedKnots(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(trelisca::ExpectedKnots(n));
}
BENCHMARK(BM_ExpectedKnots)
    ->Arg(30000)
    ->Arg(1'000'000)
    ->Arg(1'250'000)  // about where the sum passes 8
    ->Arg(100'000'000)
    ->Arg(2'147'483'647)
    ->Unit(benchmark::kMillisecond);

void BM_LiteralLoop(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        trelisca::testing::LiteralIterativeSum literal;
        while (literal.terms() < n) literal.AddNextTerm();
        benchmark::DoNotOptimize(literal.sum());
    }
    state.counters["ns_per_term"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_LiteralLoop)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
