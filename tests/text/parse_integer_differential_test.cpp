// ParseInteger against a second parser written the other way round: a state
// machine first decides the shape of the whole text, then the digits are
// converted on 64 bits, saturating, and the range is checked once at the end.
#include "text/parse_integer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace trelisca {
namespace {

enum class State { Blanks, AfterSign, Decimal, AfterDollar, Hex, Invalid };

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

State Step(State state, char c) {
    switch (state) {
    case State::Blanks:
        if (c == ' ') return State::Blanks;
        if (c == '+' || c == '-') return State::AfterSign;
        if (c == '$') return State::AfterDollar;
        return IsDecimalDigit(c) ? State::Decimal : State::Invalid;
    case State::AfterSign:
    case State::Decimal: return IsDecimalDigit(c) ? State::Decimal : State::Invalid;
    case State::AfterDollar:
    case State::Hex: return IsHexDigit(c) ? State::Hex : State::Invalid;
    case State::Invalid: break;
    }
    return State::Invalid;
}

std::optional<std::int32_t> ReferenceParse(std::string_view text) {
    State state = State::Blanks;
    for (const char c : text) {
        state = Step(state, c);
        if (state == State::Invalid) return std::nullopt;
    }
    if (state != State::Decimal && state != State::Hex) return std::nullopt;

    const std::size_t start = text.find_first_not_of(" +-$");
    const std::string_view digits = text.substr(start);
    const bool hex = state == State::Hex;
    const std::uint64_t base = hex ? 16 : 10;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        const std::uint64_t digit = IsDecimalDigit(c) ? std::uint64_t(c - '0') : std::uint64_t((c | 0x20) - 'a' + 10);
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / base) return std::nullopt;
        magnitude = magnitude * base + digit;
    }

    if (hex) {
        if (magnitude > 0xFFFFFFFFu) return std::nullopt;
        const std::int64_t pattern = static_cast<std::int64_t>(magnitude);
        return static_cast<std::int32_t>(pattern >= 0x80000000 ? pattern - 0x100000000 : pattern);
    }
    if (magnitude > 2147483647u) return std::nullopt;
    const std::int64_t value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(start > 0 && text[start - 1] == '-' ? -value : value);
}

// A small seeded generator (splitmix64); the slight bias of the modulo does
// not matter here, and it keeps the loop cheap under the sanitizers.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

private:
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

// Texts crowded around the grammar's edges: blank runs, sign and "$"
// combinations, leading zeros, magnitudes of 9 to 11 digits and hexadecimal
// patterns of 8 and 9 digits (often right at a limit), and stray bytes.
class EdgeTextGenerator {
public:
    explicit EdgeTextGenerator(std::uint64_t seed) : random_(seed) {}

    // Overwrites text, so one buffer serves the whole run.
    void Next(std::string& text) {
        text.assign(Pick(8) == 0 ? Pick(4) * 20 : Pick(4), ' ');
        const bool hex = Pick(3) == 0;
        static constexpr std::string_view decimalPrefixes[] = {"", "", "", "+", "-", "-", "--", "+-"};
        static constexpr std::string_view hexPrefixes[] = {"$", "$", "$", "$", "-$", "+$", "$-", "$$"};
        text += hex ? hexPrefixes[Pick(8)] : decimalPrefixes[Pick(8)];
        if (Pick(4) == 0) text.append(Pick(6) == 0 ? 40 : Pick(5), '0');
        if (Pick(20) != 0) AppendDigits(text, hex ? HexValue() : DecimalValue(), hex ? 16 : 10);
        if (Pick(5) == 0) InsertStrayByte(text);
    }

private:
    std::uint32_t Pick(std::uint32_t n) { return random_.Below(n); }

    std::uint64_t NearLimit(std::uint64_t limit) { return limit - 3 + Pick(7); }

    std::uint64_t RandomDigits(int digitCount, std::uint32_t base) {
        std::uint64_t value = 1 + Pick(base - 1);
        for (int i = 1; i < digitCount; ++i) value = value * base + Pick(base);
        return value;
    }

    std::uint64_t DecimalValue() {
        static constexpr std::uint64_t limits[] = {2147483647, 214748364, 21474836470, 1000000000};
        switch (Pick(4)) {
        case 0: return NearLimit(limits[Pick(4)]);
        case 1: return Pick(100);
        default: return RandomDigits(9 + static_cast<int>(Pick(3)), 10);  // 9 to 11 digits
        }
    }

    std::uint64_t HexValue() {
        static constexpr std::uint64_t limits[] = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x0FFFFFFF, 0x100000000};
        switch (Pick(4)) {
        case 0: return NearLimit(limits[Pick(5)]);
        case 1: return Pick(256);
        default: return RandomDigits(8 + static_cast<int>(Pick(2)), 16);  // 8 or 9 digits
        }
    }

    void AppendDigits(std::string& text, std::uint64_t value, int base) {
        char buffer[24];
        char* const end = std::to_chars(buffer, buffer + sizeof buffer, value, base).ptr;
        for (char* c = buffer; c != end; ++c) {
            if (*c >= 'a' && Pick(2) == 0) *c = static_cast<char>(*c - 'a' + 'A');
        }
        text.append(buffer, end);
    }

    void InsertStrayByte(std::string& text) {
        static constexpr char stray[] = {' ', '\t', '\0', '+', '-', '$', '.', ',',
                                         'x', 'e',  'g',  'G', '/', ':', '@', '`'};
        const char byte = Pick(3) == 0 ? static_cast<char>(0x80 + Pick(128)) : stray[Pick(sizeof stray)];
        text.insert(text.begin() + Pick(static_cast<std::uint32_t>(text.size()) + 1), byte);
    }

    Random random_;
};

// Every text goes through TryParseInteger; every eighth also through
// ParseInteger itself, whose value or exact message is checked (raising costs
// far more than parsing, so the sample keeps the run short).
TEST(ParseIntegerDifferentialTest, AgreesWithReferenceOnEdgeTexts) {
    constexpr int texts = 3'000'000;
    constexpr int raisingSample = 8;
    EdgeTextGenerator generator(20240611);
    std::string text;
    std::string expectedMessage;
    int accepted = 0;
    int atInt32Limit = 0;
    int mismatches = 0;

    for (int i = 0; i < texts && mismatches < 10; ++i) {
        generator.Next(text);
        const std::optional<std::int32_t> expected = ReferenceParse(text);
        if (TryParseInteger(text) != expected) {
            ++mismatches;
            ADD_FAILURE() << "text '" << text << "' gives " << (expected ? std::to_string(*expected) : "a rejection")
                          << " in the reference";
        }
        if (expected) {
            ++accepted;
            if (*expected == INT32_MAX || *expected == INT32_MIN || *expected == -INT32_MAX) ++atInt32Limit;
        }
        if (i % raisingSample != 0) continue;

        try {
            const std::int32_t value = ParseInteger(text);
            if (!expected || *expected != value) {
                ++mismatches;
                ADD_FAILURE() << "text '" << text << "' accepted as " << value;
            }
        } catch (const EConvertError& error) {
            expectedMessage.assign("'").append(text).append("' is not a valid integer value");
            if (expected || error.Message() != expectedMessage) {
                ++mismatches;
                ADD_FAILURE() << "text '" << text << "' rejected with: " << error.Message();
            }
        }
    }

    // The generator must keep both outcomes and the limits well represented,
    // or the comparison proves little.
    EXPECT_GT(accepted, texts / 5);
    EXPECT_LT(accepted, texts * 4 / 5);
    EXPECT_GT(atInt32Limit, 1000);
}

}  // namespace
}  // namespace trelisca
