// Compares the integer emulation with the processor's own x87 unit, bit for
// bit. Where long double is the x87 80-bit format, each long double operation
// below compiles to one x87 instruction running under the process's control
// word: all exceptions masked, 64-bit precision, round to nearest. The
// emulation's rounding is the same; the cases the emulation traps on (the
// exceptions DefaultControlWord leaves unmasked) are recognised on the
// hardware by its sticky exception flags instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string_view>

#include "core/errors.h"
#include "core/extended80.h"
#include "core/real6.h"

namespace trelisca {
namespace {

// Decided by what long double is, whatever the processor is called: the
// x87's range and precision, and its bytes laid out as the conversions
// below expect (the significand's eight bytes, least significant first, then
// the sign and exponent).
bool LongDoubleIsX87() {
    using Limits = std::numeric_limits<long double>;
    if (Limits::digits != 64 || Limits::max_exponent != 16384 || Limits::min_exponent != -16381) return false;
    if (sizeof(long double) < 10) return false;
    unsigned char bytes[sizeof(long double)];
    const long double minusOneAndAHalf = -1.5L;
    std::memcpy(bytes, &minusOneAndAHalf, sizeof bytes);
    const unsigned char expected[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xBF};
    return std::memcmp(bytes, expected, sizeof expected) == 0;
}

const bool HardwareIsX87 = LongDoubleIsX87();

#define SKIP_UNLESS_X87()                                                            \
    if (!HardwareIsX87)                                                              \
    GTEST_SKIP() << "long double is not the x87 80-bit format on this platform, so " \
                    "there is no hardware to compare the emulation with"

constexpr int PairsPerOperation = 1'000'000;
constexpr int One = 16383;
constexpr std::uint64_t Top = 0x8000000000000000;

enum class Outcome { Value, InvalidOp, ZeroDivide, Overflow };

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Value: return "a value";
    case Outcome::InvalidOp: return "EInvalidOp";
    case Outcome::ZeroDivide: return "EZeroDivide";
    case Outcome::Overflow: return "EOverflow";
    }
    return "?";
}

struct Result {
    Outcome outcome = Outcome::Value;
    Extended80 value;
};

// Byte by byte in the layout LongDoubleIsX87 checked. The buffers hold the
// ten bytes also where long double is smaller (and these are never called).
constexpr std::size_t HardwareBytes = sizeof(long double) < 10 ? 10 : sizeof(long double);

long double ToHardware(const Extended80& x) {
    unsigned char bytes[HardwareBytes] = {};
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(x.significand >> (8 * i));
    bytes[8] = static_cast<unsigned char>(x.signExponent);
    bytes[9] = static_cast<unsigned char>(x.signExponent >> 8);
    long double hardware = 0;
    std::memcpy(&hardware, bytes, sizeof hardware);
    return hardware;
}

Extended80 FromHardware(long double hardware) {
    unsigned char bytes[HardwareBytes] = {};
    std::memcpy(bytes, &hardware, sizeof hardware);
    Extended80 x;
    for (int i = 0; i < 8; ++i) x.significand |= std::uint64_t{bytes[i]} << (8 * i);
    x.signExponent = static_cast<std::uint16_t>(bytes[8] | bytes[9] << 8);
    return x;
}

using HardwareBinary = long double (*)(long double, long double);
using EmulatedBinary = Extended80 (*)(const Extended80&, const Extended80&);

// Operands pass through volatile memory so the operation runs between
// clearing and reading the flags, and nothing is folded at compile time.
Result OnHardware(HardwareBinary op, const Extended80& a, const Extended80& b) {
    volatile long double x = ToHardware(a);
    volatile long double y = ToHardware(b);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double r = op(x, y);
    const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (flags & FE_INVALID) return {Outcome::InvalidOp, {}};
    if (flags & FE_DIVBYZERO) return {Outcome::ZeroDivide, {}};
    if (flags & FE_OVERFLOW) return {Outcome::Overflow, {}};
    return {Outcome::Value, FromHardware(r)};
}

template <class Operation>
Result Emulated(const Operation& op) {
    try {
        return {Outcome::Value, op()};
    } catch (const EInvalidOp&) {
        return {Outcome::InvalidOp, {}};
    } catch (const EZeroDivide&) {
        return {Outcome::ZeroDivide, {}};
    } catch (const EOverflow&) {
        return {Outcome::Overflow, {}};
    }
}

[[gnu::noipa]] long double HardwareAdd(long double a, long double b) { return a + b; }
[[gnu::noipa]] long double HardwareSubtract(long double a, long double b) { return a - b; }
[[gnu::noipa]] long double HardwareMultiply(long double a, long double b) { return a * b; }
[[gnu::noipa]] long double HardwareDivide(long double a, long double b) { return a / b; }
[[gnu::noipa]] long double HardwareReciprocal(long double x, long double) { return 1.0L / x; }
[[gnu::noipa]] long double HardwareRoundToInteger(long double x, long double) {
#if defined(__x86_64__) || defined(__i386__)
    asm("frndint" : "+t"(x));
#endif
    return x;
}

// Collects mismatches and reports the first few with both bit patterns.
class Mismatches {
public:
    explicit Mismatches(const char* operation) : operation_(operation) {}

    void Check(const Extended80& a, const Extended80& b, const Result& hardware, const Result& emulated) {
        ++compared_;
        if (hardware.outcome != Outcome::Value) ++traps_;
        if (hardware.outcome == emulated.outcome &&
            (hardware.outcome != Outcome::Value || hardware.value == emulated.value)) {
            return;
        }
        if (++count_ > 10) return;
        report_ << operation_ << "(" << DebugString(a) << ", " << DebugString(b) << "): hardware " << Describe(hardware)
                << ", emulation " << Describe(emulated) << "\n";
    }

    ~Mismatches() {
        EXPECT_EQ(count_, 0) << report_.str();
        // Both kinds of case must have been exercised, or the generator is broken.
        EXPECT_GT(traps_, 0) << operation_;
        EXPECT_GT(compared_ - traps_, compared_ / 2) << operation_;
    }

private:
    static std::string Describe(const Result& r) {
        return r.outcome == Outcome::Value ? DebugString(r.value) : OutcomeName(r.outcome);
    }

    const char* operation_;
    std::ostringstream report_;
    long compared_ = 0;
    long traps_ = 0;
    int count_ = 0;
};

// Operands with the awkward cases over-weighted: exponents at the ends of the
// range, denormals and pseudo-denormals, short significands (whose sums,
// products and quotients land exactly on rounding midpoints), significands
// next to powers of two, special values and encodings the x87 refuses.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    std::uint64_t Bits() { return random_(); }
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool Chance(int percent) { return Uniform(1, 100) <= percent; }

    std::uint64_t Significand() {
        std::uint64_t sig = Top | Bits();
        switch (Uniform(0, 9)) {
        case 0: sig = Top; break;
        case 1: sig = ~std::uint64_t{0} - static_cast<std::uint64_t>(Uniform(0, 3)); break;
        case 2: sig = Top + static_cast<std::uint64_t>(Uniform(0, 3)); break;
        case 3:
        case 4: sig &= ~std::uint64_t{0} << Uniform(1, 63); break;  // short significand
        default: break;
        }
        return sig;
    }

    Extended80 Finite(int exponent) { return Make(Chance(50), exponent, Significand()); }

    Extended80 Any() {
        const int pick = Uniform(0, 99);
        if (pick < 30) return Finite(Uniform(1, 0x7FFE));
        if (pick < 60) return Finite(One + Uniform(-70, 70));
        if (pick < 70) return Finite(Chance(50) ? Uniform(1, 70) : Uniform(0x7FFE - 70, 0x7FFE));
        if (pick < 80) return Make(Chance(50), 0, Significand() >> Uniform(1, 63));  // denormal
        if (pick < 82) return Make(Chance(50), 0, Significand());                    // pseudo-denormal
        if (pick < 85) return Make(Chance(50), 0, 0);
        if (pick < 88) return Make(Chance(50), 0x7FFF, Top);
        if (pick < 92) return Make(Chance(50), 0x7FFF, Top | (Top >> 1) | (Bits() >> Uniform(2, 63)));
        return Refused();
    }

    // Signalling NaNs, unnormals, pseudo-zeros, pseudo-infinities, pseudo-NaNs.
    Extended80 Refused() {
        switch (Uniform(0, 3)) {
        case 0: return Make(Chance(50), 0x7FFF, Top | ((Bits() >> 2) | 1));
        case 1: return Make(Chance(50), Uniform(1, 0x7FFE), Bits() >> 1);
        case 2: return Make(Chance(50), Uniform(1, 0x7FFE), 0);
        default: return Make(Chance(50), 0x7FFF, Bits() >> 1);
        }
    }

    static Extended80 Make(bool negative, int exponent, std::uint64_t sig) {
        return {sig, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent)};
    }

    static int Exponent(const Extended80& x) { return BiasedExponent(x); }

private:
    std::mt19937_64 random_;
};

int Clamp(int exponent) { return std::clamp(exponent, 0, 0x7FFE); }

// A fixed seed per operation, the same with every standard library (whose
// std::hash values differ): FNV-1a of the name.
std::uint64_t SeedFor(std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    return hash;
}

template <class PairSource>
void CompareBinary(const char* name, HardwareBinary hardware, EmulatedBinary emulated, PairSource pairs) {
    OperandSource source(SeedFor(name));
    Mismatches mismatches(name);
    for (int i = 0; i < PairsPerOperation; ++i) {
        const auto [a, b] = pairs(source);
        mismatches.Check(a, b, OnHardware(hardware, a, b), Emulated([&] { return emulated(a, b); }));
    }
}

// Sums and differences whose operands overlap, so that the alignment shift,
// the carry and the cancellation all matter, half of them at a midpoint.
std::pair<Extended80, Extended80> AdditionPair(OperandSource& s) {
    const Extended80 a = s.Any();
    if (s.Chance(30)) return {a, s.Any()};
    const int e = OperandSource::Exponent(a);
    Extended80 b = s.Finite(Clamp(e - s.Uniform(-2, 68)));
    if (s.Chance(25)) b = OperandSource::Make(s.Chance(50), Clamp(e - 64 - s.Uniform(0, 1)), Top);  // half an ulp
    return s.Chance(50) ? std::pair{a, b} : std::pair{b, a};
}

// Products steered to the denormal and overflow boundaries as well.
std::pair<Extended80, Extended80> ProductPair(OperandSource& s) {
    const Extended80 a = s.Any();
    if (s.Chance(40)) return {a, s.Any()};
    const int e = OperandSource::Exponent(a);
    const int target = s.Chance(50) ? s.Uniform(-66, 2) : s.Uniform(0x7FFE - 2, 0x7FFE + 1);
    return {a, s.Finite(Clamp(target - e + One))};
}

// Quotients next to a representable value, from a dividend that is a rounded
// product of the divisor, and quotients at the denormal and overflow ends.
std::pair<Extended80, Extended80> QuotientPair(OperandSource& s) {
    const Extended80 b = s.Any();
    if (s.Chance(30)) return {s.Any(), b};
    const int e = OperandSource::Exponent(b);
    if (s.Chance(40)) {
        const int target = s.Chance(50) ? s.Uniform(-66, 2) : s.Uniform(0x7FFE - 2, 0x7FFE + 1);
        return {s.Finite(Clamp(target + e - One)), b};
    }
    const Extended80 q = s.Finite(One + s.Uniform(-40, 40));
    Result product = Emulated([&] { return Multiply(q, b); });
    if (product.outcome != Outcome::Value || BiasedExponent(product.value) == 0) return {q, b};
    product.value.significand += static_cast<std::uint64_t>(s.Uniform(-2, 2));
    product.value.significand |= Top;
    return {product.value, b};
}

std::pair<Extended80, Extended80> ReciprocalOperand(OperandSource& s) {
    const Extended80 unused{};
    switch (s.Uniform(0, 3)) {
    case 0: return {ExtendedFromUint32(static_cast<std::uint32_t>(s.Bits()) | 1), unused};  // odd denominators
    case 1: return {s.Finite(s.Chance(50) ? s.Uniform(0x7FFE - 3, 0x7FFE) : s.Uniform(0, 3)), unused};
    default: return {s.Any(), unused};
    }
}

// Values with few fraction bits, often an exact half, around the place where
// the units digit meets the last significand bit.
std::pair<Extended80, Extended80> RoundingOperand(OperandSource& s) {
    const Extended80 unused{};
    if (s.Chance(20)) return {s.Any(), unused};
    const int unbiased = s.Uniform(-3, 65);
    Extended80 x = s.Finite(Clamp(One + unbiased));
    if (unbiased >= 0 && unbiased < 63 && s.Chance(50)) {
        const int halfBit = 62 - unbiased;
        x.significand = (x.significand & (~std::uint64_t{0} << (halfBit + 1))) | (std::uint64_t{1} << halfBit);
        x.significand += static_cast<std::uint64_t>(s.Uniform(-1, 1));
        x.significand |= Top;
    }
    return {x, unused};
}

Extended80 EmulatedReciprocal(const Extended80& x, const Extended80&) { return Reciprocal(x); }
Extended80 EmulatedRoundToInteger(const Extended80& x, const Extended80&) { return RoundToInteger(x); }

TEST(X87CrossCheck, Add) {
    SKIP_UNLESS_X87();
    CompareBinary("Add", HardwareAdd, Add, AdditionPair);
}

TEST(X87CrossCheck, Subtract) {
    SKIP_UNLESS_X87();
    CompareBinary("Subtract", HardwareSubtract, Subtract, AdditionPair);
}

TEST(X87CrossCheck, Multiply) {
    SKIP_UNLESS_X87();
    CompareBinary("Multiply", HardwareMultiply, Multiply, ProductPair);
}

TEST(X87CrossCheck, Divide) {
    SKIP_UNLESS_X87();
    CompareBinary("Divide", HardwareDivide, Divide, QuotientPair);
}

TEST(X87CrossCheck, Reciprocal) {
    SKIP_UNLESS_X87();
    CompareBinary("Reciprocal", HardwareReciprocal, EmulatedReciprocal, ReciprocalOperand);
}

TEST(X87CrossCheck, RoundToInteger) {
    SKIP_UNLESS_X87();
    CompareBinary("RoundToInteger", HardwareRoundToInteger, EmulatedRoundToInteger, RoundingOperand);
}

TEST(X87CrossCheck, IntegerLoads) {
    SKIP_UNLESS_X87();
    OperandSource source(0x10AD);
    int mismatches = 0;
    const auto check = [&](std::int64_t value, const Extended80& emulated) {
        volatile long double hardware = static_cast<long double>(value);
        if (FromHardware(hardware) != emulated && ++mismatches <= 10) {
            ADD_FAILURE() << value << ": hardware " << DebugString(FromHardware(hardware)) << ", emulation "
                          << DebugString(emulated);
        }
    };
    for (const std::int64_t edge : {0LL, 1LL, -1LL, 2147483647LL, -2147483648LL}) {
        check(edge, ExtendedFromInt32(static_cast<std::int32_t>(edge)));
    }
    for (const std::uint32_t edge : {0u, 1u, 0x80000000u, 4294967293u, 0xFFFFFFFFu})
        check(edge, ExtendedFromUint32(edge));
    for (int i = 0; i < PairsPerOperation; ++i) {
        // Shifting a random word spreads the magnitudes over every bit length.
        const auto bits = static_cast<std::uint32_t>(source.Bits() >> source.Uniform(32, 63));
        check(bits, ExtendedFromUint32(bits));
        check(static_cast<std::int32_t>(bits), ExtendedFromInt32(static_cast<std::int32_t>(bits)));
    }
}

// The comparison the formatter relies on, against the hardware's ordering.
TEST(X87CrossCheck, Compare) {
    SKIP_UNLESS_X87();
    OperandSource source(0xC0DE);
    int mismatches = 0;
    for (int i = 0; i < PairsPerOperation; ++i) {
        Extended80 a = source.Any();
        Extended80 b = source.Chance(20) ? a : source.Any();
        if (source.Chance(20)) b.significand += static_cast<std::uint64_t>(source.Uniform(-1, 1));
        const Result emulated = Emulated([&] { return ExtendedFromInt32(Compare(a, b)); });
        volatile long double x = ToHardware(a);
        volatile long double y = ToHardware(b);
        std::feclearexcept(FE_ALL_EXCEPT);
        // Stored before the flags are read, so the comparisons happen first.
        volatile bool less = x < y;
        volatile bool greater = x > y;
        const bool invalid = std::fetestexcept(FE_INVALID) != 0;
        const Result hardware = invalid ? Result{Outcome::InvalidOp, {}}
                                        : Result{Outcome::Value, ExtendedFromInt32(less      ? -1
                                                                                   : greater ? 1
                                                                                             : 0)};
        const bool same = hardware.outcome == emulated.outcome &&
                          (hardware.outcome != Outcome::Value || hardware.value == emulated.value);
        if (!same && ++mismatches <= 10) {
            ADD_FAILURE() << "Compare(" << DebugString(a) << ", " << DebugString(b) << ")";
        }
    }
}

// The two sums of odd reciprocals run on both, every term and partial sum
// compared: the values the program itself computes.
TEST(X87CrossCheck, HarmonicSumsOfOddNumbers) {
    SKIP_UNLESS_X87();
    Real6 termwise{};
    Real6 direct{};
    int mismatches = 0;
    const auto expectSame = [&](const char* what, std::uint32_t d, long double hardware, const Extended80& emulated) {
        if (FromHardware(hardware) != emulated && ++mismatches <= 10) {
            ADD_FAILURE() << what << " at d = " << d << ": hardware " << DebugString(FromHardware(hardware))
                          << ", emulation " << DebugString(emulated);
        }
    };
    for (std::uint32_t d = 1; d < 200000; d += 2) {
        const Extended80 term = Reciprocal(ExtendedFromUint32(d));
        expectSame("reciprocal", d, HardwareReciprocal(static_cast<long double>(d), 0), term);

        const Extended80 sum = Add(Real6ToExtended(direct), term);
        expectSame("sum", d, HardwareAdd(ToHardware(Real6ToExtended(direct)), ToHardware(term)), sum);
        ExtendedToReal6(sum, direct);

        Real6 narrowedTerm;
        ExtendedToReal6(term, narrowedTerm);
        const Extended80 a = Real6ToExtended(termwise);
        const Extended80 b = Real6ToExtended(narrowedTerm);
        const Extended80 termwiseSum = Add(a, b);
        expectSame("narrowed-term sum", d, HardwareAdd(ToHardware(a), ToHardware(b)), termwiseSum);
        ExtendedToReal6(termwiseSum, termwise);
    }
}

}  // namespace
}  // namespace trelisca
