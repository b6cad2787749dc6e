// The recursive form of E(n) nests RecursionLimit calls on the main thread.
// On Linux the main thread's stack grows on demand up to the soft stack limit
// (RLIMIT_STACK), which the user may have set low (`ulimit -S -s 1024`), and a
// debug or sanitizer build has larger frames than a release build. The program
// therefore secures its stack itself, first thing in main.
#pragma once

#include <cstdint>

namespace trelisca {

// Room the main thread's stack may grow to: many times what the deepest
// recursion needs in any build type.
inline constexpr std::uint64_t MainThreadStackBytes = std::uint64_t{64} << 20;

// Raises the soft stack limit to MainThreadStackBytes (never lowers it, and
// never above the hard limit). Call it before anything else runs. Returns true
// when the limit now allows MainThreadStackBytes; false when the hard limit is
// lower (the soft limit is then raised to the hard one) or the limit cannot be
// read. On systems without stack limits it does nothing and returns true.
bool SecureMainThreadStack();

}  // namespace trelisca
