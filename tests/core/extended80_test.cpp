/*
 * Checks the 80-bit extended format bit for bit: loading integers, the four operations,
 * reciprocal, rounding to an integer, comparison and conversion to an unsigned integer. Operands
 * are built from sign, biased exponent and significand, so a row can hold encodings that no
 * arithmetic here would produce. Results are mostly compared as DebugString text, which tells +0
 * from -0, keeps NaN payloads visible and prints the fields on a mismatch. Operations that must
 * not return a value are expected to throw EOverflow, EZeroDivide or EInvalidOp. One test chains
 * load, reciprocal, addition and narrowing to six bytes, where an error in one step carries into
 * the next.
 */
#include "core/extended80.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "core/real6.h"

namespace trelisca {
namespace {

// value = significand / 2^63 * 2^(E - 16383)
constexpr Extended80 Make(bool negative, int biasedExponent, std::uint64_t significand) {
    // The sign is bit 15 and the exponent the 15 bits below it, so Make(true, One, Top) stores
    // 0xBFFF. The exponent must lie in 0 to 0x7FFF: nothing masks it, and a larger one would run
    // into the sign bit.
    return {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biasedExponent)};
}
// The biased exponent of 1.0, so One + k scales by 2^k: 3 is 1.5 * 2^1, written as One + 1 with
// significand 0xC000000000000000.
constexpr int One = 16383;
// The format stores its leading 1 explicitly, in this bit. Top | 1 is the next significand up,
// which at exponent One means 1 + 2^-63.
constexpr std::uint64_t Top = 0x8000000000000000;

// Infinity has the highest exponent and the integer bit alone; any further significand bit would
// make it a NaN.
constexpr Extended80 PositiveInfinity = Make(false, 0x7FFF, Top);
constexpr Extended80 NegativeInfinity = Make(true, 0x7FFF, Top);
// Bit 62 makes a NaN quiet. The payload 0x123 shows whether an operation hands on this very
// operand or some default NaN.
constexpr Extended80 QuietNaN = Make(false, 0x7FFF, 0xC000000000000123);
constexpr Extended80 SignallingNaN = Make(false, 0x7FFF, 0x8000000000000123);
// A non-zero exponent without the integer bit. Like the pseudo-infinity below, it is an encoding
// the operations must refuse with EInvalidOp.
constexpr Extended80 Unnormal = Make(false, One, 0x4000000000000000);
constexpr Extended80 PseudoInfinity = Make(false, 0x7FFF, 0);
constexpr Extended80 Largest = Make(false, 0x7FFE, 0xFFFFFFFFFFFFFFFF);

TEST(ExtendedLoad, IntegersLoadExactly) {
    struct Case {
        std::int64_t value;
        Extended80 expected;
    };
    // The leading 1 moves up to bit 63 and the exponent records where it stood: 2147483647 is 31
    // one bits, hence 0xFFFFFFFE00000000 with One + 30. The rows sit at the ends of the signed and
    // unsigned ranges.
    const Case cases[] = {
        {0, Make(false, 0, 0)},
        {1, Make(false, One, Top)},
        {-1, Make(true, One, Top)},
        {3, Make(false, One + 1, 0xC000000000000000)},
        {2147483647, Make(false, One + 30, 0xFFFFFFFE00000000)},
        {-2147483647 - 1, Make(true, One + 31, Top)},
        {4294967293, Make(false, One + 31, 0xFFFFFFFD00000000)},
        {4294967295, Make(false, One + 31, 0xFFFFFFFF00000000)},
    };
    for (const auto& c : cases) {
        // The table holds 64-bit values so that both ranges fit. 4294967293 is beyond INT32_MAX
        // and takes the unsigned load, while negative values take the signed one.
        const Extended80 loaded = c.value >= INT32_MIN && c.value <= INT32_MAX
                                      ? ExtendedFromInt32(static_cast<std::int32_t>(c.value))
                                      : ExtendedFromUint32(static_cast<std::uint32_t>(c.value));
        EXPECT_EQ(DebugString(loaded), DebugString(c.expected)) << c.value;
        // Values that fit both types must load the same through either function.
        if (c.value >= 0 && c.value <= INT32_MAX) {
            EXPECT_EQ(DebugString(ExtendedFromUint32(static_cast<std::uint32_t>(c.value))), DebugString(c.expected));
        }
    }
}

// a is the left operand and b the right, which matters for Subtract and Divide.
struct BinaryCase {
    const char* name;
    Extended80 a;
    Extended80 b;
    Extended80 expected;
};

// Compares text because Compare could not judge these rows: it takes +0 and -0 as equal and throws
// on a NaN.
void ExpectResults(const char* operation, const std::function<Extended80(Extended80, Extended80)>& op,
                   std::initializer_list<BinaryCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(DebugString(op(c.a, c.b)), DebugString(c.expected))
            << operation << " " << c.name << ": " << DebugString(c.a) << ", " << DebugString(c.b);
    }
}

// At 1 the last bit is worth 2^-63, so adding 2^-64 is exactly a tie. Top | 1 is odd and goes up
// to Top | 2, while Top is even and stays. With 2^-64 + 2^-127 the tiny remainder must still
// count, or the sum would be taken for a tie. Below 1 the spacing halves, so 1 - 2^-65 is a tie as
// well and returns to 1.
TEST(ExtendedAdd, RoundsOnceToNearestEven) {
    // clang-format off
    ExpectResults("Add", Add, {
        {"1 + 2^-64 tie to even stays", Make(false, One, Top), Make(false, One - 64, Top), Make(false, One, Top)},
        {"odd + half ulp tie goes up", Make(false, One, Top | 1), Make(false, One - 64, Top), Make(false, One, Top | 2)},
        {"just above the tie goes up", Make(false, One, Top), Make(false, One - 64, Top | 1), Make(false, One, Top | 1)},
        {"far below the last bit", Make(false, One, Top), Make(false, One - 200, Top), Make(false, One, Top)},
        {"carry into the exponent", Make(false, One, ~0ull), Make(false, One - 64, Top), Make(false, One + 1, Top)},
        {"1 + 1/3", Make(false, One, Top), Make(false, One - 2, 0xAAAAAAAAAAAAAAAB), Make(false, One, 0xAAAAAAAAAAAAAAAB)},
        {"x + -x is +0", Make(true, One, 0x9000000000000001), Make(false, One, 0x9000000000000001), Make(false, 0, 0)},
        {"-0 + -0 is -0", Make(true, 0, 0), Make(true, 0, 0), Make(true, 0, 0)},
        {"-0 + +0 is +0", Make(true, 0, 0), Make(false, 0, 0), Make(false, 0, 0)},
        {"cancellation to a tie", Make(false, One, Top), Make(true, One - 65, Top), Make(false, One, Top)},
        {"cancellation exact", Make(false, One, Top), Make(true, One - 64, Top), Make(false, One - 1, ~0ull)},
        {"denormals add exactly", Make(false, 0, 1), Make(false, 0, 1), Make(false, 0, 2)},
        {"denormals reach the smallest normal", Make(false, 0, 0x7FFFFFFFFFFFFFFF), Make(false, 0, 1), Make(false, 1, Top)},
        {"infinity absorbs", PositiveInfinity, Largest, PositiveInfinity},
        {"quiet NaN propagates", Make(false, One, Top), QuietNaN, QuietNaN},
    });
    // clang-format on
}

// Subtraction behaves as addition with b's sign flipped: -0 - +0 becomes -0 + -0 and stays -0. The
// infinity row subtracts +inf from -inf, which adds two infinities of one sign and is valid. A NaN
// must come through with its sign unflipped.
TEST(ExtendedSubtract, FlipsTheSubtrahendButNotANaN) {
    // clang-format off
    ExpectResults("Subtract", Subtract, {
        {"1 - 2^-64", Make(false, One, Top), Make(false, One - 64, Top), Make(false, One - 1, ~0ull)},
        {"x - x is +0", Make(true, One, Top), Make(true, One, Top), Make(false, 0, 0)},
        {"-0 - +0 is -0", Make(true, 0, 0), Make(false, 0, 0), Make(true, 0, 0)},
        {"-inf - -inf is not taken", NegativeInfinity, PositiveInfinity, NegativeInfinity},
        {"NaN keeps its sign", Make(false, One, Top), QuietNaN, QuietNaN},
    });
    // clang-format on
}

// 3 times the rounded-up 1/3 is 1 + 2^-65, under half a last bit, so it gives exactly 1. Denormals
// use exponent 0 but share the scale of exponent 1: 2^-16382 * 0.75 keeps that scale and has
// significand 0x6000000000000000. In the tie row the product is 1.5 of the smallest denormal,
// which goes to the even 2.
TEST(ExtendedMultiply, RoundsTheExactProduct) {
    // clang-format off
    ExpectResults("Multiply", Multiply, {
        {"3 * 1/3", Make(false, One + 1, 0xC000000000000000), Make(false, One - 2, 0xAAAAAAAAAAAAAAAB), Make(false, One, Top)},
        {"(1+2^-63)^2 drops 2^-126", Make(false, One, Top | 1), Make(true, One, Top | 1), Make(true, One, Top | 2)},
        {"(2-2^-63)^2", Make(false, One, ~0ull), Make(false, One, ~0ull), Make(false, One + 1, 0xFFFFFFFFFFFFFFFE)},
        {"underflow to a denormal", Make(false, 1, Top), Make(false, One - 1, 0xC000000000000000), Make(false, 0, 0x6000000000000000)},
        {"underflow tie to even", Make(false, 1, 0xC000000000000000), Make(false, One - 63, Top), Make(false, 0, 2)},
        {"underflow to zero keeps the sign", Make(true, 1, Top), Make(false, One - 70, Top), Make(true, 0, 0)},
        {"zero times finite", Make(true, 0, 0), Make(false, One, Top), Make(true, 0, 0)},
        {"infinity times finite", NegativeInfinity, Make(true, 0, 5), PositiveInfinity},
    });
    // clang-format on
}

// 2^-16382 / 4 cannot lower its exponent any further, so the significand shifts right by two to
// 0x2000000000000000. Dividing infinity by zero yields an infinity whose sign combines both
// operands', whereas a finite non-zero dividend over zero throws EZeroDivide.
TEST(ExtendedDivide, RoundsTheExactQuotient) {
    // clang-format off
    ExpectResults("Divide", Divide, {
        {"1 / 3", Make(false, One, Top), Make(false, One + 1, 0xC000000000000000), Make(false, One - 2, 0xAAAAAAAAAAAAAAAB)},
        {"2 / 3", Make(false, One + 1, Top), Make(false, One + 1, 0xC000000000000000), Make(false, One - 1, 0xAAAAAAAAAAAAAAAB)},
        {"-1 / 10", Make(true, One, Top), Make(false, One + 3, 0xA000000000000000), Make(true, One - 4, 0xCCCCCCCCCCCCCCCD)},
        {"exact 9 / 3", Make(false, One + 3, 0x9000000000000000), Make(false, One + 1, 0xC000000000000000), Make(false, One + 1, 0xC000000000000000)},
        {"into the denormals", Make(false, 1, Top), Make(false, One + 2, Top), Make(false, 0, 0x2000000000000000)},
        {"denormal tie to even", Make(false, 1, 0xC000000000000000), Make(false, One + 63, Top), Make(false, 0, 2)},
        {"finite / infinity", Make(true, One, Top), PositiveInfinity, Make(true, 0, 0)},
        {"infinity / zero is no division by zero", PositiveInfinity, Make(true, 0, 0), NegativeInfinity},
    });
    // clang-format on
}

TEST(ExtendedReciprocal, IsOneDividedByX) {
    struct Case {
        Extended80 x;
        Extended80 expected;
    };
    // One + 16383 is 0x7FFE, the highest finite exponent. The reciprocal of 2^16383 is half the
    // smallest normal 2^-16382, hence exponent 0 with Top shifted right once.
    const Case cases[] = {
        {ExtendedFromInt32(3), Make(false, One - 2, 0xAAAAAAAAAAAAAAAB)},
        {ExtendedFromInt32(10), Make(false, One - 4, 0xCCCCCCCCCCCCCCCD)},
        {ExtendedFromInt32(-1), Make(true, One, Top)},
        {Make(false, One + 16383, Top), Make(false, 0, 0x4000000000000000)},  // 2^-16383 is a denormal
        {NegativeInfinity, Make(true, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DebugString(Reciprocal(c.x)), DebugString(c.expected)) << "1 / " << DebugString(c.x);
    }
}

// The partial sums 1 + 1/3 + ... + 1/(2n-1), each term a 64-bit reciprocal and
// each sum narrowed to a six-byte real, exercise loads, reciprocal, addition
// and narrowing together.
TEST(ExtendedArithmetic, NarrowedHarmonicSumsOfOddNumbers) {
    struct Case {
        int n;
        std::array<std::uint8_t, 6> expected;
    };
    // Six-byte reals are listed in storage order: exponent byte, then the mantissa from its low
    // byte up, with the sign in place of the leading 1. For n = 2 the sum 4/3 has the top mantissa
    // byte 0xAA, stored as 0x2A.
    const Case cases[] = {
        {2, {0x81, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}},    {3, {0x81, 0x45, 0x44, 0x44, 0x44, 0x44}},
        {10, {0x82, 0x04, 0x34, 0x42, 0x87, 0x08}},   {100, {0x82, 0xFB, 0x94, 0xA9, 0x32, 0x52}},
        {1000, {0x83, 0xA8, 0xEE, 0xB3, 0xF0, 0x0D}},
    };
    for (const auto& c : cases) {
        Real6 sum;
        ExtendedToReal6(ExtendedFromInt32(1), sum);
        for (int k = 2; k <= c.n; ++k) {
            // The sum goes through six bytes after every term, so each addition starts from an
            // already rounded value. Narrowing once after the loop could end in different bytes.
            ExtendedToReal6(Add(Real6ToExtended(sum), Reciprocal(ExtendedFromInt32(2 * k - 1))), sum);
        }
        EXPECT_EQ(DebugString(sum), DebugString(Real6{c.expected})) << "n = " << c.n;
    }
}

// Finite operands whose result is too large throw instead of returning infinity. The smallest
// denormal is 2^-16445, so its reciprocal 2^16445 overflows too. Zero over zero is an invalid
// operation, not a division by zero.
TEST(ExtendedErrors, TrapsRaiseTheirKinds) {
    const Extended80 one = Make(false, One, Top);
    const Extended80 zero = Make(false, 0, 0);
    EXPECT_THROW(Add(Largest, Largest), EOverflow);
    EXPECT_THROW(Multiply(Largest, Make(false, One + 1, Top)), EOverflow);
    EXPECT_THROW(Divide(Largest, Make(false, One - 1, Top)), EOverflow);
    EXPECT_THROW(Reciprocal(Make(false, 0, 1)), EOverflow);
    EXPECT_THROW(Reciprocal(zero), EZeroDivide);
    EXPECT_THROW(Divide(Make(true, 0, 1), Make(true, 0, 0)), EZeroDivide);
    EXPECT_THROW(Divide(zero, zero), EInvalidOp);
    EXPECT_THROW(Divide(PositiveInfinity, NegativeInfinity), EInvalidOp);
    EXPECT_THROW(Add(PositiveInfinity, NegativeInfinity), EInvalidOp);
    EXPECT_THROW(Subtract(PositiveInfinity, PositiveInfinity), EInvalidOp);
    EXPECT_THROW(Multiply(zero, NegativeInfinity), EInvalidOp);
    // A refused encoding takes precedence over whatever the other operand would cause: it throws
    // beside a quiet NaN, which would otherwise propagate, and over a zero divisor, where
    // EZeroDivide might be expected.
    for (const Extended80& refused : {SignallingNaN, Unnormal, PseudoInfinity, Make(false, One, 0)}) {
        EXPECT_THROW(Add(one, refused), EInvalidOp) << DebugString(refused);
        EXPECT_THROW(Multiply(refused, QuietNaN), EInvalidOp) << DebugString(refused);
        EXPECT_THROW(Divide(refused, zero), EInvalidOp) << DebugString(refused);
        EXPECT_THROW(RoundToInteger(refused), EInvalidOp) << DebugString(refused);
    }
}

TEST(ExtendedRoundToInteger, NearestTiesToEvenKeepingTheSign) {
    struct Case {
        const char* name;
        Extended80 x;
        Extended80 expected;
    };
    // At One + 62 the lowest bit is worth 0.5, so all ones there is 2^63 - 0.5, a tie whose even
    // neighbour 2^63 carries into the next exponent. From One + 63 up no fraction bits remain and
    // values pass through unchanged. Results that round to zero keep the operand's sign.
    const Case cases[] = {
        {"2.5 to 2", Make(false, One + 1, 0xA000000000000000), Make(false, One + 1, Top)},
        {"3.5 to 4", Make(false, One + 1, 0xE000000000000000), Make(false, One + 2, Top)},
        {"-2.5 to -2", Make(true, One + 1, 0xA000000000000000), Make(true, One + 1, Top)},
        {"just above 2.5 to 3", Make(false, One + 1, 0xA000000000000001), Make(false, One + 1, 0xC000000000000000)},
        {"0.5 to +0", Make(false, One - 1, Top), Make(false, 0, 0)},
        {"-0.3 to -0", Make(true, One - 2, 0x9999999999999999), Make(true, 0, 0)},
        {"-0.75 to -1", Make(true, One - 1, 0xC000000000000000), Make(true, One, Top)},
        {"2^63 - 0.5 to 2^63", Make(false, One + 62, 0xFFFFFFFFFFFFFFFF), Make(false, One + 63, Top)},
        {"2^62 + 0.5 to 2^62", Make(false, One + 62, Top | 1), Make(false, One + 62, Top)},
        {"2^62 + 1.5 to 2^62 + 2", Make(false, One + 62, Top | 3), Make(false, One + 62, Top | 4)},
        {"large values are integers", Make(true, One + 100, 0x8123456789ABCDEF),
         Make(true, One + 100, 0x8123456789ABCDEF)},
        {"a denormal to -0", Make(true, 0, 12345), Make(true, 0, 0)},
        {"infinity stays", Make(true, 0x7FFF, Top), Make(true, 0x7FFF, Top)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DebugString(RoundToInteger(c.x)), DebugString(c.expected)) << c.name;
    }
}

TEST(ExtendedCompare, OrdersByValue) {
    struct Case {
        const char* name;
        Extended80 a;
        Extended80 b;
        int expected;
    };
    // The pseudo-denormal has exponent 0 with the integer bit set. Exponents 0 and 1 share one
    // scale, so it equals the smallest normal although the stored fields differ.
    const Case cases[] = {
        {"+0 equals -0", Make(false, 0, 0), Make(true, 0, 0), 0},
        {"1 below 2", ExtendedFromInt32(1), ExtendedFromInt32(2), -1},
        {"-1 above -2", ExtendedFromInt32(-1), ExtendedFromInt32(-2), 1},
        {"last significand bit", Make(false, One, Top | 1), Make(false, One, Top), 1},
        {"negative below zero", Make(true, 0, 1), Make(false, 0, 0), -1},
        {"pseudo-denormal equals the smallest normal", Make(false, 0, Top), Make(false, 1, Top), 0},
        {"denormal below the smallest normal", Make(false, 0, ~0ull >> 1), Make(false, 1, Top), -1},
        {"infinity above the largest", PositiveInfinity, Largest, 1},
        {"-infinity below everything", NegativeInfinity, Make(true, 0x7FFE, ~0ull), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compare(c.a, c.b), c.expected) << c.name;
        // Swapping the operands must negate the result, which covers the opposite sign and operand
        // order without more rows.
        EXPECT_EQ(Compare(c.b, c.a), -c.expected) << c.name << ", swapped";
    }
    // A NaN has no place in the order, so even a quiet one throws here, unlike in Add, which
    // passes it on.
    EXPECT_THROW(Compare(QuietNaN, ExtendedFromInt32(1)), EInvalidOp);
    EXPECT_THROW(Compare(ExtendedFromInt32(1), Unnormal), EInvalidOp);
}

// Conversion never rounds: a fraction, a negative value or one from 2^64 up throws. 10^18 has
// exponent One + 59, so its significand moves right by 63 - 59 = 4 bits. -0 counts as 0 and is
// accepted.
TEST(ExtendedToUint64, IntegralValuesOnly) {
    EXPECT_EQ(ToUint64(Make(true, 0, 0)), 0u);
    EXPECT_EQ(ToUint64(ExtendedFromUint32(4294967293u)), 4294967293u);
    EXPECT_EQ(ToUint64(Make(false, One + 59, 0xDE0B6B3A76400000)), 1000000000000000000u);  // 10^18
    EXPECT_EQ(ToUint64(Make(false, One + 63, ~0ull)), ~0ull);
    for (const Extended80& refused : {Make(false, One + 64, Top), Make(false, One - 1, Top), Make(false, One, Top | 1),
                                      ExtendedFromInt32(-1), PositiveInfinity, QuietNaN, Unnormal}) {
        EXPECT_THROW(ToUint64(refused), EInvalidOp) << DebugString(refused);
    }
}

// The other tests lean on this text to tell values apart. The sign is printed on its own, so a
// negative NaN shows E=7FFF rather than FFFF, and a six-byte real prints its bytes in storage
// order.
TEST(ExtendedDebugString, ShowsSignExponentAndSignificand) {
    EXPECT_EQ(DebugString(ExtendedFromInt32(1)), "+ E=3FFF m=8000000000000000");
    EXPECT_EQ(DebugString(Make(true, 0x7FFF, 0xC000000000000123)), "- E=7FFF m=C000000000000123");
    EXPECT_EQ(DebugString(Real6{{0x81, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}}), "81 AB AA AA AA 2A");
}

}  // namespace
}  // namespace trelisca
