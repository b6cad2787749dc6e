#include "text/decimal_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "text/format_fixed.h"
#include "text/format_settings.h"
#include "text/scaled_power_of_ten.h"

namespace trelisca {
namespace {

TEST(NearestPowerOfTenTest, ExactUpTo27ThenRoundedOnce) {
    for (int k = 0; k <= 27; ++k) EXPECT_EQ(NearestPowerOfTen(k), PowerOfTen(k)) << k;
    struct Case {
        int exponent;
        Extended80 power;
    };
    const Case cases[] = {
        {28, {0x813F3978F8940984, 0x405C}},
        {38, {0x96769950B50D88F4, 0x407D}},
        {100, {0x924D692CA61BE758, 0x414B}},
        {4932, {0xD72CB2A95C7EF6CD, 0x7FFE}},  // the largest finite power
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearestPowerOfTen(c.exponent), c.power) << c.exponent << ": " << DebugString(NearestPowerOfTen(c.exponent));
    }
}

// Over the whole exponent range, the 18-digit form must name the value: it
// has exactly 18 digits and lies within a fraction of its last unit of the
// value, also where the power of ten is formed in several steps or divided by
// and where the first estimate of the decimal exponent is too high.
TEST(EighteenDigitsTest, NamesEveryNormalMagnitudeToItsLastDigit) {
    if (std::numeric_limits<long double>::digits < 64 || std::numeric_limits<long double>::max_exponent < 16384) {
        GTEST_SKIP() << "compares with long double, which here cannot hold every 80-bit value";
    }
    std::mt19937_64 random(0xd161757ULL);
    for (int i = 0; i < 100000; ++i) {
        Extended80 magnitude{random() | Extended80Format::integerBit,
                             static_cast<std::uint16_t>(1 + random() % 32766)};
        if (i < 64) magnitude.signExponent = static_cast<std::uint16_t>(i < 32 ? 1 + i : 32766 - (i - 32));
        const EighteenDigits form = ToEighteenDigits(magnitude);
        ASSERT_GE(form.digits, 100000000000000000ULL) << DebugString(magnitude);
        ASSERT_LT(form.digits, 1000000000000000000ULL) << DebugString(magnitude);

        // Exact where long double has at least 64 bits and the 15-bit exponent
        // (the x87 format itself, or the 128-bit format of other processors).
        long double value = std::ldexp(static_cast<long double>(magnitude.significand),
                                       static_cast<int>(magnitude.signExponent) - Extended80Format::bias - 63);
        // Near the top of the range the 18-digit text can round past the
        // largest long double; compare those ten decades lower.
        const int shift = magnitude.signExponent > 32000 ? 10 : 0;
        if (shift != 0) value /= 1e10L;
        const std::string text = std::to_string(form.digits) + "E" + std::to_string(form.exponent - 18 - shift);
        const long double decimal = std::strtold(text.c_str(), nullptr);
        const long double error = (decimal - value) / value;
        // Half a unit of the 18th digit is at most 5e-18 of the value.
        ASSERT_LT(error < 0 ? -error : error, 6e-18L) << DebugString(magnitude) << " gave " << text;
    }
}

// -?digits(#digits)?(E-?digits)?, or INF or NAN.
bool IsWellFormed(const std::string& text) {
    if (text == "INF" || text == "NAN") return true;
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    auto digitsFrom = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        return end;
    };
    std::size_t end = digitsFrom(at);
    if (end == at) return false;
    if (end < text.size() && text[end] == '#') {
        at = end + 1;
        end = digitsFrom(at);
        if (end == at) return false;
    }
    if (end < text.size() && text[end] == 'E') {
        at = end + 1 + (end + 1 < text.size() && text[end + 1] == '-' ? 1 : 0);
        end = digitsFrom(at);
        if (end == at) return false;
    }
    return end == text.size();
}

// Every pattern of the format gives a text of one of the layouts; nothing
// raises, whatever the precision and decimals: each exponent field with the
// extreme significands, then random patterns.
TEST(FormatFixedPatternsTest, EveryBitPatternGivesAWellFormedText) {
    const char savedSeparator = DecimalSeparator;
    DecimalSeparator = '#';
    const std::int32_t settings[] = {std::numeric_limits<std::int32_t>::min(), -30, -1, 0, 1, 3, 12, 18, 19,
                                     std::numeric_limits<std::int32_t>::max()};
    const std::uint64_t significands[] = {0x8000000000000000, 0xFFFFFFFFFFFFFFFF, 1};
    std::mt19937_64 random(0xb175ULL);
    auto check = [&](const Extended80& value, std::int32_t precision, std::int32_t decimals) {
        std::string text;
        ASSERT_NO_THROW(text = FormatFixed(value, precision, decimals)) << DebugString(value);
        ASSERT_TRUE(IsWellFormed(text)) << text << " from " << DebugString(value) << " precision " << precision
                                        << " decimals " << decimals;
    };
    for (std::uint32_t signExponent = 0; signExponent <= 0xFFFF; ++signExponent) {
        for (const std::uint64_t significand : significands) {
            check({significand, static_cast<std::uint16_t>(signExponent)}, 18, 18);
        }
    }
    for (int i = 0; i < 100000; ++i) {
        check({random(), static_cast<std::uint16_t>(random())}, settings[random() % std::size(settings)],
              settings[random() % std::size(settings)]);
    }
    DecimalSeparator = savedSeparator;
}

}  // namespace
}  // namespace trelisca
