#include "text/parse_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace trelisca {
namespace {

std::string InvalidMessage(std::string_view text) {
    std::string message = "'";
    message.append(text).append("' is not a valid integer value");
    return message;
}

// Runs ParseInteger and returns the message of the EConvertError it raises,
// or a note that it raised nothing.
std::string RejectionMessage(std::string_view text) {
    try {
        const std::int32_t value = ParseInteger(text);
        return "accepted as " + std::to_string(value);
    } catch (const EConvertError& error) {
        return error.Message();
    }
}

struct AcceptedCase {
    std::string_view text;
    std::int32_t value;
};

TEST(ParseIntegerTest, AcceptsDecimalAndHexadecimalTexts) {
    const AcceptedCase cases[] = {
        {"42", 42},
        {"  42", 42},
        {"+42", 42},
        {"-42", -42},
        {"  -7", -7},
        {"0042", 42},
        {"000000000000000000012", 12},
        {"-0", 0},
        {"7", 7},
        {"2147483647", 2147483647},
        {"-2147483647", -2147483647},
        {"+0002147483647", 2147483647},
        {"2147483640", 2147483640},
        {"$1F", 31},
        {"$1f", 31},
        {"  $1F", 31},
        {"$fFfF", 65535},
        {"$0", 0},
        {"$000000001", 1},
        {"$7531", 30001},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", -2147483647 - 1},
        {"$0080000000", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"$0000000000FFFFFFFF", -1},
        {"$0FFFFFFF", 268435455},
        {"$ABCDEF", 0xABCDEF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInteger(c.text), c.value) << "text '" << c.text << "'";
    }
}

TEST(ParseIntegerTest, RejectsTextsOutsideTheGrammarQuotingThemUnchanged) {
    using namespace std::string_view_literals;
    const std::string_view texts[] = {
        "",
        "   ",
        "+",
        "-",
        "42 ",
        "4 2",
        "- 42",
        "--42",
        "+-42",
        "42abc",
        "1e3",
        "1.5",
        "1,000",
        "\t42",
        "42\n",
        "2147483648",
        "-2147483648",
        "2147483649",
        "4294967296",
        "99999999999",
        "$",
        "$ 10",
        "$G",
        "$g",
        "$100000000",
        "$-1",
        "$+1",
        "-$10",
        "+$10",
        "$$1",
        "0x1F",
        "4\0"
        "2"sv,
        "\0"
        "42"sv,
        "42\xC2\xB2",
        "\xEF\xBC\x94\xEF\xBC\x92",  // full-width digits in UTF-8
    };
    for (const auto text : texts) {
        EXPECT_EQ(RejectionMessage(text), InvalidMessage(text));
    }
}

// Every byte value, alone and next to the grammar's own bytes: a byte is a digit
// only if it is one of the ASCII digits the form allows, whatever the
// signedness of char on the target.
TEST(ParseIntegerTest, SortsEveryByteValueByTheGrammar) {
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const bool decimal = b >= '0' && b <= '9';
        const bool upperHex = b >= 'A' && b <= 'F';
        const bool lowerHex = b >= 'a' && b <= 'f';
        const std::string alone(1, byte);
        const std::string afterDigit = "1" + alone;
        const std::string afterDollar = "$" + alone;
        const std::string beforeDigit = alone + "7";

        if (decimal) {
            EXPECT_EQ(ParseInteger(alone), b - '0');
            EXPECT_EQ(ParseInteger(afterDigit), 10 + (b - '0'));
        } else {
            EXPECT_EQ(RejectionMessage(alone), InvalidMessage(alone)) << "byte " << b;
            EXPECT_EQ(RejectionMessage(afterDigit), InvalidMessage(afterDigit)) << "byte " << b;
        }

        if (decimal || upperHex || lowerHex) {
            const int digit = decimal ? b - '0' : upperHex ? b - 'A' + 10 : b - 'a' + 10;
            EXPECT_EQ(ParseInteger(afterDollar), digit) << "byte " << b;
        } else {
            EXPECT_EQ(RejectionMessage(afterDollar), InvalidMessage(afterDollar)) << "byte " << b;
        }

        if (decimal || b == ' ' || b == '+' || b == '$') {
            EXPECT_EQ(ParseInteger(beforeDigit), decimal ? (b - '0') * 10 + 7 : 7) << "byte " << b;
        } else if (b == '-') {
            EXPECT_EQ(ParseInteger(beforeDigit), -7);
        } else {
            EXPECT_EQ(RejectionMessage(beforeDigit), InvalidMessage(beforeDigit)) << "byte " << b;
        }
    }
}

TEST(ParseIntegerTest, CapsTheMessageAt4096Bytes) {
    const std::string longest = std::string(4063, ' ') + "4x";  // 4065 bytes
    const std::string message = RejectionMessage(longest);
    EXPECT_EQ(message.size(), 4096u);
    EXPECT_EQ(message, InvalidMessage(longest));

    EXPECT_EQ(RejectionMessage(longest + "y"), "Format result longer than 4096 characters");
    EXPECT_EQ(RejectionMessage(std::string(5000, '9')), "Format result longer than 4096 characters");
}

// The text is UTF-8 and the cap counts characters, one per code point, not
// bytes: the longest text with the usual message is 4065 characters whatever
// each character's encoded length. A byte that starts no well-formed sequence
// counts as one character, so stray bytes cannot slip a long text past the cap.
struct CappedTextCase {
    std::string_view name;
    std::string_view character;  // repeated to make the rejected text
    std::size_t bytes;           // its encoded length
};

TEST(ParseIntegerTest, CapsTheMessageAt4096Characters) {
    const CappedTextCase cases[] = {
        {"accented letter", "\u00e9", 2},
        {"CJK ideograph", "\u6570", 3},
        {"emoji outside the BMP", "\U0001F600", 4},
        {"stray continuation byte", "\x80", 1},
        {"lead byte without its continuation", "\xE6", 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.character.size(), c.bytes) << c.name;
        std::string longest;
        for (int i = 0; i < 4065; ++i) longest.append(c.character);
        EXPECT_EQ(RejectionMessage(longest), InvalidMessage(longest)) << c.name;
        EXPECT_EQ(RejectionMessage(longest + "x"), "Format result longer than 4096 characters") << c.name;
        EXPECT_EQ(RejectionMessage(std::string(c.character) + longest), "Format result longer than 4096 characters")
            << c.name;
    }
}

TEST(ParseIntegerTest, AcceptsValidTextsOfAnyLength) {
    EXPECT_EQ(ParseInteger(std::string(5000, ' ') + "5"), 5);
    EXPECT_EQ(ParseInteger("-" + std::string(5000, '0') + "5"), -5);
    EXPECT_EQ(ParseInteger("$" + std::string(5000, '0') + "80000000"), -2147483647 - 1);
}

// Ten megabytes must neither crash nor hang: blanks and zeros before a 5, and the
// same with a stray byte at the very end, which only the last byte can reveal.
TEST(ParseIntegerTest, HandlesTenMegabyteTexts) {
    constexpr std::size_t half = 5 * 1024 * 1024;
    std::string text = std::string(half, ' ') + std::string(half, '0') + "5";
    EXPECT_EQ(ParseInteger(text), 5);

    text += 'x';
    EXPECT_EQ(RejectionMessage(text), "Format result longer than 4096 characters");

    const std::string hex = "$" + std::string(2 * half, '0') + "fFfF";
    EXPECT_EQ(ParseInteger(hex), 65535);
}

}  // namespace
}  // namespace trelisca
