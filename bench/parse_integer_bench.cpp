/*
 * Times ParseInteger on short valid texts, on a zero-padded number of growing length, and on a
 * rejected text, where throwing and catching the error is part of the measured cost.
 */
#include "text/parse_integer.h"

#include <benchmark/benchmark.h>

#include <string>

#include "core/errors.h"

namespace trelisca {
namespace {

void BM_ParseShortText(benchmark::State& state, const char* text) {
    for (auto _ : state) benchmark::DoNotOptimize(ParseInteger(text));
}
BENCHMARK_CAPTURE(BM_ParseShortText, decimal, "  2147483647");
BENCHMARK_CAPTURE(BM_ParseShortText, hexadecimal, "$7FFFFFFF");

// Throughput over a long run of leading zeros: the parser should stay linear.
void BM_ParseLongText(benchmark::State& state) {
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)), '0') + "5";
    for (auto _ : state) benchmark::DoNotOptimize(ParseInteger(text));
    // Total bytes over all iterations give a bytes-per-second rate, which stays roughly level
    // across lengths while parsing is linear.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
// The default multiplier of 8 gives 1024, 8192, 65536, 524288 and 4194304 zeros, then the upper
// bound 10485760.
BENCHMARK(BM_ParseLongText)->Range(1 << 10, 10 << 20);

void BM_RejectShortText(benchmark::State& state) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(ParseInteger("42 "));
        } catch (const EConvertError& error) {
            benchmark::DoNotOptimize(error.Message().size());
        }
    }
}
BENCHMARK(BM_RejectShortText);

}  // namespace
}  // namespace trelisca

BENCHMARK_MAIN();
