// FormatFixed against a second, slower computation of the same rule over a
// million seeded six-byte values in the program's range (-2^31 to 12). The
// reference keeps every step exact in 128-bit integers: the power of ten, the
// product rounded to 64 bits, the rounding to an integer, the division by ten,
// and then takes the digit decision by integer division and lays out the text
// as a scaled integer with the separator inserted.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "core/uint128.h"
#include "text/format_fixed.h"
#include "text/format_settings.h"

namespace trelisca {
namespace {

// A six-byte real in unpacked form: magnitude = significand * 2^(exponent - 39),
// significand of 40 bits with the top one set; exponent -128..126.
struct SixByteValue {
    bool negative = false;
    bool zero = false;
    std::uint64_t significand = 0;
    int exponent = 0;

    Extended80 Widened() const {
        if (zero) return {};
        return {significand << 24,
                static_cast<std::uint16_t>((exponent + Extended80Format::bias) | (negative ? 0x8000 : 0))};
    }
};

int BitLength(uint128 x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// x / 2^shift rounded to nearest, ties to even; shift may be 0.
uint128 ShiftRightNearestEven(uint128 x, int shift) {
    if (shift <= 0) return x;
    if (shift > 127) return 0;  // every such x is far below one half
    const uint128 kept = x >> shift;
    const uint128 rest = x - (kept << shift);
    const uint128 half = uint128{1} << (shift - 1);
    return (rest > half || (rest == half && (kept & 1) != 0)) ? kept + 1 : kept;
}

// A binary number significand * 2^exponent.
struct Binary {
    uint128 significand;
    int exponent;
};

// x rounded to 64 significant bits, ties to even.
Binary RoundTo64Bits(Binary x) {
    const int excess = BitLength(x.significand) - 64;
    if (excess <= 0) return x;
    x.significand = ShiftRightNearestEven(x.significand, excess);
    x.exponent += excess;
    if (BitLength(x.significand) > 64) {  // the rounding carried into a new bit
        x.significand >>= 1;
        ++x.exponent;
    }
    return x;
}

constexpr std::uint64_t Pow10(int k) {
    std::uint64_t p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return p;
}

struct Reference {
    char separator;

    std::string Format(const SixByteValue& value, int precision, int decimals) const {
        if (value.zero) return ZeroText(false, decimals);

        const int estimate = static_cast<int>(std::floor(value.exponent * 0.301025390625)) + 1;
        const int power = 18 - estimate;
        if (estimate + decimals + 1 < 0 || power > 55) return ZeroText(false, decimals);

        // 10^power = 5^power * 2^power, the odd part rounded as a 64-bit
        // significand would be (exact up to 5^27).
        uint128 five = 1;
        for (int i = 0; i < power; ++i) five *= 5;
        const Binary scale = RoundTo64Bits({five, power});
        const Binary product =
            RoundTo64Bits({uint128{value.significand} * scale.significand, value.exponent - 39 + scale.exponent});
        std::uint64_t n = 0;
        if (product.exponent >= 0) {
            n = static_cast<std::uint64_t>(product.significand << product.exponent);
        } else {
            n = static_cast<std::uint64_t>(ShiftRightNearestEven(product.significand, -product.exponent));
        }
        int exponent = estimate;
        if (n >= Pow10(18)) {
            const std::uint64_t q = n / 10;
            const std::uint64_t r = n % 10;
            n = (r > 5 || (r == 5 && (q & 1) != 0)) ? q + 1 : q;
            ++exponent;
        }
        if (n < Pow10(17)) return "18-digit form has fewer digits";

        const int keep = std::min(exponent + decimals, precision);
        if (keep < 0) return ZeroText(false, decimals);
        std::uint64_t kept = n;
        int layoutExponent = exponent;
        if (keep < 18) {
            const std::uint64_t unit = Pow10(18 - keep);
            kept = n / unit;
            if (n % unit >= 5 * (unit / 10)) ++kept;
            if (kept == Pow10(keep)) ++layoutExponent;
        }
        if (kept == 0) return ZeroText(value.negative, decimals);
        const std::string sign = value.negative ? "-" : "";
        if (layoutExponent > precision) return sign + ExponentText(kept, layoutExponent);

        // The value is kept * 10^(exponent - keep): written with `decimals`
        // decimals it is the integer kept * 10^(exponent - keep + decimals).
        std::string scaled =
            std::to_string(kept) + std::string(static_cast<std::size_t>(exponent - keep + decimals), '0');
        if (scaled.size() < static_cast<std::size_t>(decimals) + 1) {
            scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');
        }
        if (decimals > 0) scaled.insert(scaled.size() - static_cast<std::size_t>(decimals), 1, separator);
        return sign + scaled;
    }

    std::string ZeroText(bool negative, int decimals) const {
        std::string text = negative ? "-0" : "0";
        if (decimals > 0) text += separator + std::string(static_cast<std::size_t>(decimals), '0');
        return text;
    }

    std::string ExponentText(std::uint64_t kept, int exponent) const {
        std::string digits = std::to_string(kept);
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        std::string text(1, digits[0]);
        if (digits.size() > 1) text += separator + digits.substr(1);
        return text + "E" + std::to_string(exponent - 1);
    }
};

bool InProgramRange(const SixByteValue& v) {
    if (v.zero) return true;
    const std::uint64_t one = std::uint64_t{1} << 39;
    if (v.negative) return v.exponent < 31 || (v.exponent == 31 && v.significand == one);
    return v.exponent < 3 || (v.exponent == 3 && v.significand <= one + one / 2);
}

class ValueSource {
public:
    explicit ValueSource(std::uint64_t seed) : random_(seed) {}

    // Draws a value, and for values near a decimal tie the number of decimals
    // that puts the tie at the first dropped digit (else -1).
    SixByteValue Next(int& tieDecimals) {
        tieDecimals = -1;
        for (;;) {
            SixByteValue v;
            const std::uint64_t kind = random_() % 8;
            v.negative = (random_() & 1) != 0;
            v.significand = (std::uint64_t{1} << 39) | (random_() & ((std::uint64_t{1} << 39) - 1));
            if (kind == 0) {
                v.zero = random_() % 16 == 0;
                v.exponent = static_cast<int>(random_() % 160) - 128;  // anywhere in range
            } else if (kind <= 4) {
                v.exponent = static_cast<int>(random_() % 44) - 12;  // digits visible
            } else {
                tieDecimals = static_cast<int>(random_() % 8);
                v = NearTie(v.negative, tieDecimals);
            }
            if (InProgramRange(v)) return v;
        }
    }

    std::mt19937_64& Engine() { return random_; }

private:
    // The six-byte value nearest to a tie at decimal place decimals + 1, moved
    // by up to two units in its last place.
    SixByteValue NearTie(bool negative, int decimals) {
        const double scale = std::pow(10.0, decimals);
        const double limit = negative ? 2147483648.0 : 12.0;
        const auto steps = static_cast<std::uint64_t>(std::min(limit * scale, 1e15));
        const double tie = (static_cast<double>(random_() % steps) + 0.5) / scale;
        int binaryExponent = 0;
        const double fraction = std::frexp(tie, &binaryExponent);
        SixByteValue v;
        v.negative = negative;
        auto significand = static_cast<std::int64_t>(std::llround(std::ldexp(fraction, 40)));
        significand += static_cast<std::int64_t>(random_() % 5) - 2;
        v.exponent = binaryExponent - 1;
        if (significand >= (std::int64_t{1} << 40)) {
            significand >>= 1;
            ++v.exponent;
        }
        if (significand < (std::int64_t{1} << 39)) significand = std::int64_t{1} << 39;
        v.significand = static_cast<std::uint64_t>(significand);
        return v;
    }

    std::mt19937_64 random_;
};

TEST(FormatFixedReferenceTest, MillionSixByteValuesAgreeWithExactReference) {
    const char savedSeparator = DecimalSeparator;
    DecimalSeparator = '#';  // shows that the text takes the separator set, not a locale's
    const Reference reference{'#'};
    ValueSource source(0x5eed2a2bULL);
    int mismatches = 0;
    for (int i = 0; i < 1000000 && mismatches < 10; ++i) {
        int tieDecimals = -1;
        const SixByteValue value = source.Next(tieDecimals);
        std::mt19937_64& random = source.Engine();
        const bool programSettings = random() % 2 == 0;
        const int precision = programSettings ? 12 : static_cast<int>(random() % 17) + 2;
        int decimals = programSettings ? 3 : static_cast<int>(random() % 19);
        if (tieDecimals >= 0) decimals = tieDecimals;

        const std::string expected = reference.Format(value, precision, decimals);
        const std::string actual = FormatFixed(value.Widened(), precision, decimals);
        if (actual != expected) {
            ++mismatches;
            ADD_FAILURE() << DebugString(value.Widened()) << " precision " << precision << " decimals " << decimals
                          << ": got " << actual << ", reference " << expected;
        }
    }
    DecimalSeparator = savedSeparator;
}

}  // namespace
}  // namespace trelisca
