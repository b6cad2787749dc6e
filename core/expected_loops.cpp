#include "core/expected_loops.h"

#include "core/errors.h"
#include "core/stack_reserve.h"
#include "core/sum_steps.h"

namespace trelisca {

namespace {

// One level per term. The frame holds little more than n and the return
// link: the arithmetic runs in functions of another file, whose frames are
// gone again before the next level starts, and no local lives in memory, so
// even sanitizer builds give it no guard zones. The sum passes between levels
// as its 48-bit word, in a register, and the innermost level's conversion
// has a frame of its own. Not inlined into itself, which would merge levels
// into larger frames.
[[gnu::noinline]] std::uint64_t IntegerWord(std::int32_t n) { return Real6Word(NarrowedInteger(n)); }

[[gnu::noinline]] std::uint64_t SumWordRecursively(std::int32_t n) {
    if (n < 2) return IntegerWord(n);
    // 2n - 1 <= 59999: no overflow, and inside AddReciprocalInBinade's range.
    return AddReciprocalInBinade(SumWordRecursively(n - 1), static_cast<std::uint32_t>(2 * n - 1));
}

Real6 SumRecursively(std::int32_t n) { return Real6FromWord(SumWordRecursively(n)); }

}  // namespace

Real6 ExpectedKnots(std::int32_t n) {
    if (n > RecursionLimit) return ExpectedKnotsIterative(n);
    return ExpectedKnotsRecursive(n);
}

Real6 ExpectedKnotsRecursive(std::int32_t n) {
    if (n > RecursionLimit) throw EStackOverflow();
    // On the thread's own stack only where it has room for every level with
    // a wide margin (a level takes 16 bytes in a release build, under 80 in a
    // debug or sanitizer build), else on the reserved stack: the process's
    // stack limit is the user's to set.
    constexpr std::size_t levelBytes = 256;
    return RunWithStackRoom(static_cast<std::size_t>(n < 1 ? 1 : n) * levelBytes, [n] { return SumRecursively(n); });
}

}  // namespace trelisca
