// One term of E(n) added to a partial sum with the general operations: the
// 64-bit reciprocal of the odd denominator, one 64-bit addition and the
// narrowing of the sum to a six-byte real.
#pragma once

#include <cstdint>

#include "core/real6.h"

namespace trelisca {

// The integer n as a six-byte real; exact for every 32-bit integer.
Real6 NarrowedInteger(std::int32_t n);

// sum + 1/d with the reciprocal narrowed to a six-byte real before it is
// added: the step of the iterative form.
Real6 AddNarrowedReciprocal(Real6 sum, std::uint32_t d);

// sum + 1/d with the 64-bit reciprocal added as it is: the step of the
// recursive form. The sum comes by value, in a register: the recursion then
// keeps no local in memory.
Real6 AddReciprocal(Real6 sum, std::uint32_t d);

// The largest denominator AddReciprocalInBinade takes.
inline constexpr std::uint32_t InBinadeDenominatorLimit = (std::uint32_t{1} << 22) - 1;

// AddReciprocal on the sum's 48-bit word (Real6Word), byte for byte, for odd
// d with 3 <= d <= InBinadeDenominatorLimit: in integer arithmetic for sums
// from 1 to below 2^39, also where the sum passes into the next binade, and
// with the general operations for the others. The word travels in a
// register, where the six bytes would go through memory one by one.
std::uint64_t AddReciprocalInBinade(std::uint64_t sumWord, std::uint32_t d);

}  // namespace trelisca
