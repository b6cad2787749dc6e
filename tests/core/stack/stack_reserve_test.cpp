#include "core/stack/stack_reserve.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/errors.h"

namespace trelisca {
namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

std::uintptr_t AddressHere() {
    volatile int local = 0;
    return reinterpret_cast<std::uintptr_t>(&local);
}

std::uintptr_t Distance(std::uintptr_t a, std::uintptr_t b) { return a > b ? a - b : b - a; }

// Runs `body` on a new thread whose stack is `stackBytes`, as the C library
// is asked for it, and waits for it.
void OnThreadWithStack(std::size_t stackBytes, std::function<void()> body) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* context) -> void* {
            (*static_cast<std::function<void()>*>(context))();
            return nullptr;
        },
        &body);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    pthread_join(thread, nullptr);
}

TEST(RunOnReservedStack, ReturnsTheResultFromAnotherStack) {
    const std::uintptr_t caller = AddressHere();
    EXPECT_GT(Distance(RunOnReservedStack(1024, AddressHere), caller), ReservedStackBytes / 2)
        << "the task ran on the caller's stack";
    EXPECT_EQ(RunOnReservedStack(1024, [] { return std::string(100, 'x'); }), std::string(100, 'x'));
}

TEST(RunOnReservedStack, ErrorsReachTheCallerUnchanged) {
    const EConvertError* thrown = nullptr;
    try {
        RunOnReservedStack(1024, [&thrown]() -> int {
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
    EXPECT_EQ(RunOnReservedStack(1024, [] { return RunOnReservedStack(1024, [] { return 7; }) + 1; }), 8);
}

// On threads whose stack size is known: the room is that size less the margin
// and less what the thread has used so far (under 64 KiB here), never more.
TEST(CallerStackRoom, IsTheThreadsStackLessTheMargin) {
    for (const std::size_t stackBytes : {2 * MiB, 4 * MiB, 16 * MiB}) {
        std::size_t room = 0;
        OnThreadWithStack(stackBytes, [&room] { room = CallerStackRoom(); });
        EXPECT_LE(room, stackBytes - StackMarginBytes) << "stack of " << stackBytes / KiB << " KiB";
        EXPECT_GE(room, stackBytes - StackMarginBytes - 64 * KiB) << "stack of " << stackBytes / KiB << " KiB";
    }
}

// Whether `address` lies in the calling thread's own stack.
bool OnThreadStack(std::uintptr_t address) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
    void* low = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    const auto start = reinterpret_cast<std::uintptr_t>(low);
    return address >= start && address < start + size;
}

// Where the caller's stack has room the task runs there, with no switch;
// where it has not, on the reserved stack: just either side of a known room.
TEST(RunWithStackRoom, SwitchesOnlyWhereTheCallerLacksRoom) {
    constexpr std::size_t stackBytes = 4 * MiB;
    OnThreadWithStack(stackBytes, [] {
        const std::size_t fits = stackBytes - StackMarginBytes - 128 * KiB;
        const std::size_t lacks = stackBytes - StackMarginBytes + 64 * KiB;
        EXPECT_TRUE(OnThreadStack(RunWithStackRoom(fits, AddressHere))) << "switched, yet the room was there";
        EXPECT_FALSE(OnThreadStack(RunWithStackRoom(lacks, AddressHere))) << "no switch, yet no room";
    });
}

// A task needing more than the usual reserved stack gets a mapping of its
// size, and can use all of it.
TEST(RunOnReservedStack, MapsWhatALargerTaskNeeds) {
    constexpr std::size_t need = ReservedStackBytes + 4 * MiB;
    const std::uintptr_t top = RunOnReservedStack(need, AddressHere);
    const std::uintptr_t deepest = RunOnReservedStack(need, [top] {
        volatile char block[64 * KiB];
        block[0] = 1;
        // Down the stack in blocks until `need` is used, then back.
        std::function<std::uintptr_t(std::size_t)> descend = [&](std::size_t used) -> std::uintptr_t {
            volatile char more[64 * KiB];
            more[0] = block[0];
            if (used + 2 * sizeof more >= need) return reinterpret_cast<std::uintptr_t>(&more[0]);
            return descend(used + sizeof more);
        };
        return descend(Distance(top, reinterpret_cast<std::uintptr_t>(&block[0])));
    });
    EXPECT_GE(Distance(top, deepest), need - 256 * KiB);
}

}  // namespace
}  // namespace trelisca
