#include "text/locale_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace trelisca {
namespace {

constexpr std::uintmax_t LargestConfigFile = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsNameStart(char c) { return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

// What may follow a value: blanks, then nothing or a comment.
bool IsLineEnd(std::string_view rest) {
    SkipBlanks(rest);
    return rest.empty() || rest.front() == '#';
}

// Reads one line; false when it is malformed. Sets key and value for an
// assignment, leaves key empty for a blank or comment line.
bool ParseLine(std::string_view line, std::string_view& key, std::string_view& value) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    key = {};
    SkipBlanks(line);
    if (line.empty() || line.front() == '#') return true;

    constexpr std::string_view exportWord = "export";
    // The blank after the word is required, so that a name which merely begins with it, as in
    // exported=1, is still read as a name.
    if (line.starts_with(exportWord) && line.size() > exportWord.size() && IsBlank(line[exportWord.size()])) {
        line.remove_prefix(exportWord.size());
        SkipBlanks(line);
    }
    std::size_t nameEnd = 0;
    if (line.empty() || !IsNameStart(line.front())) return false;
    while (nameEnd < line.size() && IsNameChar(line[nameEnd])) ++nameEnd;
    if (nameEnd == line.size() || line[nameEnd] != '=') return false;
    key = line.substr(0, nameEnd);
    line.remove_prefix(nameEnd + 1);

    if (!line.empty() && (line.front() == '"' || line.front() == '\'')) {
        const std::size_t close = line.find(line.front(), 1);
        if (close == std::string_view::npos) return false;
        value = line.substr(1, close - 1);
        // Quoted text is taken as it stands, with no escapes; anything but blanks or a comment
        // after the closing quote, as in "C"x, makes the line malformed.
        return IsLineEnd(line.substr(close + 1));
    }
    std::size_t valueEnd = 0;
    while (valueEnd < line.size() && !IsBlank(line[valueEnd])) {
        const char c = line[valueEnd];
        // A shell would give these characters a meaning that is not worked out here, so the line
        // is refused rather than misread.
        if (c == '"' || c == '\'' || c == '\\' || c == '$' || c == '`') return false;
        ++valueEnd;
    }
    value = line.substr(0, valueEnd);
    return IsLineEnd(line.substr(valueEnd));
}

// Closes a descriptor at the end of its scope.
struct Descriptor {
    int value;
    ~Descriptor() {
        if (value >= 0) ::close(value);
    }
};

// Read with the system's calls, not a file stream: the first stream sets up
// the C++ library's whole locale machinery, hundreds of kilobytes touched at
// start-up for a file of a few lines. The path is looked at once, when it is
// opened: what is checked and read is
// what was opened, even if something else is renamed over the path meanwhile.
// Opening does not block (a FIFO would wait for a writer), and only a regular
// file is read.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat status {};
    if (file.value < 0 || ::fstat(file.value, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) > LargestConfigFile) {
        return std::nullopt;
    }
    // One byte more than allowed tells a file that has grown since.
    std::string text(LargestConfigFile + 1, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = ::read(file.value, text.data() + length, text.size() - length);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        length += static_cast<std::size_t>(got);
    }
    if (length > LargestConfigFile) return std::nullopt;
    text.resize(length);
    return text;
}

}  // namespace

std::string LocaleConfig::NumericLocale() const {
    // An empty value counts as unset: LC_ALL= followed by LANG=C gives C.
    for (const std::optional<std::string>* variable : {&all, &numeric, &lang}) {
        if (variable->has_value() && !(*variable)->empty()) return **variable;
    }
    return {};
}

std::optional<LocaleConfig> ParseLocaleConfig(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    LocaleConfig config;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // The last line may lack a newline; the whole rest is then consumed, which ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        std::string_view key;
        std::string_view value;
        if (!ParseLine(line, key, value)) return std::nullopt;
        // A later assignment replaces an earlier one, even with an empty value. Other names are
        // ignored, but their lines must still parse.
        if (key == "LC_ALL") config.all = std::string(value);
        if (key == "LC_NUMERIC") config.numeric = std::string(value);
        if (key == "LANG") config.lang = std::string(value);
    }
    return config;
}

std::array<std::filesystem::path, 2> LocaleConfigFiles(const std::filesystem::path& root) {
    const std::filesystem::path etc = root / "etc";
    return {etc / "locale.conf", etc / "default" / "locale"};
}

std::string SystemNumericLocale(const std::filesystem::path& root) {
    const std::array<std::filesystem::path, 2> files = LocaleConfigFiles(root);
    std::error_code error;
    // Existence alone decides: a first file that is present but malformed is not made up for by
    // the second.
    const std::filesystem::path& file = std::filesystem::exists(files[0], error) ? files[0] : files[1];
    const std::optional<std::string> text = ReadSmallFile(file);
    if (!text) return {};
    const std::optional<LocaleConfig> config = ParseLocaleConfig(*text);
    return config ? config->NumericLocale() : std::string{};
}

}  // namespace trelisca
