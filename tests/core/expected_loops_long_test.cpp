// One literal pass over every term up to the largest n, about 2^31 steps,
// with the fast iterative form compared along the way. In a release build on
// x86-64, where the pass runs on the hardware, it takes 35 to 50 seconds on a
// busy machine; where it runs the emulation, about twice that.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/core/fast_form_checkpoints.h"

namespace trelisca {
namespace {

TEST(ExpectedKnotsIterativeLong, EqualsTheLiteralLoopUpToTheLargestN) {
    constexpr auto last = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    constexpr std::uint32_t stride = 1'431'659;  // prime, about 1500 checkpoints
    // From here on 2k - 1 no longer fits a signed 32-bit integer.
    constexpr std::uint32_t firstUnsignedDenominator = 1'073'741'825;

    const testing::CheckpointReport report =
        testing::CompareFastFormAlongLiteralPass(last, stride, {firstUnsignedDenominator});
    EXPECT_GT(report.compared, 1000);
}

}  // namespace
}  // namespace trelisca
