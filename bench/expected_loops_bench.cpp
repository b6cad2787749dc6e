// ExpectedKnots beside its peer, the literal term-by-term loop on the x87
// unit (bench/x87_literal_loop.h, x86-64 only), at the same n in one run.
// Goals: at every n ExpectedKnots is at least three times faster than the
// peer and takes at most 1 ms.
//
// With --sweep the program instead times both over a few hundred n (log-spaced,
// plus every binade crossing of either form) and prints one line per n and
// the slowest n; the peer is timed directly up to SweepPeerDirectLimit terms
// and estimated from its cost per term above.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "bench/x87_literal_loop.h"
#include "core/expected_loops.h"

namespace {

using trelisca::ExpectedKnots;

constexpr std::int64_t ListedN[] = {1000, 30000, 30001, 1'000'000, 1'200'000, 100'000'000, 2'147'483'647};

void BM_ExpectedKnots(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ExpectedKnots(n));
}

#if defined(__x86_64__)
void BM_X87LiteralLoop(benchmark::State& state) {
    using namespace trelisca::bench;
    const auto n = static_cast<std::int32_t>(state.range(0));
    // The bytes are checked where that costs seconds, not a minute.
    if (n <= 100'000'000 && ToReal6(X87LiteralSum(n)) != ExpectedKnots(n)) {
        state.SkipWithError("the peer gives other bytes");
    }
    for (auto _ : state) benchmark::DoNotOptimize(X87LiteralSum(n));
    state.counters["ns_per_term"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
#endif

// Side by side, in the order of the listed n; the peer's 2^31 - 1 terms take
// about a minute, so it runs once there.
void RegisterListed() {
    for (const std::int64_t n : ListedN) {
        benchmark::RegisterBenchmark("BM_ExpectedKnots", BM_ExpectedKnots)->Arg(n)->Unit(benchmark::kMillisecond);
#if defined(__x86_64__)
        auto* peer = benchmark::RegisterBenchmark("BM_X87LiteralLoop", BM_X87LiteralLoop);
        peer->Arg(n)->Unit(benchmark::kMillisecond);
        if (n >= 100'000'000) peer->Iterations(1);
#endif
    }
}

// The best of a few timings of f, in nanoseconds per call: the least
// disturbed one. Short calls are timed in batches long enough for the
// clock's own cost to vanish.
template <class F>
double BestNanoseconds(F&& f, double budgetNs) {
    using Clock = std::chrono::steady_clock;
    const auto timeBatch = [&f](int calls) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) f();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    const double once = timeBatch(1);
    const int calls = once >= 100'000 ? 1 : static_cast<int>(100'000 / std::max(once, 10.0)) + 1;
    double best = 1e300;
    double spent = 0;
    for (int round = 0; round < 50 && (round < 3 || spent < budgetNs); ++round) {
        const double ns = timeBatch(calls);
        best = std::min(best, ns / calls);
        spent += ns;
    }
    return best;
}

// The first n whose result has a larger exponent byte than that of n - 1,
// searched in [low, high] of one form.
std::set<std::int32_t> BinadeCrossings(std::int32_t low, std::int32_t high) {
    std::set<std::int32_t> crossings;
    std::int32_t from = low;
    while (from < high) {
        const auto exponent = ExpectedKnots(from).bytes[0];
        if (ExpectedKnots(high).bytes[0] == exponent) break;
        std::int32_t a = from, b = high;  // exponent(a) == exponent, exponent(b) larger
        while (b - a > 1) {
            const std::int32_t mid = a + (b - a) / 2;
            (ExpectedKnots(mid).bytes[0] == exponent ? a : b) = mid;
        }
        crossings.insert(b);
        from = b;
    }
    return crossings;
}

int Sweep() {
    constexpr std::int64_t SweepPeerDirectLimit = 10'000'000;
    std::set<std::int32_t> ns;
    for (int i = 0; i <= 300; ++i)
        ns.insert(static_cast<std::int32_t>(std::llround(std::pow(2147483647.0, i / 300.0))));
    for (const std::int32_t n : BinadeCrossings(2, trelisca::RecursionLimit)) ns.insert({n - 1, n});
    for (const std::int32_t n : BinadeCrossings(trelisca::RecursionLimit + 1, 2147483647)) ns.insert({n - 1, n});
    for (const std::int64_t n : ListedN) ns.insert(static_cast<std::int32_t>(n));

    double peerNsPerTerm = 0;
    std::printf("%12s %16s %16s %8s\n", "n", "ExpectedKnots", "x87 loop", "ratio");
    double slowestNs = 0;
    std::int32_t slowestN = 0;
    double leastRatio = 1e300;
    std::int32_t leastRatioN = 0;
    for (const std::int32_t n : ns) {
        const double oursNs = BestNanoseconds([n] { benchmark::DoNotOptimize(ExpectedKnots(n)); }, 2e7);
        double peerNs = 0;
        bool estimated = false;
#if defined(__x86_64__)
        if (n <= SweepPeerDirectLimit) {
            peerNs = BestNanoseconds([n] { benchmark::DoNotOptimize(trelisca::bench::X87LiteralSum(n)); }, 2e7);
            if (n > trelisca::RecursionLimit) peerNsPerTerm = peerNs / n;
        } else {
            peerNs = peerNsPerTerm * n;
            estimated = true;
        }
#endif
        const double ratio = peerNs / oursNs;
        std::printf("%12d %13.3f us %13.3f us%s %7.1fx\n", n, oursNs * 1e-3, peerNs * 1e-3, estimated ? "*" : " ",
                    ratio);
        if (oursNs > slowestNs) slowestNs = oursNs, slowestN = n;
        if (n > 1 && ratio < leastRatio) leastRatio = ratio, leastRatioN = n;
    }
    std::printf("slowest: n = %d, %.3f ms; least ratio: n = %d, %.1fx (* estimated from the cost per term)\n", slowestN,
                slowestNs * 1e-6, leastRatioN, leastRatio);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sweep") == 0) return Sweep();
    }
    RegisterListed();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
