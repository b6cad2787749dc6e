#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core/binade_increment.h"
#include "core/nearest_increment_sum.h"

namespace trelisca {
namespace {

// Term by term over every odd d in [3, DenominatorLimit(p)) with the full
// rounding chain, the running sum noted at the checkpoints: small d, both
// sides of sqrt(2^(40-p)), where the sums change the way they count, the
// last d, and random ones.
std::map<std::uint64_t, std::uint64_t> SumsTermByTerm(int p, std::mt19937_64& random) {
    const std::uint64_t limit = detail::NearestIncrement::DenominatorLimit(p);
    const auto root = static_cast<std::uint64_t>(std::sqrt(std::ldexp(1.0, 40 - p))) | 1;
    std::vector<std::uint64_t> checkpoints = {1, 3, 5, 7, 9, 11, 13, 15, 17, limit - 1};
    for (std::uint64_t d = root - 8; d <= root + 8; d += 2) checkpoints.push_back(d);
    for (int i = 0; i < 120; ++i) checkpoints.push_back((random() % limit) | 1);

    std::map<std::uint64_t, std::uint64_t> sums;
    for (const std::uint64_t d : checkpoints) sums[d] = 0;
    std::uint64_t sum = 0;
    auto next = sums.begin();
    next->second = 0;  // d = 1: nothing added yet
    ++next;
    for (std::uint64_t d = 3; next != sums.end(); d += 2) {
        sum += BinadeIncrement(d, p);
        if (d == next->first) (next++)->second = sum;
    }
    return sums;
}

// Prefixes and random ranges between the checkpoints, in every binade where
// the shortcut holds for many denominators and one where it holds for few.
TEST(NearestIncrementSum, EqualsTheIncrementsAddedOneByOne) {
    std::mt19937_64 random(20261218);
    for (const int p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 14}) {
        const auto sums = SumsTermByTerm(p, random);
        std::vector<std::uint64_t> ds;
        for (const auto& [d, sum] : sums) {
            ds.push_back(d);
            if (d >= 3) {
                ASSERT_EQ(detail::NearestIncrementSum(p, 3, d), sum) << "p = " << p << ", last = " << d;
            }
        }
        for (int i = 0; i < 400; ++i) {
            std::uint64_t a = ds[random() % ds.size()], b = ds[random() % ds.size()];
            if (a > b) std::swap(a, b);
            // The terms after a up to b; a == b gives the empty range.
            ASSERT_EQ(detail::NearestIncrementSum(p, a + 2, b), sums.at(b) - sums.at(a))
                << "p = " << p << ", first = " << a + 2 << ", last = " << b;
        }
    }
}

// The table of all pairs of odd numbers (d, e) with d e <= Y = 2^(40-p): the
// hyperbola count 2 C - h^2 in plain integer division, itself checked against
// the pairs counted one column at a time where that is quick.
std::uint64_t OddPairsByColumns(std::uint64_t y) {
    std::uint64_t pairs = 0;
    for (std::uint64_t d = 1; d <= y; d += 2) pairs += (y / d + 1) / 2;
    return pairs;
}

std::uint64_t OddPairsByHyperbola(std::uint64_t y) {
    auto s = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(y)));
    while (s * s > y) --s;
    while ((s + 1) * (s + 1) <= y) ++s;
    std::uint64_t columns = 0;
    for (std::uint64_t d = 1; d <= s; d += 2) columns += (y / d + 1) / 2;
    const std::uint64_t h = (s + 1) / 2;
    return 2 * columns - h * h;
}

TEST(NearestIncrementSum, AllOddPairsTableIsTheCountOfPairs) {
    for (const std::uint64_t y :
         {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{9}, std::uint64_t{1} << 20, (std::uint64_t{1} << 21) + 1}) {
        EXPECT_EQ(OddPairsByHyperbola(y), OddPairsByColumns(y)) << "Y = " << y;
    }
    for (int p = 1; p <= detail::RowSumBinades; ++p) {
        EXPECT_EQ(detail::AllOddPairs[p - 1], OddPairsByHyperbola(std::uint64_t{1} << (40 - p))) << "p = " << p;
    }
}

}  // namespace
}  // namespace trelisca
