#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trelisca {

// Returns the 32-bit integer that text denotes; raises EConvertError otherwise.
//
// The text is UTF-8, read from its first byte to its last; the locale plays
// no part, and every byte outside the rules below rejects the text. Accepted
// texts, one rule each:
//   - Any number of blanks first; a blank is the space byte only:   "  42" -> 42
//   - Decimal: an optional "+" or "-", then one or more digits:     "-42" -> -42
//   - Leading zeros are free, in either form:                       "0042" -> 42
//   - The decimal magnitude is at most 2147483647, whatever sign:   "-2147483647"
//   - Hexadecimal: "$", then one or more digits 0-9, A-F, a-f:      "$1f" -> 31
//   - At most eight significant hexadecimal digits, read as a
//     32-bit two's complement pattern:                              "$FFFFFFFF" -> -1
//   - "$80000000" is the only text that gives -2147483648.
//   - Nothing may follow the digits, not even a blank:              "42 " is rejected
// Everything else is rejected: the empty text, blanks only, a sign or "$"
// alone, a sign next to "$" ("-$10"), a tab, NUL or any byte outside the rules.
//
// A rejected text raises EConvertError with the message
// "'<text>' is not a valid integer value", the whole text inserted byte for
// byte, blanks included. Messages are capped at 4096 characters (code points,
// see HasMoreCharactersThan), so a rejected text of 4066 characters or more
// raises "Format result longer than 4096 characters".
//
// Runs in time linear in the text's length and allocates only the message.
std::int32_t ParseInteger(std::string_view text);

// Returns the value ParseInteger would return, or nothing where it would raise;
// raises nothing and allocates nothing.
std::optional<std::int32_t> TryParseInteger(std::string_view text);

}  // namespace trelisca
