// One literal pass of the iterative sum with the fast form compared along the
// way: at every n where the fast form changes its way of adding (each binade
// crossing of the sum and the n on either side of it, each power-of-two
// boundary of the denominators' bit length), at every stride-th n, at the
// n listed in alsoAt, and at the last n.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/expected_loops.h"
#include "tests/reference/literal_sums.h"

namespace trelisca::testing {

struct CheckpointReport {
    int compared = 0;
    std::vector<std::uint32_t> crossings;  // the first n of each new binade
};

// Stops at the first mismatch, which it reports as a test failure.
inline CheckpointReport CompareFastFormAlongLiteralPass(std::uint32_t last, std::uint32_t stride,
                                                        std::initializer_list<std::uint32_t> alsoAt = {}) {
    CheckpointReport report;
    auto compare = [&](std::uint32_t n, const Real6& expected) {
        const Real6 fast = ExpectedKnotsIterative(static_cast<std::int32_t>(n));
        EXPECT_EQ(DebugString(fast), DebugString(expected)) << "n = " << n;
        ++report.compared;
        return fast == expected;
    };
    LiteralIterativeSum literal;
    std::uint8_t exponent = 0;
    std::uint32_t untilStride = stride;  // counts down instead of n % stride, which would cost a division a term
    while (literal.terms() < last) {
        const LiteralIterativeSum before = literal;  // a few bytes; its sum is read only at a crossing
        literal.AddNextTerm();
        const std::uint32_t n = literal.terms();
        const bool crossed = literal.exponentByte() != exponent;
        if (crossed) {
            exponent = literal.exponentByte();
            report.crossings.push_back(n);
            // The last n whose sum stays in the binade just left.
            if (!compare(n - 1, before.sum())) return report;
        }
        // n = 2^j and 2^j + 1 end and begin the denominators of one bit length.
        const bool boundary = std::has_single_bit(n) || std::has_single_bit(n - 1) || std::has_single_bit(n + 1);
        const bool afterCrossing = !report.crossings.empty() && n - report.crossings.back() <= 1;
        const bool listed = std::find(alsoAt.begin(), alsoAt.end(), n) != alsoAt.end();
        const bool strideReached = --untilStride == 0;
        if (strideReached) untilStride = stride;
        if (strideReached || boundary || afterCrossing || listed || n == last) {
            if (!compare(n, literal.sum())) return report;
        }
    }
    return report;
}

}  // namespace trelisca::testing
