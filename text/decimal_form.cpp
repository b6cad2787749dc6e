/*
 * Turns an 80-bit float into at most 18 decimal digits and a power of ten. ToDecimalForm settles
 * the special classes first, because ToEighteenDigits takes normal magnitudes alone; the integer
 * it returns is spread into characters, which CutDigits rounds in place. No state is kept between
 * calls.
 */
#include "text/decimal_form.h"

#include <algorithm>

#include "core/extended80_classify.h"
#include "core/power_of_ten.h"

namespace trelisca {
namespace {

constexpr int FormDigits = 18;

Extended80 ScaledInteger(const Extended80& magnitude, int decimalExponent) {
    return RoundToInteger(ScaleByPowerOfTen(magnitude, FormDigits - decimalExponent));
}

// Needs 0 <= keep < 18, as digits[keep] decides the rounding. With keep 0 the loop is skipped:
// 0.0006 at three decimals has exponent -3, so its 6 becomes the digit 1 with exponent -2, which
// is 0.001.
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
    const int binaryExponent = Classify(magnitude).exponent;
    int exponent = ((binaryExponent * 19728) >> 16) + 1;

    Extended80 integer = ScaledInteger(magnitude, exponent);
    if (Compare(integer, PowerOfTen(FormDigits - 1)) < 0) {
        --exponent;
        // Scaling the magnitude afresh, instead of multiplying the rounded integer by ten, keeps
        // the last digit significant.
        integer = ScaledInteger(magnitude, exponent);
    }
    // Ten gets here: binary exponent 3 gives the estimate 1, the integer is 10^18, and the
    // division leaves 10^17 with exponent 2.
    if (Compare(integer, PowerOfTen(FormDigits)) >= 0) {
        integer = RoundToInteger(Divide(integer, PowerOfTen(1)));
        ++exponent;
    }
    return {ToUint64(integer), exponent};
}

DecimalForm ToDecimalForm(const Extended80& value, std::int32_t precision, std::int32_t decimals) {
    precision = std::clamp(precision, 2, FormDigits);
    decimals = std::min(decimals, FormDigits);

    DecimalForm form;
    const ClassifiedExtended80 parts = Classify(value);
    switch (parts.kind) {
    case Extended80Class::Infinity: form.kind = DecimalForm::Kind::Infinity; return form;
    case Extended80Class::NaN: form.kind = DecimalForm::Kind::NotANumber; return form;
    case Extended80Class::Zero:
    case Extended80Class::Denormal: return form;
    case Extended80Class::Normal: break;
    }

    const EighteenDigits scaled = ToEighteenDigits(parts.NormalMagnitude());
    std::uint64_t rest = scaled.digits;
    for (int i = FormDigits - 1; i >= 0; --i) {
        form.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    form.digitCount = FormDigits;
    form.exponent = static_cast<std::int16_t>(scaled.exponent);
    form.negative = parts.negative;

    // Summed in 64 bits because decimals has no lower limit and a very negative one could overflow
    // an int.
    const std::int64_t keep = std::min<std::int64_t>(std::int64_t{scaled.exponent} + decimals, precision);
    if (keep < 0) return DecimalForm{};
    if (keep < FormDigits) CutDigits(form, static_cast<int>(keep));
    while (form.digitCount > 0 && form.digits[static_cast<std::size_t>(form.digitCount - 1)] == '0') {
        --form.digitCount;
    }
    return form;
}

}  // namespace trelisca
