// Sums of the nearest increments round(2^(39-p)/d) over ranges of odd
// denominators, the iterative sum's early terms in binade p, counted rather
// than added one by one.
#pragma once

#include <cstdint>

namespace trelisca::detail {

// The sum of round(2^(39-p)/d) over the odd d with first <= d <= last; zero
// when last < first. Requires 1 <= p <= 22, first and last odd, first >= 3 and
// last < NearestIncrement::DenominatorLimit(p).
std::uint64_t NearestIncrementSum(int p, std::uint64_t first, std::uint64_t last);

// The binades 1 .. RowSumBinades, where some sums are counted row by row.
inline constexpr int RowSumBinades = 8;
// AllOddPairs[p - 1]: the number of pairs of odd numbers (d, e) with
// d e <= 2^(40-p), from which the row counts are taken away.
extern const std::uint64_t AllOddPairs[RowSumBinades];

}  // namespace trelisca::detail
