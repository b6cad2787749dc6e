#include "text/decimal_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/uint128.h"
#include "tests/reference/exact_power_of_ten.h"
#include "text/format_fixed.h"
#include "text/format_settings.h"

namespace trelisca {
namespace {

// ToEighteenDigits step by step in exact integers: the decimal powers come
// from the big-integer reference, and each product, quotient and rounding to
// an integer is done on the significands with its rounding written out.
class EighteenDigitsModel {
public:
    EighteenDigitsModel() : powers_(reference::RoundedPowersOfTen(largestFinitePower)) {}

    EighteenDigits Of(const Extended80& magnitude) const {
        const Binary x{magnitude.significand, static_cast<int>(magnitude.signExponent) - Extended80Format::bias - 63};
        const int binaryExponent = x.exponent + 63;
        int exponent = static_cast<int>(std::floor(binaryExponent * (19728.0 / 65536.0))) + 1;
        std::uint64_t integer = ScaledInteger(x, exponent);
        if (integer < 100000000000000000ULL) integer = ScaledInteger(x, --exponent);
        if (integer >= 1000000000000000000ULL) {
            integer = RoundToInteger(Quotient({integer, 0}, {10, 0}));
            ++exponent;
        }
        return {integer, exponent};
    }

private:
    static constexpr int largestFinitePower = 4932;

    // significand * 2^exponent
    struct Binary {
        std::uint64_t significand;
        int exponent;
    };

    // (wide * 2^exponent) rounded to 64 bits, to nearest with ties to even;
    // sticky tells that something non-zero lies below wide's last bit.
    static Binary RoundTo64Bits(uint128 wide, int exponent, bool sticky) {
        int shift = 0;
        while ((wide >> shift) >> 64 != 0) ++shift;
        const uint128 kept = wide >> shift;
        const uint128 rest = wide - (kept << shift);
        const uint128 half = shift == 0 ? 0 : uint128{1} << (shift - 1);
        bool up = false;
        if (shift > 0) up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
        uint128 rounded = kept + (up ? 1 : 0);
        if (rounded >> 64 != 0) {
            rounded >>= 1;
            ++shift;
        }
        return {static_cast<std::uint64_t>(rounded), exponent + shift};
    }

    static Binary Product(const Binary& a, const Binary& b) {
        return RoundTo64Bits(uint128{a.significand} * b.significand, a.exponent + b.exponent, false);
    }

    static Binary Quotient(const Binary& a, const Binary& b) {
        // One quotient bit more than the significand can hold, whichever
        // operand is larger, and the remainder as the sticky bit below it.
        const uint128 dividend = uint128{a.significand} << 64;
        const uint128 twiceRemainder = dividend % b.significand * 2;
        const bool nextBit = twiceRemainder >= b.significand;
        const uint128 quotient = dividend / b.significand * 2 + (nextBit ? 1 : 0);
        const bool sticky = twiceRemainder - (nextBit ? b.significand : 0) != 0;
        return RoundTo64Bits(quotient, a.exponent - 65 - b.exponent, sticky);
    }

    static std::uint64_t RoundToInteger(const Binary& x) {
        if (x.exponent >= 0) return x.significand << x.exponent;
        if (x.exponent < -64) return 0;
        const uint128 wide = uint128{x.significand};
        const int shift = -x.exponent;
        const uint128 kept = wide >> shift;
        const uint128 rest = wide - (kept << shift);
        const uint128 half = uint128{1} << (shift - 1);
        return static_cast<std::uint64_t>(kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0));
    }

    Binary Power(int k) const {
        const reference::Binary64 p = powers_[static_cast<std::size_t>(k)];
        return {p.significand, p.exponent};
    }

    // x * 10^(18 - exponent) as its contract describes it, then the nearest integer.
    std::uint64_t ScaledInteger(const Binary& x, int exponent) const {
        int power = 18 - exponent;
        if (power < 0) return RoundToInteger(Quotient(x, Power(-power)));
        Binary scaled = x;
        while (power > largestFinitePower) {
            const int step = std::min(power - largestFinitePower, 27);
            scaled = Product(scaled, Power(step));
            power -= step;
        }
        return RoundToInteger(Product(scaled, Power(power)));
    }

    std::vector<reference::Binary64> powers_;
};

// Over the whole exponent range the 18-digit form must be the one its steps
// give, exactly: the model above for every magnitude, and where long double
// holds every 80-bit value, a check that the digits lie within a fraction of
// their last unit of the value. Also where the power of ten is formed in
// several steps or divided by and where the first estimate of the decimal
// exponent is too high.
TEST(EighteenDigitsTest, NamesEveryNormalMagnitudeToItsLastDigit) {
    // Exact where long double has at least 64 bits and the 15-bit exponent
    // (the x87 format itself, or the 128-bit format of other processors).
    const bool longDoubleHoldsEvery80BitValue =
        std::numeric_limits<long double>::digits >= 64 && std::numeric_limits<long double>::max_exponent >= 16384;
    static const EighteenDigitsModel model;
    std::mt19937_64 random(0xd161757ULL);
    for (int i = 0; i < 100000; ++i) {
        Extended80 magnitude{random() | Extended80Format::integerBit, static_cast<std::uint16_t>(1 + random() % 32766)};
        if (i < 64) magnitude.signExponent = static_cast<std::uint16_t>(i < 32 ? 1 + i : 32766 - (i - 32));
        const EighteenDigits form = ToEighteenDigits(magnitude);
        ASSERT_GE(form.digits, 100000000000000000ULL) << DebugString(magnitude);
        ASSERT_LT(form.digits, 1000000000000000000ULL) << DebugString(magnitude);
        const EighteenDigits expected = model.Of(magnitude);
        ASSERT_EQ(form.digits, expected.digits) << DebugString(magnitude);
        ASSERT_EQ(form.exponent, expected.exponent) << DebugString(magnitude);
        if (!longDoubleHoldsEvery80BitValue) continue;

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
