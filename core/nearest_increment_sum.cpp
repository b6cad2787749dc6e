#include "core/nearest_increment_sum.h"

#include <algorithm>
#include <iterator>

namespace trelisca::detail {

// With Y = 2^(40-p), the nearest integer to 2^(39-p)/d is never a tie and is
// the number of m >= 1 with m <= Y/(2d) + 1/2, that is with (2m - 1) d <= Y:
// the number of odd e with d e <= Y. A sum of increments over odd d <= D thus
// counts the pairs of odd numbers (d, e) with d e <= Y and d <= D. Column by
// column (d by d) that costs one step per term. Past d = sqrt(Y) the columns
// are short and the rows long, so there the count is taken from the other
// side: all pairs minus those with d > D, which have e < Y/D and are counted
// row by row (e by e).
namespace {

// The number of pairs of odd numbers with d e <= 2^(40-p), for p = 1 .. 8,
// from 2 C - h^2, where C counts the pairs with d <= s = floor(sqrt(Y)) and
// h the odd numbers up to s: the pairs with e <= s are as many as those with
// d <= s, the pairs with both up to s are counted twice, and no pair has both
// above s. From p = 9 on the shortcut's denominators stay below sqrt(Y) and
// the rows never pay.
constexpr std::uint64_t AllPairs[] = {
    3927107227192, 1915920901956, 934144095330, 455163869710,
    221627845672,  107836878990,  52429917101,  25470697436,
};

// The odd numbers in [1, z].
std::uint64_t OddsUpTo(std::uint64_t z) { return (z + 1) / 2; }

// floor(y / d) for y a power of two up to 2^39 and 1 <= d < 2^23: the double
// quotient is within one of it, and exact products tell which way.
std::uint64_t Quotient(std::uint64_t y, double yAsDouble, std::uint64_t d) {
    auto q = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(yAsDouble / static_cast<double>(static_cast<std::int64_t>(d))));
    if (q * d > y) --q;
    if ((q + 1) * d <= y) ++q;
    return q;
}

class OddPairs {
public:
    explicit OddPairs(int p) : p_(p), y_(std::uint64_t{1} << (40 - p)), yAsDouble_(static_cast<double>(y_)) {}

    // The pairs with first <= d <= last, both odd: the increments' sum.
    std::uint64_t InColumns(std::uint64_t first, std::uint64_t last) const {
        std::uint64_t count = 0;
        for (std::uint64_t d = first; d <= last; d += 2) count += OddsUpTo(Quotient(y_, yAsDouble_, d));
        return count;
    }

    // The pairs with d <= D, for odd D >= 1, whichever way is shorter.
    std::uint64_t UpTo(std::uint64_t D) const { return RowsCost(D) < ColumnsCost(D) ? ByRows(D) : InColumns(1, D); }

    std::uint64_t ColumnsCost(std::uint64_t D) const { return OddsUpTo(D); }

    std::uint64_t RowsCost(std::uint64_t D) const {
        if (p_ > static_cast<int>(std::size(AllPairs))) return UINT64_MAX;
        return OddsUpTo(y_ / D);
    }

private:
    std::uint64_t ByRows(std::uint64_t D) const {
        // For each odd e <= Y/D, the odd d in (D, Y/e].
        const std::uint64_t lastRow = y_ / D;
        const std::uint64_t oddsToD = OddsUpTo(D);
        std::uint64_t above = 0;
        for (std::uint64_t e = 1; e <= lastRow; e += 2) above += OddsUpTo(Quotient(y_, yAsDouble_, e)) - oddsToD;
        return AllPairs[p_ - 1] - above;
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
