// 10^k rounded to 64 significant bits, computed from the exact decimal
// power in a plain big integer: a reference for the program's powers of ten.
#pragma once

#include <cstdint>
#include <vector>

namespace trelisca::reference {

// significand * 2^exponent, with bit 63 of significand set.
struct Binary64 {
    std::uint64_t significand;
    int exponent;

    friend bool operator==(const Binary64&, const Binary64&) = default;
};

// 10^k rounded once to 64 bits, to nearest with ties to even, for every k
// from 0 to last.
std::vector<Binary64> RoundedPowersOfTen(int last);

}  // namespace trelisca::reference
