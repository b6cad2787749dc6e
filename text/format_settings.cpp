#include "text/format_fixed.h"
#include "text/locale_config.h"
#include "text/locale_radix.h"

namespace trelisca {

void ReadFormatSettings(const std::filesystem::path& root) {
    char separator = '.';
    try {
        const std::string text = LocaleDecimalSeparator(SystemNumericLocale(root));
        if (text.size() == 1) separator = text[0];
    } catch (...) {
        // Out of memory while reading the settings: keep the default.
    }
    DecimalSeparator = separator;
}

std::vector<std::filesystem::path> FormatSettingsWatchPaths(const std::filesystem::path& root) {
    return {root / "etc", root / "etc" / "default"};
}

}  // namespace trelisca
