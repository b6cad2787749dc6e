/*
 * Supplies the out-of-line overflow throw for narrowing, and a hex dump of the stored bytes.
 */
#include "core/real6.h"

#include <cstdio>

#include "core/errors.h"

namespace trelisca {

void detail::RaiseReal6Overflow() { throw EOverflow(); }

std::string DebugString(const Real6& value) {
    const auto& b = value.bytes;
    // Six digit pairs, five spaces and the terminator need 18 characters.
    char text[20];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

}  // namespace trelisca
