// The iterative sum inside one binade. While the running sum S lies in
// [2^p, 2^(p+1)) it is a whole number M of units 2^(p-39), the last place of
// a six-byte real there, with 2^39 <= M < 2^40. Adding the narrowed term of
// an odd denominator d and narrowing the sum again then adds a whole number
// of units that depends on d and p alone, never on S: the increment. Every
// rounding on the way is monotonic, so the increment never grows with d and
// equal increments come in runs of consecutive denominators.
//
// Everything here is exact integer arithmetic. Where a double gives a first
// guess, the guess is checked and corrected with integers, so the results are
// the same on every processor.
#pragma once

#include <bit>
#include <cstdint>

#include "core/uint128.h"

namespace trelisca {

// M stays below this inside a binade.
inline constexpr std::uint64_t BinadeUnitLimit = std::uint64_t{1} << 40;

// Units of binade p that the term 1/d adds, through the whole chain of
// roundings: the 64-bit reciprocal (to nearest, ties to even), its narrowing
// (first dropped bit decides), the 64-bit sum and the sum's narrowing.
// Holds whenever the sum stays inside the binade. Requires d odd,
// 3 <= d < 2^32, and 0 <= p <= 24.
std::uint64_t BinadeIncrement(std::uint64_t d, int p);

// The largest denominator in [1, 2^b] whose increment in binade p is at
// least m, reading BinadeIncrement's rounding chain for denominators of bit
// length b: below 2^(b-1) when no such denominator has one, 2^b when all of
// them have. Requires m >= 1, 2 <= b <= 32 and 0 <= p <= 24.
std::uint64_t LastDenominatorWithIncrement(std::uint64_t m, int b, int p);

// The two models of the increment that the iterative sum walks its runs with.
namespace detail {

// For p >= 1 and d < 2^(24-p) the chain of roundings never moves the term
// across a half unit of the sum: the increment is 2^(39-p)/d rounded to
// nearest. (Below that d the narrowed term is a whole number of the sum's
// 64-bit last places, so the 64-bit sum is exact. The quotient is never a
// tie, and its distance to the nearest half unit, at least 1/(2d), is larger
// than the error of the term's two roundings, at most
// 2^(-b-p-1) + 2^(-b-p-25) units for a d of bit length b.)
class NearestIncrement {
public:
    // Requires 1 <= p <= 22.
    explicit NearestIncrement(int p)
        : twiceUnits_(std::uint64_t{1} << (40 - p)), twiceUnitsAsDouble_(static_cast<double>(twiceUnits_)) {}

    // The first d past which the shortcut no longer holds.
    static std::uint64_t DenominatorLimit(int p) { return std::uint64_t{1} << (24 - p); }

    // Nearest integer to 2^(39-p)/d; d odd, 3 <= d < DenominatorLimit(p).
    std::uint64_t Increment(std::uint64_t d) const {
        const double twiceD = 2.0 * static_cast<double>(static_cast<std::int64_t>(d));
        auto q = static_cast<std::uint64_t>(static_cast<std::int64_t>(twiceUnitsAsDouble_ / twiceD + 0.5));
        // q is right when |2^(40-p) - 2qd| < d; the remainder is even, d odd.
        const auto signedD = static_cast<std::int64_t>(d);
        std::int64_t rest = static_cast<std::int64_t>(twiceUnits_) - static_cast<std::int64_t>(2 * q * d);
        while (rest > signedD) {
            ++q;
            rest -= 2 * signedD;
        }
        while (rest < -signedD) {
            --q;
            rest += 2 * signedD;
        }
        return q;
    }

    // The largest d with Increment(d) >= m: 2^(39-p)/d >= m - 1/2, that is
    // d <= 2^(40-p)/(2m-1), never with equality. Requires m >= 1.
    std::uint64_t LastDenominator(std::uint64_t m) const {
        const std::uint64_t odd = 2 * m - 1;
        // The guess is within one of the quotient, so the products stay near
        // 2^(40-p), far inside 64 bits.
        // Signed conversions: the unsigned ones cost a branch each way.
        auto last = static_cast<std::uint64_t>(
            static_cast<std::int64_t>(twiceUnitsAsDouble_ / static_cast<double>(static_cast<std::int64_t>(odd))));
        while (last > 0 && last * odd > twiceUnits_) --last;
        while ((last + 1) * odd <= twiceUnits_) ++last;
        return last;
    }

private:
    std::uint64_t twiceUnits_;  // 2^(40-p)
    double twiceUnitsAsDouble_;
};

// BinadeIncrement and LastDenominatorWithIncrement for the denominators of
// one bit length b, with the quantities that depend on b and p worked out
// once.
class ChainIncrement {
public:
    ChainIncrement(int b, int p) : b_(b), p_(p) {}

    std::uint64_t Increment(std::uint64_t d) const { return BinadeIncrement(d, p_); }
    std::uint64_t LastDenominator(std::uint64_t m) const { return LastDenominatorWithIncrement(m, b_, p_); }

private:
    int b_;
    int p_;
};

}  // namespace detail

}  // namespace trelisca
