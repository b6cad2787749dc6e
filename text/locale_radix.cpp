#include "text/locale_radix.h"

#include <langinfo.h>
#include <locale.h>

#include <memory>
#include <type_traits>

namespace trelisca {

std::string LocaleDecimalSeparator(const std::string& name) {
    if (name.empty()) return {};
    using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)>;
    const LocaleHandle locale(newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0)),
                              &freelocale);
    if (!locale) return {};
    const char* radix = nl_langinfo_l(RADIXCHAR, locale.get());
    return radix != nullptr ? radix : "";
}

}  // namespace trelisca
