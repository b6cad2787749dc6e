// Which locale the system is configured with, read from its configuration
// files rather than from the process environment.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trelisca {

// The variables of a locale configuration file in shell assignment style.
// Accepted lines, one rule each:
//   - blank, or only spaces and tabs:               ""
//   - a comment, "#" after optional blanks:         "# set by the installer"
//   - KEY=value, the value up to the first blank:   LANG=it_IT.UTF-8
//   - the value in double or single quotes:         LANG="it_IT.UTF-8"
//   - "export" before the assignment:               export LANG=it_IT.UTF-8
//   - blanks and a "#" comment after the value:     LANG=C   # fallback
// A trailing CR (a file written on another system) is ignored. KEY is a shell
// name ([A-Za-z_][A-Za-z0-9_]*); a later assignment replaces an earlier one.
// Any other line makes the whole text malformed.
struct LocaleConfig {
    std::optional<std::string> all;      // LC_ALL
    std::optional<std::string> numeric;  // LC_NUMERIC
    std::optional<std::string> lang;     // LANG

    // The locale that decides numbers: LC_ALL, else LC_NUMERIC, else LANG;
    // an empty value counts as not set. Empty when none is set.
    std::string NumericLocale() const;
};

// Returns the variables of text, or nothing when text is malformed. A NUL
// byte anywhere makes the text malformed: a value handed on as a C string
// would end at it.
std::optional<LocaleConfig> ParseLocaleConfig(std::string_view text);

// The system's locale configuration files under root, the one that decides
// first: root/etc/locale.conf, then root/etc/default/locale.
std::array<std::filesystem::path, 2> LocaleConfigFiles(const std::filesystem::path& root);

// Returns the numeric locale that the first of LocaleConfigFiles(root) names,
// or, where that file does not exist, the second. Empty when the file is
// missing, unreadable, not a regular file (a FIFO is never waited on), larger
// than 64 KiB or malformed, or names no locale.
// Raises nothing but bad_alloc.
std::string SystemNumericLocale(const std::filesystem::path& root);

}  // namespace trelisca
