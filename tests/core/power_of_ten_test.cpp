/*
 * Checks powers of ten in the 80-bit format: PowerOfTen for the exact range 0 to 27 and
 * NearestPowerOfTen for 0 to 4932. Expected values come from a big-integer reference, which is
 * itself held to a few written-out constants. The exact powers are also rebuilt by repeated
 * multiplication, and exponents outside either range must throw EInvalidOp.
 */
#include "core/power_of_ten.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/reference/exact_power_of_ten.h"

namespace trelisca {
namespace {

// The reference's exponent belongs to the lowest significand bit, the format's to the highest, 63
// places up. For 10^0 that is 2^63 * 2^-63, which packs to exactly the bias.
Extended80 Packed(const reference::Binary64& x) {
    return {x.significand, static_cast<std::uint16_t>(Extended80Format::bias + 63 + x.exponent)};
}

// Against the exact decimal power rounded by a big-integer reference: every
// power the format holds, the exact ones (up to 10^27) among them.
TEST(NearestPowerOfTen, EveryFinitePowerIsTheExactPowerRoundedOnce) {
    constexpr int largestFinite = 4932;
    const std::vector<reference::Binary64> expected = reference::RoundedPowersOfTen(largestFinite);
    for (int k = 0; k <= largestFinite; ++k) {
        ASSERT_EQ(DebugString(NearestPowerOfTen(k)), DebugString(Packed(expected[static_cast<std::size_t>(k)])))
            << "10^" << k;
    }
    // The exact range goes through PowerOfTen as well, so both functions answer to the same
    // reference values.
    for (int k = 0; k <= 27; ++k) {
        EXPECT_EQ(DebugString(PowerOfTen(k)), DebugString(Packed(expected[static_cast<std::size_t>(k)]))) << "10^" << k;
    }
}

// Known roundings, which hold the reference to account as well.
TEST(NearestPowerOfTen, KnownRoundedPowers) {
    struct Case {
        int exponent;
        Extended80 power;
    };
    // Fields are in storage order here, significand first. 10^28 is the first inexact power: 5^28
    // needs 66 bits, two more than the significand has.
    const Case cases[] = {
        {28, {0x813F3978F8940984, 0x405C}},
        {38, {0x96769950B50D88F4, 0x407D}},
        {100, {0x924D692CA61BE758, 0x414B}},
        {4932, {0xD72CB2A95C7EF6CD, 0x7FFE}},  // the largest finite power
    };
    const std::vector<reference::Binary64> expected = reference::RoundedPowersOfTen(4932);
    for (const Case& c : cases) {
        EXPECT_EQ(DebugString(NearestPowerOfTen(c.exponent)), DebugString(c.power)) << "10^" << c.exponent;
        EXPECT_EQ(DebugString(Packed(expected[static_cast<std::size_t>(c.exponent)])), DebugString(c.power))
            << "reference 10^" << c.exponent;
    }
}

TEST(PowerOfTen, ExactUpTo27) {
    constexpr int one = Extended80Format::bias;
    constexpr std::uint64_t top = Extended80Format::integerBit;
    EXPECT_EQ(DebugString(PowerOfTen(0)), DebugString(Extended80{top, one}));
    // 10 is 1.25 * 2^3, hence 0xA000000000000000 with three added to the exponent.
    EXPECT_EQ(DebugString(PowerOfTen(1)), DebugString(Extended80{0xA000000000000000, one + 3}));
    // 10^27 = 5^27 * 2^27 with 5^27 = 0x6765C793FA10079D.
    EXPECT_EQ(DebugString(PowerOfTen(27)), DebugString(Extended80{0xCECB8F27F4200F3A, one + 89}));
    Extended80 power = PowerOfTen(0);
    for (int k = 1; k <= 27; ++k) {
        power = Multiply(power, ExtendedFromInt32(10));  // exact while 5^k fits 64 bits
        EXPECT_EQ(DebugString(PowerOfTen(k)), DebugString(power)) << "10^" << k;
    }
    // PowerOfTen refuses 28 rather than return a rounded value.
    EXPECT_THROW(PowerOfTen(-1), EInvalidOp);
    EXPECT_THROW(PowerOfTen(28), EInvalidOp);
}

TEST(NearestPowerOfTen, RefusesPowersTheFormatCannotHold) {
    EXPECT_THROW(NearestPowerOfTen(-1), EInvalidOp);
    // 10^4933 lies above the largest finite value, about 1.19 * 10^4932.
    EXPECT_THROW(NearestPowerOfTen(4933), EInvalidOp);
}

}  // namespace
}  // namespace trelisca
