#include "core/expected_loops.h"

#include "core/errors.h"
#include "core/stack_reserve.h"
#include "core/sum_steps.h"

namespace trelisca {

namespace {

// One level per term. The frame holds little more than n and the return
// link: the arithmetic runs in functions of another file, whose frames are
// gone again before the next level starts, and no local lives in memory, so
// even sanitizer builds give it no guard zones. Not inlined into itself,
// which would merge levels into larger frames.
[[gnu::noinline]] Real6 SumRecursively(std::int32_t n) {
    if (n < 2) return NarrowedInteger(n);
    // 2n - 1 <= 59999: no overflow.
    return AddReciprocal(SumRecursively(n - 1), static_cast<std::uint32_t>(2 * n - 1));
}

}  // namespace

Real6 ExpectedKnots(std::int32_t n) {
    if (n > RecursionLimit) return ExpectedKnotsIterative(n);
    return ExpectedKnotsRecursive(n);
}

Real6 ExpectedKnotsRecursive(std::int32_t n) {
    if (n > RecursionLimit) throw EStackOverflow();
    // Off the process's stack, whose limit the user sets.
    return RunOnReservedStack([n] { return SumRecursively(n); });
}

}  // namespace trelisca
