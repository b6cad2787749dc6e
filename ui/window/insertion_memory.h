// Whether an edit of a field's text can get the memory and time it needs.
// The toolkit cannot recover from running out of memory part-way through an
// edit (it is built without exception support), so the field asks first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include <QtGlobal>

namespace trelisca {

// The longest text a field takes; a longer one is refused as if memory had
// run out. Half the 2^24 characters at which the toolkit's line layout never
// returns: an edit of a full field takes about a second and under 1 GB.
inline constexpr qsizetype MaxFieldLength = qsizetype{1} << 23;

// Returns the bytes the process can still allocate, as the files under
// `root` tell ("/" on the running system): the least of the room left under
// its address-space and data limits (root/proc/self/limits, less what it
// uses of each, root/proc/self/status), under the memory limit of its
// control group and of every group above it (root/proc/self/cgroup, then
// memory.max less memory.current under root/sys/fs/cgroup, or the version 1
// memory.limit_in_bytes less memory.usage_in_bytes), and in the system's
// available memory and free swap (root/proc/meminfo). Returns nothing where
// none of them can be read, which means no known bound.
std::optional<std::uint64_t> MemoryHeadroom(const std::filesystem::path& root = "/");

// Returns the bytes that an edit of a field holding `held` characters needs
// at its peak, when it puts in `inserted` characters and takes out `removed`
// (a selection typed over, deleted or cut): the field's new text, its
// laid-out text, and one undo record per character put in or taken out.
std::uint64_t EditCost(qsizetype inserted, qsizetype removed, qsizetype held);

// Returns whether that edit leaves at most MaxFieldLength characters and fits
// in MemoryHeadroom(), keeping a reserve for everything else the program
// does meanwhile.
bool EditFits(qsizetype inserted, qsizetype removed, qsizetype held);

}  // namespace trelisca
