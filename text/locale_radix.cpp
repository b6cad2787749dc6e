#include "text/locale_radix.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>

namespace trelisca {
namespace {

// While it lives, LOCPATH reads as empty, which the C library takes as not
// set: the locale then comes from the system's own locale data, not from a
// search path of the process environment. The variable is overwritten, not
// removed, so that another thread reading the environment meanwhile never
// sees its entries shift; the old value is put back at the end.
class SystemLocaleDataOnly {
public:
    SystemLocaleDataOnly() {
        const char* path = std::getenv(variable);
        if (path == nullptr || *path == '\0') return;
        saved_ = path;
        setenv(variable, "", 1);
    }
    ~SystemLocaleDataOnly() {
        if (saved_) setenv(variable, saved_->c_str(), 1);
    }
    SystemLocaleDataOnly(const SystemLocaleDataOnly&) = delete;
    SystemLocaleDataOnly& operator=(const SystemLocaleDataOnly&) = delete;

private:
    static constexpr const char* variable = "LOCPATH";
    std::optional<std::string> saved_;
};

}  // namespace

std::string LocaleDecimalSeparator(const std::string& name) {
    if (name.empty()) return {};
    using LocaleHandle = std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&freelocale)>;
    const SystemLocaleDataOnly systemData;
    const LocaleHandle locale(newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0)), &freelocale);
    if (!locale) return {};
    const char* radix = nl_langinfo_l(RADIXCHAR, locale.get());
    return radix != nullptr ? radix : "";
}

}  // namespace trelisca
