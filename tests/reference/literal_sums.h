// The two sums of E(n) exactly as they are defined, one term at a time: the
// references that the fast forms must match byte for byte. Each object is one
// pass; read sum() after any number of terms.
//
// Where long double is the 80-bit extended format rounding to 64 bits, ties
// to even (the x87 under its usual settings), the loops run on the hardware:
// the reciprocal and the addition are long double operations and the
// narrowing to the six-byte real is value arithmetic on long double, so the
// reference shares nothing with the emulation it checks. Elsewhere they run
// the emulated Reciprocal and Add (which the hardware cross-check guards where
// it can run) with the narrowing of reference/real6_conversions.h.
//
// Header-only, so that the loops inline into whoever drives them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/extended80.h"
#include "core/real6.h"
#include "tests/reference/real6_conversions.h"

namespace trelisca::testing {

// True where long double is the 80-bit extended format (by its parameters,
// whatever the processor) and the unit rounds to 64 bits, to nearest with
// ties to even, as this process has it set.
inline bool LongDoubleIsExtended80() {
    using L = std::numeric_limits<long double>;
    if constexpr (L::radix != 2 || L::digits != 64 || L::max_exponent != 16384 || L::min_exponent != -16381) {
        return false;
    } else {
        static const bool roundsLikeTheFormat = [] {
            volatile long double one = 1.0L;
            volatile long double half = 0x1p-64L;  // half a unit in the last place of 1
            // 1 + 2^-64 is a tie that goes down to even; 1 + 2^-63 + 2^-64 one
            // that goes up.
            return std::fegetround() == FE_TONEAREST && one + half == 1.0L &&
                   (one + 2 * half) + half == 1.0L + 4 * half;
        }();
        return roundsLikeTheFormat;
    }
}

enum class LiteralBackend { Hardware, Emulated };

// The hardware where long double allows it, the emulation elsewhere.
inline LiteralBackend DefaultLiteralBackend() {
    return LongDoubleIsExtended80() ? LiteralBackend::Hardware : LiteralBackend::Emulated;
}

namespace detail {

// Exact powers of two, 2^-128 to 2^127.
inline long double PowerOfTwo(int k) {
    static const auto table = [] {
        std::array<long double, 256> powers{};
        for (int i = 0; i < 256; ++i) powers[static_cast<std::size_t>(i)] = std::ldexp(1.0L, i - 128);
        return powers;
    }();
    return table[static_cast<std::size_t>(k + 128)];
}

// A positive value held in long double with its binade: 2^exponent <= value < 2^(exponent + 1).
struct HardwareValue {
    long double value = 0;
    int exponent = std::numeric_limits<int>::min() / 2;  // for the zero: below any binade
};

// The nearest integer to a non-negative q < 2^62 with halves rounded up.
inline long double RoundHalfUp(long double q) {
    // Adding and taking away 2^63 leaves q rounded to an integer, ties to even.
    const long double nearestEven = (q + 0x1p63L) - 0x1p63L;
    return q - nearestEven == 0.5L ? nearestEven + 1 : nearestEven;
}

// The sum a + b of two positive values, rounded by the hardware.
inline HardwareValue Sum(const HardwareValue& a, const HardwareValue& b) {
    HardwareValue s{a.value + b.value, std::max(a.exponent, b.exponent)};
    if (s.value >= PowerOfTwo(s.exponent + 1)) ++s.exponent;
    return s;
}

// x narrowed to 40 significant bits, the first dropped bit deciding alone:
// on the magnitude that is rounding half up in units of 2^(exponent - 39).
inline HardwareValue Narrow(const HardwareValue& x) {
    HardwareValue r{RoundHalfUp(x.value * PowerOfTwo(39 - x.exponent)) * PowerOfTwo(x.exponent - 39), x.exponent};
    if (r.value >= PowerOfTwo(r.exponent + 1)) ++r.exponent;
    return r;
}

// 1/d for an odd d, rounded by the hardware; 2^-bitwidth(d) < 1/d < 2^(1 - bitwidth(d)) for d > 1.
inline HardwareValue Reciprocal(std::uint32_t d) {
    return {1.0L / static_cast<long double>(d), d == 1 ? 0 : -static_cast<int>(std::bit_width(d))};
}

// The six bytes of a value that Narrow produced.
inline Real6 ToReal6(const HardwareValue& x) {
    if (x.value == 0) return Real6{};
    const auto significand = static_cast<std::uint64_t>(x.value * PowerOfTwo(39 - x.exponent));
    Real6 result;
    result.bytes[0] = static_cast<std::uint8_t>(x.exponent + 129);
    for (int i = 1; i <= 5; ++i) result.bytes[i] = static_cast<std::uint8_t>(significand >> (8 * (i - 1)));
    result.bytes[5] &= 0x7F;  // the implied leading 1; the sum is positive
    return result;
}

inline Real6 EmulatedNarrow(const Extended80& x) {
    Real6 result;
    reference::NarrowToReal6(x, result);  // the sums stay far inside the range
    return result;
}

}  // namespace detail

// S = narrow(S + narrow(1/d)) for d = 1, 3, 5, ..., starting from zero.
class LiteralIterativeSum {
public:
    // Hardware requires LongDoubleIsExtended80().
    explicit LiteralIterativeSum(LiteralBackend backend = DefaultLiteralBackend())
        : onHardware_(backend == LiteralBackend::Hardware) {}

    void AddNextTerm() {
        ++terms_;
        const std::uint32_t d = 2 * terms_ - 1;  // reaches 4294967293 for the last term
        if (onHardware_) {
            hardware_ = detail::Narrow(detail::Sum(hardware_, detail::Narrow(detail::Reciprocal(d))));
        } else {
            const Real6 term = detail::EmulatedNarrow(Reciprocal(ExtendedFromUint32(d)));
            emulated_ = detail::EmulatedNarrow(Add(reference::WidenReal6(emulated_), reference::WidenReal6(term)));
        }
    }
    std::uint32_t terms() const { return terms_; }
    Real6 sum() const { return onHardware_ ? detail::ToReal6(hardware_) : emulated_; }
    // Byte 0 of sum(), without assembling the other five.
    std::uint8_t exponentByte() const {
        if (!onHardware_) return emulated_.bytes[0];
        return terms_ == 0 ? 0 : static_cast<std::uint8_t>(hardware_.exponent + 129);
    }

private:
    bool onHardware_;
    std::uint32_t terms_ = 0;
    detail::HardwareValue hardware_;
    Real6 emulated_{};
};

// F(1) = 1, F(n) = narrow(F(n-1) + 1/(2n-1)) with the 64-bit reciprocal added
// as it is: the rule of the recursive form, unrolled.
class LiteralRecursiveRuleSum {
public:
    // Hardware requires LongDoubleIsExtended80().
    explicit LiteralRecursiveRuleSum(LiteralBackend backend = DefaultLiteralBackend())
        : onHardware_(backend == LiteralBackend::Hardware) {}

    void AddNextTerm() {
        ++terms_;
        const auto d = static_cast<std::uint32_t>(2 * terms_ - 1);
        if (onHardware_) {
            hardware_ = detail::Narrow(detail::Sum(hardware_, detail::Reciprocal(d)));
        } else {
            emulated_ =
                detail::EmulatedNarrow(Add(reference::WidenReal6(emulated_), Reciprocal(ExtendedFromUint32(d))));
        }
    }
    std::int32_t terms() const { return terms_; }
    Real6 sum() const { return onHardware_ ? detail::ToReal6(hardware_) : emulated_; }

private:
    bool onHardware_;
    std::int32_t terms_ = 1;
    detail::HardwareValue hardware_{1.0L, 0};
    Real6 emulated_{{0x81, 0, 0, 0, 0, 0}};  // 1
};

}  // namespace trelisca::testing
