#include "core/extended80_round_pack.h"

#include <bit>

#include "core/errors.h"

namespace trelisca::detail {

namespace {

constexpr int CountLeadingZeros128(uint128 x) {
    const auto high = static_cast<std::uint64_t>(x >> 64);
    if (high != 0) return std::countl_zero(high);
    return 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

}  // namespace

Extended80 RoundPackExtended80(bool negative, std::int32_t exp, uint128 sig) {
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
    if (exp >= F::maxExponent) throw EOverflow();
    return {kept, static_cast<std::uint16_t>(sign | exp)};
}

}  // namespace trelisca::detail
