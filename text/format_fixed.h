#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/extended80.h"

namespace trelisca {

// The one decimal separator of the process, set by ReadFormatSettings and
// read by FormatFixed.
inline char DecimalSeparator = '.';

// Returns value as fixed-point text with `decimals` decimals and at most
// `precision` significant digits, using DecimalSeparator.
std::string FormatFixed(const Extended80& value, std::int32_t precision, std::int32_t decimals);

// Sets DecimalSeparator from the system's default locale, the one configured
// under root (not the process environment). Never fails.
void ReadFormatSettings(const std::filesystem::path& root = "/");

// The directories whose changes may change what ReadFormatSettings reads.
std::vector<std::filesystem::path> FormatSettingsWatchPaths(const std::filesystem::path& root = "/");

}  // namespace trelisca
