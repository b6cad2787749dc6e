// Cost of the operations one term of the loop sums pays: an integer load, the
// reciprocal, the addition and the two six-byte conversions.
#include <benchmark/benchmark.h>

#include "core/extended80.h"
#include "core/power_of_ten.h"
#include "core/real6.h"

namespace trelisca {
namespace {

void BM_LoadAndReciprocal(benchmark::State& state) {
    std::uint32_t d = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Reciprocal(ExtendedFromUint32(d)));
        d += 2;
    }
}
BENCHMARK(BM_LoadAndReciprocal);

void BM_Add(benchmark::State& state) {
    Extended80 sum = ExtendedFromInt32(1);
    const Extended80 term = Reciprocal(ExtendedFromUint32(3000001));
    for (auto _ : state) {
        sum = Add(sum, term);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Add);

void BM_Multiply(benchmark::State& state) {
    const Extended80 a = Reciprocal(ExtendedFromUint32(3));
    Extended80 b = PowerOfTen(17);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Multiply(a, b));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Multiply);

void BM_Real6RoundTrip(benchmark::State& state) {
    Extended80 x = Reciprocal(ExtendedFromUint32(7));
    Real6 narrowed;
    for (auto _ : state) {
        ExtendedToReal6(x, narrowed);
        x = Real6ToExtended(narrowed);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_Real6RoundTrip);

// One term of the iterative sum, end to end.
void BM_IterativeTerm(benchmark::State& state) {
    Real6 sum{};
    std::uint32_t d = 1;
    for (auto _ : state) {
        Real6 term;
        ExtendedToReal6(Reciprocal(ExtendedFromUint32(d)), term);
        ExtendedToReal6(Add(Real6ToExtended(sum), Real6ToExtended(term)), sum);
        d += 2;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IterativeTerm);

}  // namespace
}  // namespace trelisca
