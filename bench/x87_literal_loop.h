// The sums of E(n) term by term on the processor's own x87 unit, the peer
// that ExpectedKnots is measured against: long double is the x87 80-bit
// format on x86-64, and each operation is one x87 instruction under the
// process's default control word (64-bit precision, round to nearest). The
// narrowing to a six-byte real works on the value's fields in registers.
#pragma once

#if defined(__x86_64__)

#include <bit>
#include <cstdint>

#include "core/expected_loops.h"
#include "core/real6.h"

namespace trelisca::bench {

inline constexpr bool HaveX87LiteralLoop = true;

struct X87Fields {
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::uint16_t padding[3];
};
static_assert(sizeof(X87Fields) == sizeof(long double));

// A positive normal value rounded to 40 significant bits, the first dropped
// bit deciding; a carry out of the 40 bits gives the next power of two.
inline long double Narrow(long double value) {
    auto fields = std::bit_cast<X87Fields>(value);
    const std::uint64_t kept = (fields.significand >> 24) + ((fields.significand >> 23) & 1);
    const std::uint64_t carry = kept >> 40;
    fields.significand = (kept >> carry) << 24 | carry << 63;
    fields.signExponent = static_cast<std::uint16_t>(fields.signExponent + carry);
    return std::bit_cast<long double>(fields);
}

// The recursive rule (the reciprocal added unnarrowed) for n <= RecursionLimit,
// the iterative rule (the reciprocal narrowed first) above; n >= 1.
inline long double X87LiteralSum(std::int32_t n) {
    long double sum = 1.0L;
    if (n <= RecursionLimit) {
        for (std::uint32_t d = 3; d < 2 * static_cast<std::uint32_t>(n); d += 2) sum = Narrow(sum + 1.0L / d);
    } else {
        const std::uint64_t end = 2 * static_cast<std::uint64_t>(n);
        for (std::uint64_t d = 3; d < end; d += 2) sum = Narrow(sum + Narrow(1.0L / static_cast<long double>(d)));
    }
    return sum;
}

// The six bytes of a positive sum, to check the peer against ExpectedKnots.
inline Real6 ToReal6(long double sum) {
    const auto fields = std::bit_cast<X87Fields>(sum);
    const std::uint64_t word = static_cast<std::uint64_t>(fields.signExponent - Real6Format::exponentOffset) |
                               ((fields.significand >> 24) & Real6Format::fractionMask) << 8;
    return Real6FromWord(word);
}

}  // namespace trelisca::bench

#else

namespace trelisca::bench {
inline constexpr bool HaveX87LiteralLoop = false;
}

#endif
