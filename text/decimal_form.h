// The decimal form of an Extended80: the digits that FormatFixed lays out.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/extended80.h"

namespace trelisca {

struct DecimalForm {
    enum class Kind { Number, Infinity, NotANumber };

    Kind kind = Kind::Number;
    bool negative = false;
    // In magnitude the value is 0.d1 d2 d3 ... * 10^exponent.
    std::int16_t exponent = 0;
    // d1 d2 ... as '0'-'9'; never ends in '0'; no digits for zero.
    std::array<char, 18> digits{};
    int digitCount = 0;

    std::string_view Digits() const { return {digits.data(), static_cast<std::size_t>(digitCount)}; }
};

// A positive magnitude as an 18-digit integer: magnitude ~ digits * 10^(exponent - 18).
struct EighteenDigits {
    std::uint64_t digits = 0;  // 10^17 <= digits < 10^18
    int exponent = 0;
};

// Returns the 18-digit form of a normal, positive magnitude (integer bit set,
// exponent field neither zero nor all ones), made in the emulated 80-bit
// arithmetic: with e the unbiased binary exponent, the decimal exponent is
// first estimated as floor(e * 19728 / 65536) + 1; the magnitude is scaled by
// 10^(18 - exponent) (ScaleByPowerOfTen: one exact multiplication for the
// values the program formats) and rounded to an integer, ties to even. An
// integer of 10^18 or more is divided by ten and rounded again, ties to even,
// and the exponent grows by one. One below 10^17 (the estimate one too high,
// which happens only below 2^-680) is made again with the exponent one lower.
EighteenDigits ToEighteenDigits(const Extended80& magnitude);

// Returns the decimal form of value rounded to `decimals` decimals but to no
// more than `precision` significant digits; precision is limited to 2..18 and
// decimals to at most 18 first.
//
// The 18 digits of ToEighteenDigits are cut after
// min(exponent + decimals, precision) digits, rounding half up on the first
// dropped digit alone; a carry out of the first digit gives "1" with the
// exponent one higher; trailing zeros go. Cutting to no digits keeps the
// sign; a negative count gives the zero with the sign clear.
//
// Exponent field zero (zeros and denormals) gives zero with the sign clear.
// An unnormal (integer bit clear, exponent field neither zero nor all ones)
// is read by its value, m / 2^63 * 2^(E - 16383): normalized first, and zero
// where that leaves the normal range. Exponent field all ones gives Infinity
// for significand 8000000000000000 and NotANumber for every other pattern.
// Raises nothing for any bit pattern.
DecimalForm ToDecimalForm(const Extended80& value, std::int32_t precision, std::int32_t decimals);

}  // namespace trelisca
