// The memory headroom read from a made-up system tree (limits, use, control
// groups, free memory), the same read on the running process under an
// address-space limit it sets itself, and the field's length bound.
#include "ui/window/insertion_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/temporary_root_test.h"

namespace trelisca {
namespace {

constexpr std::uint64_t MiB = 1 << 20;

// Soft limits vary while the hard ones stay unlimited, so a reader that took the wrong column
// would find no bound where a row expects one.
std::string Limits(const char* addressSpace, const char* data) {
    return std::string(
               "Limit                     Soft Limit           Hard Limit           Units     \n"
               "Max data size             ") +
           data + "            unlimited            bytes     \n" + "Max address space         " + addressSpace +
           "            unlimited            bytes     \n";
}

// The fixed VmPeak is larger than the sizes the rows pass, so matching that line instead of VmSize
// would give a wrong difference. Values are in kB, while the limits are in bytes: 300 * 1024 kB is
// 300 MiB.
std::string Status(std::uint64_t sizeKilobytes, std::uint64_t dataKilobytes) {
    return "Name:\ttrelisca\nVmPeak:\t  999999 kB\nVmSize:\t  " + std::to_string(sizeKilobytes) + " kB\nVmData:\t  " +
           std::to_string(dataKilobytes) + " kB\n";
}

// Available memory and free swap add up: 1000 MiB and 24 MiB give a headroom of 1024 MiB. MemTotal
// is a constant that must not enter the sum.
std::string Meminfo(std::uint64_t availableKilobytes, std::uint64_t swapKilobytes) {
    return "MemTotal:       24677376 kB\nMemAvailable:   " + std::to_string(availableKilobytes) +
           " kB\nSwapFree:       " + std::to_string(swapKilobytes) + " kB\n";
}

using Files = std::vector<std::pair<std::string, std::string>>;

struct HeadroomCase {
    const char* name;
    Files files;
    // nullopt means no bound is known; 0 means a bound is known and nothing is left below it.
    std::optional<std::uint64_t> headroom;
};

class MemoryHeadroomTest : public TemporaryRootTest {
protected:
    // Empties the tree for the next case.
    void Clear() const {
        // The rows share one root, so a file left from one row would bound the next. The
        // error_code overloads report a failure here instead of throwing, and a root that cannot
        // be opened gives an empty range.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(Root(), ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
};

TEST_F(MemoryHeadroomTest, TakesTheLeastRoomOfLimitsGroupsAndFreeMemory) {
    const std::string group = "0::/user.slice/user-1000.slice/app.slice/trelisca.scope\n";
    // The memory controller has its own line here, and the unified "0::" line names just the root
    // group, so the path must come from the "memory" line.
    const std::string groupV1 = "4:memory:/user.slice/trelisca.scope\n2:cpu,cpuacct:/\n0::/\n";
    const std::string v2 = "sys/fs/cgroup/user.slice/user-1000.slice/app.slice/trelisca.scope/";
    // Two levels above the process's group. The level between, app.slice, gets no files, so the
    // search must carry on past a group that sets nothing.
    const std::string v2Slice = "sys/fs/cgroup/user.slice/user-1000.slice/";
    const std::string v1 = "sys/fs/cgroup/memory/user.slice/trelisca.scope/";
    // Worked rows: 419430400 bytes are 400 MiB, less 300 MiB in use leaves 100 MiB. A limit of 100
    // MiB with 300 MiB in use must give 0, not an unsigned difference that wraps to a huge number.
    // In the last row free memory leaves 2000 MiB, the address-space limit 700 MiB and the group
    // 500 - 400 = 100 MiB, so the group decides.
    const HeadroomCase cases[] = {
        {"nothing readable: no known bound", {}, std::nullopt},
        {"free memory and swap", {{"proc/meminfo", Meminfo(1000 * 1024, 24 * 1024)}}, 1024 * MiB},
        {"unlimited limits add no bound",
         {{"proc/self/limits", Limits("unlimited", "unlimited")}, {"proc/self/status", Status(300 * 1024, 100 * 1024)}},
         std::nullopt},
        {"address-space limit less the address space in use",
         {{"proc/self/limits", Limits("419430400", "unlimited")}, {"proc/self/status", Status(300 * 1024, 100 * 1024)}},
         100 * MiB},
        {"data limit less the data in use",
         {{"proc/self/limits", Limits("unlimited", "209715200")}, {"proc/self/status", Status(300 * 1024, 150 * 1024)}},
         50 * MiB},
        {"a limit already exceeded leaves no room",
         {{"proc/self/limits", Limits("104857600", "unlimited")}, {"proc/self/status", Status(300 * 1024, 100 * 1024)}},
         0},
        {"the group's memory.max less its memory.current",
         {{"proc/self/cgroup", group}, {v2 + "memory.max", "524288000\n"}, {v2 + "memory.current", "104857600\n"}},
         400 * MiB},
        {"a group above with less room bounds it",
         {{"proc/self/cgroup", group},
          {v2 + "memory.max", "max\n"},
          {v2 + "memory.current", "104857600\n"},
          {v2Slice + "memory.max", "314572800\n"},
          {v2Slice + "memory.current", "209715200\n"}},
         100 * MiB},
        {"a group over its limit leaves no room",
         {{"proc/self/cgroup", group}, {v2 + "memory.max", "104857600\n"}, {v2 + "memory.current", "104861696\n"}},
         0},
        {"memory.max without memory.current adds no bound",
         {{"proc/self/cgroup", group}, {v2 + "memory.max", "104857600\n"}},
         std::nullopt},
        {"version 1 memory controller",
         {{"proc/self/cgroup", groupV1},
          {v1 + "memory.limit_in_bytes", "262144000\n"},
          {v1 + "memory.usage_in_bytes", "52428800\n"}},
         200 * MiB},
        {"the least of all",
         {{"proc/meminfo", Meminfo(2000 * 1024, 0)},
          {"proc/self/limits", Limits("1048576000", "unlimited")},
          {"proc/self/status", Status(300 * 1024, 100 * 1024)},
          {"proc/self/cgroup", group},
          {v2 + "memory.max", "524288000\n"},
          {v2 + "memory.current", "419430400\n"}},
         100 * MiB},
    };
    for (const HeadroomCase& c : cases) {
        Clear();
        for (const auto& [path, text] : c.files) Write(path, text);
        EXPECT_EQ(MemoryHeadroom(Root()), c.headroom) << c.name;
    }
}

// The running process, in a child under an address-space limit set a known
// distance above what it uses: the room read is that distance, less the
// little the reading itself maps.
TEST(MemoryHeadroomUnderALimitTest, IsTheLimitLessWhatTheProcessUses) {
    constexpr std::uint64_t Room = 64 * MiB;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The limit is lowered in a child because it would otherwise stay on the test process and
    // starve the tests after this one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        std::ifstream status("/proc/self/status");
        std::uint64_t used = 0;
        for (std::string line; std::getline(status, line);) {
            // substr(7) drops "VmSize:"; stoull then skips the blanks and stops at " kB".
            if (line.rfind("VmSize:", 0) == 0) used = std::stoull(line.substr(7)) * 1024;
        }
        rlimit limit{};
        // Reading the limit first keeps the hard limit as it is; the next line lowers just the
        // soft one.
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = used + Room;
        // UINT64_MAX stands for a failed setrlimit or an unknown headroom, and fails the upper
        // bound checked in the parent.
        const std::uint64_t headroom =
            setrlimit(RLIMIT_AS, &limit) == 0 ? MemoryHeadroom().value_or(UINT64_MAX) : UINT64_MAX;
        const bool written = write(pipeEnds[1], &headroom, sizeof headroom) == sizeof headroom;
        // _exit leaves without running the exit handlers and stream flushes the child inherited
        // from the test process.
        _exit(written ? 0 : 1);
    }
    // With the parent's copy of the write end closed, a child that dies early ends the read below
    // with 0 bytes instead of blocking it.
    close(pipeEnds[1]);
    std::uint64_t headroom = 0;
    const bool read = ::read(pipeEnds[0], &headroom, sizeof headroom) == sizeof headroom;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Asserted after waitpid, so a failure still leaves the child reaped.
    ASSERT_TRUE(read);
    EXPECT_LE(headroom, Room);
    EXPECT_GE(headroom, Room - 4 * MiB);
}

TEST(EditFitsTest, AFieldHoldsAtMostMaxFieldLengthCharacters) {
    // The rows follow held - removed + inserted <= MaxFieldLength: 1 - 0 + (Max - 1) just fits, 1
    // - 1 + Max fits because the removed character makes room, and 2 - 1 + Max is one too many.
    EXPECT_TRUE(EditFits(1, 0, MaxFieldLength - 1));
    EXPECT_FALSE(EditFits(1, 0, MaxFieldLength));
    EXPECT_TRUE(EditFits(1, 1, MaxFieldLength));
    EXPECT_TRUE(EditFits(0, 10, MaxFieldLength));
    EXPECT_FALSE(EditFits(MaxFieldLength + 1, 0, 0));
    EXPECT_FALSE(EditFits(2, 1, MaxFieldLength));
}

}  // namespace
}  // namespace trelisca
