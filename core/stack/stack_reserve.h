// Where a deep recursion runs: on the calling thread's own stack when that
// has room, else on a stack the program maps for it, on the same thread. The
// process's own stack may be limited far below what the recursion needs
// (`ulimit -s 256`, a large environment, the larger frames of a debug or
// sanitizer build). This is the arithmetic's only contact with the operating
// system (mappings, context switches, the sanitizer's fibre calls), kept in a
// library of its own; the sums reach it through RunWithStackRoom alone.
#pragma once

#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

namespace trelisca {

// Usable size of the reserved stack when it can be mapped in full: eight
// times what the deepest recursion needs in the hungriest build type. Pages
// are only committed as the recursion touches them.
inline constexpr std::size_t ReservedStackBytes = std::size_t{8} << 20;

// Room kept free below a task's need, for the calls the task makes from its
// deepest point and for what runs after.
inline constexpr std::size_t StackMarginBytes = std::size_t{1280} << 10;

// Calls entry(context) on the thread's reserved stack, with an inaccessible
// guard page below it, then returns on the caller's stack. The stack is
// mapped on the thread's first call and kept for the next: ReservedStackBytes
// if the address space allows, else just `bytes` and the margin (a later call
// needing more maps again). A call made while already on that stack runs
// there directly. Whatever entry throws is caught there and rethrown here
// unchanged. Throws std::bad_alloc (reported as the program's "Out of
// memory") when no stack of `bytes` and the margin can be mapped.
void CallOnReservedStack(std::size_t bytes, void (*entry)(void*), void* context);

// Runs task() on the reserved stack (CallOnReservedStack, for a task that
// needs `bytes`) and returns its result; an error it raises reaches the
// caller unchanged.
template <typename Task>
auto RunOnReservedStack(std::size_t bytes, Task&& task) {
    using Result = std::invoke_result_t<Task&>;
    struct Call {
        Task& task;
        Result result{};
        std::exception_ptr error;
    } call{task, {}, {}};
    CallOnReservedStack(
        bytes,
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
// frame, less StackMarginBytes; 0 when the stack's extent cannot be read. The
// extent is read once per thread.
std::size_t CallerStackRoom();

// Runs task() on the caller's stack when it has room for `bytes`, else on the
// reserved stack: a short task then costs no switch, and a deep one never
// depends on the process's stack limit.
template <typename Task>
auto RunWithStackRoom(std::size_t bytes, Task&& task) {
    if (bytes <= CallerStackRoom()) return task();
    return RunOnReservedStack(bytes, task);
}

}  // namespace trelisca
