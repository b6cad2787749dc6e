// Powers of ten in the 80-bit format, and scaling a value by one of them.
#pragma once

#include "core/extended80.h"

namespace trelisca {

// 10^exponent for 0 <= exponent <= 27; every such power is exact. Other
// exponents raise EInvalidOp.
Extended80 PowerOfTen(int exponent);

// Returns 10^exponent rounded once to a 64-bit significand, to nearest with
// ties to even; exact for 0 <= exponent <= 27 (PowerOfTen). Requires
// 0 <= exponent <= 4932, the powers that are finite in the format; other
// exponents raise EInvalidOp.
Extended80 NearestPowerOfTen(int exponent);

// Returns x * 10^exponent for a normal, positive x whose product lies near
// 10^18 (what decimal conversion needs), without trapping on the way:
//   - 0 <= exponent <= 27: one multiplication by the exact power, so the
//     product is rounded once.
//   - 27 < exponent <= 4932: one multiplication by NearestPowerOfTen.
//   - exponent > 4932 (only the smallest normals): the power itself would
//     overflow, so x is first multiplied by exact powers up to 10^27 until
//     4932 remains, and then by NearestPowerOfTen(4932).
//   - exponent < 0: one division by NearestPowerOfTen(-exponent); dividing
//     by a power rounded once is closer than multiplying by a rounded
//     reciprocal, and keeps 10^-exponent exact up to 10^27.
// Every intermediate lies between x and the product, so nothing overflows
// or underflows.
Extended80 ScaleByPowerOfTen(const Extended80& x, int exponent);

}  // namespace trelisca
