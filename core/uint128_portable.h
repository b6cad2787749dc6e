// An exact 128-bit unsigned integer built from two 64-bit words, for
// compilers without a 128-bit integer type (every 32-bit target). It behaves
// like the built-in type: arithmetic modulo 2^128, implicit conversion from
// every integer type (negative values wrap, as they do for unsigned types),
// explicit conversion back (keeping the low bits) and to bool, and the same
// operators, so code written against the alias in core/uint128.h compiles
// and gives the same bits with either. Division by zero and shifts by 128 or
// more are undefined for the built-in type; here such shifts give zero.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace trelisca {

class PortableUint128 {
public:
    constexpr PortableUint128() = default;

    template <std::integral T>
    constexpr PortableUint128(T value) : low_(static_cast<std::uint64_t>(value)), high_(SignWord(value)) {}

    // Truncates toward zero; requires 0 <= value < 2^128, as for the built-in type.
    template <std::floating_point T>
    explicit constexpr PortableUint128(T value) {
        constexpr T word = static_cast<T>(18446744073709551616.0);  // 2^64
        if (value < word) {
            low_ = static_cast<std::uint64_t>(value);
        } else {
            high_ = static_cast<std::uint64_t>(value / word);  // dividing by a power of two is exact
            low_ = static_cast<std::uint64_t>(value - static_cast<T>(high_) * word);
        }
    }

    static constexpr PortableUint128 FromWords(std::uint64_t high, std::uint64_t low) {
        PortableUint128 x;
        x.high_ = high;
        x.low_ = low;
        return x;
    }

    constexpr std::uint64_t High() const { return high_; }
    constexpr std::uint64_t Low() const { return low_; }

    template <std::integral T>
    explicit constexpr operator T() const {
        if constexpr (std::is_same_v<T, bool>) {
            return (low_ | high_) != 0;
        } else {
            return static_cast<T>(low_);
        }
    }

    // Rounded to nearest, ties to even. Only for types with at most 62
    // significand bits, where the top 64 bits with a sticky bit round the
    // same as the whole value.
    template <std::floating_point T>
    requires(std::numeric_limits<T>::digits <= 62) explicit constexpr operator T() const {
        if (high_ == 0) return static_cast<T>(low_);
        const int excess = 64 - std::countl_zero(high_);
        const PortableUint128 top = *this >> excess;
        const bool sticky = (*this << (128 - excess)) != 0;
        T scaled = static_cast<T>(top.low_ | (sticky ? 1U : 0U));
        for (int i = 0; i < excess; ++i) scaled *= 2;  // exact, and far inside the range
        return scaled;
    }

    friend constexpr PortableUint128 operator+(PortableUint128 a, PortableUint128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return FromWords(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }

    friend constexpr PortableUint128 operator-(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }

    friend constexpr PortableUint128 operator*(PortableUint128 a, PortableUint128 b) {
        PortableUint128 product = MultiplyWords(a.low_, b.low_);
        product.high_ += a.low_ * b.high_ + a.high_ * b.low_;
        return product;
    }

    friend constexpr PortableUint128 operator/(PortableUint128 a, PortableUint128 b) {
        PortableUint128 remainder;
        return Divide(a, b, remainder);
    }

    friend constexpr PortableUint128 operator%(PortableUint128 a, PortableUint128 b) {
        PortableUint128 remainder;
        Divide(a, b, remainder);
        return remainder;
    }

    friend constexpr PortableUint128 operator&(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ & b.high_, a.low_ & b.low_);
    }

    friend constexpr PortableUint128 operator|(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ | b.high_, a.low_ | b.low_);
    }

    friend constexpr PortableUint128 operator^(PortableUint128 a, PortableUint128 b) {
        return FromWords(a.high_ ^ b.high_, a.low_ ^ b.low_);
    }

    template <std::integral T>
    friend constexpr PortableUint128 operator<<(PortableUint128 a, T count) {
        return ShiftLeft(a, static_cast<unsigned>(count));
    }

    template <std::integral T>
    friend constexpr PortableUint128 operator>>(PortableUint128 a, T count) {
        return ShiftRight(a, static_cast<unsigned>(count));
    }

    friend constexpr PortableUint128 operator<<(PortableUint128 a, PortableUint128 count) {
        return ShiftLeft(a, count.high_ != 0 || count.low_ >= 128 ? 128U : static_cast<unsigned>(count.low_));
    }

    friend constexpr PortableUint128 operator>>(PortableUint128 a, PortableUint128 count) {
        return ShiftRight(a, count.high_ != 0 || count.low_ >= 128 ? 128U : static_cast<unsigned>(count.low_));
    }

    friend constexpr bool operator==(PortableUint128 a, PortableUint128 b) = default;

    friend constexpr std::strong_ordering operator<=>(PortableUint128 a, PortableUint128 b) {
        if (a.high_ != b.high_) return a.high_ <=> b.high_;
        return a.low_ <=> b.low_;
    }

    constexpr PortableUint128 operator~() const { return FromWords(~high_, ~low_); }
    constexpr PortableUint128 operator-() const { return PortableUint128{} - *this; }
    constexpr PortableUint128 operator+() const { return *this; }
    constexpr bool operator!() const { return (low_ | high_) == 0; }

    constexpr PortableUint128& operator+=(PortableUint128 b) { return *this = *this + b; }
    constexpr PortableUint128& operator-=(PortableUint128 b) { return *this = *this - b; }
    constexpr PortableUint128& operator*=(PortableUint128 b) { return *this = *this * b; }
    constexpr PortableUint128& operator/=(PortableUint128 b) { return *this = *this / b; }
    constexpr PortableUint128& operator%=(PortableUint128 b) { return *this = *this % b; }
    constexpr PortableUint128& operator&=(PortableUint128 b) { return *this = *this & b; }
    constexpr PortableUint128& operator|=(PortableUint128 b) { return *this = *this | b; }
    constexpr PortableUint128& operator^=(PortableUint128 b) { return *this = *this ^ b; }

    template <std::integral T>
    constexpr PortableUint128& operator<<=(T count) {
        return *this = *this << count;
    }
    template <std::integral T>
    constexpr PortableUint128& operator>>=(T count) {
        return *this = *this >> count;
    }
    constexpr PortableUint128& operator<<=(PortableUint128 count) { return *this = *this << count; }
    constexpr PortableUint128& operator>>=(PortableUint128 count) { return *this = *this >> count; }

    constexpr PortableUint128& operator++() { return *this += 1; }
    constexpr PortableUint128& operator--() { return *this -= 1; }
    constexpr PortableUint128 operator++(int) {
        const PortableUint128 before = *this;
        ++*this;
        return before;
    }
    constexpr PortableUint128 operator--(int) {
        const PortableUint128 before = *this;
        --*this;
        return before;
    }

private:
    // The high word of a converted integer: all ones for a negative value, so
    // that it wraps modulo 2^128 like a conversion to an unsigned type.
    template <std::integral T>
    static constexpr std::uint64_t SignWord(T value) {
        if constexpr (std::is_signed_v<T>) {
            return value < 0 ? ~std::uint64_t{0} : 0;
        } else {
            return 0;
        }
    }

    static constexpr PortableUint128 ShiftLeft(PortableUint128 a, unsigned count) {
        if (count == 0) return a;
        if (count >= 128) return {};
        if (count >= 64) return FromWords(a.low_ << (count - 64), 0);
        return FromWords(a.high_ << count | a.low_ >> (64 - count), a.low_ << count);
    }

    static constexpr PortableUint128 ShiftRight(PortableUint128 a, unsigned count) {
        if (count == 0) return a;
        if (count >= 128) return {};
        if (count >= 64) return FromWords(0, a.high_ >> (count - 64));
        return FromWords(a.high_ >> count, a.low_ >> count | a.high_ << (64 - count));
    }

    // The full product of two 64-bit words, from four 32 x 32 -> 64 products.
    static constexpr PortableUint128 MultiplyWords(std::uint64_t a, std::uint64_t b) {
        constexpr std::uint64_t half = 0xFFFFFFFF;
        const std::uint64_t lowLow = (a & half) * (b & half);
        const std::uint64_t lowHigh = (a & half) * (b >> 32);
        const std::uint64_t highLow = (a >> 32) * (b & half);
        const std::uint64_t highHigh = (a >> 32) * (b >> 32);
        // At most three 32-bit values: no carry out of 64 bits.
        const std::uint64_t middle = (lowLow >> 32) + (lowHigh & half) + (highLow & half);
        return FromWords(highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), middle << 32 | (lowLow & half));
    }

    // (high * 2^64 + low) / divisor with its remainder, for high < divisor so
    // that the quotient fits 64 bits: long division in base 2^32 with a
    // normalized divisor, each quotient digit estimated from the top digits
    // and corrected at most twice.
    static constexpr std::uint64_t DivideWords(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                               std::uint64_t& remainder) {
        constexpr std::uint64_t base = std::uint64_t{1} << 32;
        constexpr std::uint64_t half = base - 1;
        const int shift = std::countl_zero(divisor);
        divisor <<= shift;
        const std::uint64_t divisorHigh = divisor >> 32;
        const std::uint64_t divisorLow = divisor & half;
        const std::uint64_t top = shift == 0 ? high : high << shift | low >> (64 - shift);
        low <<= shift;
        const std::uint64_t lowHigh = low >> 32;
        const std::uint64_t lowLow = low & half;

        const auto digit = [&](std::uint64_t dividend, std::uint64_t next) {
            std::uint64_t q = dividend / divisorHigh;
            std::uint64_t rest = dividend - q * divisorHigh;
            while (q >= base || q * divisorLow > (rest << 32 | next)) {
                --q;
                rest += divisorHigh;
                if (rest >= base) break;
            }
            return q;
        };
        const std::uint64_t quotientHigh = digit(top, lowHigh);
        const std::uint64_t middle = (top << 32 | lowHigh) - quotientHigh * divisor;  // below divisor
        const std::uint64_t quotientLow = digit(middle, lowLow);
        remainder = ((middle << 32 | lowLow) - quotientLow * divisor) >> shift;
        return quotientHigh << 32 | quotientLow;
    }

    static constexpr PortableUint128 Divide(PortableUint128 n, PortableUint128 d, PortableUint128& remainder) {
        if (d.high_ == 0) {
            if (n.high_ == 0) {
                remainder = n.low_ % d.low_;
                return n.low_ / d.low_;
            }
            std::uint64_t low = 0;
            const std::uint64_t quotientHigh = n.high_ / d.low_;
            const std::uint64_t quotientLow = DivideWords(n.high_ % d.low_, n.low_, d.low_, low);
            remainder = low;
            return FromWords(quotientHigh, quotientLow);
        }
        // The quotient has at most 64 bits. Dividing n / 2 by the divisor's
        // top 64 bits (normalized) gives it, or one more, after undoing both
        // scalings; one decrement and one check settle it.
        const int shift = std::countl_zero(d.high_);
        const std::uint64_t divisorTop = (d << shift).high_;
        const PortableUint128 half = n >> 1;
        std::uint64_t ignored = 0;
        const std::uint64_t estimate = DivideWords(half.high_, half.low_, divisorTop, ignored);
        std::uint64_t quotient = (PortableUint128{estimate} << shift >> 63).low_;
        if (quotient != 0) --quotient;
        remainder = n - PortableUint128{quotient} * d;
        if (remainder >= d) {
            ++quotient;
            remainder -= d;
        }
        return quotient;
    }

    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
};

}  // namespace trelisca
