// The one rounding step of the 80-bit arithmetic: an exact (or sticky-jammed)
// result in, the x87 result under DefaultControlWord out.
#pragma once

#include <bit>
#include <cstdint>

#include "core/extended80.h"
#include "core/uint128.h"

namespace trelisca::detail {

// sig >> count with every bit shifted out ORed into bit 0; count >= 0.
constexpr uint128 ShiftRightJam128(uint128 sig, std::int32_t count) {
    if (count == 0) return sig;
    if (count >= 128) return sig != 0 ? 1 : 0;
    return (sig >> count) | ((sig << (128 - count)) != 0 ? 1 : 0);
}

constexpr int CountLeadingZeros128(uint128 x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    if (high != 0) return std::countl_zero(high);
    return 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// Out of line so that the rounding stays small enough to inline.
[[noreturn]] void RaiseExtendedOverflow();

// Rounds (-1)^negative * sig / 2^127 * 2^(exp - bias) to a 64-bit significand,
// to nearest with ties to even, and packs it. sig need not be normalized.
// Bits below bit 0 that the caller dropped must be ORed into bit 0 (sticky),
// and there must be at least one bit of room between that sticky bit and the
// round bit, which is always true for a normalized sig.
// Results below the normal range become denormals rounded at the denormal's
// precision, or zero (underflow is masked); a rounded exponent at or above
// the infinity exponent raises EOverflow (overflow is unmasked).
// sig == 0 gives a zero of the given sign.
inline Extended80 RoundPackExtended80(bool negative, std::int32_t exp, uint128 sig) {
    using F = Extended80Format;
    const std::uint16_t sign = negative ? F::signMask : 0;
    if (sig == 0) return {0, sign};

    const int shift = CountLeadingZeros128(sig);
    sig <<= shift;
    exp -= shift;

    // Below the normal range the significand keeps its place value: the
    // denormal's last bit is worth 2^(1 - bias - 63), so shift right until the
    // exponent reads 1 and pack with exponent field 0.
    bool denormal = false;
    if (exp <= 0) {
        sig = ShiftRightJam128(sig, 1 - exp);
        exp = 1;
        denormal = true;
    }

    std::uint64_t kept = static_cast<std::uint64_t>(sig >> 64);
    const auto dropped = static_cast<std::uint64_t>(sig);
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (dropped > half || (dropped == half && (kept & 1) != 0)) {
        ++kept;
        if (kept == 0) {  // carried out of the 64 bits: the next power of two
            kept = F::integerBit;
            ++exp;
        }
    }

    if (denormal && (kept & F::integerBit) == 0) exp = 0;  // still denormal (or zero) after rounding
    if (exp >= F::maxExponent) RaiseExtendedOverflow();
    return {kept, static_cast<std::uint16_t>(sign | exp)};
}

}  // namespace trelisca::detail
