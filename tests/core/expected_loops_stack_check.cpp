// Run in a process started with a low soft stack limit (`ulimit -S -s 1024`):
// secures the stack the way the program's main does, then sums at the
// deepest recursion below a quarter MiB of other frames, as the compute
// action runs below the window's event handling. Even a release build's
// recursion alone needs nearly 1 MiB, so without the secured stack this ends
// with a stack overflow in every build type. Exits 0 when the result is
// right, 1 with a message otherwise.
#include <cstdint>
#include <cstdio>

#include "core/expected_loops.h"
#include "core/stack_reserve.h"

namespace {

constexpr std::size_t CallerFrameBytes = 256 * 1024;

[[gnu::noinline]] trelisca::Real6 SumBelowOtherFrames() {
    volatile std::uint8_t callers[CallerFrameBytes];
    callers[0] = 1;
    callers[CallerFrameBytes - 1] = 1;
    const trelisca::Real6 result = trelisca::ExpectedKnots(trelisca::RecursionLimit);
    callers[CallerFrameBytes / 2] = callers[0];
    return result;
}

}  // namespace

int main() {
    using namespace trelisca;
    // Under a user-mode emulator the call may report success without effect;
    // the emulator's own fixed stack then has to hold the recursion.
    if (!SecureMainThreadStack()) std::fprintf(stderr, "note: the hard stack limit is below MainThreadStackBytes\n");
    const Real6 expected{{0x83, 0xAA, 0xD5, 0x01, 0x5C, 0x44}};
    const Real6 result = SumBelowOtherFrames();
    if (!(result == expected)) {
        std::fprintf(stderr, "ExpectedKnots(%d) gave %s, expected %s\n", RecursionLimit, DebugString(result).c_str(),
                     DebugString(expected).c_str());
        return 1;
    }
    return 0;
}
