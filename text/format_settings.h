// The format settings of the system's default locale: of them the program
// uses only the decimal separator, which FormatFixed writes.
#pragma once

#include <filesystem>
#include <vector>

namespace trelisca {

// The one decimal separator of the process, set by ReadFormatSettings and
// read by FormatFixed.
inline char DecimalSeparator = '.';

// Sets DecimalSeparator from the system's default locale, the one configured
// under root (not the process environment). Never fails.
//
// The locale is named by root/etc/locale.conf, or root/etc/default/locale
// where the first is missing: LC_ALL if set, else LC_NUMERIC, else LANG.
// DecimalSeparator becomes that locale's decimal separator when it is one
// byte, and '.' otherwise: no file, an unreadable or malformed file, no name,
// a name the C library does not know, or a separator of several bytes.
// Only the system's compiled locale data count: no environment variable
// (LOCPATH among them) decides which data are read.
void ReadFormatSettings(const std::filesystem::path& root = "/");

// Every path whose change may change what ReadFormatSettings reads: root,
// root/etc, root/etc/default and the two locale files. The directories show
// a file or directory that appears, disappears or is renamed over; the files
// show a write in place and a change of their attributes.
std::vector<std::filesystem::path> FormatSettingsWatchPaths(const std::filesystem::path& root = "/");

}  // namespace trelisca
