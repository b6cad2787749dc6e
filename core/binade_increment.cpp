#include "core/binade_increment.h"

#include "core/real6.h"

namespace trelisca {

namespace {

// Bits of the term's rounding chain, for a d of bit length b in binade p.
// The reciprocal 1/d lies in (2^-b, 2^(1-b)); its 64-bit significand q counts
// units of 2^(-63-b), the narrowed significand t40 units of 2^(-39-b). The
// sum's 64-bit last place is g = 2^(p-63), a 2^24th of the binade's unit, so
// the narrowed term is t40 * 2^(24-sh) units of g with sh = b + p.
int ShiftToUnits(int b, int p) { return b + p; }

double ToDouble(uint128 x) {
    return static_cast<double>(static_cast<std::uint64_t>(x >> 64)) * 0x1p64 +
           static_cast<double>(static_cast<std::uint64_t>(x));
}

}  // namespace

std::uint64_t BinadeIncrement(std::uint64_t d, int p) {
    const int b = std::bit_width(d);
    // 2^(63+b)/d is never a tie for odd d > 1, and its nearest integer stays
    // below 2^64.
    const uint128 numerator = uint128{1} << (63 + b);
    std::uint64_t q = static_cast<std::uint64_t>(numerator / d);
    if (2 * static_cast<std::uint64_t>(numerator % d) > d) ++q;

    // Narrowing the term; a carry to 2^40 is fine.
    const std::uint64_t t40 = RoundOnFirstDroppedBit(q, Real6Format::droppedBits);

    // The term in units of g, rounded to nearest even where it has bits
    // below g. The sum is a multiple of 2^24 g, so the 64-bit sum's parity
    // at g is the term's own.
    const int sh = ShiftToUnits(b, p);
    std::uint64_t v;
    if (sh <= 24) {
        v = t40 << (24 - sh);
    } else {
        const int dropped = sh - 24;
        v = t40 >> dropped;
        const std::uint64_t rest = t40 & ((std::uint64_t{1} << dropped) - 1);
        const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
        if (rest > half || (rest == half && (v & 1) != 0)) ++v;
    }
    // The sum's narrowing to whole units: g is a 2^24th of the unit, as the
    // six-byte real drops 24 bits of the 64-bit significand.
    return RoundOnFirstDroppedBit(v, Real6Format::droppedBits);
}

std::uint64_t LastDenominatorWithIncrement(std::uint64_t m, int b, int p) {
    const int sh = ShiftToUnits(b, p);
    // The least t40 with an increment of m or more. Below sh = 25 the term is
    // exact in units of g and the sum's narrowing rounds half units up:
    // t40 >= (2m-1) 2^(sh-1). From sh = 25 on the term is first rounded to g,
    // ties to even, which moves the threshold down by half a g, 2^(sh-25)
    // units of t40; the tie itself lands on an even count of g and rounds up.
    uint128 least = static_cast<uint128>(2 * uint128{m} - 1) << (sh - 1);
    if (sh >= 25) least -= uint128{1} << (sh - 25);
    const std::uint64_t blockEnd = std::uint64_t{1} << b;
    if (least > (uint128{1} << 40)) return 0;  // t40 never exceeds 2^40

    // t40 >= least exactly when q >= (2 least - 1) 2^23, and q, the nearest
    // integer to 2^(63+b)/d, is at least that when
    // 2^(64+b) >= d ((2 least - 1) 2^24 - 1). The product is odd, so never
    // equal to the power of two.
    const uint128 divisor = ((2 * least - 1) << 24) - 1;
    const uint128 numerator = uint128{1} << (64 + b);
    double guess = 0x1p64 * static_cast<double>(std::uint64_t{1} << b) / ToDouble(divisor);
    if (guess > static_cast<double>(blockEnd)) guess = static_cast<double>(blockEnd);
    std::uint64_t last = static_cast<std::uint64_t>(guess);
    while (last > 0 && last * divisor > numerator) --last;
    while (last < blockEnd && (last + 1) * divisor <= numerator) ++last;
    return last;
}

}  // namespace trelisca
