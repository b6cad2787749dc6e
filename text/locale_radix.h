// The decimal separator of a named locale, from the C library's compiled
// locale data: the same data every other program on the system reads.
#pragma once

#include <string>

namespace trelisca {

// Returns the decimal separator (possibly several bytes) of the locale called
// name, or an empty text when the C library has no such locale. An empty name
// gives an empty text: the C library would read it as "take the process
// environment", which must never decide here; nor does LOCPATH, the
// environment's search path for locale data. Raises nothing but bad_alloc.
std::string LocaleDecimalSeparator(const std::string& name);

}  // namespace trelisca
