#include "text/decimal_form.h"

#include <algorithm>
#include <bit>

#include "text/scaled_power_of_ten.h"

namespace trelisca {
namespace {

constexpr int formDigits = 18;

// Sets magnitude to |value| with the integer bit set; false for the values
// that count as zero.
bool NormalMagnitude(const Extended80& value, Extended80& magnitude) {
    const int field = BiasedExponent(value);
    if (field == 0 || value.significand == 0) return false;
    const int shift = std::countl_zero(value.significand);
    if (field - shift <= 0) return false;
    magnitude.significand = value.significand << shift;
    magnitude.signExponent = static_cast<std::uint16_t>(field - shift);
    return true;
}

Extended80 ScaledInteger(const Extended80& magnitude, int decimalExponent) {
    return RoundToInteger(ScaleByPowerOfTen(magnitude, formDigits - decimalExponent));
}

void CutDigits(DecimalForm& form, int keep) {
    const bool roundUp = form.digits[static_cast<std::size_t>(keep)] >= '5';
    form.digitCount = keep;
    if (!roundUp) return;
    for (int i = keep - 1; i >= 0; --i) {
        char& digit = form.digits[static_cast<std::size_t>(i)];
        if (digit != '9') {
            ++digit;
            return;
        }
        --form.digitCount;  // a 9 that passes 9 is dropped; the one moves left
    }
    form.digits[0] = '1';
    form.digitCount = 1;
    ++form.exponent;
}

}  // namespace

EighteenDigits ToEighteenDigits(const Extended80& magnitude) {
    // C++20 defines >> on negative numbers as floor division by 2^16.
    const int binaryExponent = BiasedExponent(magnitude) - Extended80Format::bias;
    int exponent = ((binaryExponent * 19728) >> 16) + 1;

    Extended80 integer = ScaledInteger(magnitude, exponent);
    if (Compare(integer, PowerOfTen(formDigits - 1)) < 0) {
        --exponent;
        integer = ScaledInteger(magnitude, exponent);
    }
    if (Compare(integer, PowerOfTen(formDigits)) >= 0) {
        integer = RoundToInteger(Divide(integer, PowerOfTen(1)));
        ++exponent;
    }
    return {ToUint64(integer), exponent};
}

DecimalForm ToDecimalForm(const Extended80& value, std::int32_t precision, std::int32_t decimals) {
    precision = std::clamp(precision, 2, formDigits);
    decimals = std::min(decimals, formDigits);

    DecimalForm form;
    if (BiasedExponent(value) == Extended80Format::exponentMask) {
        form.kind = value.significand == Extended80Format::integerBit ? DecimalForm::Kind::Infinity
                                                                      : DecimalForm::Kind::NotANumber;
        return form;
    }
    Extended80 magnitude;
    if (!NormalMagnitude(value, magnitude)) return form;

    const EighteenDigits scaled = ToEighteenDigits(magnitude);
    std::uint64_t rest = scaled.digits;
    for (int i = formDigits - 1; i >= 0; --i) {
        form.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    form.digitCount = formDigits;
    form.exponent = static_cast<std::int16_t>(scaled.exponent);
    form.negative = IsNegative(value);

    const std::int64_t keep = std::min<std::int64_t>(std::int64_t{scaled.exponent} + decimals, precision);
    if (keep < 0) return DecimalForm{};
    if (keep < formDigits) CutDigits(form, static_cast<int>(keep));
    while (form.digitCount > 0 && form.digits[static_cast<std::size_t>(form.digitCount - 1)] == '0') {
        --form.digitCount;
    }
    return form;
}

}  // namespace trelisca
