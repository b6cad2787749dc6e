// One literal pass over every term up to the largest n, about 2^31 steps of
// the general operations (a minute or two in a release build), with the fast
// iterative form compared along the way.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "core/expected_loops.h"
#include "tests/core/literal_sums.h"

namespace trelisca {
namespace {

TEST(ExpectedKnotsIterativeLong, EqualsTheLiteralLoopUpToTheLargestN) {
    constexpr auto last = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    constexpr std::uint32_t stride = 1'431'659;  // prime, about 1500 checkpoints
    // From here on 2k - 1 no longer fits a signed 32-bit integer.
    constexpr std::uint32_t firstUnsignedDenominator = 1'073'741'825;

    testing::LiteralIterativeSum literal;
    std::uint8_t exponent = 0;
    std::uint32_t lastCrossing = 0;
    int compared = 0;
    auto compare = [&](std::uint32_t n, const Real6& expected) {
        ASSERT_EQ(DebugString(ExpectedKnotsIterative(static_cast<std::int32_t>(n))), DebugString(expected))
            << "n = " << n;
        ++compared;
    };
    while (literal.terms() < last) {
        const Real6 before = literal.sum();
        literal.AddNextTerm();
        const std::uint32_t n = literal.terms();
        const bool crossed = literal.sum().bytes[0] != exponent;
        if (crossed) {
            exponent = literal.sum().bytes[0];
            lastCrossing = n;
            compare(n - 1, before);
            if (::testing::Test::HasFatalFailure()) return;
        }
        const bool boundary = std::has_single_bit(n) || std::has_single_bit(n - 1) || std::has_single_bit(n + 1);
        if (n % stride == 0 || boundary || crossed || n - lastCrossing == 1 || n == firstUnsignedDenominator ||
            n == last) {
            compare(n, literal.sum());
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace trelisca
