// The recursion's integer step against the general operations it stands in
// for: AddReciprocal, the 64-bit reciprocal added and the sum narrowed.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "core/expected_loops.h"
#include "core/real6.h"
#include "core/sum_steps.h"

namespace trelisca {
namespace {

Real6 FastStep(const Real6& sum, std::uint32_t d) { return Real6FromWord(AddReciprocalInBinade(Real6Word(sum), d)); }

// Sums of binades 0 to 3, a quarter of them within a few increments of the
// top of their binade, where the step carries the sum into the next one.
TEST(AddReciprocalInBinade, AddsWhatTheGeneralOperationsAdd) {
    std::mt19937_64 random(30000);
    for (int p = 0; p <= 3; ++p) {
        for (std::uint32_t d = 3; d <= 60001; d += 2) {
            const std::uint64_t nearTop = Real6ImpliedBit * 2 - 1 - random() % ((std::uint64_t{1} << (39 - p)) / d + 3);
            const std::uint64_t units = d % 8 == 1 ? nearTop : Real6ImpliedBit + random() % Real6ImpliedBit;
            const Real6 sum = FromUnits({p, units});
            ASSERT_EQ(DebugString(FastStep(sum, d)), DebugString(AddReciprocal(sum, d)))
                << "d = " << d << ", sum = " << DebugString(sum);
        }
    }
    // The rest of its range of d, and every binade up to 2^40, near the top
    // of the binade half of the time.
    for (int i = 0; i < 200000; ++i) {
        const int p = static_cast<int>(random() % 41);
        const auto d = static_cast<std::uint32_t>(3 + random() % (InBinadeDenominatorLimit - 2)) | 1;
        const std::uint64_t below = i % 2 == 0 ? random() % 4 : random() % Real6ImpliedBit;
        const Real6 sum = FromUnits({p, 2 * Real6ImpliedBit - 1 - below});
        ASSERT_EQ(DebugString(FastStep(sum, d)), DebugString(AddReciprocal(sum, d)))
            << "d = " << d << ", sum = " << DebugString(sum);
    }
}

// Sums outside the binades the shortcut covers: zero, negative, below 1.
TEST(AddReciprocalInBinade, LeavesOtherSumsToTheGeneralOperations) {
    Real6 negative;
    ExtendedToReal6(ExtendedFromInt32(-5), negative);
    const Real6 cases[] = {Real6{}, negative, FromUnits({-1, Real6ImpliedBit + 12345}),
                           FromUnits({-30, Real6ImpliedBit})};
    for (const Real6& sum : cases) {
        for (std::uint32_t d : {3u, 59999u, InBinadeDenominatorLimit}) {
            EXPECT_EQ(DebugString(FastStep(sum, d)), DebugString(AddReciprocal(sum, d)))
                << "d = " << d << ", sum = " << DebugString(sum);
        }
    }
}

// The innermost level's value, written straight into the layout, against
// the integer loaded and narrowed by the general operations.
TEST(NarrowedInteger, EqualsTheLoadedIntegerNarrowed) {
    std::mt19937 random(2);
    std::vector<std::int32_t> cases = {0, 1, -1, 2, 3, -5, 255, 256, 1 << 30, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    for (int i = 0; i < 10000; ++i) cases.push_back(static_cast<std::int32_t>(random()) >> (i % 31));
    for (const std::int32_t n : cases) {
        Real6 general;
        ExtendedToReal6(ExtendedFromInt32(n), general);
        ASSERT_EQ(DebugString(NarrowedInteger(n)), DebugString(general)) << "n = " << n;
    }
}

// Each level of the recursion applies the step to the sum of the levels
// below it, so the recursion equals its rule at every n <= RecursionLimit
// when the step does at every partial sum of the rule. The rule here is
// walked with the general operations alone.
TEST(ExpectedKnotsRecursive, EqualsItsRuleAtEveryN) {
    Real6 rule;
    ExtendedToReal6(ExtendedFromInt32(1), rule);
    for (std::int32_t n = 2; n <= RecursionLimit; ++n) {
        const auto d = static_cast<std::uint32_t>(2 * n - 1);
        const Real6 next = AddReciprocal(rule, d);
        ASSERT_EQ(DebugString(FastStep(rule, d)), DebugString(next)) << "n = " << n;
        rule = next;
    }
    EXPECT_EQ(DebugString(ExpectedKnotsRecursive(RecursionLimit)), DebugString(rule));
}

}  // namespace
}  // namespace trelisca
