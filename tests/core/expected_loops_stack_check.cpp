// Run in a process started under a low hard stack limit (see CMakeLists.txt):
// sums at the deepest recursion below other frames, as the compute action runs
// below the window's event handling. The recursion alone needs about 1 MiB in
// a release build and more in the others, so unless it runs off the process's
// stack this ends with a stack overflow in every build type. Exits 0 when the
// result is right, 1 with a message otherwise.
//
// With `--address-room KiB` the process first limits its address space to
// what it uses plus that room, as `ulimit -v` would just above the program's
// needs: the sum must then still come out, on whichever stack fits. Exits 77
// (skipped) in an AddressSanitizer build, whose shadow memory alone exceeds
// any such limit.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "core/expected_loops.h"

#if defined(__SANITIZE_ADDRESS__)
#define TRELISCA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELISCA_ASAN 1
#endif
#endif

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

// Limits the address space to its present size plus `roomBytes`.
bool LimitAddressSpace(std::size_t roomBytes) {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    const bool read = statm && std::fscanf(statm, "%lu", &pages) == 1;
    if (statm) std::fclose(statm);
    if (!read) return false;
    const rlimit limit{pages * 4096 + roomBytes, pages * 4096 + roomBytes};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace trelisca;
    if (argc == 3 && std::strcmp(argv[1], "--address-room") == 0) {
#ifdef TRELISCA_ASAN
        std::puts("an address-space limit cannot hold this build's sanitizer shadow memory");
        return 77;
#else
        if (!LimitAddressSpace(std::strtoul(argv[2], nullptr, 10) * 1024)) {
            std::perror("address-space limit");
            return 1;
        }
#endif
    }
    const Real6 expected{{0x83, 0xAA, 0xD5, 0x01, 0x5C, 0x44}};
    try {
        const Real6 result = SumBelowOtherFrames();
        if (!(result == expected)) {
            std::fprintf(stderr, "ExpectedKnots(%d) gave %s, expected %s\n", RecursionLimit,
                         DebugString(result).c_str(), DebugString(expected).c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ExpectedKnots(%d) failed: %s\n", RecursionLimit, error.what());
        return 1;
    }
    return 0;
}
