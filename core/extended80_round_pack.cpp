/*
 * Holds the throw RoundPackExtended80 reaches when the rounded exponent hits maxExponent.
 */
#include "core/extended80_round_pack.h"

#include "core/errors.h"

namespace trelisca::detail {

void RaiseExtendedOverflow() { throw EOverflow(); }

}  // namespace trelisca::detail
