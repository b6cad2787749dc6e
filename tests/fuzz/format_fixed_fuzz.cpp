// Feeds any bit pattern, precision and number of decimals to the formatter.
// The text has one of its layouts, the number of decimals asked for (at most
// 18) and no more significant digits than the precision allows; and, on a
// machine whose long double is the 80-bit format, it lies within half a step
// of its last digit (plus the 18-digit form's own rounding) of the value.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/extended80.h"
#include "tests/fuzz/fuzz_check.h"
#include "text/format_fixed.h"
#include "text/format_settings.h"

namespace {

using trelisca::Extended80;
using trelisca::Extended80Format;
using trelisca::Require;

// A text of the fixed or the exponent layout, taken apart.
struct Layout {
    bool negative = false;
    std::string digits;  // every digit written, without the separator
    int decimals = 0;    // digits after the separator (fixed layout)
    std::optional<int> exponent;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t CountDigits(std::string_view text) {
    return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), IsDigit) - text.begin());
}

std::optional<Layout> TakeApart(std::string_view text, char separator) {
    Layout layout;
    if (!text.empty() && text.front() == '-') {
        layout.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t integerDigits = CountDigits(text);
    // No leading zero, except in an integer part of zeros only: a value cut to
    // no digits at all keeps the width of its integer part (12345, 12, -5 ->
    // "00000").
    const std::string_view integer = text.substr(0, integerDigits);
    if (integer.empty()) return std::nullopt;
    if (integer.size() > 1 && integer.front() == '0' && integer.find_first_not_of('0') != std::string_view::npos) {
        return std::nullopt;
    }
    layout.digits = text.substr(0, integerDigits);
    text.remove_prefix(integerDigits);
    if (!text.empty() && text.front() == separator) {
        text.remove_prefix(1);
        const std::size_t fraction = CountDigits(text);
        if (fraction == 0) return std::nullopt;
        layout.digits += text.substr(0, fraction);
        layout.decimals = static_cast<int>(fraction);
        text.remove_prefix(fraction);
    }
    if (!text.empty() && text.front() == 'E') {
        text.remove_prefix(1);
        // A first digit "0" only alone: a value cut to no digits ("0E41").
        if (integerDigits != 1 || (layout.digits.front() == '0' && layout.digits.size() > 1)) return std::nullopt;
        const bool negativeExponent = !text.empty() && text.front() == '-';
        if (negativeExponent) text.remove_prefix(1);
        const std::size_t exponentDigits = CountDigits(text);
        if (exponentDigits == 0 || exponentDigits > 5 || (exponentDigits > 1 && text.front() == '0')) {
            return std::nullopt;
        }
        const int exponent = std::stoi(std::string(text.substr(0, exponentDigits)));
        layout.exponent = negativeExponent ? -exponent : exponent;
        text.remove_prefix(exponentDigits);
    }
    if (!text.empty()) return std::nullopt;
    return layout;
}

int SignificantDigits(const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    const std::size_t last = digits.find_last_not_of('0');
    return first == std::string::npos ? 0 : static_cast<int>(last - first + 1);
}

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
// Checks the text's value against the value on the hardware, for the
// canonical finite patterns whose powers of ten stay normal long doubles.
void CheckValue(const Extended80& value, const Layout& layout, int precision, int decimals, std::string_view text) {
    const int biased = value.signExponent & Extended80Format::exponentMask;
    const bool integerBit = (value.significand & Extended80Format::integerBit) != 0;
    if (biased == Extended80Format::maxExponent || integerBit != (biased != 0)) return;
    long double exact = 0;
    std::memcpy(&exact, &value.significand, sizeof value.significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&exact) + sizeof value.significand, &value.signExponent,
                sizeof value.signExponent);
    const long double magnitude = std::fabs(exact);
    if (magnitude != 0 && (magnitude < 1e-4000L || magnitude > 1e4000L)) return;

    long double written = 0;
    for (const char digit : layout.digits) written = written * 10 + (digit - '0');
    const int scale =
        layout.exponent ? *layout.exponent - static_cast<int>(layout.digits.size()) + 1 : -layout.decimals;
    written *= std::pow(10.0L, scale);

    // The step of the last digit: the decimals, or the precision's last
    // significant digit where that is coarser, in either layout.
    int power = 0;  // 10^(power-1) <= magnitude < 10^power
    if (magnitude != 0) {
        power = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
        while (std::pow(10.0L, power - 1) > magnitude) --power;
        while (std::pow(10.0L, power) <= magnitude) ++power;
    }
    const long long stepPower = std::max(-static_cast<long long>(decimals), static_cast<long long>(power - precision));
    const long double bound = 0.5L * std::pow(10.0L, static_cast<long double>(stepPower)) +
                              0.5L * std::pow(10.0L, power - 18) + 1e-17L * magnitude;
    const long double signedWritten = layout.negative ? -written : written;
    Require(std::fabs(signedWritten - exact) <= bound, "the text lies within half a step of the value", text);
}
#else
void CheckValue(const Extended80&, const Layout&, int, int, std::string_view) {}
#endif

std::int32_t Read32(const std::uint8_t* data) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    return static_cast<std::int32_t>(bits);
}

}  // namespace

// Input: eight bytes of significand, two of sign and exponent, then the
// precision and the decimals, one signed byte each or, from 18 bytes on, four.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    Extended80 value;
    std::memcpy(&value.significand, data, sizeof value.significand);
    std::memcpy(&value.signExponent, data + 8, sizeof value.signExponent);
    std::int32_t precision = static_cast<std::int8_t>(data[10]);
    std::int32_t decimals = static_cast<std::int8_t>(data[11]);
    if (size >= 18) {
        precision = Read32(data + 10);
        decimals = Read32(data + 14);
    }
    trelisca::DecimalSeparator = size % 2 == 0 ? '.' : ',';

    const std::string text = trelisca::FormatFixed(value, precision, decimals);
    const int biased = value.signExponent & Extended80Format::exponentMask;
    if (text == "INF" || text == "NAN") {
        Require(biased == Extended80Format::maxExponent, "INF and NAN only for the exponent field all ones", text);
        return 0;
    }
    const std::optional<Layout> layout = TakeApart(text, trelisca::DecimalSeparator);
    Require(layout.has_value(), "the text has the fixed or the exponent layout", text);
    const int usedPrecision = std::clamp(precision, 2, 18);
    const int usedDecimals = std::min(decimals, 18);
    if (!layout->exponent) {
        Require(layout->decimals == std::max(usedDecimals, 0), "exactly the decimals asked for", text);
    }
    Require(SignificantDigits(layout->digits) <= usedPrecision, "no more significant digits than the precision", text);
    Require(!layout->negative || (value.signExponent & Extended80Format::signMask) != 0, "a sign only when negative",
            text);
    CheckValue(value, *layout, usedPrecision, usedDecimals, text);
    return 0;
}
