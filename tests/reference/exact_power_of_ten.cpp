/*
 * Keeps a single exact power of ten, multiplies it in place for each k and rounds from it afresh,
 * so no rounding error passes from one power to the next.
 */
#include "tests/reference/exact_power_of_ten.h"

#include <cstddef>
#include <vector>

namespace trelisca::reference {
namespace {

// A non-negative integer as little-endian 32-bit digits.
using BigInteger = std::vector<std::uint32_t>;

// The carry never exceeds 9, so one extra digit at most is appended, and only when non-zero: the
// top digit stays non-zero.
void MultiplyByTen(BigInteger& x) {
    std::uint64_t carry = 0;
    for (std::uint32_t& digit : x) {
        const std::uint64_t product = std::uint64_t{digit} * 10 + carry;
        digit = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) x.push_back(static_cast<std::uint32_t>(carry));
}

bool Bit(const BigInteger& x, int i) { return ((x[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1) != 0; }

// Needs a non-zero x, since the scan down stops only at a set bit.
int BitLength(const BigInteger& x) {
    int length = static_cast<int>(x.size()) * 32;
    while (!Bit(x, length - 1)) --length;
    return length;
}

Binary64 RoundedTo64Bits(const BigInteger& power) {
    const int length = BitLength(power);
    const int dropped = length > 64 ? length - 64 : 0;
    std::uint64_t top = 0;
    for (int i = length - 1; i >= dropped; --i) top = top << 1 | (Bit(power, i) ? 1 : 0);
    // For 10, length is 4: top becomes 10 << 60 and the exponent -60.
    top <<= 64 - (length - dropped);  // short powers: left-align
    int exponent = dropped - (64 - (length - dropped));

    // The first dropped bit is worth half a unit; any set bit below it breaks the tie, otherwise
    // an odd top rounds up.
    if (dropped > 0 && Bit(power, dropped - 1)) {
        bool below = false;
        for (int i = 0; i < dropped - 1 && !below; ++i) below = Bit(power, i);
        if (below || (top & 1) != 0) {
            ++top;
            // All ones wrapped to zero: 2^64 is stored as 2^63 with the exponent one higher.
            if (top == 0) {
                top = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
    }
    return {top, exponent};
}

}  // namespace

std::vector<Binary64> RoundedPowersOfTen(int last) {
    std::vector<Binary64> powers;
    BigInteger power{1};
    for (int k = 0; k <= last; ++k) {
        if (k > 0) MultiplyByTen(power);
        powers.push_back(RoundedTo64Bits(power));
    }
    return powers;
}

}  // namespace trelisca::reference
