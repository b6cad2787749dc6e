#include "core/expected_loops.h"

#include "core/errors.h"
#include "core/extended80.h"
#include "core/sum_steps.h"

namespace trelisca {

namespace {

// One level per term. The frame holds little more than n and the return
// link: the arithmetic of the level runs in AddReciprocal, whose frame is gone
// again before the level returns, so 30000 levels stay small.
Real6 SumRecursively(std::int32_t n) {
    if (n < 2) {
        Real6 itself;
        ExtendedToReal6(ExtendedFromInt32(n), itself);
        return itself;
    }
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
    return SumRecursively(n);
}

}  // namespace trelisca
