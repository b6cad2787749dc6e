// The six-byte real's two conversions written a second time, straight from
// the format's description and sharing no code with core/real6.h, so that
// tests can check the program's conversions against them.
#pragma once

#include <cstdint>

#include "core/extended80.h"
#include "core/real6.h"

namespace trelisca::reference {

// Narrows x to the six-byte real: the top 40 significand bits, plus one when
// the first dropped bit is set, whatever the bits below it. Returns false,
// leaving destination as it was, when the exponent byte would pass 255.
inline bool NarrowToReal6(const Extended80& x, Real6& destination) {
    const bool negative = (x.signExponent >> 15) != 0;
    int exponentByte = (x.signExponent & 0x7FFF) - 16254;
    // Adding one at the first dropped bit and then dropping it rounds half up.
    std::uint64_t kept = ((x.significand >> 23) + 1) >> 1;
    if (kept == std::uint64_t{1} << 40) {  // 40 ones rounded up: the next power of two
        kept >>= 1;
        ++exponentByte;
    }
    if (exponentByte > 255) return false;
    if (exponentByte <= 0) {
        destination = Real6{};
        return true;
    }
    destination.bytes[0] = static_cast<std::uint8_t>(exponentByte);
    for (int i = 1; i <= 5; ++i) destination.bytes[i] = static_cast<std::uint8_t>(kept >> (8 * (i - 1)));
    // Bit 39 of kept is the implied leading 1; its place holds the sign.
    destination.bytes[5] = static_cast<std::uint8_t>((destination.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return true;
}

// The exact Extended80 of a six-byte real; exponent byte 0 is +0.
inline Extended80 WidenReal6(const Real6& value) {
    const auto& b = value.bytes;
    if (b[0] == 0) return {};
    std::uint64_t significand = std::uint64_t{1} << 63 | std::uint64_t{b[5] & 0x7Fu} << 56;
    for (int i = 4; i >= 1; --i) significand |= std::uint64_t{b[i]} << (24 + 8 * (i - 1));
    const int sign = (b[5] & 0x80) != 0 ? 0x8000 : 0;
    return {significand, static_cast<std::uint16_t>(sign | (b[0] + 16254))};
}

}  // namespace trelisca::reference
