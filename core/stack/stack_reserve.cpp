#include "core/stack/stack_reserve.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <new>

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

// One mapping: the guard page at its low end, the stack above it. Plain
// data, so that a thread_local of it registers no destructor (which needs
// memory); a thread's mapping is released by the key's destructor below.
struct StackMapping {
    char* base = nullptr;
    std::size_t bytes = 0;  // guard page included

    void* Bottom() const { return base + PageBytes(); }
    std::size_t StackBytes() const { return bytes - PageBytes(); }

    static std::size_t PageBytes() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
};

void Unmap(StackMapping& mapping) {
    if (mapping.base) munmap(mapping.base, mapping.bytes);
    mapping = {};
}

// A stack of `stackBytes` and its guard page, or an empty mapping.
StackMapping Map(std::size_t stackBytes) {
    const std::size_t page = StackMapping::PageBytes();
    const std::size_t bytes = page + (stackBytes + page - 1) / page * page;
    void* base =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED) return {};
    StackMapping mapping{static_cast<char*>(base), bytes};
    if (mprotect(mapping.base, page, PROT_NONE) != 0) Unmap(mapping);
    return mapping;
}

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

thread_local StackMapping threadStack;

void UnmapThreadStack(void*) { Unmap(threadStack); }

// Registers the release of the calling thread's stack at its exit; returns
// false when it cannot.
bool ReleaseAtThreadExit() {
    static pthread_key_t key;
    static const bool created = pthread_key_create(&key, UnmapThreadStack) == 0;
    // Any non-null value makes the key's destructor run.
    return created && pthread_setspecific(key, &threadStack) == 0;
}

// The thread's stack, with room for `bytes` and the margin. Mapped on the
// thread's first call and kept for the next ones: a fresh mapping each time
// would cost more than a whole short sum. Pages the deepest recursion touched
// stay committed, at most the few hundred KiB it used.
StackMapping& ThreadStack(std::size_t bytes) {
    const std::size_t need = bytes + StackMarginBytes;
    if (threadStack.base && threadStack.StackBytes() >= need) return threadStack;
    Unmap(threadStack);
    StackMapping mapping = need <= ReservedStackBytes ? Map(ReservedStackBytes) : StackMapping{};
    // Under a tight address-space limit, only what this call needs.
    if (!mapping.base) mapping = Map(need);
    if (!mapping.base) throw std::bad_alloc();
    if (!ReleaseAtThreadExit()) {
        Unmap(mapping);
        throw std::bad_alloc();
    }
    threadStack = mapping;
    return threadStack;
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

void CallOnReservedStack(std::size_t bytes, void (*entry)(void*), void* context) {
    // Already on the reserved stack, whose room is the reason for switching.
    if (currentSwitch) {
        entry(context);
        return;
    }
    StackMapping& stack = ThreadStack(bytes);
    Switch current{entry, context, {}};
    ucontext_t callee{};
    if (getcontext(&callee) != 0) throw std::bad_alloc();
    callee.uc_stack.ss_sp = stack.Bottom();
    callee.uc_stack.ss_size = stack.StackBytes();
    callee.uc_link = &current.caller;
    makecontext(&callee, RunEntry, 0);

    Switch* const outer = std::exchange(currentSwitch, &current);
#ifdef TRELISCA_ASAN_FIBERS
    __sanitizer_start_switch_fiber(&current.callerFakeStack, stack.Bottom(), stack.StackBytes());
#endif
    const int switched = swapcontext(&current.caller, &callee);
#ifdef TRELISCA_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(current.callerFakeStack, nullptr, nullptr);
#endif
    currentSwitch = outer;
    if (switched != 0) throw std::bad_alloc();
}

}  // namespace trelisca
