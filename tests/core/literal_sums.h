// The two sums of E(n) exactly as they are defined, one term at a time with
// the general operations: the references that the fast forms must match byte
// for byte. Each object is one pass; read sum() after any number of terms.
#pragma once

#include <cstdint>

#include "core/extended80.h"
#include "core/real6.h"

namespace trelisca::testing {

// S = narrow(S + narrow(1/d)) for d = 1, 3, 5, ..., starting from zero.
class LiteralIterativeSum {
public:
    void AddNextTerm() {
        ++terms_;
        const std::uint32_t d = 2 * terms_ - 1;  // reaches 4294967293 for the last term
        const Extended80 t = Reciprocal(ExtendedFromUint32(d));
        Real6 term;
        ExtendedToReal6(t, term);
        ExtendedToReal6(Add(Real6ToExtended(sum_), Real6ToExtended(term)), sum_);
    }
    std::uint32_t terms() const { return terms_; }
    const Real6& sum() const { return sum_; }

private:
    std::uint32_t terms_ = 0;
    Real6 sum_{};
};

// F(1) = 1, F(n) = narrow(F(n-1) + 1/(2n-1)) with the 64-bit reciprocal added
// as it is: the rule of the recursive form, unrolled.
class LiteralRecursiveRuleSum {
public:
    LiteralRecursiveRuleSum() { ExtendedToReal6(ExtendedFromInt32(1), sum_); }

    void AddNextTerm() {
        ++terms_;
        const auto d = static_cast<std::uint32_t>(2 * terms_ - 1);
        ExtendedToReal6(Add(Real6ToExtended(sum_), Reciprocal(ExtendedFromUint32(d))), sum_);
    }
    std::int32_t terms() const { return terms_; }
    const Real6& sum() const { return sum_; }

private:
    std::int32_t terms_ = 1;
    Real6 sum_{};
};

}  // namespace trelisca::testing
