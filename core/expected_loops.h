// The expected number of closed loops when the 2n ends of n strings are tied
// in random pairs: E(n) = 1 + 1/3 + ... + 1/(2n - 1), summed in 80-bit
// arithmetic with every partial sum narrowed to a six-byte real.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/real6.h"

namespace trelisca {

// The largest n summed by the recursive form.
inline constexpr std::int32_t RecursionLimit = 30000;

// ExpectedKnotsIterative for n > RecursionLimit, else ExpectedKnotsRecursive.
Real6 ExpectedKnots(std::int32_t n);

// One nested call per term, adding each 64-bit reciprocal to the narrowed sum
// of the terms before it. n < 2 (zero and negatives too) gives n itself.
// It runs on a stack reserved for it (core/stack/stack_reserve.h), whatever the
// process's stack limit; a larger n raises EStackOverflow instead of
// exhausting that stack.
Real6 ExpectedKnotsRecursive(std::int32_t n);

// Stack bytes ExpectedKnotsRecursive(n) takes for its levels in this build
// (the frames its innermost level calls come on top, within the margin of
// core/stack/stack_reserve.h): n levels of RecursionLevelBytes(), measured
// on the recursion's own code at its first use.
std::size_t RecursionStackBytes(std::int32_t n);
std::size_t RecursionLevelBytes();

// Term by term in increasing k, each reciprocal narrowed to a six-byte real
// before it is added. n <= 0 gives zero. Gives the bytes of that term-by-term
// loop for every n, but adds whole runs of terms at once: a few milliseconds
// at most, in constant memory.
Real6 ExpectedKnotsIterative(std::int32_t n);

}  // namespace trelisca
