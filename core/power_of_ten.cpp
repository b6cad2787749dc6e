#include "core/power_of_ten.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "core/extended80_round_pack.h"
#include "core/uint128.h"

namespace trelisca {

using detail::RoundPackExtended80;

namespace {

constexpr int LargestFinitePower = 4932;
constexpr int LargestExactPower = 27;  // 5^27 < 2^63

// 5^4932 has 11 452 bits.
constexpr std::size_t PowerOfFiveLimbs = 180;

// 5^exponent exactly, as little-endian 64-bit limbs.
class PowerOfFive {
public:
    explicit PowerOfFive(int exponent) {
        limbs_[0] = 1;
        while (exponent > 0) {
            const int step = exponent < LargestExactPower ? exponent : LargestExactPower;
            std::uint64_t factor = 1;
            for (int i = 0; i < step; ++i) factor *= 5;
            MultiplyBy(factor);
            exponent -= step;
        }
    }

    int BitLength() const { return static_cast<int>(used_) * 64 - std::countl_zero(limbs_[used_ - 1]); }

    // The top 128 bits, left-aligned, with every bit below them ORed into
    // bit 0: all the rounding needs.
    uint128 TopBitsWithSticky() const {
        const int length = BitLength();
        if (length <= 128) return Low128() << (128 - length);
        const int dropped = length - 128;
        const auto limb = static_cast<std::size_t>(dropped / 64);
        const int within = dropped % 64;
        uint128 top;
        if (within == 0) {
            top = Limb(limb) | Limb(limb + 1) << 64;
        } else {
            top = Limb(limb) >> within | Limb(limb + 1) << (64 - within) | Limb(limb + 2) << (128 - within);
        }
        bool sticky = within != 0 && (limbs_[limb] << (64 - within)) != 0;
        for (std::size_t i = 0; i < limb && !sticky; ++i) sticky = limbs_[i] != 0;
        return top | (sticky ? 1 : 0);
    }

private:
    void MultiplyBy(std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < used_; ++i) {
            const uint128 product = uint128{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<std::uint64_t>(product);
            carry = static_cast<std::uint64_t>(product >> 64);
        }
        if (carry != 0) limbs_[used_++] = carry;
    }

    uint128 Limb(std::size_t i) const { return i < used_ ? uint128{limbs_[i]} : 0; }
    uint128 Low128() const { return Limb(0) | Limb(1) << 64; }

    // Only the first used_ limbs are ever read.
    std::array<std::uint64_t, PowerOfFiveLimbs> limbs_;
    std::size_t used_ = 1;
};

}  // namespace

Extended80 PowerOfTen(int exponent) {
    if (exponent < 0 || exponent > LargestExactPower) throw EInvalidOp();
    return NearestPowerOfTen(exponent);
}

Extended80 NearestPowerOfTen(int exponent) {
    if (exponent < 0 || exponent > LargestFinitePower) throw EInvalidOp();
    // 10^k = 5^k * 2^k: the odd part goes to the rounding as its top bits and
    // a sticky bit, 2^k into the exponent. With the top bit at 127 the value
    // is sig / 2^127 * 2^(bitLength - 1 + k).
    const PowerOfFive five(exponent);
    return RoundPackExtended80(false, Extended80Format::bias + five.BitLength() - 1 + exponent,
                               five.TopBitsWithSticky());
}

Extended80 ScaleByPowerOfTen(const Extended80& x, int exponent) {
    if (exponent < 0) return Divide(x, NearestPowerOfTen(-exponent));
    Extended80 scaled = x;
    while (exponent > LargestFinitePower) {
        const int excess = exponent - LargestFinitePower;
        const int step = excess < LargestExactPower ? excess : LargestExactPower;
        scaled = Multiply(scaled, PowerOfTen(step));
        exponent -= step;
    }
    return Multiply(scaled, NearestPowerOfTen(exponent));
}

}  // namespace trelisca
