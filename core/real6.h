// The six-byte real: 8-bit exponent (bias 129, 0 means zero), 39 stored
// fraction bits below an implied leading 1, and the sign. Read as one 48-bit
// little-endian word:
//   bits 0-7   biased exponent e
//   bits 8-46  fraction f (bit 8 least significant)
//   bit  47    sign, 1 = negative
// value = (-1)^s * (1 + f / 2^39) * 2^(e - 129) for e != 0. No denormals,
// infinities, NaNs or negative zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/extended80.h"

namespace trelisca {

struct Real6 {
    std::array<std::uint8_t, 6> bytes{};

    friend bool operator==(const Real6&, const Real6&) = default;
};

// The format, described once; masks and the exponent offset derive from it.
struct Real6Format {
    static constexpr int bias = 129;
    static constexpr int exponentBits = 8;
    static constexpr int fractionBits = 39;  // below an implied leading 1
    static constexpr int maxExponent = (1 << exponentBits) - 1;
    static constexpr std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
    static constexpr int signBit = exponentBits + fractionBits;  // of the 48-bit word
    // Significand bits of an Extended80 that the six-byte real does not keep.
    static constexpr int droppedBits = Extended80Format::significandBits - 1 - fractionBits;
    // Extended80 biased exponent of a six-byte real with exponent byte e: e + offset.
    static constexpr int exponentOffset = Extended80Format::bias - bias;
};
static_assert(sizeof(Real6) == 6);
static_assert(Real6Format::droppedBits == 24 && Real6Format::exponentOffset == 16254);

namespace detail {
// Kept out of line so that the conversions stay small enough to inline.
[[noreturn]] void RaiseReal6Overflow();
}  // namespace detail

// The six bytes as one 48-bit little-endian word, and back: the one place
// that knows the byte order.
inline std::uint64_t Real6Word(const Real6& value) {
    const auto& b = value.bytes;
    return std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 | std::uint64_t{b[3]} << 24 |
           std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40;
}

inline Real6 Real6FromWord(std::uint64_t word) {
    // Byte by byte whatever the byte order; the compiler merges the stores.
    return {{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
             static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24),
             static_cast<std::uint8_t>(word >> 32), static_cast<std::uint8_t>(word >> 40)}};
}

// A positive six-byte real as a whole number of the last places of its
// binade [2^binade, 2^(binade+1)): value = units * 2^(binade - 39), with
// 2^39 <= units < 2^40.
struct Real6Units {
    int binade = 0;
    std::uint64_t units = 0;
};

inline constexpr std::uint64_t Real6ImpliedBit = std::uint64_t{1} << Real6Format::fractionBits;

// Requires a positive value (exponent byte not 0, sign clear).
inline Real6Units ToUnits(const Real6& positive) {
    using R = Real6Format;
    const std::uint64_t word = Real6Word(positive);
    return {static_cast<int>(word & R::maxExponent) - R::bias,
            Real6ImpliedBit | ((word >> R::exponentBits) & R::fractionMask)};
}

// Requires -128 <= binade <= 126 and 2^39 <= units < 2^40.
inline Real6 FromUnits(const Real6Units& value) {
    using R = Real6Format;
    return Real6FromWord(static_cast<std::uint64_t>(value.binade + R::bias) | (value.units - Real6ImpliedBit)
                                                                                  << R::exponentBits);
}

// Exact widening; every six-byte pattern is valid, and byte 0 = 0 gives +0.
inline Extended80 Real6ToExtended(const Real6& value) {
    using R = Real6Format;
    const std::uint64_t word = Real6Word(value);
    const auto exponent = static_cast<int>(word & R::maxExponent);
    if (exponent == 0) return {};
    const std::uint64_t fraction = (word >> R::exponentBits) & R::fractionMask;
    const auto sign = static_cast<std::uint16_t>((word >> R::signBit) << Extended80Format::exponentBits);
    return {Extended80Format::integerBit | fraction << R::droppedBits,
            static_cast<std::uint16_t>(sign | (exponent + R::exponentOffset))};
}

// The narrowing rule on a significand: keeps all but its low `dropped` bits
// and adds one when the first dropped bit is set, whatever lies below it, so a
// dropped half always rounds the magnitude up. The result may carry into the
// next power of two.
constexpr std::uint64_t RoundOnFirstDroppedBit(std::uint64_t significand, int dropped) {
    return (significand >> dropped) + ((significand >> (dropped - 1)) & 1);
}

// Narrows to 40 significant bits, deciding on the first dropped bit alone:
// to nearest, ties away from zero. Magnitudes below 2^-128 after rounding give
// six zero bytes. Raises EOverflow, leaving destination untouched, when the
// rounded value needs an exponent byte above 255 (|value| >= 2^127 - 2^86,
// infinities and NaNs).
inline void ExtendedToReal6(const Extended80& value, Real6& destination) {
    using R = Real6Format;
    constexpr int keptBits = R::fractionBits + 1;
    std::uint64_t kept = RoundOnFirstDroppedBit(value.significand, R::droppedBits);
    int exponent = BiasedExponent(value) - R::exponentOffset;
    // A carry out of the 40 bits leaves them all zero: the next power of two.
    const std::uint64_t carry = kept >> keptBits;
    exponent += static_cast<int>(carry);

    if (exponent <= 0) {
        destination.bytes = {};
        return;
    }
    if (exponent > R::maxExponent) detail::RaiseReal6Overflow();

    const std::uint64_t word = static_cast<std::uint64_t>(exponent) | (kept & R::fractionMask) << R::exponentBits |
                               std::uint64_t{IsNegative(value)} << R::signBit;
    destination = Real6FromWord(word);
}

// "81 AB AA AA AA 2A" style text, byte 0 first, for test failure messages.
std::string DebugString(const Real6& value);

}  // namespace trelisca
