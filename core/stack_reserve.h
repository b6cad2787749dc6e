// The recursive form of E(n) nests RecursionLimit calls. The process's own
// stack may be limited far below what that needs (`ulimit -s 256`, a large
// environment, the larger frames of a debug or sanitizer build), so the
// recursion runs on a stack the program maps for it instead, on the same
// thread.
#pragma once

#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

namespace trelisca {

// Usable size of the reserved stack: four times what the deepest recursion
// needs in the hungriest build type (under 1 MiB in a release build, under
// 2 MiB in a debug or AddressSanitizer build). Pages are only committed as
// the recursion touches them.
inline constexpr std::size_t ReservedStackBytes = std::size_t{8} << 20;

// Calls entry(context) on a stack of ReservedStackBytes with an inaccessible
// guard page below it, mapped on the thread's first call and kept for the
// next, then returns on the caller's stack. A call made while already on that
// stack runs there directly. Whatever entry throws is caught there and
// rethrown here unchanged. Throws EOutOfMemory when the stack cannot be mapped.
void CallOnReservedStack(void (*entry)(void*), void* context);

// Runs task() on the reserved stack and returns its result; an error it
// raises reaches the caller unchanged.
template <typename Task>
auto RunOnReservedStack(Task&& task) {
    using Result = std::invoke_result_t<Task&>;
    struct Call {
        Task& task;
        Result result{};
        std::exception_ptr error;
    } call{task, {}, {}};
    CallOnReservedStack(
        [](void* context) {
            auto& self = *static_cast<Call*>(context);
            try {
                self.result = self.task();
            } catch (...) {
                self.error = std::current_exception();
            }
        },
        &call);
    if (call.error) std::rethrow_exception(call.error);
    return std::move(call.result);
}

// Bytes the calling thread's own stack can still give below the caller's
// frame, keeping a margin of StackMarginBytes for what runs after; 0 when
// the stack's extent cannot be read. The extent is read once per thread.
std::size_t CallerStackRoom();

inline constexpr std::size_t StackMarginBytes = std::size_t{1280} << 10;

// Runs task() on the caller's stack when it has room for `bytes`, else on the
// reserved stack (bytes at most ReservedStackBytes): a short task then costs
// no switch, and a deep one never depends on the process's stack limit.
template <typename Task>
auto RunWithStackRoom(std::size_t bytes, Task&& task) {
    if (bytes <= CallerStackRoom()) return task();
    return RunOnReservedStack(task);
}

}  // namespace trelisca
