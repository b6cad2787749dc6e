#include "ui/window/insertion_memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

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

// Reads "<key> <number> kB" from a /proc file; nothing if it is not there.
std::optional<std::uint64_t> ProcKilobytes(const char* path, const char* key) {
    std::FILE* file = std::fopen(path, "r");
    if (!file) return std::nullopt;
    std::optional<std::uint64_t> value;
    char line[256];
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long kilobytes = 0;
        if (std::strncmp(line, key, keyLength) == 0 && std::sscanf(line + keyLength, " %llu", &kilobytes) == 1) {
            value = static_cast<std::uint64_t>(kilobytes) * 1024;
            break;
        }
    }
    std::fclose(file);
    return value;
}

// The room left under a resource limit, given what the process uses of it.
std::optional<std::uint64_t> RoomUnder(int resource, std::optional<std::uint64_t> used) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || !used) return std::nullopt;
    const auto bound = static_cast<std::uint64_t>(limit.rlim_cur);
    return bound > *used ? bound - *used : 0;
}

void TakeLeast(std::optional<std::uint64_t>& least, std::optional<std::uint64_t> candidate) {
    if (candidate && (!least || *candidate < *least)) least = candidate;
}

}  // namespace

std::optional<std::uint64_t> MemoryHeadroom() {
    std::optional<std::uint64_t> least;
    TakeLeast(least, RoomUnder(RLIMIT_AS, ProcKilobytes("/proc/self/status", "VmSize:")));
    TakeLeast(least, RoomUnder(RLIMIT_DATA, ProcKilobytes("/proc/self/status", "VmData:")));
    const auto available = ProcKilobytes("/proc/meminfo", "MemAvailable:");
    const auto swap = ProcKilobytes("/proc/meminfo", "SwapFree:");
    if (available) TakeLeast(least, *available + swap.value_or(0));
    return least;
}

std::uint64_t EditCost(qsizetype inserted, qsizetype removed, qsizetype held) {
    const auto in = static_cast<std::uint64_t>(std::max<qsizetype>(inserted, 0));
    const auto out = static_cast<std::uint64_t>(std::clamp<qsizetype>(removed, 0, std::max<qsizetype>(held, 0)));
    const auto after = static_cast<std::uint64_t>(std::max<qsizetype>(held, 0)) - out + in;
    return after * BytesPerHeldCharacter + (in + out) * BytesPerEditedCharacter;
}

bool EditFits(qsizetype inserted, qsizetype removed, qsizetype held) {
    // Typing and short edits are never refused: their cost is lost in the
    // reserve, and reading /proc on every key would be wasted.
    if (inserted <= AlwaysFits && removed <= AlwaysFits) return true;
    const auto headroom = MemoryHeadroom();
    if (!headroom) return true;
    return *headroom >= ReserveBytes && EditCost(inserted, removed, held) <= *headroom - ReserveBytes;
}

}  // namespace trelisca
