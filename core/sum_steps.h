// One term of E(n) added to a partial sum with the general operations: the
// 64-bit reciprocal of the odd denominator, one 64-bit addition and the
// narrowing of the sum to a six-byte real.
#pragma once

#include <cstdint>

#include "core/real6.h"

namespace trelisca {

// sum + 1/d with the reciprocal narrowed to a six-byte real before it is
// added: the step of the iterative form.
Real6 AddNarrowedReciprocal(const Real6& sum, std::uint32_t d);

// sum + 1/d with the 64-bit reciprocal added as it is: the step of the
// recursive form.
Real6 AddReciprocal(const Real6& sum, std::uint32_t d);

}  // namespace trelisca
