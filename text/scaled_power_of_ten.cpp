/*
 * Multiplies an 80-bit extended number by a power of ten. Powers up to 10^27 come from PowerOfTen;
 * larger ones are built from an exact multi-limb 5^k and rounded once to 64 bits. A negative
 * exponent divides by the positive power, and one above 4932 is first brought down in steps.
 */
#include "text/scaled_power_of_ten.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "core/uint128.h"

namespace trelisca {
namespace {

constexpr int largestFinitePower = 4932;
// 5^27 takes 63 bits, so 10^27 fits a 64-bit significand exactly and 5^27 fits one limb factor.
constexpr int largestExactPower = 27;

// 5^exponent as little-endian 64-bit limbs.
std::vector<std::uint64_t> PowerOfFive(int exponent) {
    std::vector<std::uint64_t> limbs{1};
    while (exponent > 0) {
        const int step = exponent < largestExactPower ? exponent : largestExactPower;
        std::uint64_t factor = 1;
        for (int i = 0; i < step; ++i) factor *= 5;
        std::uint64_t carry = 0;
        for (std::uint64_t& limb : limbs) {
            const uint128 product = uint128{limb} * factor + carry;
            limb = static_cast<std::uint64_t>(product);
            carry = static_cast<std::uint64_t>(product >> 64);
        }
        // Only a nonzero carry adds a limb, so the last limb is never zero; the bit length in
        // NearestPowerOfTen relies on that.
        if (carry != 0) limbs.push_back(carry);
        exponent -= step;
    }
    return limbs;
}

bool BitAt(const std::vector<std::uint64_t>& limbs, int index) {
    return ((limbs[static_cast<std::size_t>(index / 64)] >> (index % 64)) & 1U) != 0;
}

bool AnyBitBelow(const std::vector<std::uint64_t>& limbs, int index) {
    for (int i = 0; i < index / 64; ++i) {
        if (limbs[static_cast<std::size_t>(i)] != 0) return true;
    }
    const int within = index % 64;
    // Shifting by 64 would be undefined, hence the test of within first.
    return within != 0 && (limbs[static_cast<std::size_t>(index / 64)] << (64 - within)) != 0;
}

}  // namespace

Extended80 NearestPowerOfTen(int exponent) {
    if (exponent <= largestExactPower) return PowerOfTen(exponent);

    // 10^k = 5^k * 2^k: round the odd part 5^k to 64 bits, ties to even, and
    // put 2^k into the exponent.
    const std::vector<std::uint64_t> limbs = PowerOfFive(exponent);
    const int bitLength = static_cast<int>(limbs.size()) * 64 - std::countl_zero(limbs.back());
    const int dropped = bitLength - 64;  // 5^28 already has more than 64 bits
    std::uint64_t significand = 0;
    for (int i = 0; i < 64; ++i) {
        significand |= std::uint64_t{BitAt(limbs, dropped + i)} << i;
    }
    int exponentOfTop = bitLength - 1 + exponent;
    // For 5^28, 66 bits long, two bits are dropped: bit 1 is the half, bit 0 the sticky part.
    const bool half = BitAt(limbs, dropped - 1);
    const bool sticky = AnyBitBelow(limbs, dropped - 1);
    if (half && (sticky || (significand & 1U) != 0)) {
        ++significand;
        // Rounding up an all-ones significand wraps it to zero; the value is then the next power
        // of two.
        if (significand == 0) {
            significand = Extended80Format::integerBit;
            ++exponentOfTop;
        }
    }
    return Extended80{significand, static_cast<std::uint16_t>(Extended80Format::bias + exponentOfTop)};
}

Extended80 ScaleByPowerOfTen(const Extended80& x, int exponent) {
    if (exponent < 0) return Divide(x, NearestPowerOfTen(-exponent));
    Extended80 scaled = x;
    while (exponent > largestFinitePower) {
        // An exponent of 4950 multiplies by 10^18 first, then by 10^4932, because 10^4950 itself
        // is beyond the format's range.
        const int excess = exponent - largestFinitePower;
        const int step = excess < largestExactPower ? excess : largestExactPower;
        scaled = Multiply(scaled, PowerOfTen(step));
        exponent -= step;
    }
    return Multiply(scaled, NearestPowerOfTen(exponent));
}

}  // namespace trelisca
