// The 80-bit double-extended format and its arithmetic, emulated exactly in
// integer code so that every processor gives the same bits and no process-wide
// floating-point state is touched.
//
// Every operation returns the exact result rounded once to a 64-bit
// significand, to nearest with ties to even: what an x87 unit gives under the
// control word DefaultControlWord. The control word's masks are built in:
// underflow, denormal operands and inexact results pass silently (results too
// small for the format become denormals or zero); an invalid operation raises
// EInvalidOp, a division by zero EZeroDivide and an overflow EOverflow.
// Invalid operations are the x87's: a signalling NaN or an encoding the x87
// refuses (unnormal, pseudo-zero, pseudo-infinity, pseudo-NaN) as an operand,
// inf - inf, 0 * inf, 0 / 0 and inf / inf. A quiet NaN operand comes back
// unchanged (of two, the larger significand, then the positive one). Denormal
// and pseudo-denormal operands are used at their value. There is no
// floating-point state: the settings are fixed, so nothing needs resetting.
#pragma once

#include <cstdint>
#include <string>

namespace trelisca {

// x87 control word the emulation implements: invalid operation, division by
// zero and overflow unmasked (they trap); denormal, underflow and precision
// masked; 64-bit precision; round to nearest, ties to even.
inline constexpr std::uint16_t DefaultControlWord = 0x1332;

struct Extended80 {
    std::uint64_t significand = 0;   // bit 63 is the explicit integer bit
    std::uint16_t signExponent = 0;  // bit 15 the sign, bits 0-14 the biased exponent

    friend bool operator==(const Extended80&, const Extended80&) = default;
};

// The format, described once; masks and limits derive from it.
struct Extended80Format {
    static constexpr int exponentBits = 15;
    static constexpr int bias = 16383;
    static constexpr int significandBits = 64;  // explicit integer bit included
    static constexpr std::uint16_t signMask = std::uint16_t(1u << exponentBits);
    static constexpr std::uint16_t exponentMask = std::uint16_t(signMask - 1);
    // Biased exponent of infinities and NaNs.
    static constexpr int maxExponent = exponentMask;
    static constexpr std::uint64_t integerBit = std::uint64_t{1} << (significandBits - 1);
    // Set in a quiet NaN, clear in a signalling one.
    static constexpr std::uint64_t quietBit = integerBit >> 1;
};
static_assert(Extended80Format::signMask == 0x8000 && Extended80Format::exponentMask == 0x7FFF);

// Exact loads; every 32-bit integer fits the 64-bit significand.
Extended80 ExtendedFromInt32(std::int32_t value);
Extended80 ExtendedFromUint32(std::uint32_t value);

Extended80 Add(const Extended80& a, const Extended80& b);
Extended80 Subtract(const Extended80& a, const Extended80& b);
Extended80 Multiply(const Extended80& a, const Extended80& b);
Extended80 Divide(const Extended80& dividend, const Extended80& divisor);
// 1 / x, as the x87 computes it from the constant 1.
Extended80 Reciprocal(const Extended80& x);
// The nearest integer, ties to even (the x87 round-to-integer instruction).
Extended80 RoundToInteger(const Extended80& x);

// -1, 0 or 1 as a is below, equal to or above b; +0 and -0 are equal.
// Requires that neither is a NaN; a NaN or refused encoding raises EInvalidOp.
int Compare(const Extended80& a, const Extended80& b);

// The value of an integral x with 0 <= x < 2^64 (-0 included); requires such
// an x, anything else raises EInvalidOp.
std::uint64_t ToUint64(const Extended80& x);

inline bool IsNegative(const Extended80& x) { return (x.signExponent & Extended80Format::signMask) != 0; }
inline int BiasedExponent(const Extended80& x) { return x.signExponent & Extended80Format::exponentMask; }

// "+ E=3FFF m=8000000000000000" style text for test failure messages.
std::string DebugString(const Extended80& x);

}  // namespace trelisca
