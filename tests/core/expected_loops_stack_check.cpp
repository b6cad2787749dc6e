// Run under a low soft stack limit (`ulimit -S -s 1024`): secures the stack
// the way the program's main does, then sums at the deepest recursion.
// Exits 0 when the result is right, 1 with a message otherwise; a stack
// overflow ends it with a signal.
#include <sys/resource.h>

#include <cstdio>

#include "core/expected_loops.h"
#include "core/stack_reserve.h"

int main() {
    using namespace trelisca;
    if (!SecureMainThreadStack()) {
        std::fprintf(stderr, "SecureMainThreadStack could not raise the soft stack limit\n");
        return 1;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 ||
        (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < MainThreadStackBytes)) {
        std::fprintf(stderr, "soft stack limit still below %llu bytes\n",
                     static_cast<unsigned long long>(MainThreadStackBytes));
        return 1;
    }
    const Real6 expected{{0x83, 0xAA, 0xD5, 0x01, 0x5C, 0x44}};
    const Real6 result = ExpectedKnots(RecursionLimit);
    if (!(result == expected)) {
        std::fprintf(stderr, "ExpectedKnots(%d) gave %s, expected %s\n", RecursionLimit, DebugString(result).c_str(),
                     DebugString(expected).c_str());
        return 1;
    }
    return 0;
}
