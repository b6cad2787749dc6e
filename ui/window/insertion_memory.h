// Whether an edit of a field's text can get the memory it needs.
// The toolkit cannot recover from running out of memory part-way through an
// edit (it is built without exception support), so the field asks first.
#pragma once

#include <cstdint>
#include <optional>

#include <QtGlobal>

namespace trelisca {

// Returns the bytes the process can still allocate: the least of the room
// left under its address-space limit, under its data limit, and in the
// system's available memory and swap. Returns nothing where none of them can
// be read, which means no known bound.
std::optional<std::uint64_t> MemoryHeadroom();

// Returns the bytes that an edit of a field holding `held` characters needs
// at its peak, when it puts in `inserted` characters and takes out `removed`
// (a selection typed over, deleted or cut): the field's new text, its
// laid-out text, and one undo record per character put in or taken out.
std::uint64_t EditCost(qsizetype inserted, qsizetype removed, qsizetype held);

// Returns whether that edit fits in MemoryHeadroom(), keeping a reserve for
// everything else the program does meanwhile.
bool EditFits(qsizetype inserted, qsizetype removed, qsizetype held);

}  // namespace trelisca
