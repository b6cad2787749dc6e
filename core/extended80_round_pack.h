// The one rounding step of the 80-bit arithmetic: an exact (or sticky-jammed)
// result in, the x87 result under DefaultControlWord out.
#pragma once

#include <cstdint>

#include "core/extended80.h"
#include "core/uint128.h"

namespace trelisca::detail {

// Rounds (-1)^negative * sig / 2^127 * 2^(exp - bias) to a 64-bit significand,
// to nearest with ties to even, and packs it. sig need not be normalized.
// Bits below bit 0 that the caller dropped must be ORed into bit 0 (sticky),
// and there must be at least one bit of room between that sticky bit and the
// round bit, which is always true for a normalized sig.
// Results below the normal range become denormals rounded at the denormal's
// precision, or zero (underflow is masked); a rounded exponent at or above
// the infinity exponent raises EOverflow (overflow is unmasked).
// sig == 0 gives a zero of the given sign.
Extended80 RoundPackExtended80(bool negative, std::int32_t exp, uint128 sig);

// sig >> count with every bit shifted out ORed into bit 0; count >= 0.
constexpr uint128 ShiftRightJam128(uint128 sig, std::int32_t count) {
    if (count == 0) return sig;
    if (count >= 128) return sig != 0 ? 1 : 0;
    return (sig >> count) | ((sig << (128 - count)) != 0 ? 1 : 0);
}

}  // namespace trelisca::detail
