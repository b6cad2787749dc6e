/*
 * Checks on which stack a task runs by comparing addresses of locals: RunOnReservedStack has to
 * run it far from the caller, RunWithStackRoom only when the caller's remaining room is too small.
 * Results and exceptions must come back from the other stack intact, and calls may nest.
 */
#include "core/stack_reserve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/errors.h"

namespace trelisca {
namespace {

TEST(RunOnReservedStack, ReturnsTheResultFromAnotherStack) {
    int callerLocal = 0;
    const auto callerAddress = reinterpret_cast<std::uintptr_t>(&callerLocal);
    const std::uintptr_t taskAddress = RunOnReservedStack([] {
        volatile int taskLocal = 0;
        return reinterpret_cast<std::uintptr_t>(&taskLocal);
    });
    // The reserved stack may lie above or below the caller's and the type is unsigned, so the
    // smaller address is subtracted from the larger.
    const std::uintptr_t distance =
        taskAddress > callerAddress ? taskAddress - callerAddress : callerAddress - taskAddress;
    EXPECT_GT(distance, ReservedStackBytes / 2) << "the task ran on the caller's stack";
    EXPECT_EQ(RunOnReservedStack([] { return std::string(100, 'x'); }), std::string(100, 'x'));
}

TEST(RunOnReservedStack, ErrorsReachTheCallerUnchanged) {
    const EConvertError* thrown = nullptr;
    try {
        RunOnReservedStack([&thrown]() -> int {
            // Static, so that the pointer kept in thrown stays valid after the task has ended; the
            // throw itself copies the object.
            static const EConvertError error("'12a' is not a valid integer value");
            thrown = &error;
            throw error;
        });
        FAIL() << "nothing was thrown";
    } catch (const EConvertError& caught) {
        EXPECT_EQ(caught.Message(), "'12a' is not a valid integer value");
        EXPECT_STREQ(caught.KindName(), "EConvertError");
    }
    EXPECT_NE(thrown, nullptr);
    // The stack is released and the next call works as the first.
    EXPECT_EQ(RunOnReservedStack([] { return RunOnReservedStack([] { return 7; }) + 1; }), 8);
}

// Where the caller's stack has room the task runs there, with no switch;
// where it has not, on the reserved stack.
TEST(RunWithStackRoom, SwitchesOnlyWhereTheCallerLacksRoom) {
    const auto here = [] {
        volatile int local = 0;
        return reinterpret_cast<std::uintptr_t>(&local);
    };
    const std::uintptr_t caller = here();
    const auto distanceFromCaller = [caller](std::uintptr_t address) {
        return address > caller ? address - caller : caller - address;
    };
    const std::size_t room = CallerStackRoom();
    // The 1024-byte request below has to fit on this stack, or it would switch and fail the next
    // expectation for a misleading reason.
    ASSERT_GT(room, std::size_t{64} << 10) << "the test's own stack reads as having no room";
    EXPECT_LT(distanceFromCaller(RunWithStackRoom(1024, here)), std::uintptr_t{64} << 10);
    // One MiB more than the measured room cannot fit, which forces the switch.
    EXPECT_GT(distanceFromCaller(RunWithStackRoom(room + (std::size_t{1} << 20), here)), ReservedStackBytes / 2);
}

}  // namespace
}  // namespace trelisca
