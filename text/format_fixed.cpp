#include "text/format_fixed.h"

#include <algorithm>
#include <string>

#include "text/decimal_form.h"
#include "text/format_settings.h"

namespace trelisca {
namespace {

// The digit at position i of the form (0 is d1), '0' past its end.
char DigitAt(const DecimalForm& form, int i) {
    return i < form.digitCount ? form.digits[static_cast<std::size_t>(i)] : '0';
}

void AppendExponentLayout(std::string& text, const DecimalForm& form) {
    text += DigitAt(form, 0);
    if (form.digitCount > 1) {
        text += DecimalSeparator;
        text.append(form.Digits().substr(1));
    }
    text += 'E';
    text += std::to_string(form.exponent - 1);
}

void AppendFixedLayout(std::string& text, const DecimalForm& form, int decimals) {
    const int integerDigits = std::max<int>(form.exponent, 0);
    if (integerDigits == 0) text += '0';
    for (int i = 0; i < integerDigits; ++i) text += DigitAt(form, i);
    if (decimals <= 0) return;

    text += DecimalSeparator;
    // Decimal place j (0-based) holds digit j + exponent of the form, a zero
    // for the places before the first digit.
    for (int j = 0; j < decimals; ++j) {
        const int i = j + form.exponent;
        text += i < 0 ? '0' : DigitAt(form, i);
    }
}

}  // namespace

std::string FormatFixed(const Extended80& value, std::int32_t precision, std::int32_t decimals) {
    precision = std::clamp(precision, 2, 18);
    decimals = std::min(decimals, 18);
    const DecimalForm form = ToDecimalForm(value, precision, decimals);

    switch (form.kind) {
    case DecimalForm::Kind::Infinity: return "INF";
    case DecimalForm::Kind::NotANumber: return "NAN";
    case DecimalForm::Kind::Number: break;
    }
    std::string text;
    if (form.negative) text += '-';
    if (form.exponent > precision) {
        AppendExponentLayout(text, form);
    } else {
        AppendFixedLayout(text, form, decimals);
    }
    return text;
}

}  // namespace trelisca
