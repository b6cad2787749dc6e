/*
 * Checks the sum 1 + 1/3 + 1/5 + ... as six-byte reals, byte for byte. A table of fixed results
 * covers small, negative and large n. Literal term-by-term sums then follow the recursive and the
 * iterative form, and those literal sums are themselves checked by running them on the hardware
 * and on the emulation side by side. The literal objects keep their sum between calls, so a loop
 * must add the next term before it compares.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/errors.h"
#include "core/expected_loops.h"
#include "tests/core/fast_form_checkpoints.h"
#include "tests/reference/literal_sums.h"

namespace trelisca {
namespace {

using testing::CheckpointReport;
using testing::CompareFastFormAlongLiteralPass;
using testing::LiteralBackend;
using testing::LiteralIterativeSum;
using testing::LiteralRecursiveRuleSum;
using testing::LongDoubleIsExtended80;

Real6 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5) {
    return Real6{{b0, b1, b2, b3, b4, b5}};
}

// The function pointer lets one table hold the dispatching function and both of its forms, and
// form only labels a failure.
struct ResultCase {
    const char* form;
    Real6 (*sum)(std::int32_t);
    std::int32_t n;
    Real6 expected;
};

TEST(ExpectedKnots, GivesTheKnownResults) {
    // The first byte is the exponent plus 129, and the top bit of the last byte is the sign. So 83
    // 00 00 00 00 A0 is -(1.25 * 2^2) = -5: for a negative n, ExpectedKnots returns n itself, and
    // so does the recursive form at -1. The iterative form has no terms to add there and returns
    // zero.
    const ResultCase cases[] = {
        {"ExpectedKnots", ExpectedKnots, std::numeric_limits<std::int32_t>::min(),
         Bytes(0xA0, 0x00, 0x00, 0x00, 0x00, 0x80)},
        {"ExpectedKnots", ExpectedKnots, -5, Bytes(0x83, 0x00, 0x00, 0x00, 0x00, 0xA0)},
        {"ExpectedKnots", ExpectedKnots, 0, Bytes(0x00, 0x00, 0x00, 0x00, 0x00, 0x00)},
        {"ExpectedKnots", ExpectedKnots, 1, Bytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x00)},
        {"ExpectedKnots", ExpectedKnots, 2, Bytes(0x81, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A)},
        {"ExpectedKnots", ExpectedKnots, 3, Bytes(0x81, 0x45, 0x44, 0x44, 0x44, 0x44)},
        {"ExpectedKnots", ExpectedKnots, 10, Bytes(0x82, 0x04, 0x34, 0x42, 0x87, 0x08)},
        {"ExpectedKnots", ExpectedKnots, 100, Bytes(0x82, 0xFB, 0x94, 0xA9, 0x32, 0x52)},
        {"ExpectedKnots", ExpectedKnots, 1000, Bytes(0x83, 0xA8, 0xEE, 0xB3, 0xF0, 0x0D)},
        {"ExpectedKnots", ExpectedKnots, 30000, Bytes(0x83, 0xAA, 0xD5, 0x01, 0x5C, 0x44)},
        {"ExpectedKnots", ExpectedKnots, 30001, Bytes(0x83, 0x5D, 0xC9, 0x24, 0x5C, 0x44)},
        {"ExpectedKnots", ExpectedKnots, 100000, Bytes(0x83, 0x4F, 0xD2, 0x7A, 0x9F, 0x57)},
        {"ExpectedKnots", ExpectedKnots, 1000000, Bytes(0x83, 0xA4, 0x48, 0xDE, 0x76, 0x7C)},
        {"ExpectedKnots", ExpectedKnots, 10000000, Bytes(0x84, 0x31, 0xDF, 0x20, 0xA7, 0x10)},
        {"ExpectedKnots", ExpectedKnots, 100000000, Bytes(0x84, 0x21, 0xC8, 0xD2, 0x12, 0x23)},
        // Both forms give the same bytes at the threshold.
        {"ExpectedKnotsIterative", ExpectedKnotsIterative, 30000, Bytes(0x83, 0xAA, 0xD5, 0x01, 0x5C, 0x44)},
        {"ExpectedKnotsIterative", ExpectedKnotsIterative, 1, Bytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x00)},
        {"ExpectedKnotsIterative", ExpectedKnotsIterative, 0, Bytes(0x00, 0x00, 0x00, 0x00, 0x00, 0x00)},
        {"ExpectedKnotsIterative", ExpectedKnotsIterative, -7, Bytes(0x00, 0x00, 0x00, 0x00, 0x00, 0x00)},
        {"ExpectedKnotsRecursive", ExpectedKnotsRecursive, -1, Bytes(0x81, 0x00, 0x00, 0x00, 0x00, 0x80)},
    };
    for (const ResultCase& c : cases) {
        EXPECT_EQ(DebugString(c.sum(c.n)), DebugString(c.expected)) << c.form << "(" << c.n << ")";
    }
}

TEST(ExpectedKnotsRecursive, RefusesDepthsBeyondItsLimit) {
    // The first depth past the limit fixes the boundary, and the largest n shows that the refusal
    // holds far beyond it. The limit itself must still work, and the next test compares it.
    EXPECT_THROW(ExpectedKnotsRecursive(RecursionLimit + 1), EStackOverflow);
    EXPECT_THROW(ExpectedKnotsRecursive(std::numeric_limits<std::int32_t>::max()), EStackOverflow);
}

TEST(ExpectedKnotsRecursive, FollowsItsRuleTermByTerm) {
    LiteralRecursiveRuleSum literal;
    int compared = 0;
    while (literal.terms() < RecursionLimit) {
        literal.AddNextTerm();
        const std::int32_t n = literal.terms();
        // The literal sum grows by one term per round, while a recursive call has to go through
        // all n levels again, so larger n are thinned out: 303 is compared, 301 is not. The last
        // condition keeps the deepest permitted recursion in the test whatever its remainder.
        if (n > 300 && n % 101 != 0 && n != RecursionLimit) continue;
        ASSERT_EQ(DebugString(ExpectedKnotsRecursive(n)), DebugString(literal.sum())) << "n = " << n;
        ++compared;
    }
    // The first 300 values alone do not satisfy this, so a much smaller limit would fail here
    // instead of passing with little compared.
    EXPECT_GT(compared, 500);
}

// Every n up to 50000: the first terms, the crossings of the sum past 2 and 4
// and a long stretch of terms added one by one.
TEST(ExpectedKnotsIterative, EqualsTheLiteralLoopForEveryNUpTo50000) {
    // One literal object serves the whole loop, so the reference costs a single addition per n.
    LiteralIterativeSum literal;
    while (literal.terms() < 50000) {
        literal.AddNextTerm();
        const auto n = static_cast<std::int32_t>(literal.terms());
        ASSERT_EQ(DebugString(ExpectedKnotsIterative(n)), DebugString(literal.sum())) << "n = " << n;
    }
}

// Where the fast form changes its way of adding: single terms to runs, the
// nearest shortcut to the full rounding chain, each bit length of the
// denominator, and every binade crossing of the sum, plus a prime stride.
TEST(ExpectedKnotsIterative, EqualsTheLiteralLoopOverTheFirst20MillionTerms) {
    constexpr std::uint32_t last = 20'000'000;
    // 19997 goes into 20 million 1000 times, so the stride supplies about as many comparisons as
    // the count below asks for.
    constexpr std::uint32_t stride = 19'997;
    const CheckpointReport report = CompareFastFormAlongLiteralPass(last, stride);
    // The sum passes 2, 4 and 8 on the way.
    EXPECT_EQ(report.crossings.size(), 4u);
    EXPECT_GT(report.compared, 1000);
}

// The two ways the literal loops run agree: the hardware pass checks the
// emulated one, which is the reference where there is no such hardware.
TEST(LiteralSums, HardwareAndEmulatedPassesAgree) {
    if (!LongDoubleIsExtended80()) {
        GTEST_SKIP() << "long double is not the 80-bit format here, so the literal loops have only the emulated pass";
    }
    LiteralIterativeSum hardware(LiteralBackend::Hardware);
    LiteralIterativeSum emulated(LiteralBackend::Emulated);
    while (hardware.terms() < 2'000'000) {
        hardware.AddNextTerm();
        emulated.AddNextTerm();
        // Exponent bytes that differ force a comparison at once, so such a split is reported at
        // the n where it appears and not at the next multiple of 997.
        const bool crossed = hardware.exponentByte() != emulated.exponentByte();
        if (crossed || hardware.terms() % 997 == 0 || hardware.terms() < 100) {
            ASSERT_EQ(DebugString(hardware.sum()), DebugString(emulated.sum()))
                << "iterative, n = " << hardware.terms();
        }
    }
    // The rule's pass ends at RecursionLimit, short enough to compare the two sums after every
    // term.
    LiteralRecursiveRuleSum hardwareRule(LiteralBackend::Hardware);
    LiteralRecursiveRuleSum emulatedRule(LiteralBackend::Emulated);
    while (hardwareRule.terms() < RecursionLimit) {
        hardwareRule.AddNextTerm();
        emulatedRule.AddNextTerm();
        ASSERT_EQ(DebugString(hardwareRule.sum()), DebugString(emulatedRule.sum()))
            << "rule, n = " << hardwareRule.terms();
    }
}

}  // namespace
}  // namespace trelisca
