// Run in a process started under a low hard stack limit (see CMakeLists.txt):
// sums at the deepest recursion below other frames, as the compute action runs
// below the window's event handling. The recursion alone needs about 1 MiB in
// a release build and more in the others, so unless it runs off the process's
// stack this ends with a stack overflow in every build type. Exits 0 when the
// result is right, 1 with a message otherwise.
#include <cstdint>
#include <cstdio>

#include "core/expected_loops.h"

namespace {

constexpr std::size_t CallerFrameBytes = 64 * 1024;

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
    const Real6 expected{{0x83, 0xAA, 0xD5, 0x01, 0x5C, 0x44}};
    const Real6 result = SumBelowOtherFrames();
    if (!(result == expected)) {
        std::fprintf(stderr, "ExpectedKnots(%d) gave %s, expected %s\n", RecursionLimit, DebugString(result).c_str(),
                     DebugString(expected).c_str());
        return 1;
    }
    return 0;
}
