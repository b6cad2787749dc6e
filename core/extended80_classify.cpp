/*
 * Reads an 80-bit value by its worth, not its encoding, so unnormals that UnpackExtended80 marks
 * Invalid get a class here.
 */
#include "core/extended80_classify.h"

#include <bit>

namespace trelisca {

ClassifiedExtended80 Classify(const Extended80& value) {
    using F = Extended80Format;
    ClassifiedExtended80 result;
    result.negative = IsNegative(value);
    const int field = BiasedExponent(value);
    if (field == F::maxExponent) {
        result.kind = value.significand == F::integerBit ? Extended80Class::Infinity : Extended80Class::NaN;
        return result;
    }
    // Leaves the Zero defaults standing and keeps the shift below 64.
    if (value.significand == 0) return result;

    // A zero exponent field weighs the significand as field 1 would.
    const int shift = std::countl_zero(value.significand);
    const int normalizedField = (field == 0 ? 1 : field) - shift;
    // Field 0 with bit 63 set also normalizes to 1, hence the separate field test; field 5 shifted
    // by 5 gives 0, Denormal.
    result.kind = field != 0 && normalizedField >= 1 ? Extended80Class::Normal : Extended80Class::Denormal;
    result.exponent = normalizedField - F::bias;
    result.significand = value.significand << shift;
    return result;
}

}  // namespace trelisca
