// The six-byte real: 8-bit exponent (bias 129, 0 means zero), 39 stored
// fraction bits below an implied leading 1, and the sign. Read as one 48-bit
// little-endian word:
//   bits 0-7   biased exponent e
//   bits 8-46  fraction f (bit 8 least significant)
//   bit  47    sign, 1 = negative
// value = (-1)^s * (1 + f / 2^39) * 2^(e - 129) for e != 0. No denormals,
// infinities, NaNs or negative zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/extended80.h"

namespace trelisca {

struct Real6 {
    std::array<std::uint8_t, 6> bytes{};

    friend bool operator==(const Real6&, const Real6&) = default;
};

// Exact widening; every six-byte pattern is valid, and byte 0 = 0 gives +0.
Extended80 Real6ToExtended(const Real6& value);

// Narrows to 40 significant bits, deciding on the first dropped bit alone:
// to nearest, ties away from zero. Magnitudes below 2^-128 after rounding give
// six zero bytes. Raises EOverflow, leaving destination untouched, when the
// rounded value needs an exponent byte above 255 (|value| >= 2^127 - 2^86,
// infinities and NaNs).
void ExtendedToReal6(const Extended80& value, Real6& destination);

// "81 AB AA AA AA 2A" style text, byte 0 first, for test failure messages.
std::string DebugString(const Real6& value);

}  // namespace trelisca
