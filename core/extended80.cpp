#include "core/extended80.h"

#include <bit>
#include <cstdio>
#include <utility>

#include "core/errors.h"
#include "core/extended80_round_pack.h"
#include "core/extended80_unpack.h"

namespace trelisca {

using detail::OperandKind;
using detail::RoundPackExtended80;
using detail::ShiftRightJam128;
using detail::UnpackedExtended80;
using detail::UnpackExtended80;
using F = Extended80Format;

namespace {

constexpr std::uint16_t SignBits(bool negative) { return negative ? F::signMask : 0; }

constexpr Extended80 Infinity(bool negative) {
    return {F::integerBit, static_cast<std::uint16_t>(SignBits(negative) | F::maxExponent)};
}

constexpr Extended80 Zero(bool negative) { return {0, SignBits(negative)}; }

// A finite unpacked operand handed to the rounding routine, whose sig carries
// the integer bit at bit 127 instead of bit 63.
Extended80 Repack(const UnpackedExtended80& x) { return RoundPackExtended80(x.negative, x.exp, uint128{x.sig} << 64); }

// Signalling NaNs and unsupported encodings trap under the control word.
void RejectInvalidOperands(const UnpackedExtended80& x, const UnpackedExtended80& y) {
    if (x.kind == OperandKind::Invalid || y.kind == OperandKind::Invalid) throw EInvalidOp();
}

// With one quiet NaN the x87 returns it unchanged; with two, the one with the
// larger significand, and the positive one when the significands are equal.
Extended80 PropagateNaN(const Extended80& a, const Extended80& b) {
    const bool aIsNaN = UnpackExtended80(a).kind == OperandKind::QuietNaN;
    const bool bIsNaN = UnpackExtended80(b).kind == OperandKind::QuietNaN;
    if (aIsNaN && bIsNaN) {
        if (a.significand != b.significand) return a.significand > b.significand ? a : b;
        return IsNegative(a) ? b : a;
    }
    return aIsNaN ? a : b;
}

bool EitherIsNaN(const UnpackedExtended80& x, const UnpackedExtended80& y) {
    return x.kind == OperandKind::QuietNaN || y.kind == OperandKind::QuietNaN;
}

Extended80 AddWithSign(const Extended80& a, const Extended80& b, bool negateB) {
    UnpackedExtended80 x = UnpackExtended80(a);
    UnpackedExtended80 y = UnpackExtended80(b);
    RejectInvalidOperands(x, y);
    if (EitherIsNaN(x, y)) return PropagateNaN(a, b);
    y.negative ^= negateB;

    if (x.kind == OperandKind::Infinity) {
        if (y.kind == OperandKind::Infinity && x.negative != y.negative) throw EInvalidOp();
        return Infinity(x.negative);
    }
    if (y.kind == OperandKind::Infinity) return Infinity(y.negative);
    if (x.kind == OperandKind::Zero) {
        // Round to nearest: the sum of two zeros is -0 only when both are -0.
        if (y.kind == OperandKind::Zero) return Zero(x.negative && y.negative);
        return Repack(y);
    }
    if (y.kind == OperandKind::Zero) return Repack(x);

    if (x.exp < y.exp || (x.exp == y.exp && x.sig < y.sig)) std::swap(x, y);
    // Integer bit at 126: bit 127 takes the carry, the 63 bits below the
    // alignment shift, bit 0 the sticky OR of whatever falls off.
    // Up to 63 places the shift loses nothing, so it is a plain left shift.
    const int distance = x.exp - y.exp;
    const uint128 larger = uint128{x.sig} << 63;
    const uint128 smaller =
        distance <= 63 ? uint128{y.sig} << (63 - distance) : ShiftRightJam128(uint128{y.sig} << 63, distance);
    if (x.negative == y.negative) return RoundPackExtended80(x.negative, x.exp + 1, larger + smaller);
    const uint128 difference = larger - smaller;
    if (difference == 0) return Zero(false);
    return RoundPackExtended80(x.negative, x.exp + 1, difference);
}

}  // namespace

Extended80 ExtendedFromUint32(std::uint32_t value) {
    if (value == 0) return {};
    const int shift = std::countl_zero(value);
    return {std::uint64_t{value} << (32 + shift), static_cast<std::uint16_t>(F::bias + 31 - shift)};
}

Extended80 ExtendedFromInt32(std::int32_t value) {
    const bool negative = value < 0;
    // Unsigned negation keeps -2^31 in range.
    const std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    Extended80 result = ExtendedFromUint32(magnitude);
    result.signExponent |= SignBits(negative);
    return result;
}

Extended80 Add(const Extended80& a, const Extended80& b) { return AddWithSign(a, b, false); }

// The x87 flips the sign of the subtrahend but returns a NaN operand as it is,
// so the sign is flipped after the NaN check rather than on b itself.
Extended80 Subtract(const Extended80& a, const Extended80& b) { return AddWithSign(a, b, true); }

Extended80 Multiply(const Extended80& a, const Extended80& b) {
    const UnpackedExtended80 x = UnpackExtended80(a);
    const UnpackedExtended80 y = UnpackExtended80(b);
    RejectInvalidOperands(x, y);
    if (EitherIsNaN(x, y)) return PropagateNaN(a, b);
    const bool negative = x.negative != y.negative;

    const bool anyInfinity = x.kind == OperandKind::Infinity || y.kind == OperandKind::Infinity;
    const bool anyZero = x.kind == OperandKind::Zero || y.kind == OperandKind::Zero;
    if (anyInfinity) {
        if (anyZero) throw EInvalidOp();
        return Infinity(negative);
    }
    if (anyZero) return Zero(negative);

    // The product of two 64-bit significands is exact in 128 bits, its top bit
    // at 127 or 126.
    return RoundPackExtended80(negative, x.exp + y.exp - F::bias + 1, uint128{x.sig} * y.sig);
}

Extended80 Divide(const Extended80& dividend, const Extended80& divisor) {
    const UnpackedExtended80 x = UnpackExtended80(dividend);
    const UnpackedExtended80 y = UnpackExtended80(divisor);
    RejectInvalidOperands(x, y);
    if (EitherIsNaN(x, y)) return PropagateNaN(dividend, divisor);
    const bool negative = x.negative != y.negative;

    if (x.kind == OperandKind::Infinity) {
        if (y.kind == OperandKind::Infinity) throw EInvalidOp();
        return Infinity(negative);  // also for a zero divisor: no division by zero
    }
    if (y.kind == OperandKind::Infinity) return Zero(negative);
    if (y.kind == OperandKind::Zero) {
        if (x.kind == OperandKind::Zero) throw EInvalidOp();
        throw EZeroDivide();
    }
    if (x.kind == OperandKind::Zero) return Zero(negative);

    // Scale the dividend so that the quotient has exactly 64 bits, then keep
    // the remainder's place against half the divisor as round and sticky bits.
    std::int32_t exp = x.exp - y.exp + F::bias;
    uint128 scaled = uint128{x.sig} << 63;
    if (x.sig < y.sig) {
        scaled <<= 1;
        --exp;
    }
    // One division; the remainder is below 2^64, so its low word is all of it.
    const auto quotient = static_cast<std::uint64_t>(scaled / y.sig);
    const std::uint64_t remainder = static_cast<std::uint64_t>(scaled) - quotient * y.sig;
    std::uint64_t roundBits = 0;
    if (remainder != 0) {
        const uint128 twice = uint128{remainder} << 1;
        constexpr std::uint64_t half = std::uint64_t{1} << 63;
        roundBits = twice == y.sig ? half : twice > y.sig ? half | 1 : 1;
    }
    return RoundPackExtended80(negative, exp, (uint128{quotient} << 64) | roundBits);
}

Extended80 Reciprocal(const Extended80& x) { return Divide(ExtendedFromUint32(1), x); }

Extended80 RoundToInteger(const Extended80& x) {
    const UnpackedExtended80 v = UnpackExtended80(x);
    switch (v.kind) {
    case OperandKind::Invalid: throw EInvalidOp();
    case OperandKind::Zero:
    case OperandKind::Infinity:
    case OperandKind::QuietNaN: return x;
    case OperandKind::Finite: break;
    }
    if (v.exp >= F::bias + 63) return x;  // no fraction bits left

    // Adding 2^63 of the same sign moves the units place to the last
    // significand bit, so the addition itself rounds to an integer, ties to
    // even; taking 2^63 away again is exact. The sign is x's, also for a zero.
    const Extended80 shifter{F::integerBit, static_cast<std::uint16_t>(SignBits(v.negative) | (F::bias + 63))};
    Extended80 result = Subtract(Add(x, shifter), shifter);
    result.signExponent = static_cast<std::uint16_t>((result.signExponent & F::exponentMask) | SignBits(v.negative));
    return result;
}

int Compare(const Extended80& a, const Extended80& b) {
    const UnpackedExtended80 x = UnpackExtended80(a);
    const UnpackedExtended80 y = UnpackExtended80(b);
    const auto unordered = [](const UnpackedExtended80& v) {
        return v.kind == OperandKind::Invalid || v.kind == OperandKind::QuietNaN;
    };
    if (unordered(x) || unordered(y)) throw EInvalidOp();

    const bool xZero = x.kind == OperandKind::Zero;
    const bool yZero = y.kind == OperandKind::Zero;
    if (xZero && yZero) return 0;
    if (xZero) return y.negative ? 1 : -1;
    if (yZero) return x.negative ? -1 : 1;
    if (x.negative != y.negative) return x.negative ? -1 : 1;

    // Finite exponents stay below the infinity exponent, so infinities compare
    // as the largest magnitudes.
    int magnitude = 0;
    if (x.exp != y.exp)
        magnitude = x.exp < y.exp ? -1 : 1;
    else if (x.sig != y.sig)
        magnitude = x.sig < y.sig ? -1 : 1;
    return x.negative ? -magnitude : magnitude;
}

std::uint64_t ToUint64(const Extended80& x) {
    const UnpackedExtended80 v = UnpackExtended80(x);
    if (v.kind == OperandKind::Zero) return 0;
    if (v.kind != OperandKind::Finite || v.negative) throw EInvalidOp();
    const int unbiased = v.exp - F::bias;
    if (unbiased < 0 || unbiased > 63) throw EInvalidOp();
    const int fractionBits = 63 - unbiased;
    if (fractionBits > 0 && (v.sig << (64 - fractionBits)) != 0) throw EInvalidOp();
    return v.sig >> fractionBits;
}

std::string DebugString(const Extended80& x) {
    char text[40];
    std::snprintf(text, sizeof text, "%c E=%04X m=%016llX", IsNegative(x) ? '-' : '+', BiasedExponent(x),
                  static_cast<unsigned long long>(x.significand));
    return text;
}

}  // namespace trelisca
