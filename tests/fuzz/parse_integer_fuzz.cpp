// Feeds any bytes to the integer parser. Both entry points agree; a rejected
// text raises EConvertError and nothing else, with the text in its message;
// an accepted one has the value that a plain reading of the rules gives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "tests/fuzz/fuzz_check.h"
#include "text/parse_integer.h"

namespace {

using trelisca::Require;

// The rules read independently, in 64-bit arithmetic: blanks, then a signed
// decimal or "$" and hexadecimal digits, nothing after.
std::optional<std::int32_t> ReadByTheRules(std::string_view text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) return std::nullopt;
    text.remove_prefix(at);
    if (text.front() == '$') {
        text.remove_prefix(1);
        if (text.empty()) return std::nullopt;
        std::uint64_t pattern = 0;
        for (const char c : text) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) return std::nullopt;
            pattern = pattern * 16 + static_cast<unsigned>(digit);
            if (pattern > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
    }
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483647) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> tried = trelisca::TryParseInteger(text);
    Require(tried == ReadByTheRules(text), "the value of a plain reading of the rules", text);
    try {
        const std::int32_t value = trelisca::ParseInteger(text);
        Require(tried == value, "ParseInteger accepts what TryParseInteger accepts, with its value", text);
        // The one value without a decimal text of its own is -2147483648 ("$80000000").
        Require(value == INT32_MIN || trelisca::TryParseInteger(std::to_string(value)) == value,
                "the decimal text of the value reads back", text);
    } catch (const trelisca::EConvertError& error) {
        Require(!tried, "ParseInteger rejects what TryParseInteger rejects", text);
        if (text.size() < 1000) {
            const std::string expected = "'" + std::string(text) + "' is not a valid integer value";
            Require(error.Message() == expected, "the message holds the whole text", text);
        }
    }
    return 0;
}
