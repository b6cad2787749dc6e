#include "core/sum_steps.h"

#include "core/extended80.h"

namespace trelisca {

Real6 NarrowedInteger(std::int32_t n) {
    Real6 result;
    ExtendedToReal6(ExtendedFromInt32(n), result);
    return result;
}

Real6 AddNarrowedReciprocal(Real6 sum, std::uint32_t d) {
    Real6 term;
    ExtendedToReal6(Reciprocal(ExtendedFromUint32(d)), term);
    Real6 result;
    ExtendedToReal6(Add(Real6ToExtended(sum), Real6ToExtended(term)), result);
    return result;
}

Real6 AddReciprocal(Real6 sum, std::uint32_t d) {
    Real6 result;
    ExtendedToReal6(Add(Real6ToExtended(sum), Reciprocal(ExtendedFromUint32(d))), result);
    return result;
}

}  // namespace trelisca
