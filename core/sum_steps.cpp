#include "core/sum_steps.h"

#include <bit>

#include "core/extended80.h"

namespace trelisca {

namespace {

// The scale of the reciprocal below: 2^42, two bits above the 40-bit
// significand, from which the binades' quotients are shifted.
constexpr int ReciprocalScaleBits = Real6Format::fractionBits + 3;
static_assert(ReciprocalScaleBits == 42);

// floor(2^42 / d) for 3 <= d < 2^22. The double quotient is within one of it,
// and one exact product tells which way it is off; the products stay below
// 2^43.
std::uint64_t ScaledReciprocal(std::uint64_t d) {
    constexpr std::uint64_t numerator = std::uint64_t{1} << ReciprocalScaleBits;
    auto q = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(static_cast<double>(numerator) / static_cast<double>(static_cast<std::int64_t>(d))));
    if (q * d > numerator) --q;
    if ((q + 1) * d <= numerator) ++q;
    return q;
}

}  // namespace

// Written straight into the six-byte layout: every 32-bit magnitude fits the
// 40-bit significand, so loading the integer and narrowing it round nothing.
Real6 NarrowedInteger(std::int32_t n) {
    using R = Real6Format;
    if (n == 0) return Real6{};
    // Unsigned negation keeps -2^31 in range.
    const std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    const int top = std::bit_width(magnitude) - 1;  // 2^top <= magnitude < 2^(top+1)
    const std::uint64_t fraction = (std::uint64_t{magnitude} << (R::fractionBits - top)) & R::fractionMask;
    return Real6FromWord(static_cast<std::uint64_t>(top + R::bias) | fraction << R::exponentBits |
                         std::uint64_t{n < 0} << R::signBit);
}

Real6 AddNarrowedReciprocal(Real6 sum, std::uint32_t d) {
    Real6 term;
    ExtendedToReal6(Reciprocal(ExtendedFromUint32(d)), term);
    Real6 result;
    ExtendedToReal6(Add(Real6ToExtended(sum), Real6ToExtended(term)), result);
    return result;
}

Real6 AddReciprocal(Real6 sum, std::uint32_t d) {
    Real6 result;
    ExtendedToReal6(Add(Real6ToExtended(sum), Reciprocal(ExtendedFromUint32(d))), result);
    return result;
}

// Let S = M u lie in the binade [2^p, 2^(p+1)), p >= 0, with the six-byte
// unit u = 2^(p-39) and 2^39 <= M < 2^40, and let 2^(b-1) < d < 2^b. Then
//  - the 64-bit reciprocal t is 1/d to within half its last place,
//    2^(-b-64) = 2^(-b-p-25) u;
//  - while the sum stays below 2^(p+1), its 64-bit rounding moves it by at
//    most half of g = 2^(p-63) = 2^-24 u, that is 2^-25 u;
//  - so the rounded sum is S + x u with |x - y| <= 2^-25 + 2^-27 < 2^-24,
//    where y = 2^(39-p)/d, and x is a whole number of 2^-24;
//  - the narrowing keeps the whole units and rounds up on the first dropped
//    bit: it gives M + floor(x + 1/2);
//  - y is never within 1/(2d) of a half-integer, since 2^(40-p) - (2j+1) d is
//    odd for every j; with d < 2^22, 1/(2d) > 2^-23 > |x - y|, so
//    floor(x + 1/2) = floor(y + 1/2), the nearest integer to y.
// The increment is therefore round(2^(39-p)/d) = (floor(2^(40-p)/d) + 1) / 2,
// rounded down, and floor(2^(40-p)/d) = floor(2^42/d) >> (2+p). It holds when
// M plus it stays below 2^40: the sum then stays below 2^(p+1) - u/2.
//
// Otherwise M + y >= 2^40 - 1/2 and the result is the sum rounded to the unit
// 2u of the next binade (a rounding just below 2^(p+1) that reaches 2^40 u is
// the same value). Its boundaries lie where M + y is an odd integer, and y is
// at least 1/d from every integer (2^(39-p) is no multiple of d), while the
// errors above, with the sum's last place 2g past 2^(p+1), stay below 2^-23 u.
// The result is floor((M + y + 1)/2) units of 2u, and as M + 1 is whole that
// is (M + 1 + floor(y)) / 2 rounded down, with floor(y) = floor(2^42/d) >> (3+p).
//
// The quotient needs only d, so its work does not wait for the sum.
std::uint64_t AddReciprocalInBinade(std::uint64_t word, std::uint32_t d) {
    using R = Real6Format;
    const std::uint64_t scaled = ScaledReciprocal(d);
    const auto p = static_cast<unsigned>((word & R::maxExponent) - R::bias);
    // Sign clear and binades 0 .. 38, where the shifts stay in range and the
    // next binade exists.
    if (p <= 38 && (word >> R::signBit) == 0) {
        // floor(2^(40-p)/d) and floor(2^(39-p)/d) from the one quotient.
        const unsigned toKept = ReciprocalScaleBits - (R::fractionBits + 1) + p;
        const unsigned toFraction = ReciprocalScaleBits - R::fractionBits + p;
        const std::uint64_t increment = ((scaled >> toKept) + 1) >> 1;
        const std::uint64_t next = word + (increment << R::exponentBits);
        // A carry out of the fraction reaches the sign bit: the next binade.
        if ((next >> R::signBit) == 0) return next;
        const std::uint64_t units = Real6ImpliedBit | ((word >> R::exponentBits) & R::fractionMask);
        const std::uint64_t nextUnits = (units + 1 + (scaled >> toFraction)) >> 1;
        return Real6Word(FromUnits({static_cast<int>(p) + 1, nextUnits}));
    }
    return Real6Word(AddReciprocal(Real6FromWord(word), d));
}

}  // namespace trelisca
