#include "core/expected_loops.h"

#include "core/errors.h"
#include "core/stack/stack_reserve.h"
#include "core/sum_steps.h"

namespace trelisca {

namespace {

// One level per term. The frame holds little more than n and the return
// link: the arithmetic runs in functions of another file, whose frames are
// gone again before the next level starts, and no local lives in memory, so
// even sanitizer builds give it no guard zones. The sum passes between levels
// as its 48-bit word, in a register, and the innermost level's conversion
// has a frame of its own, `Innermost`: a parameter only so that the bytes a
// level takes can be measured on this very code (LevelBytes). Not inlined
// into itself, which would merge levels into larger frames.
template <std::uint64_t (*Innermost)(std::int32_t)>
[[gnu::noinline]] std::uint64_t SumWordRecursively(std::int32_t n) {
    if (n < 2) return Innermost(n);
    // 2n - 1 <= 59999: no overflow, and inside AddReciprocalInBinade's range.
    return AddReciprocalInBinade(SumWordRecursively<Innermost>(n - 1), static_cast<std::uint32_t>(2 * n - 1));
}

[[gnu::noinline]] std::uint64_t IntegerWord(std::int32_t n) { return Real6Word(NarrowedInteger(n)); }

const char* innermostFrame = nullptr;

[[gnu::noinline]] std::uint64_t IntegerWordNotingFrame(std::int32_t n) {
    innermostFrame = static_cast<const char*>(__builtin_frame_address(0));
    return IntegerWord(n);
}

// Bytes one level of the recursion takes on the stack in this build, read
// from where the innermost level's frame lies at two depths.
std::size_t MeasureLevelBytes() {
    constexpr std::int32_t levels = 64;
    SumWordRecursively<IntegerWordNotingFrame>(1);
    const char* shallow = innermostFrame;
    SumWordRecursively<IntegerWordNotingFrame>(1 + levels);
    const char* deep = innermostFrame;
    const auto spread = shallow > deep ? static_cast<std::size_t>(shallow - deep) : std::size_t{0};
    // Rounded up; a stack growing upwards reads as the largest frame seen of
    // any build, so that the need is never under-estimated.
    return spread ? (spread + levels - 1) / levels : 256;
}

Real6 SumRecursively(std::int32_t n) { return Real6FromWord(SumWordRecursively<IntegerWord>(n)); }

}  // namespace

std::size_t RecursionLevelBytes() {
    static const std::size_t bytes = MeasureLevelBytes();
    return bytes;
}

std::size_t RecursionStackBytes(std::int32_t n) {
    return static_cast<std::size_t>(n < 1 ? 1 : n) * RecursionLevelBytes();
}

Real6 ExpectedKnots(std::int32_t n) {
    if (n > RecursionLimit) return ExpectedKnotsIterative(n);
    return ExpectedKnotsRecursive(n);
}

Real6 ExpectedKnotsRecursive(std::int32_t n) {
    if (n > RecursionLimit) throw EStackOverflow();
    // On the thread's own stack where it has room for every level, else on
    // the reserved stack: the process's stack limit is the user's to set.
    return RunWithStackRoom(RecursionStackBytes(n), [n] { return SumRecursively(n); });
}

}  // namespace trelisca
