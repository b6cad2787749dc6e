#include "core/stack_reserve.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "core/errors.h"

#if defined(__SANITIZE_ADDRESS__)
#define TRELISCA_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELISCA_ASAN_FIBERS 1
#endif
#endif

#ifdef TRELISCA_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

namespace trelisca {

namespace {

// One mapping: the guard page at its low end, the stack above it.
class StackMapping {
public:
    StackMapping() : guardBytes_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        void* base = mmap(nullptr, guardBytes_ + ReservedStackBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (base == MAP_FAILED) throw EOutOfMemory();
        base_ = static_cast<char*>(base);
        if (mprotect(base_, guardBytes_, PROT_NONE) != 0) {
            munmap(base_, guardBytes_ + ReservedStackBytes);
            throw EOutOfMemory();
        }
    }
    ~StackMapping() { munmap(base_, guardBytes_ + ReservedStackBytes); }
    StackMapping(const StackMapping&) = delete;
    StackMapping& operator=(const StackMapping&) = delete;

    void* Bottom() const { return base_ + guardBytes_; }

private:
    std::size_t guardBytes_;
    char* base_ = nullptr;
};

// What the switched-to side needs; makecontext passes only int arguments, and
// the program is single-threaded, but a thread_local keeps tests that call
// the recursion from several threads sound.
struct Switch {
    void (*entry)(void*);
    void* context;
    ucontext_t caller;
#ifdef TRELISCA_ASAN_FIBERS
    void* callerFakeStack = nullptr;
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
#endif
};

thread_local Switch* currentSwitch = nullptr;

void RunEntry() {
    Switch& current = *currentSwitch;
#ifdef TRELISCA_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &current.callerBottom, &current.callerSize);
#endif
    // entry catches everything itself: nothing may unwind past this frame,
    // which has no caller to unwind into.
    current.entry(current.context);
#ifdef TRELISCA_ASAN_FIBERS
    // Leaving this stack for good: no fake stack to keep.
    __sanitizer_start_switch_fiber(nullptr, current.callerBottom, current.callerSize);
#endif
    // Returning resumes current.caller through uc_link.
}

// Mapped on the thread's first call and kept for the next ones: a fresh
// mapping each time would cost more than a whole short sum. Pages the deepest
// recursion touched stay committed, at most the few hundred KiB it used.
StackMapping& ThreadStack() {
    thread_local StackMapping stack;
    return stack;
}

// The lowest address of the thread's stack, as the C library reports it (for
// the main thread: the stack limit below its top, or the mapping below it if
// that is nearer); null when it cannot tell.
const char* ReadStackLowEnd() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return nullptr;
    void* low = nullptr;
    std::size_t size = 0;
    const int read = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    return read == 0 ? static_cast<const char*>(low) : nullptr;
}

}  // namespace

std::size_t CallerStackRoom() {
    thread_local const char* const low = ReadStackLowEnd();
    const auto* here = static_cast<const char*>(__builtin_frame_address(0));
    if (!low || here <= low) return 0;
    const auto room = static_cast<std::size_t>(here - low);
    return room > StackMarginBytes ? room - StackMarginBytes : 0;
}

void CallOnReservedStack(void (*entry)(void*), void* context) {
    // Already on the reserved stack, whose room is the reason for switching.
    if (currentSwitch) {
        entry(context);
        return;
    }
    StackMapping& stack = ThreadStack();
    Switch current{entry, context, {}};
    ucontext_t callee{};
    if (getcontext(&callee) != 0) throw EOutOfMemory();
    callee.uc_stack.ss_sp = stack.Bottom();
    callee.uc_stack.ss_size = ReservedStackBytes;
    callee.uc_link = &current.caller;
    makecontext(&callee, RunEntry, 0);

    Switch* const outer = std::exchange(currentSwitch, &current);
#ifdef TRELISCA_ASAN_FIBERS
    __sanitizer_start_switch_fiber(&current.callerFakeStack, stack.Bottom(), ReservedStackBytes);
#endif
    const int switched = swapcontext(&current.caller, &callee);
#ifdef TRELISCA_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(current.callerFakeStack, nullptr, nullptr);
#endif
    currentSwitch = outer;
    if (switched != 0) throw EOutOfMemory();
}

}  // namespace trelisca
