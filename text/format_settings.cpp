#include "text/format_settings.h"

#include <array>
#include <string>

#include "text/locale_config.h"
#include "text/locale_radix.h"

namespace trelisca {

void ReadFormatSettings(const std::filesystem::path& root) {
    char separator = '.';
    // The one place where a failure of the chain below is swallowed: the
    // parts raise nothing but bad_alloc, and out of memory keeps the default.
    try {
        const std::string text = LocaleDecimalSeparator(SystemNumericLocale(root));
        if (text.size() == 1) separator = text[0];
    } catch (...) {
    }
    DecimalSeparator = separator;
}

std::vector<std::filesystem::path> FormatSettingsWatchPaths(const std::filesystem::path& root) {
    const std::array<std::filesystem::path, 2> files = LocaleConfigFiles(root);
    return {root, root / "etc", root / "etc" / "default", files[0], files[1]};
}

}  // namespace trelisca
