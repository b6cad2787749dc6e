/*
 * Checks how an 80-bit value is split into a kind, a sign, an exponent and a significand. The
 * split goes by numeric value: significands without their leading bit are shifted up and the
 * exponent lowered to match. The last test turns such parts back into a positive, normalised
 * value.
 */
#include "core/extended80_classify.h"

#include <gtest/gtest.h>

namespace trelisca {
namespace {

constexpr int One = 16383;
constexpr std::uint64_t Top = 0x8000000000000000;

struct ClassifyCase {
    const char* name;
    Extended80 value;
    Extended80Class kind;
    bool negative;
    int exponent;
    std::uint64_t significand;
};

TEST(Classify, ReadsEachEncodingByItsValue) {
    // The finite nonzero rows satisfy value = significand / 2^63 * 2^exponent with bit 63 set; the
    // other kinds expect zero in both fields. The smallest denormal holds only bit 0, so it moves
    // up 63 places and its exponent falls from 1 - One to 1 - One - 63. A pseudo-denormal equals
    // the smallest normal number but still counts as Denormal.
    const ClassifyCase cases[] = {
        {"+0", {0, 0}, Extended80Class::Zero, false, 0, 0},
        {"-0", {0, 0x8000}, Extended80Class::Zero, true, 0, 0},
        {"pseudo-zero", {0, One}, Extended80Class::Zero, false, 0, 0},
        {"1", {Top, One}, Extended80Class::Normal, false, 0, Top},
        {"-3", {0xC000000000000000, 0x8000 | (One + 1)}, Extended80Class::Normal, true, 1, 0xC000000000000000},
        {"smallest normal", {Top, 1}, Extended80Class::Normal, false, 1 - One, Top},
        {"unnormal read by its value", {0x0000000000000001, One}, Extended80Class::Normal, false, -63, Top},
        {"unnormal below the normal range", {0x4000000000000000, 1}, Extended80Class::Denormal, false, -One, Top},
        {"largest denormal", {0x7FFFFFFFFFFFFFFF, 0}, Extended80Class::Denormal, false, -One, 0xFFFFFFFFFFFFFFFE},
        {"smallest denormal", {1, 0x8000}, Extended80Class::Denormal, true, 1 - One - 63, Top},
        {"pseudo-denormal", {Top, 0}, Extended80Class::Denormal, false, 1 - One, Top},
        {"+infinity", {Top, 0x7FFF}, Extended80Class::Infinity, false, 0, 0},
        {"-infinity", {Top, 0xFFFF}, Extended80Class::Infinity, true, 0, 0},
        {"quiet NaN", {0xC000000000000000, 0x7FFF}, Extended80Class::NaN, false, 0, 0},
        {"signalling NaN", {0x8000000000000001, 0x7FFF}, Extended80Class::NaN, false, 0, 0},
        {"pseudo-infinity", {0, 0x7FFF}, Extended80Class::NaN, false, 0, 0},
    };
    for (const ClassifyCase& c : cases) {
        const ClassifiedExtended80 parts = Classify(c.value);
        EXPECT_EQ(parts.kind, c.kind) << c.name << ", " << DebugString(c.value);
        EXPECT_EQ(parts.negative, c.negative) << c.name;
        EXPECT_EQ(parts.exponent, c.exponent) << c.name;
        EXPECT_EQ(parts.significand, c.significand) << c.name;
    }
}

TEST(Classify, NormalMagnitudeIsTheValueWithoutItsSign) {
    // The leading bit is bit 31, so normalising moves it up 32 places and takes the exponent from
    // 40 to 8: 1.5 * 2^8 = 384. Comparing the text form requires the same encoding, not just an
    // equal value.
    const Extended80 unnormal{0x00000000C0000000, 0x8000 | (One + 40)};  // -(3 * 2^7)
    EXPECT_EQ(DebugString(Classify(unnormal).NormalMagnitude()), DebugString(ExtendedFromInt32(384)));
    EXPECT_EQ(DebugString(Classify(ExtendedFromInt32(-7)).NormalMagnitude()), DebugString(ExtendedFromInt32(7)));
}

}  // namespace
}  // namespace trelisca
