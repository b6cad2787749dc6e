/*
 * Checks the shortcuts that add 1/d to a six-byte sum as a whole number of units of the sum's last
 * bit. The general extended arithmetic is the reference for that increment. The increment is in
 * turn the reference for the nearest-rounding shortcut and for the searches that find where a run
 * of denominators with the same increment ends. The random engines have fixed seeds, so a failing
 * draw comes up again on the next run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "core/binade_increment.h"
#include "core/extended80.h"
#include "core/real6.h"

namespace trelisca {
namespace {

constexpr std::uint64_t ImpliedBit = std::uint64_t{1} << 39;
constexpr std::uint64_t LargestDenominator = 4294967293;  // 2k - 1 for k = 2^31 - 1

// The positive six-byte real units * 2^(p-39), 2^39 <= units < 2^40.
Real6 FromUnits(int p, std::uint64_t units) {
    Real6 value;
    value.bytes[0] = static_cast<std::uint8_t>(p + 129);
    // The subtraction leaves bits 0 to 38, so bit 39, the sign bit at the top of byte 5, stays
    // clear. With p = 0 and units = 2^39 + 2^38 the bytes are 81 00 00 00 00 40, which is 1.5.
    std::uint64_t fraction = units - ImpliedBit;
    for (std::size_t i = 1; i < 6; ++i, fraction >>= 8) value.bytes[i] = static_cast<std::uint8_t>(fraction);
    return value;
}

std::uint64_t UnitsOf(const Real6& value) {
    std::uint64_t fraction = 0;
    for (std::size_t i = 6; i-- > 1;) fraction = (fraction << 8) | value.bytes[i];
    // The mask drops the sign bit, whose place the implied bit takes, so the result lies in the
    // range FromUnits accepts.
    return ImpliedBit | (fraction & (ImpliedBit - 1));
}

// What one step of the iterative sum does to the sum, with the general
// operations.
Real6 StepWithGeneralOperations(const Real6& sum, std::uint64_t d) {
    Real6 term;
    // The term is narrowed to six bytes before it is added, so the reference rounds the term twice
    // and then the sum. Adding 1/3 to 1 this way narrows the term's significand to AAAAAAAAAB and
    // raises the sum by 2AAAAAAAAB units.
    ExtendedToReal6(Reciprocal(ExtendedFromUint32(static_cast<std::uint32_t>(d))), term);
    Real6 result;
    ExtendedToReal6(Add(Real6ToExtended(sum), Real6ToExtended(term)), result);
    return result;
}

// An odd denominator of bit length b (2 <= b <= 32), as the sum meets them.
std::uint64_t RandomDenominator(std::mt19937_64& random, int b) {
    const std::uint64_t low = std::uint64_t{1} << (b - 1);
    // Setting the low bit cannot leave the block, because its last number, 2^b - 1, is odd. For b
    // = 2 the draws 2 and 3 both give 3.
    std::uint64_t d = (low + random() % low) | 1;
    if (d < 3) d = 3;
    if (d > LargestDenominator) d = LargestDenominator;
    return d;
}

TEST(BinadeIncrement, AddsWhatTheGeneralOperationsAdd) {
    std::mt19937_64 random(20261218);
    for (int p = 0; p <= 3; ++p) {
        for (int i = 0; i < 60000; ++i) {
            const int b = 2 + static_cast<int>(random() % 31);
            const std::uint64_t d = RandomDenominator(random, b);
            const std::uint64_t increment = BinadeIncrement(d, p);
            ASSERT_LT(increment, ImpliedBit) << "d = " << d << ", p = " << p;
            // Any sum in the binade that the step leaves inside it; sums at
            // the top of the binade are drawn as often as the rest.
            const std::uint64_t room = ImpliedBit - increment;
            // Every fourth draw takes one of the four highest sums allowed. The highest, 2^40 - 1
            // - increment, lands on 2^40 - 1, the last value before the exponent would change.
            const std::uint64_t units = ImpliedBit + (i % 4 == 0 ? room - 1 - random() % 4 : random() % room);
            const Real6 after = StepWithGeneralOperations(FromUnits(p, units), d);
            // The difference of units below means something only while both sums have the same
            // exponent.
            ASSERT_EQ(after.bytes[0], p + 129) << "d = " << d << ", p = " << p;
            ASSERT_EQ(UnitsOf(after) - units, increment) << "d = " << d << ", p = " << p << ", units = " << units;
        }
    }
}

TEST(NearestIncrement, AgreesWithTheFullChainBelowItsLimit) {
    std::mt19937_64 random(7);
    for (int p = 1; p <= 3; ++p) {
        const detail::NearestIncrement nearest(p);
        const std::uint64_t limit = detail::NearestIncrement::DenominatorLimit(p);
        for (std::uint64_t d = 3; d < (1u << 16); d += 2) {
            ASSERT_EQ(nearest.Increment(d), BinadeIncrement(d, p)) << "d = " << d << ", p = " << p;
        }
        for (int i = 0; i < 100000; ++i) {
            const std::uint64_t d = i == 0 ? limit - 1 : (random() % limit) | 1;
            ASSERT_EQ(nearest.Increment(d), BinadeIncrement(d, p)) << "d = " << d << ", p = " << p;
        }
    }
}

// The last denominator of a run: its largest odd d has the increment m or
// more, the next odd d less.
void ExpectRunEnd(std::uint64_t last, std::uint64_t m, std::uint64_t from, std::uint64_t to, int p) {
    // The increment does not grow with d, so the two odd neighbours settle where the run ends: for
    // last = 10 they are 9 and 11. Neighbours outside from..to are left unchecked.
    const std::uint64_t lastOdd = (last % 2 == 1) ? last : last - 1;
    if (lastOdd >= from && lastOdd <= to) {
        EXPECT_GE(BinadeIncrement(lastOdd, p), m) << "d = " << lastOdd << ", m = " << m << ", p = " << p;
    }
    if (lastOdd + 2 >= from && lastOdd + 2 <= to) {
        EXPECT_LT(BinadeIncrement(lastOdd + 2, p), m) << "d = " << lastOdd + 2 << ", m = " << m << ", p = " << p;
    }
}

TEST(NearestIncrement, RunsEndWhereTheIncrementDrops) {
    std::mt19937_64 random(11);
    for (int p = 1; p <= 3; ++p) {
        const detail::NearestIncrement nearest(p);
        const std::uint64_t limit = detail::NearestIncrement::DenominatorLimit(p);
        for (int i = 0; i < 20000; ++i) {
            const std::uint64_t d = (3 + random() % (limit - 3)) | 1;
            const std::uint64_t m = nearest.Increment(d);
            const std::uint64_t last = nearest.LastDenominator(m);
            ASSERT_GE(last, d);
            ExpectRunEnd(last, m, 3, limit - 1, p);
            // The increment at d is exactly m, so the run for m + 1 must stop before d.
            EXPECT_LT(nearest.LastDenominator(m + 1), d) << "d = " << d << ", p = " << p;
        }
    }
}

TEST(LastDenominatorWithIncrement, EndsEachRunOfTheFullChain) {
    std::mt19937_64 random(13);
    for (int p = 0; p <= 3; ++p) {
        for (int b = 2; b <= 32; ++b) {
            const std::uint64_t from = (std::uint64_t{1} << (b - 1)) | 1;
            const std::uint64_t to = std::min<std::uint64_t>((std::uint64_t{1} << b) - 1, LargestDenominator);
            for (int i = 0; i < 500; ++i) {
                const std::uint64_t d = i == 0 ? from : i == 1 ? to : RandomDenominator(random, b);
                const std::uint64_t m = BinadeIncrement(d, p);
                const std::uint64_t last = LastDenominatorWithIncrement(m, b, p);
                ASSERT_GE(last, d) << "d = " << d << ", b = " << b << ", p = " << p;
                // The result may be even and may lie one past the block's last odd number: for b =
                // 2 that allows 4.
                ASSERT_LE(last, std::uint64_t{1} << b);
                ExpectRunEnd(last, m, from, to, p);
                EXPECT_LT(LastDenominatorWithIncrement(m + 1, b, p), d) << "d = " << d << ", p = " << p;
            }
            // An increment above every one of the block: no denominator.
            EXPECT_LT(LastDenominatorWithIncrement(BinadeIncrement(from, p) + 1, b, p), from);
        }
    }
}

}  // namespace
}  // namespace trelisca
