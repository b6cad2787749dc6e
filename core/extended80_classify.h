// What an Extended80 holds, read by its value: the class, the sign, and for
// finite non-zero values the binary exponent and the normalised significand.
// Lets code outside core reason about a value without its bit fields.
#pragma once

#include <cstdint>

#include "core/extended80.h"

namespace trelisca {

enum class Extended80Class {
    Zero,      // significand zero, exponent field not all ones (pseudo-zeros too)
    Denormal,  // exponent field zero with a non-zero significand (pseudo-denormals
               // too), or an unnormal whose value lies below the normal range
    Normal,    // a value in the normal range; unnormals are read by their value
    Infinity,  // exponent field all ones, significand 8000000000000000
    NaN,       // exponent field all ones, any other significand
};

struct ClassifiedExtended80 {
    Extended80Class kind = Extended80Class::Zero;
    bool negative = false;
    // For Normal and Denormal: |value| = significand / 2^63 * 2^exponent with
    // bit 63 of significand set, so 2^exponent <= |value| < 2^(exponent + 1).
    // Zero otherwise.
    int exponent = 0;
    std::uint64_t significand = 0;

    // |value| as a normal Extended80; requires kind == Normal.
    Extended80 NormalMagnitude() const {
        return {significand, static_cast<std::uint16_t>(exponent + Extended80Format::bias)};
    }
};

ClassifiedExtended80 Classify(const Extended80& value);

}  // namespace trelisca
