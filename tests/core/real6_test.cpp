/*
 * Checks the conversions between the 80-bit extended format and the six-byte Real6 in both
 * directions, comparing results as DebugString text so that a failure shows the values. Tables of
 * fixed bytes pin down the conversions and, for narrowing, the second implementation in the
 * reference namespace as well. That namespace then supplies the expected results for a sweep over
 * exponent fields and for seeded random patterns. The last test chains widening and narrowing to
 * show that they undo each other.
 */
#include "core/real6.h"

#include <gtest/gtest.h>

#include <random>

#include "core/errors.h"
#include "tests/reference/real6_conversions.h"

namespace trelisca {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

// value = significand / 2^63 * 2^(E - 16383)
constexpr Extended80 Make(bool negative, int biasedExponent, std::uint64_t significand) {
    // The sign is bit 15 above a 15-bit exponent field, so Make(true, One, s) stores 0x8000 |
    // 0x3FFF = 0xBFFF; a biasedExponent above 0x7FFF would run into the sign.
    return {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biasedExponent)};
}
constexpr int One = 16383;

struct NarrowCase {
    const char* name;
    Extended80 value;
    Bytes expected;
};

TEST(ExtendedToReal6, NarrowsTableValues) {
    // Byte 0 is the exponent with bias 129, and the top bit of byte 5 holds the sign in place of
    // the significand's leading 1. For -5 = -1.25 * 2^2 that gives 129 + 2 = 0x83 and 0x80 | 0x20
    // = 0xA0. Narrowing keeps the upper 40 bits, and a dropped part of 0x800000 or more rounds up:
    // 1/3 drops 0xAAAAAB, so its lowest kept byte goes from 0xAA to 0xAB.
    const NarrowCase cases[] = {
        {"1", ExtendedFromInt32(1), {0x81, 0, 0, 0, 0, 0}},
        {"-1", ExtendedFromInt32(-1), {0x81, 0, 0, 0, 0, 0x80}},
        {"0.5", Make(false, One - 1, 0x8000000000000000), {0x80, 0, 0, 0, 0, 0}},
        {"3", ExtendedFromInt32(3), {0x82, 0, 0, 0, 0, 0x40}},
        {"-5", ExtendedFromInt32(-5), {0x83, 0, 0, 0, 0, 0xA0}},
        {"10", ExtendedFromInt32(10), {0x84, 0, 0, 0, 0, 0x20}},
        {"2^31-1", ExtendedFromInt32(2147483647), {0x9F, 0x00, 0xFE, 0xFF, 0xFF, 0x7F}},
        {"-2^31", ExtendedFromInt32(-2147483647 - 1), {0xA0, 0, 0, 0, 0, 0x80}},
        {"2^32-3", ExtendedFromUint32(4294967293u), {0xA0, 0x00, 0xFD, 0xFF, 0xFF, 0x7F}},
        {"1/3", Make(false, One - 2, 0xAAAAAAAAAAAAAAAB), {0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}},
        {"1/10", Make(false, One - 4, 0xCCCCCCCCCCCCCCCD), {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
        {"1+2^-40 tie goes away from zero", Make(false, One, 0x8000000000800000), {0x81, 0x01, 0, 0, 0, 0}},
        {"-(1+2^-40)", Make(true, One, 0x8000000000800000), {0x81, 0x01, 0, 0, 0, 0x80}},
        {"1+2^-40-2^-63 just below the tie", Make(false, One, 0x80000000007FFFFF), {0x81, 0, 0, 0, 0, 0}},
        {"1+3*2^-40", Make(false, One, 0x8000000001800000), {0x81, 0x02, 0, 0, 0, 0}},
        {"2-2^-40 carries into the exponent", Make(false, One, 0xFFFFFFFFFF800000), {0x82, 0, 0, 0, 0, 0}},
        {"2^-128", Make(false, One - 128, 0x8000000000000000), {0x01, 0, 0, 0, 0, 0}},
        {"2^-128-2^-169 rounds up", Make(false, One - 129, 0xFFFFFFFFFF800000), {0x01, 0, 0, 0, 0, 0}},
        {"2^-128-2^-169-2^-192", Make(false, One - 129, 0xFFFFFFFFFF7FFFFF), {0, 0, 0, 0, 0, 0}},
        {"2^-129", Make(false, One - 129, 0x8000000000000000), {0, 0, 0, 0, 0, 0}},
        {"-2^-130", Make(true, One - 130, 0x8000000000000000), {0, 0, 0, 0, 0, 0}},
        {"+0", Make(false, 0, 0), {0, 0, 0, 0, 0, 0}},
        {"-0", Make(true, 0, 0), {0, 0, 0, 0, 0, 0}},
        {"x87 denormal", Make(true, 0, 0x0000000000000001), {0, 0, 0, 0, 0, 0}},
        {"2^127-2^87 the largest", Make(false, One + 126, 0xFFFFFFFFFF000000), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"2^127-2^86-2^63", Make(false, One + 126, 0xFFFFFFFFFF7FFFFF), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        Real6 result;
        // A non-zero fill, so that the cases expecting six zero bytes fail if the conversion
        // leaves a byte unwritten.
        result.bytes = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        ExtendedToReal6(c.value, result);
        EXPECT_EQ(DebugString(result), DebugString(Real6{c.expected})) << c.name << ", from " << DebugString(c.value);
        Real6 reference;
        ASSERT_TRUE(reference::NarrowToReal6(c.value, reference)) << c.name;
        EXPECT_EQ(DebugString(reference), DebugString(Real6{c.expected})) << "reference, " << c.name;
    }
}

// Against the narrowing written a second time: every sign and exponent field
// with significands that put each combination of the last kept bit, the first
// dropped bit and the bits below it in place, all-ones and unnormal ones
// among them, and random ones. Overflow must agree as well.
TEST(ExtendedToReal6, AgreesWithTheReferenceOnEverySignAndExponent) {
    std::mt19937_64 random(0x5e15ULL);
    const std::uint64_t fixed[] = {0x8000000000000000, 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFF800000,
                                   0xFFFFFFFFFF7FFFFF, 0x8000000000800000, 0x8000000001800000,
                                   0x7FFFFFFFFF800000, 0x0000000000800000, 0};
    auto check = [](const Extended80& value) {
        // Both conversions start from the same bytes, so the final comparison also covers what an
        // overflow leaves in the destination.
        const Real6 untouched{{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
        Real6 expected = untouched;
        const bool fits = reference::NarrowToReal6(value, expected);
        Real6 actual = untouched;
        bool overflowed = false;
        try {
            ExtendedToReal6(value, actual);
        } catch (const EOverflow&) {
            overflowed = true;
        }
        ASSERT_EQ(overflowed, !fits) << DebugString(value);
        ASSERT_EQ(DebugString(actual), DebugString(expected)) << "from " << DebugString(value);
    };
    // Past the largest exponent byte every field overflows alike: a sample of
    // them is enough there, and keeps the exceptions few.
    constexpr int lastInRange = 16254 + 256;
    for (std::uint32_t signExponent = 0; signExponent <= 0xFFFF; ++signExponent) {
        const auto field = static_cast<std::uint16_t>(signExponent);
        // Above the range this leaves the multiples of 251 and 0x7FFF, the field of infinities and
        // NaNs, for either sign.
        if ((field & 0x7FFF) > lastInRange && (field & 0x7FFF) % 251 != 0 && (field & 0x7FFF) != 0x7FFF) continue;
        for (const std::uint64_t significand : fixed) check({significand, field});
        // A failed ASSERT inside the lambda returns from the lambda alone, so the loop has to ask
        // for the failure itself.
        if (::testing::Test::HasFatalFailure()) return;  // the first mismatch tells enough
        for (int sample = 0; sample < 4; ++sample) {
            // Bits 22-24 (the last kept, the first dropped, the next) drawn
            // separately, so ties and carries come up often.
            const std::uint64_t bits = random();
            // Bit 23 is always set, so the dropped part is at least half a unit; bit 0 of the draw
            // goes to bit 24 and bit 1 to bit 22. A draw ending in binary 01 gives 0x1800000, one
            // ending in 10 gives 0xC00000.
            const std::uint64_t around = std::uint64_t{1} << 23 | (bits & 1) << 24 | (bits & 2) << 21;
            check({(bits & ~(std::uint64_t{7} << 22)) | around, field});
            check({random(), field});
        }
    }
}

TEST(Real6ToExtended, AgreesWithTheReferenceOnRandomPatterns) {
    std::mt19937_64 random(0x3ea16ULL);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = random();
        Real6 value;
        for (int b = 0; b < 6; ++b)
            value.bytes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(bits >> (8 * b));
        // The first 256 patterns take each exponent byte once, 0 among them, rather than leaving
        // that to chance.
        if (i < 256) value.bytes[0] = static_cast<std::uint8_t>(i);
        ASSERT_EQ(DebugString(Real6ToExtended(value)), DebugString(reference::WidenReal6(value))) << DebugString(value);
    }
}

TEST(ExtendedToReal6, OverflowLeavesDestinationUntouched) {
    // The first value still has exponent byte 255; only the carry from rounding its all-ones upper
    // 40 bits takes it to 256, so a range check made before rounding would miss it. The expected
    // bytes stay empty because this test does not read them.
    const NarrowCase cases[] = {
        {"2^127-2^86 rounds up to 2^127", Make(false, One + 126, 0xFFFFFFFFFF800000), {}},
        {"2^127", Make(false, One + 127, 0x8000000000000000), {}},
        {"-2^127", Make(true, One + 127, 0x8000000000000000), {}},
        {"+infinity", Make(false, 0x7FFF, 0x8000000000000000), {}},
        {"-infinity", Make(true, 0x7FFF, 0x8000000000000000), {}},
        {"quiet NaN", Make(false, 0x7FFF, 0xC000000000000000), {}},
        {"largest finite Extended80", Make(true, 0x7FFE, 0xFFFFFFFFFFFFFFFF), {}},
    };
    const Real6 before{{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
    for (const auto& c : cases) {
        Real6 destination = before;
        EXPECT_THROW(ExtendedToReal6(c.value, destination), EOverflow) << c.name;
        EXPECT_EQ(DebugString(destination), DebugString(before)) << c.name;
    }
}

struct WidenCase {
    const char* name;
    Bytes bytes;
    Extended80 expected;
};

TEST(Real6ToExtended, WidensExactly) {
    // Exponent byte e, unless 0, becomes field e + 16254, so 0x01 gives 16255 and 0xFF gives
    // 16509. The 24 low bits that Real6 lacks come back as zeros, so 1/3 returns as its rounded
    // value and not as the significand it was narrowed from.
    const WidenCase cases[] = {
        {"exponent byte 0 with the sign set is +0", {0, 0, 0, 0, 0, 0x80}, Make(false, 0, 0)},
        {"exponent byte 0 ignores the fraction", {0x00, 0x01, 0x02, 0x03, 0x04, 0x05}, Make(false, 0, 0)},
        {"-1", {0x81, 0, 0, 0, 0, 0x80}, Make(true, One, 0x8000000000000000)},
        {"2^-128", {0x01, 0, 0, 0, 0, 0}, Make(false, 16255, 0x8000000000000000)},
        {"largest", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, Make(false, 16509, 0xFFFFFFFFFF000000)},
        {"1/3 narrowed", {0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}, Make(false, One - 2, 0xAAAAAAAAAB000000)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DebugString(Real6ToExtended(Real6{c.bytes})), DebugString(c.expected)) << c.name;
    }
}

// Every exponent byte with random fractions and signs comes back unchanged.
TEST(Real6RoundTrip, EveryExponentByteWithRandomFractions) {
    std::mt19937_64 random(20261218);
    for (int exponent = 0; exponent <= 255; ++exponent) {
        for (int sample = 0; sample < 64; ++sample) {
            const std::uint64_t bits = random();
            Real6 original;
            original.bytes[0] = static_cast<std::uint8_t>(exponent);
            for (int i = 1; i < 6; ++i) original.bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
            // With exponent byte 0 the value widens to +0 whatever the other bytes hold, and +0
            // narrows to six zero bytes, so the fraction and sign are not expected back.
            const Real6 expected = exponent == 0 ? Real6{} : original;
            Real6 back{{0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
            // Even exponent byte 255 cannot overflow here: a widened significand has its 24 low
            // bits zero, so nothing is rounded and no carry arises.
            ExtendedToReal6(Real6ToExtended(original), back);
            ASSERT_EQ(DebugString(back), DebugString(expected)) << "from " << DebugString(original);
        }
    }
}

}  // namespace
}  // namespace trelisca
