#include "ui/window/insertion_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace trelisca {
namespace {

// Peak bytes per character, measured on the toolkit's field (a ten-megabyte
// paste into an empty field peaks at about 67 bytes a character; these keep a
// third more): the laid-out text and the text's old and new copies, per
// character the field holds afterwards; one undo record per character put in
// or taken out, in a list that grows by doubling.
constexpr std::uint64_t BytesPerHeldCharacter = 56;
constexpr std::uint64_t BytesPerEditedCharacter = 32;
// Room kept for the error box, repaints and whatever else runs meanwhile.
constexpr std::uint64_t ReserveBytes = 32u << 20;
constexpr qsizetype AlwaysFits = 4096;
// The files read here are a few lines long; more is not one of them.
constexpr std::streamsize MaxFileBytes = 1 << 20;

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text(static_cast<std::size_t>(MaxFileBytes), '\0');
    file.read(text.data(), MaxFileBytes);
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The rest of the first line of `text` that starts with `key`.
std::optional<std::string_view> LineAfter(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, key.size()) == key) return line.substr(key.size());
        at = end + 1;
    }
    return std::nullopt;
}

// "<key> <number> kB", as /proc/self/status and /proc/meminfo write it.
std::optional<std::uint64_t> Kilobytes(const std::optional<std::string>& text, std::string_view key) {
    const auto rest = text ? LineAfter(*text, key) : std::nullopt;
    const auto value = rest ? ParseNumber(*rest) : std::nullopt;
    if (!value || *value > UINT64_MAX / 1024) return std::nullopt;
    return *value * 1024;
}

// The soft limit of a /proc/self/limits line; nothing when it is unlimited.
std::optional<std::uint64_t> SoftLimit(const std::optional<std::string>& limits, std::string_view name) {
    const auto rest = limits ? LineAfter(*limits, name) : std::nullopt;
    return rest ? ParseNumber(*rest) : std::nullopt;
}

std::optional<std::uint64_t> RoomUnder(std::optional<std::uint64_t> bound, std::optional<std::uint64_t> used) {
    if (!bound || !used) return std::nullopt;
    return *bound > *used ? *bound - *used : 0;
}

void TakeLeast(std::optional<std::uint64_t>& least, std::optional<std::uint64_t> candidate) {
    if (candidate && (!least || *candidate < *least)) least = candidate;
}

// A group's memory is bounded by its own limit and by every group above it,
// each less what that group and its descendants use already.
void TakeGroupRooms(std::optional<std::uint64_t>& least, const std::filesystem::path& mount, std::string_view group,
                    const char* limitFile, const char* usageFile) {
    std::filesystem::path relative = std::filesystem::path(group).relative_path().lexically_normal();
    while (true) {
        const std::filesystem::path directory = relative.empty() ? mount : mount / relative;
        const auto limit = ReadFile(directory / limitFile);
        const auto usage = ReadFile(directory / usageFile);
        // "max" is no limit, and no number.
        TakeLeast(least,
                  RoomUnder(limit ? ParseNumber(*limit) : std::nullopt, usage ? ParseNumber(*usage) : std::nullopt));
        if (relative.empty() || relative == ".") break;
        relative = relative.parent_path();
    }
}

bool ListsMemory(std::string_view controllers) {
    while (!controllers.empty()) {
        const std::size_t comma = controllers.find(',');
        if (controllers.substr(0, comma) == "memory") return true;
        if (comma == std::string_view::npos) break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

// Each line of /proc/self/cgroup is "<id>:<controllers>:<group>": id 0 with no
// controllers names the unified (version 2) group, a "memory" controller
// the version 1 one.
void TakeCgroupRooms(std::optional<std::uint64_t>& least, const std::filesystem::path& root) {
    const auto cgroups = ReadFile(root / "proc/self/cgroup");
    if (!cgroups) return;
    std::istringstream lines(*cgroups);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        const std::string_view group = std::string_view(line).substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            TakeGroupRooms(least, root / "sys/fs/cgroup", group, "memory.max", "memory.current");
        } else if (ListsMemory(controllers)) {
            TakeGroupRooms(least, root / "sys/fs/cgroup/memory", group, "memory.limit_in_bytes",
                           "memory.usage_in_bytes");
        }
    }
}

}  // namespace

std::optional<std::uint64_t> MemoryHeadroom(const std::filesystem::path& root) {
    std::optional<std::uint64_t> least;
    const auto limits = ReadFile(root / "proc/self/limits");
    const auto status = ReadFile(root / "proc/self/status");
    TakeLeast(least, RoomUnder(SoftLimit(limits, "Max address space"), Kilobytes(status, "VmSize:")));
    TakeLeast(least, RoomUnder(SoftLimit(limits, "Max data size"), Kilobytes(status, "VmData:")));
    TakeCgroupRooms(least, root);
    const auto meminfo = ReadFile(root / "proc/meminfo");
    const auto available = Kilobytes(meminfo, "MemAvailable:");
    if (available) TakeLeast(least, *available + Kilobytes(meminfo, "SwapFree:").value_or(0));
    return least;
}

std::uint64_t EditCost(qsizetype inserted, qsizetype removed, qsizetype held) {
    const auto in = static_cast<std::uint64_t>(std::max<qsizetype>(inserted, 0));
    const auto out = static_cast<std::uint64_t>(std::clamp<qsizetype>(removed, 0, std::max<qsizetype>(held, 0)));
    const auto after = static_cast<std::uint64_t>(std::max<qsizetype>(held, 0)) - out + in;
    return after * BytesPerHeldCharacter + (in + out) * BytesPerEditedCharacter;
}

bool EditFits(qsizetype inserted, qsizetype removed, qsizetype held) {
    const qsizetype kept = held - std::clamp<qsizetype>(removed, 0, held);
    if (inserted > MaxFieldLength - kept) return false;
    // Typing and short edits are never refused for memory: their cost is
    // lost in the reserve, and reading /proc on every key would be wasted.
    if (inserted <= AlwaysFits && removed <= AlwaysFits) return true;
    const auto headroom = MemoryHeadroom();
    if (!headroom) return true;
    return *headroom >= ReserveBytes && EditCost(inserted, removed, held) <= *headroom - ReserveBytes;
}

}  // namespace trelisca
