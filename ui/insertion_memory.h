// Whether inserting text into an edit field can get the memory it needs.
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

// Returns the bytes that inserting `inserted` characters into a field that
// holds `held` needs at its peak: the field's new text, its laid-out text,
// and one undo record per inserted character.
std::uint64_t InsertionCost(qsizetype inserted, qsizetype held);

// Returns whether that insertion fits in MemoryHeadroom(), keeping a reserve
// for everything else the program does meanwhile.
bool InsertionFits(qsizetype inserted, qsizetype held);

}  // namespace trelisca
