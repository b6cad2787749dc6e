#include "core/nearest_increment_sum.h"

#include <algorithm>

namespace trelisca::detail {

// With Y = 2^(40-p), the nearest integer to 2^(39-p)/d is never a tie and is
// the number of m >= 1 with m <= Y/(2d) + 1/2, that is with (2m - 1) d <= Y:
// the number of odd e with d e <= Y. A sum of increments over odd d <= D thus
// counts the pairs of odd numbers (d, e) with d e <= Y and d <= D. Column by
// column (d by d) that costs one step per term. Past d = sqrt(Y) the columns
// are short and the rows long, so there the count is taken from the other
// side: all pairs minus those with d > D, which have e < Y/D and are counted
// row by row (e by e).

// The number of pairs of odd numbers with d e <= 2^(40-p), for p = 1 .. 8,
// from 2 C - h^2, where C counts the pairs with d <= s = floor(sqrt(Y)) and
// h the odd numbers up to s: the pairs with e <= s are as many as those with
// d <= s, the pairs with both up to s are counted twice, and no pair has both
// above s. From p = 9 on the shortcut's denominators stay below sqrt(Y) and
// the rows never pay. Recomputed by the tests.
const std::uint64_t AllOddPairs[RowSumBinades] = {
    3927107227192, 1915920901956, 934144095330, 455163869710, 221627845672, 107836878990, 52429917101, 25470697436,
};

namespace {

// The odd numbers in [1, z].
std::uint64_t OddsUpTo(std::uint64_t z) { return (z + 1) / 2; }

// The sum of OddsUpTo(floor(y / d)) over odd d in [first, last], for y a power
// of two up to 2^39 and 1 <= first, last < 2^23.
//
// For odd d > 1, y/d lies at least 1/d from every integer, so a double
// estimate of y/d that is off by less than 2^-39 of itself, and so by less
// than 1/d, truncates to the integer quotient; d = 1 is taken apart. Each rounding of a
// double moves a value by at most 2^-53 of itself; the few roundings below
// stay far within that. One division serves four denominators: with
// a = d(d+2) and b = (d+4)(d+6), both exact, r = y/(ab) and
// y/d = r b (d+2), y/(d+2) = r b d, y/(d+4) = r a (d+6), y/(d+6) = r a (d+4).
std::uint64_t SumOfOddsUpToQuotients(double y, std::uint64_t first, std::uint64_t last) {
    const auto asDouble = [](std::uint64_t d) { return static_cast<double>(static_cast<std::int64_t>(d)); };
    const auto floorOf = [](double x) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(x)); };
    std::uint64_t sum = 0;
    std::uint64_t d = first;
    if (d == 1 && d <= last) {
        sum = OddsUpTo(static_cast<std::uint64_t>(y));
        d = 3;
    }
    for (; d + 6 <= last; d += 8) {
        const double d0 = asDouble(d), d1 = d0 + 2, d2 = d0 + 4, d3 = d0 + 6;
        const double a = d0 * d1, b = d2 * d3;
        const double r = y / (a * b);
        const double rb = r * b, ra = r * a;
        sum += OddsUpTo(floorOf(rb * d1)) + OddsUpTo(floorOf(rb * d0)) + OddsUpTo(floorOf(ra * d3)) +
               OddsUpTo(floorOf(ra * d2));
    }
    for (; d <= last; d += 2) sum += OddsUpTo(floorOf(y / asDouble(d)));
    return sum;
}

class OddPairs {
public:
    explicit OddPairs(int p) : p_(p), y_(std::uint64_t{1} << (40 - p)), yAsDouble_(static_cast<double>(y_)) {}

    // The pairs with first <= d <= last, both odd: the increments' sum.
    std::uint64_t InColumns(std::uint64_t first, std::uint64_t last) const {
        return SumOfOddsUpToQuotients(yAsDouble_, first, last);
    }

    // The pairs with d <= D, for odd D >= 1, whichever way is shorter.
    std::uint64_t UpTo(std::uint64_t D) const { return RowsCost(D) < ColumnsCost(D) ? ByRows(D) : InColumns(1, D); }

    std::uint64_t ColumnsCost(std::uint64_t D) const { return OddsUpTo(D); }

    std::uint64_t RowsCost(std::uint64_t D) const {
        if (p_ > static_cast<int>(RowSumBinades)) return UINT64_MAX;
        return OddsUpTo(y_ / D);
    }

private:
    std::uint64_t ByRows(std::uint64_t D) const {
        // For each odd e <= Y/D, the odd d in (D, Y/e].
        const std::uint64_t lastRow = y_ / D;
        const std::uint64_t oddsToD = OddsUpTo(D);
        const std::uint64_t above = SumOfOddsUpToQuotients(yAsDouble_, 1, lastRow) - OddsUpTo(lastRow) * oddsToD;
        return AllOddPairs[p_ - 1] - above;
    }

    int p_;
    std::uint64_t y_;
    double yAsDouble_;
};

}  // namespace

std::uint64_t NearestIncrementSum(int p, std::uint64_t first, std::uint64_t last) {
    if (last < first) return 0;
    const OddPairs pairs(p);
    const std::uint64_t direct = OddsUpTo(last) - OddsUpTo(first) + 1;
    const std::uint64_t byPrefixes = std::min(pairs.RowsCost(last), pairs.ColumnsCost(last)) +
                                     std::min(pairs.RowsCost(first - 2), pairs.ColumnsCost(first - 2));
    if (direct <= byPrefixes) return pairs.InColumns(first, last);
    return pairs.UpTo(last) - pairs.UpTo(first - 2);
}

}  // namespace trelisca::detail
