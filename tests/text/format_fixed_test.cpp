/*
 * Checks the text FormatFixed gives for 80-bit floating-point values, written mostly as raw bits:
 * a 64-bit significand, then sign and exponent. Several tests set DecimalSeparator and pass a list
 * of cases to ExpectTexts, which uses 12 significant digits and 3 decimals by default. The fixture
 * saves the separator before each test and restores it afterwards. The expected strings pin down
 * rounding, the switch to the exponent layout, special bit patterns and the limits on both
 * settings.
 */
#include "text/format_fixed.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "text/format_settings.h"

namespace trelisca {
namespace {

// Formatting reads the process-wide separator; every test sets its own and
// puts the previous one back.
class FormatFixedTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = DecimalSeparator; }
    void TearDown() override { DecimalSeparator = saved_; }

private:
    char saved_ = '.';
};

struct Case {
    Extended80 value;
    const char* text;
};

struct SettingsCase {
    Extended80 value;
    std::int32_t precision;
    std::int32_t decimals;
    const char* text;
};

Extended80 Int(std::int32_t value) { return ExtendedFromInt32(value); }
// Flips the sign bit alone and leaves exponent and significand untouched, so Negated(Int(0)) is a
// true negative zero, which no int32 can express.
Extended80 Negated(Extended80 value) {
    value.signExponent ^= Extended80Format::signMask;
    return value;
}

// The separator is not a parameter, so a caller sets DecimalSeparator first. EXPECT_EQ does not
// stop the loop: a failing row prints its value and the rest still run.
void ExpectTexts(const std::vector<Case>& cases, std::int32_t precision = 12, std::int32_t decimals = 3) {
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, precision, decimals), c.text) << DebugString(c.value);
    }
}

// The widened six-byte results and nearest 80-bit values of the program's own
// outputs; the comments give their exact decimal values.
const Extended80 resultN2{0xAAAAAAAAAB000000, 0x3FFF};                // 1.33333333333393966...
const Extended80 resultN10{0x8887423404000000, 0x4000};               // 2.13325553016329649...
const Extended80 resultN1000{0x8DF0B3EEA8000000, 0x4001};             // 4.43563267338322475...
const Extended80 resultN100000{0xD79F7AD24F000000, 0x4001};           // 6.73821774555108277...
const Extended80 nearest0_05{0xCCCCCCCCCCCCCCCD, 0x3FFA};             // 0.05000000000000000000067...
const Extended80 real6Near2_0005{0x80083126E9000000, 0x4000};         // 2.00049999999828287...
const Extended80 real6Near1_0005{0x8010624DD3000000, 0x3FFF};         // 1.00050000000010186...
const Extended80 real6Near9_9996{0x9FFE5C91D1000000, 0x4002};         // 9.99959999999555293...
const Extended80 nearest1234567890_1239{0x932C05A43F6FD220, 0x401D};  // ...1239000000059604...
// The exact values can be checked by hand: the top significand bit stands for 1 and the exponent
// bias is 0x3FFF, so here 1.25 is doubled to 2.5.
const Extended80 exact2_5{0xA000000000000000, 0x4000};
const Extended80 exact1_5{0xC000000000000000, 0x3FFF};
const Extended80 exact1_0625{0x8800000000000000, 0x3FFF};
const Extended80 exact0_0625{0x8000000000000000, 0x3FFB};
const Extended80 exact1234567890_5{0x932C05A500000000, 0x401D};

// Every text here needs a point, because the comma test replaces the one it finds. The last row
// shows both settings at work: 12 significant digits turn 1234567890.1239 into 1234567890.12, and
// a zero then fills the third decimal.
const std::vector<Case> programTable = {
    {Int(0), "0.000"},
    {Int(1), "1.000"},
    {Int(-1), "-1.000"},
    {Int(-5), "-5.000"},
    {Int(-30000), "-30000.000"},
    {Int(-2147483647), "-2147483647.000"},
    {Int(INT32_MIN), "-2147483648.000"},
    {resultN2, "1.333"},
    {resultN10, "2.133"},
    {resultN1000, "4.436"},
    {resultN100000, "6.738"},
    {exact2_5, "2.500"},
    {Negated(exact1_5), "-1.500"},
    {exact1_0625, "1.063"},
    {exact0_0625, "0.063"},
    {nearest0_05, "0.050"},
    {real6Near2_0005, "2.000"},
    {real6Near1_0005, "1.001"},
    {real6Near9_9996, "10.000"},
    {exact1234567890_5, "1234567890.500"},
    {nearest1234567890_1239, "1234567890.120"},
};

TEST_F(FormatFixedTest, ProgramValuesWithPoint) {
    DecimalSeparator = '.';
    ExpectTexts(programTable);
}

TEST_F(FormatFixedTest, ProgramValuesWithCommaInPlaceOfPoint) {
    DecimalSeparator = ',';
    for (const Case& c : programTable) {
        std::string expected = c.text;
        expected[expected.find('.')] = ',';
        EXPECT_EQ(FormatFixed(c.value, 12, 3), expected) << DebugString(c.value);
    }
}

TEST_F(FormatFixedTest, UsesWhateverSeparatorIsSetAtTheCall) {
    DecimalSeparator = '#';
    EXPECT_EQ(FormatFixed(exact1_0625, 12, 3), "1#063");
    // The exponent layout takes the separator too: ten integer digits exceed a precision of 2, so
    // the value is cut to 1.2E9, with '#' for the point.
    EXPECT_EQ(FormatFixed(Int(1234567890), 2, 3), "1#2E9");
    DecimalSeparator = ',';
    EXPECT_EQ(FormatFixed(Int(-5), 12, 3), "-5,000");
}

// Ties are decided on the 18-digit decimal form: a value a hair below the tie
// in binary still rounds up when its 18-digit form is the tie.
TEST_F(FormatFixedTest, TiesAtTheFourthDecimalRoundAwayFromZero) {
    DecimalSeparator = '.';
    // For values near 1 the 18-digit form has 17 decimals. 2^-59 is about 1.7e-18, so 1.0625 less
    // that becomes 1.06250000000000000 and rounds up to 1.063; 2^-52 is about 2.2e-16, which
    // leaves 1.06249999999999978 and gives 1.062.
    ExpectTexts({
        {exact1_0625, "1.063"},
        {Negated(exact1_0625), "-1.063"},
        {Extended80{0x9800000000000000, 0x3FFF}, "1.188"},  // 1.1875
        {Extended80{0x87FFFFFFFFFFFFF0, 0x3FFF}, "1.063"},  // 1.0625 - 2^-59: form is the tie
        {Extended80{0x87FFFFFFFFFFF800, 0x3FFF}, "1.062"},  // 1.0625 - 2^-52: below it
        {Extended80{0x83126E978D4FDF3B, 0x3FF4}, "0.001"},  // nearest to 0.0005, just below
        {Negated(Extended80{0x83126E978D4FDF3B, 0x3FF4}), "-0.001"},
    });
}

TEST_F(FormatFixedTest, CarryThroughNinesAddsAnIntegerDigit) {
    DecimalSeparator = '.';
    ExpectTexts({
        {real6Near9_9996, "10.000"},
        {Negated(real6Near9_9996), "-10.000"},
        {Extended80{0xFFDF3B645A1CAC08, 0x3FFE}, "1.000"},        // nearest to 0.9995
        {Extended80{0xF423FFFF97247454, 0x4012}, "1000000.000"},  // nearest to 999999.9999
    });
}

TEST_F(FormatFixedTest, TwelveSignificantDigitsThenExponentLayout) {
    DecimalSeparator = '.';
    // Twelve integer digits still fit the precision, so 123456789012.5 rounds to an integer
    // followed by zero decimals. Thirteen do not, and the exponent layout then keeps up to 12
    // digits whatever the 3 decimals say, without trailing zeros: 1e300 gives 1E300 with no
    // separator.
    ExpectTexts({
        {nearest1234567890_1239, "1234567890.120"},
        {Extended80{0xE5F4C8D0A4000000, 0x4023}, "123456789013.000"},  // 123456789012.5
        {Extended80{0x8FB8FD8265800000, 0x4027}, "1.23456789012E12"},  // 1234567890123
        {Extended80{0x8C5AA79157580000, 0x4031}, "1.23456789012E15"},  // 1234567890123456
        {Extended80{0xBF21E44003ACDD2D, 0x43E3}, "1E300"},             // nearest to 1e300
        {Negated(Extended80{0x8AC7230489E80000, 0x403E}), "-1E19"},    // -10^19
    });
}

// Cut to no digits, the sign stays; fewer than none, the zero has no sign.
TEST_F(FormatFixedTest, NegativeValuesRoundingToZero) {
    DecimalSeparator = '.';
    // -0.0004 has its first digit in the fourth decimal, so three decimals keep exactly none of
    // its digits and the sign survives; -0.00004 starts one place later, which counts as minus one
    // digit.
    ExpectTexts({
        {Negated(Extended80{0xD1B71758E219652C, 0x3FF3}), "-0.000"},  // -0.0004
        {Negated(Extended80{0xA7C5AC471B478423, 0x3FF0}), "0.000"},   // -0.00004
        {Negated(Extended80{0xAB70FE17C79AC6CA, 0x3C1A}), "0.000"},   // -1e-300
        {Negated(Int(0)), "0.000"},
    });
}

TEST_F(FormatFixedTest, SpecialBitPatterns) {
    DecimalSeparator = '.';
    // With the exponent field at 0x7FFF, the significand 0x8000000000000000 gives INF and the
    // others here give NAN. INF shows no sign, even when the sign bit is set.
    ExpectTexts({
        {Extended80{0x8000000000000000, 0x7FFF}, "INF"},
        {Extended80{0x8000000000000000, 0xFFFF}, "INF"},
        {Extended80{0xC000000000000000, 0xFFFF}, "NAN"},  // the default quiet NaN
        {Extended80{0x8000000000000001, 0x7FFF}, "NAN"},
        {Extended80{0x0000000000000000, 0x7FFF}, "NAN"},    // pseudo-infinity
        {Extended80{0x0000000000000001, 0x8000}, "0.000"},  // denormal
        {Extended80{0x8000000000000000, 0x0000}, "0.000"},  // pseudo-denormal
        {Extended80{0x0000000000000000, 0x3FFF}, "0.000"},  // pseudo-zero
        {Extended80{0x4000000000000000, 0x4000}, "1.000"},  // unnormal: 0.5 * 2^1
        {Extended80{0x0000000000000001, 0x0005}, "0.000"},  // unnormal below the normal range
    });
}

TEST_F(FormatFixedTest, PrecisionAndDecimalsAreLimited) {
    DecimalSeparator = '.';
    const Extended80 tenth{0xCCCCCCCCCCCCCCCD, 0x3FFB};  // 0.1000000000000000000013...
    // Negative decimals round to the left of the point. With -4, both 5678 and 1234 keep no
    // digits: the leading 5 rounds up to 10000, while the leading 1 rounds down and leaves a zero
    // for each of the four integer places. With -5 the cut lies beyond the first digit, and a
    // single 0 remains.
    const std::vector<SettingsCase> cases = {
        {Int(1234), 1, 3, "1.2E3"},  // precision below 2 acts as 2
        {Int(1234), INT32_MIN, 3, "1.2E3"},
        {Int(123), 2, 3, "1.2E2"},
        {Int(12), 2, 3, "12.000"},
        {tenth, 18, 18, "0.100000000000000000"},
        {tenth, 40, 40, "0.100000000000000000"},  // both act as 18
        {tenth, INT32_MAX, INT32_MAX, "0.100000000000000000"},
        {exact2_5, 12, 0, "3"},
        {Negated(exact2_5), 12, 0, "-3"},
        {exact1_5, 12, 1, "1.5"},
        {Int(1234), 12, -2, "1200"},
        {Int(5678), 12, -4, "10000"},  // the carry out of no digits
        {Int(1234), 12, -4, "0000"},   // cut to no digits at the thousands
        {Int(1234), 12, -5, "0"},
        {Int(-1234), 12, INT32_MIN, "0"},
        {Extended80{0xFFFFFFFFFFFFFFFF, 0x7FFE}, 12, 3, "1.18973149536E4932"},  // largest finite
        {Extended80{0x8000000000000000, 0x0001}, 12, 3, "0.000"},               // smallest normal
    };
    for (const SettingsCase& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals), c.text)
            << DebugString(c.value) << " precision " << c.precision << " decimals " << c.decimals;
    }
}

}  // namespace
}  // namespace trelisca
