#include "text/parse_integer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/errors.h"
#include "text/utf8_characters.h"

namespace trelisca {
namespace {

// Bytes are compared as unsigned: plain char is signed on some targets and
// unsigned on others, and bytes 0x80-0xFF must never pass as digits.
using Byte = unsigned char;

constexpr std::uint32_t LargestDecimalBeforeDigit = 214748364;  // 2147483647 / 10
constexpr std::uint32_t LargestDecimalMagnitude = 2147483647;
constexpr std::uint32_t LargestHexBeforeDigit = 0x0FFFFFFF;

constexpr std::size_t MaxMessageLength = 4096;
constexpr std::string_view InvalidPrefix = "'";
constexpr std::string_view InvalidSuffix = "' is not a valid integer value";

std::optional<std::uint32_t> DecimalDigit(Byte b) {
    if (b >= '0' && b <= '9') return b - '0';
    return std::nullopt;
}

std::optional<std::uint32_t> HexDigit(Byte b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    return std::nullopt;
}

// Reads the decimal digits of [p, end); the magnitude is checked before each
// digit is added, so an overlong number stops at its tenth digit.
std::optional<std::uint32_t> ReadDecimalMagnitude(const Byte* p, const Byte* end) {
    if (p == end) return std::nullopt;
    std::uint32_t magnitude = 0;
    for (; p != end; ++p) {
        const auto digit = DecimalDigit(*p);
        if (!digit || magnitude > LargestDecimalBeforeDigit) return std::nullopt;
        magnitude = magnitude * 10 + *digit;
    }
    if (magnitude > LargestDecimalMagnitude) return std::nullopt;
    return magnitude;
}

std::optional<std::uint32_t> ReadHexPattern(const Byte* p, const Byte* end) {
    if (p == end) return std::nullopt;
    std::uint32_t pattern = 0;
    for (; p != end; ++p) {
        const auto digit = HexDigit(*p);
        if (!digit || pattern > LargestHexBeforeDigit) return std::nullopt;
        pattern = pattern * 16 + *digit;
    }
    return pattern;
}

// The cap counts characters, not bytes; the template's own characters are
// all single bytes.
[[noreturn]] void RaiseInvalidInteger(std::string_view text) {
    constexpr std::size_t longestText = MaxMessageLength - InvalidPrefix.size() - InvalidSuffix.size();
    if (HasMoreCharactersThan(text, longestText)) {
        throw EConvertError("Format result longer than 4096 characters");
    }
    std::string message;
    message.reserve(InvalidPrefix.size() + text.size() + InvalidSuffix.size());
    message.append(InvalidPrefix).append(text).append(InvalidSuffix);
    throw EConvertError(std::move(message));
}

}  // namespace

std::optional<std::int32_t> TryParseInteger(std::string_view text) {
    const Byte* p = reinterpret_cast<const Byte*>(text.data());
    const Byte* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    if (p == end) return std::nullopt;

    if (*p == '$') {
        const auto pattern = ReadHexPattern(p + 1, end);
        if (!pattern) return std::nullopt;
        return static_cast<std::int32_t>(*pattern);  // two's complement wrap, defined in C++20
    }

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const auto magnitude = ReadDecimalMagnitude(p, end);
    if (!magnitude) return std::nullopt;
    const auto value = static_cast<std::int32_t>(*magnitude);
    return negative ? -value : value;
}

std::int32_t ParseInteger(std::string_view text) {
    if (const auto value = TryParseInteger(text)) return *value;
    RaiseInvalidInteger(text);
}

}  // namespace trelisca
