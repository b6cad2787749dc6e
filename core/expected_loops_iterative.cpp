// ExpectedKnotsIterative gives the bytes of the term-by-term loop
//     S = narrow(S + narrow(1 / (2k - 1))), k = 1 .. n
// without doing up to 2^31 terms one by one. Inside one binade of S each term
// adds a whole number of the binade's units that does not depend on S (see
// core/binade_increment.h); consecutive terms share it in ever longer runs,
// and a run is added with one multiplication. Where the increment is the
// nearest integer to 2^(39-p)/d, the bulk of a binade's terms is not stepped
// at all but counted with range sums (core/nearest_increment_sum.h), up to a
// few terms short of the next binade. The few terms that carry S into
// the next binade, and the first terms, are done with the general operations.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/binade_increment.h"
#include "core/expected_loops.h"
#include "core/nearest_increment_sum.h"
#include "core/sum_steps.h"

namespace trelisca {

namespace {

// Term by term up to here: these terms are large against the sum and so few
// that runs would not pay; past it the sum is at least 2, where the nearest
// shortcut holds.
constexpr std::uint32_t FirstTermsOneByOne = 64;

// Runs are about k^2 / 2^(38-p) terms long. A run costs about two terms
// added one by one, so runs pay from a length of two on: k = 2^((39-p)/2),
// with sqrt(2) ~ 181/128 for an odd power. Where the switch lies changes the
// speed only, never the result.
std::uint32_t FirstRunTerm(int p) {
    const std::uint64_t power = std::uint64_t{1} << ((39 - p) / 2);
    return static_cast<std::uint32_t>((39 - p) % 2 == 0 ? power : power * 181 / 128);
}

// Adds terms k+1, k+2, ... up to `last` (inclusive) to the sum in units while
// the sum stays inside its binade, with increments from `model`, which must
// hold for every term in that range. Returns false when it stops before
// `last` because the next term would carry the sum out of the binade.
template <class Model>
bool AddRuns(const Model& model, int p, std::uint64_t& units, std::uint32_t& k, std::uint32_t last) {
    // Terms one by one while runs are short; the increments are independent
    // of each other, so the processor overlaps them. A step that would reach
    // 2^40 units is left to the general operations: the increment is sure
    // only while the sum ends below 2^40 units.
    const std::uint32_t oneByOneEnd = std::min(last, std::max(k, FirstRunTerm(p)));
    while (k < oneByOneEnd) {
        const std::uint64_t increment = model.Increment(2 * std::uint64_t{k} + 1);
        if (units + increment >= BinadeUnitLimit) return false;
        units += increment;
        ++k;
    }
    if (k == last) return true;

    // Then run by run: the run of increment m ends at the last denominator
    // whose increment is still m or more.
    std::uint64_t m = model.Increment(2 * std::uint64_t{k} + 1);
    while (k < last) {
        if (m == 0) {  // increments never grow: nothing more is added
            k = last;
            break;
        }
        const std::uint64_t lastDenominator = model.LastDenominator(m);
        const std::uint32_t runEnd =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(last, (lastDenominator + 1) / 2));
        const std::uint64_t length = runEnd - k;
        const std::uint64_t room = BinadeUnitLimit - 1 - units;
        if (static_cast<uint128>(length) * m > room) {
            const std::uint64_t fitting = room / m;
            units += fitting * m;
            k += static_cast<std::uint32_t>(fitting);
            return false;
        }
        units += length * m;
        k = runEnd;
        --m;
    }
    return true;
}

// Where the increments are the nearest integers to 2^(39-p)/d, jumps over
// terms k+1, k+2, ... up to at most `last` with one range sum, stopping a few
// terms short of where the sum would leave the binade; the walk above does
// the rest (AddRuns). The sum of 2^(39-p)/d over odd d from 2k+1 to 2K-1 is about
// 2^(38-p) ln(K/k), and the roundings to nearest move it by far less than a
// term, so K = k exp(room / 2^(38-p)) is the guess. A guess that is too far
// is found out by the exact sum and halved towards k.
void JumpInsideNearestRegion(int p, std::uint64_t& units, std::uint32_t& k, std::uint32_t last) {
    // Below this many terms the walk is as quick as a range sum.
    constexpr double shortestJump = 64;
    constexpr double termsShort = 2;
    const std::uint64_t room = BinadeUnitLimit - 1 - units;
    const double guess =
        static_cast<double>(k) * std::exp(static_cast<double>(room) / std::ldexp(1.0, 38 - p)) - termsShort;
    if (!(guess >= static_cast<double>(k) + shortestJump)) return;
    std::uint32_t target = guess < static_cast<double>(last) ? static_cast<std::uint32_t>(guess) : last;
    while (target - k >= shortestJump) {
        const std::uint64_t sum =
            detail::NearestIncrementSum(p, 2 * std::uint64_t{k} + 1, 2 * std::uint64_t{target} - 1);
        if (sum <= room) {
            units += sum;
            k = target;
            return;
        }
        target = k + (target - k) / 2;
    }
}

// Adds terms k+1 ... n while the sum stays inside its binade, region by region
// of denominators (a jump and runs where the nearest increments hold, runs of
// the full chain elsewhere). On return either k == n or term k+1 would carry
// the sum out of the binade.
void AdvanceThroughBinade(Real6Units& sum, std::uint32_t& k, std::uint32_t n) {
    while (k < n) {
        const std::uint64_t d = 2 * std::uint64_t{k} + 1;
        bool inside;
        if (sum.binade >= 1 && d < detail::NearestIncrement::DenominatorLimit(sum.binade)) {
            // Last k with 2k - 1 below the shortcut's limit.
            const auto lastK = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(n, detail::NearestIncrement::DenominatorLimit(sum.binade) / 2));
            JumpInsideNearestRegion(sum.binade, sum.units, k, lastK);
            inside = AddRuns(detail::NearestIncrement(sum.binade), sum.binade, sum.units, k, lastK);
        } else {
            // One bit length of d at a time: the chain's formulas depend on it.
            const int b = std::bit_width(d);
            const auto lastK = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::uint64_t{1} << (b - 1)));
            inside = AddRuns(detail::ChainIncrement(b, sum.binade), sum.binade, sum.units, k, lastK);
        }
        if (!inside) return;
    }
}

}  // namespace

Real6 ExpectedKnotsIterative(std::int32_t n) {
    if (n <= 0) return Real6{};
    const auto count = static_cast<std::uint32_t>(n);

    Real6 sum{};
    std::uint32_t k = 0;
    // d = 2k - 1 stays below 2^32 for every k up to 2^31 - 1.
    while (k < count && k < FirstTermsOneByOne) {
        ++k;
        sum = AddNarrowedReciprocal(sum, 2 * k - 1);
    }
    while (k < count) {
        Real6Units inBinade = ToUnits(sum);
        AdvanceThroughBinade(inBinade, k, count);
        sum = FromUnits(inBinade);
        if (k < count) {  // the term that leaves the binade
            ++k;
            sum = AddNarrowedReciprocal(sum, 2 * k - 1);
        }
    }
    return sum;
}

}  // namespace trelisca
