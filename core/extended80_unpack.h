// Operand classification of the 80-bit format as the x87 unit sees it.
#pragma once

#include <bit>
#include <cstdint>

#include "core/extended80.h"

namespace trelisca::detail {

enum class OperandKind {
    Zero,
    Finite,  // normal, denormal or pseudo-denormal; exp/sig normalized
    Infinity,
    QuietNaN,
    // Refused with an invalid-operation exception: signalling NaNs and the
    // encodings the x87 no longer supports (unnormals, pseudo-zeros,
    // pseudo-infinities, pseudo-NaNs: integer bit clear with a non-zero exponent).
    Invalid,
};

struct UnpackedExtended80 {
    OperandKind kind;
    bool negative;
    // For Finite: value = sig / 2^63 * 2^(exp - bias) with bit 63 of sig set;
    // exp drops below 1 for denormals.
    std::int32_t exp;
    std::uint64_t sig;
};

inline UnpackedExtended80 UnpackExtended80(const Extended80& x) {
    using F = Extended80Format;
    const bool negative = (x.signExponent & F::signMask) != 0;
    const std::int32_t exp = x.signExponent & F::exponentMask;
    const std::uint64_t sig = x.significand;

    // Normal numbers first: they are nearly all the operands there are.
    if (static_cast<unsigned>(exp - 1) < F::maxExponent - 1u && (sig & F::integerBit) != 0) {
        return {OperandKind::Finite, negative, exp, sig};
    }
    if (exp == F::maxExponent) {
        if ((sig & F::integerBit) == 0) return {OperandKind::Invalid, negative, exp, sig};
        if ((sig << 1) == 0) return {OperandKind::Infinity, negative, exp, sig};
        if ((sig & F::quietBit) != 0) return {OperandKind::QuietNaN, negative, exp, sig};
        return {OperandKind::Invalid, negative, exp, sig};
    }
    if (exp == 0) {
        if (sig == 0) return {OperandKind::Zero, negative, 0, 0};
        // Denormals and pseudo-denormals both weigh their bits as exponent 1 would.
        const int shift = std::countl_zero(sig);
        return {OperandKind::Finite, negative, 1 - shift, sig << shift};
    }
    if ((sig & F::integerBit) == 0) return {OperandKind::Invalid, negative, exp, sig};
    return {OperandKind::Finite, negative, exp, sig};
}

}  // namespace trelisca::detail
