// Cost of writing one result (precision 12, 3 decimals), of the rare paths
// through powers beyond 10^27, and of reading the locale settings.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "text/format_fixed.h"
#include "text/format_settings.h"

namespace trelisca {
namespace {

void BM_FormatProgramResult(benchmark::State& state) {
    const Extended80 resultN1000{0x8DF0B3EEA8000000, 0x4001};  // 4.43563267338322475...
    for (auto _ : state) benchmark::DoNotOptimize(FormatFixed(resultN1000, 12, 3));
}
BENCHMARK(BM_FormatProgramResult);

void BM_FormatLargestNegativeInteger(benchmark::State& state) {
    const Extended80 value = ExtendedFromInt32(-2147483647 - 1);
    for (auto _ : state) benchmark::DoNotOptimize(FormatFixed(value, 12, 3));
}
BENCHMARK(BM_FormatLargestNegativeInteger);

// The slowest finite values: the power of ten is made as a big integer.
void BM_FormatExtremes(benchmark::State& state) {
    const Extended80 largest{0xFFFFFFFFFFFFFFFF, 0x7FFE};
    const Extended80 smallest{0x8000000000000000, 0x0001};
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFixed(largest, 18, 3));
        benchmark::DoNotOptimize(FormatFixed(smallest, 18, 18));
    }
}
BENCHMARK(BM_FormatExtremes);

void BM_ReadFormatSettings(benchmark::State& state) {
    for (auto _ : state) ReadFormatSettings("/");
}
BENCHMARK(BM_ReadFormatSettings);

}  // namespace
}  // namespace trelisca

BENCHMARK_MAIN();
