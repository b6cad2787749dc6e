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

}  // namespace trelisca::detail
