#pragma once

#include <cstddef>
#include <string_view>

namespace trelisca {

// Returns whether the UTF-8 text holds more than `limit` characters; requires
// nothing of the text. A character is one code point: a well-formed sequence
// of one to four bytes. Every byte that does not start a well-formed sequence
// counts as one character of its own, as a decoder shows it as one
// replacement character. Reads no further than the character past `limit`.
bool HasMoreCharactersThan(std::string_view text, std::size_t limit);

}  // namespace trelisca
