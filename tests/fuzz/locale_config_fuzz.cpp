// Feeds any bytes to the reader of the locale configuration files. Accepted
// text holds no NUL; the chosen locale is a text that the C library gets
// whole; and writing the variables out again in quotes reads back to the same
// choice.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"
#include "text/locale_config.h"

namespace {

using trelisca::LocaleConfig;
using trelisca::Require;

// The variables as a file with one quoted assignment each, or nothing when a
// value holds a character that cannot stand in double quotes.
std::optional<std::string> WrittenOut(const LocaleConfig& config) {
    std::string text = "# written out again\n";
    const std::pair<const char*, const std::optional<std::string>*> variables[] = {
        {"LANG", &config.lang}, {"LC_NUMERIC", &config.numeric}, {"LC_ALL", &config.all}};
    for (const auto& [name, value] : variables) {
        if (!value->has_value()) continue;
        if ((*value)->find_first_of("\"\n") != std::string::npos) return std::nullopt;
        text += std::string("export ") + name + "=\"" + **value + "\"\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<LocaleConfig> config = trelisca::ParseLocaleConfig(text);
    if (!config) return 0;
    Require(text.find('\0') == std::string_view::npos, "accepted text holds no NUL", text);
    const std::string locale = config->NumericLocale();
    Require(locale.find_first_of(std::string_view("\0\n", 2)) == std::string::npos,
            "the locale name holds no NUL and no line break", text);
    if (const std::optional<std::string> again = WrittenOut(*config)) {
        const std::optional<LocaleConfig> reread = trelisca::ParseLocaleConfig(*again);
        Require(reread && reread->NumericLocale() == locale, "the variables written out read back the same", text);
    }
    return 0;
}
