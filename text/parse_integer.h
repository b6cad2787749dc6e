#pragma once

#include <cstdint>
#include <string_view>

namespace trelisca {

// Returns the 32-bit integer that text denotes; raises EConvertError otherwise.
std::int32_t ParseInteger(std::string_view text);

}  // namespace trelisca
