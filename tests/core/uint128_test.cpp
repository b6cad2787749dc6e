// The two-word 128-bit integer against the compiler's own, operator by
// operator, over every edge of the word boundaries and seeded random operands
// of every bit length; and, on every target, the identities that tie the
// operations together (also where there is no built-in type to compare with).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/uint128.h"
#include "core/uint128_portable.h"

namespace trelisca {
namespace {

using P = PortableUint128;

std::string Hex(P x) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llX_%016llX", static_cast<unsigned long long>(x.High()),
                  static_cast<unsigned long long>(x.Low()));
    return text;
}

constexpr P Words(std::uint64_t high, std::uint64_t low) { return P::FromWords(high, low); }

constexpr std::uint64_t AllOnes = ~std::uint64_t{0};
constexpr std::uint64_t Top = std::uint64_t{1} << 63;

// Values next to every carry and borrow between the 32-bit digits and the
// two words, the normalization limits of the division, and both ends.
std::vector<P> EdgeValues() {
    std::vector<P> edges;
    const std::uint64_t words[] = {0,       1,   2,       0xFFFFFFFF,  0x100000000, 0x100000001,
                                   Top - 1, Top, Top + 1, AllOnes - 1, AllOnes};
    for (std::uint64_t high : words) {
        for (std::uint64_t low : words) edges.push_back(Words(high, low));
    }
    return edges;
}

// Operands of a uniformly drawn bit length, so that short and long ones,
// and quotients of every size, are all common; a quarter are edges.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : random_(seed), edges_(EdgeValues()) {}

    P Next() {
        if (random_() % 4 == 0) return edges_[random_() % edges_.size()];
        const int bits = static_cast<int>(random_() % 129);
        const P x = Words(random_(), random_());
        return bits == 0 ? P{} : x >> (128 - bits);
    }

    P NonZero() {
        P x = Next();
        while (x == 0) x = Next();
        return x;
    }

    int Count() { return static_cast<int>(random_() % 128); }

private:
    std::mt19937_64 random_;
    std::vector<P> edges_;
};

constexpr int Rounds = 200'000;

constexpr int EdgeShifts[] = {0, 1, 31, 32, 33, 63, 64, 65, 96, 127};

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 BuiltIn;

BuiltIn ToBuiltIn(P x) { return static_cast<BuiltIn>(x.High()) << 64 | x.Low(); }
P FromBuiltIn(BuiltIn x) { return Words(static_cast<std::uint64_t>(x >> 64), static_cast<std::uint64_t>(x)); }

// Every operator of a and b, and the shifts of a by count, both ways.
void ExpectBuiltInResults(P a, P b, int count) {
    const BuiltIn x = ToBuiltIn(a), y = ToBuiltIn(b);
    const auto same = [&](const char* operation, P portable, BuiltIn builtIn) {
        EXPECT_EQ(Hex(portable), Hex(FromBuiltIn(builtIn)))
            << operation << " of " << Hex(a) << " and " << Hex(b) << " (count " << count << ")";
    };
    same("+", a + b, x + y);
    same("-", a - b, x - y);
    same("*", a * b, x * y);
    same("&", a & b, x & y);
    same("|", a | b, x | y);
    same("^", a ^ b, x ^ y);
    same("~", ~a, ~x);
    same("unary -", -a, -x);
    same("<<", a << count, x << count);
    same(">>", a >> count, x >> count);
    same("<< by a 128-bit count", a << P{count}, x << count);
    if (b != 0) {
        same("/", a / b, x / y);
        same("%", a % b, x % y);
    }
    P c = a;
    c += b;
    same("+=", c, x + y);
    c = a;
    c *= b;
    same("*=", c, x * y);
    c = a;
    c <<= count;
    same("<<=", c, x << count);
    c = a;
    same("post ++ (value)", c++, x);
    same("post ++ (after)", c, x + 1);
    same("pre --", --c, x);
    EXPECT_EQ(a < b, x < y) << Hex(a) << " < " << Hex(b);
    EXPECT_EQ(a <= b, x <= y) << Hex(a) << " <= " << Hex(b);
    EXPECT_EQ(a == b, x == y) << Hex(a) << " == " << Hex(b);
    EXPECT_EQ(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(x)) << Hex(a);
    EXPECT_EQ(static_cast<bool>(a), static_cast<bool>(x)) << Hex(a);
    EXPECT_EQ(static_cast<double>(a), static_cast<double>(x)) << Hex(a);
}

TEST(Uint128, EdgesGiveTheBuiltInResults) {
    const std::vector<P> edges = EdgeValues();
    for (P a : edges) {
        for (P b : edges) {
            for (int count : EdgeShifts) ExpectBuiltInResults(a, b, count);
        }
    }
}

TEST(Uint128, RandomOperandsGiveTheBuiltInResults) {
    Operands operands(0x5EED1280);
    for (int i = 0; i < Rounds && !HasFailure(); ++i) {
        const P a = operands.Next();
        const P b = operands.Next();
        ExpectBuiltInResults(a, b, operands.Count());
    }
}

TEST(Uint128, ConversionsFromIntegersAndDoublesMatchTheBuiltIn) {
    const auto same = [](P portable, BuiltIn builtIn) { EXPECT_EQ(Hex(portable), Hex(FromBuiltIn(builtIn))); };
    same(P{-1}, static_cast<BuiltIn>(-1));
    same(P{std::int64_t{-2}}, static_cast<BuiltIn>(std::int64_t{-2}));
    same(P{std::int8_t{-128}}, static_cast<BuiltIn>(std::int8_t{-128}));
    same(P{AllOnes}, static_cast<BuiltIn>(AllOnes));
    same(P{true}, static_cast<BuiltIn>(true));
    for (const double d : {0.0, 0.75, 1.5, 0x1p63, 0x1.fffffffffffffp63, 0x1p64, 0x1.8p100, 0x1.fffffffffffffp127}) {
        same(P{d}, static_cast<BuiltIn>(d));
    }
    EXPECT_EQ(static_cast<std::int32_t>(Words(5, 0xFFFFFFFF)),
              static_cast<std::int32_t>(ToBuiltIn(Words(5, 0xFFFFFFFF))));
}
#else
TEST(Uint128, BuiltInComparison) {
    GTEST_SKIP() << "this compiler has no 128-bit integer to compare the two-word one with; "
                    "the identities still run";
}
#endif

// a = (a / b) * b + a % b with the remainder below b, and a product divided
// by a factor gives the other factor back: together they pin the division
// and the multiplication down on targets without a built-in type too.
TEST(Uint128, DivisionAndMultiplicationIdentitiesHold) {
    Operands operands(0x5EED1281);
    const auto check = [](P a, P b) {
        const P quotient = a / b;
        const P remainder = a % b;
        EXPECT_LT(remainder, b) << Hex(a) << " % " << Hex(b);
        EXPECT_EQ(Hex(quotient * b + remainder), Hex(a)) << Hex(a) << " / " << Hex(b);
        const P low = Words(0, b.Low() | 1);
        const P product = Words(0, a.Low()) * low;
        EXPECT_EQ(Hex(product / low), Hex(Words(0, a.Low()))) << Hex(a) << " * " << Hex(low);
    };
    for (P a : EdgeValues()) {
        for (P b : EdgeValues()) {
            if (b != 0) check(a, b);
        }
    }
    for (int i = 0; i < Rounds && !HasFailure(); ++i) check(operands.Next(), operands.NonZero());
}

TEST(Uint128, ShiftsMoveBitsAcrossTheWords) {
    for (int count : EdgeShifts) {
        const P one = P{1} << count;
        EXPECT_EQ(one >> count, P{1}) << count;
        EXPECT_EQ(one.High(), count >= 64 ? std::uint64_t{1} << (count - 64) : 0) << count;
        EXPECT_EQ(one.Low(), count < 64 ? std::uint64_t{1} << count : 0) << count;
        EXPECT_EQ(Hex(Words(AllOnes, AllOnes) >> count << count), Hex(~((P{1} << count) - 1))) << count;
    }
}

// The alias is usable in constant expressions with either type behind it.
static_assert((uint128{1} << 127 >> 127) == 1);
static_assert(uint128{0xFFFFFFFFFFFFFFFF} * 0xFFFFFFFFFFFFFFFF == (~uint128{0} << 65) + 1);
static_assert((uint128{1} << 100) / 3 * 3 + (uint128{1} << 100) % 3 == uint128{1} << 100);
static_assert(Words(1, 0) / Words(0, 3) == Words(0, 0x5555555555555555));
static_assert(Words(1, 0) % Words(0, 3) == 1);
static_assert(static_cast<double>(Words(1, 1)) == 0x1p64);  // the sticky bit alone does not round up
static_assert(static_cast<double>(Words(0x1FFFFFFFFFFFFF, AllOnes)) == 0x1p117);
static_assert(P{0x1.8p100} == Words(std::uint64_t{3} << 35, 0));

}  // namespace
}  // namespace trelisca
