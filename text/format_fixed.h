#pragma once

#include <cstdint>
#include <string>

#include "core/extended80.h"

namespace trelisca {

// Returns value as fixed-point text with `decimals` decimals and at most
// `precision` significant digits, using DecimalSeparator
// (text/format_settings.h) as it is at the moment of the call.
//
// Precision is limited to 2..18 and decimals to at most 18. The value is
// rounded to that many decimals, half away from zero, but to no more than
// `precision` significant digits; the decision is taken on the value's 18-digit
// decimal form (ToDecimalForm in text/decimal_form.h), so a value just below
// a tie in binary can still round up when its 18-digit form is the tie.
//
// Layouts, with DecimalSeparator '.':
//   - fixed: optional "-", the integer digits ("0" when none), then when
//     decimals > 0 the separator and exactly that many digits:
//     1.0625, 12, 3 -> "1.063"; -0.0004, 12, 3 -> "-0.000" (a value cut to
//     no digits keeps its sign); -0.00004, 12, 3 -> "0.000". Decimals below
//     zero round to tens, hundreds, ...: 1234, 12, -2 -> "1200".
//   - exponent, when the value needs more integer digits than `precision`:
//     the first digit, the separator and the other digits if any, "E" and
//     the power of ten: 1234567890123456, 12, 3 -> "1.23456789012E15".
//   - "INF" for an infinity, "NAN" for every other pattern with the exponent
//     field all ones, both without sign.
// No thousands separators. Raises nothing for any bit pattern.
std::string FormatFixed(const Extended80& value, std::int32_t precision, std::int32_t decimals);

}  // namespace trelisca
