// Loaded with LD_PRELOAD: makes one allocation fail, the Nth, and records
// where it was made. The C allocation functions are replaced (operator new,
// in every form, calls them and so fails too) and forward to the C library's
// own allocator.
//
//   TRELISCA_FAIL_ALLOCATION=N         fail the Nth allocation of the
//                                      process, on any thread (0 or unset:
//                                      fail none); those made before this
//                                      library's start, the first hundred or
//                                      so, are counted but cannot fail
//   TRELISCA_FAIL_ALLOCATION_REPORT=f  append one line to f when it fails
//
// A program that wants to fail an allocation of one step of its own, rather
// than of its start-up, calls trelisca_fail_allocation_after(n) found with
// dlsym (declared in fail_allocation.h).
//
// The report line: "failed <N> <thread> <origin> <frames>", where thread is
// "main" or "other", origin is "program" when the allocation was asked for by
// the executable's own code and otherwise the file name of the library that
// asked for it, and frames lists "module+offset" from the allocation outwards.
// The origin skips the allocator's own layers (this library, the C library,
// the C++ runtime and its unwinder) and the toolkit's string and array
// storage, which the program's code calls directly. A signal that ends the
// process adds "signal <number> <thread> <origin> <frames>" for where it
// landed, and each catch handler entered after the failure "caught ...".
#include "tests/alloc/fail_allocation.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {

std::atomic<long> counted{0};
std::atomic<long> failAt{0};
std::atomic<bool> failed{false};
std::atomic<bool> paused{false};
int reportFile = -1;
thread_local bool reporting = false;

constexpr int MaximumFrames = 48;

// Appends to a fixed buffer: nothing here may allocate.
struct Line {
    char text[4096];
    std::size_t length = 0;

    void Add(const char* part) {
        while (*part && length + 1 < sizeof text) text[length++] = *part++;
    }
    void AddNumber(unsigned long value, unsigned base) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value);
        while (count && length + 1 < sizeof text) text[length++] = digits[--count];
    }
};

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The allocator's layers and the toolkit's containers: frames that say
// nothing about who wanted the memory.
bool IsAllocatorLayer(const Dl_info& info) {
    const char* module = BaseName(info.dli_fname ? info.dli_fname : "");
    if (StartsWith(module, "libtrelisca_fail_allocation") || StartsWith(module, "libc.so") ||
        StartsWith(module, "libstdc++.so") || StartsWith(module, "libgcc_s.so")) {
        return true;
    }
    if (!StartsWith(module, "libQt6Core.so") || !info.dli_sname) return false;
    for (const char* container :
         {"_ZN10QArrayData", "_ZN7QString", "_ZNK7QString", "_ZN10QByteArray", "_ZNK10QByteArray", "_ZN9QtPrivate"}) {
        if (StartsWith(info.dli_sname, container)) return true;
    }
    return false;
}

// The executable's load address, as dladdr reports it for its frames.
std::uintptr_t executableBase = 0;

int FindExecutableBase(dl_phdr_info* info, std::size_t, void*) {
    // The executable is the first object listed: its lowest segment.
    std::uintptr_t lowest = UINTPTR_MAX;
    for (int index = 0; index < info->dlpi_phnum; ++index) {
        if (info->dlpi_phdr[index].p_type == PT_LOAD && info->dlpi_phdr[index].p_vaddr < lowest) {
            lowest = info->dlpi_phdr[index].p_vaddr;
        }
    }
    executableBase = info->dlpi_addr + (lowest == UINTPTR_MAX ? 0 : lowest);
    return 1;
}

bool IsExecutable(const Dl_info& info) { return reinterpret_cast<std::uintptr_t>(info.dli_fbase) == executableBase; }

// Writes "<what> <number> <thread> <origin> <frames>" for the calling code.
void Report(const char* what, long number) {
    if (reportFile < 0) return;
    void* frames[MaximumFrames];
    const int depth = backtrace(frames, MaximumFrames);
    Line line;
    line.Add(what);
    line.Add(" ");
    line.AddNumber(static_cast<unsigned long>(number), 10);
    line.Add(syscall(SYS_gettid) == getpid() ? " main " : " other ");
    const char* origin = nullptr;
    Line list;
    for (int index = 1; index < depth; ++index) {
        Dl_info info{};
        const bool known = dladdr(frames[index], &info) != 0 && info.dli_fname;
        const bool executable = known && IsExecutable(info);
        const char* module = !known ? "?" : executable ? "program" : BaseName(info.dli_fname);
        if (!origin && known && !IsAllocatorLayer(info)) origin = module;
        list.Add(" ");
        list.Add(module);
        list.Add("+");
        list.AddNumber(
            reinterpret_cast<std::uintptr_t>(frames[index]) - reinterpret_cast<std::uintptr_t>(info.dli_fbase), 16);
    }
    line.Add(origin ? origin : "?");
    list.text[list.length] = '\0';
    line.Add(list.text);
    line.Add("\n");
    [[maybe_unused]] const ssize_t written = write(reportFile, line.text, line.length);
}

// Counts one allocation; true when it is the one to fail.
bool FailThisOne() {
    if (reporting || paused.load(std::memory_order_relaxed)) return false;
    const long number = counted.fetch_add(1, std::memory_order_relaxed) + 1;
    long target = failAt.load(std::memory_order_relaxed);
    if (target == 0 || number != target || !failAt.compare_exchange_strong(target, 0)) return false;
    failed.store(true);
    reporting = true;
    Report("failed", number);
    reporting = false;
    errno = ENOMEM;
    return true;
}

using BeginCatch = void* (*)(void*) noexcept;
BeginCatch beginCatch = nullptr;
std::atomic<int> catchesReported{0};
constexpr int MaximumCatchesReported = 8;

// Where a signal that ends the process lands, for the sweep to tell a crash
// in the program's own code from one in a library's; then the signal does
// what it would have done.
void ReportSignal(int number) {
    reporting = true;
    Report("signal", number);
    signal(number, SIG_DFL);
    raise(number);
}

__attribute__((constructor)) void Start() {
    reporting = true;
    // The first backtrace loads the unwinder, allocating: done here, before
    // any allocation can be failed.
    void* frames[2];
    backtrace(frames, 2);
    dl_iterate_phdr(FindExecutableBase, nullptr);
    beginCatch = reinterpret_cast<BeginCatch>(dlsym(RTLD_NEXT, "__cxa_begin_catch"));
    if (const char* path = std::getenv("TRELISCA_FAIL_ALLOCATION_REPORT")) {
        reportFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        for (const int number : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP}) signal(number, ReportSignal);
    }
    if (const char* number = std::getenv("TRELISCA_FAIL_ALLOCATION")) {
        failAt.store(std::strtol(number, nullptr, 10));
    }
    reporting = false;
}

}  // namespace

extern "C" {

void trelisca_fail_allocation_after(long number) {
    failed.store(false);
    catchesReported.store(0);
    failAt.store(number > 0 ? counted.load() + number : 0);
}

long trelisca_allocations_counted() { return counted.load(); }

int trelisca_allocation_failed() { return failed.load() ? 1 : 0; }

void trelisca_pause_allocation_counting(int pause) { paused.store(pause != 0); }

// Every catch handler entered after the failure, up to a few: "caught <N>
// <thread> <origin> <frames>", origin naming the code that holds the handler.
// The sweep reads from it whether the program took the error in hand.
void* __cxa_begin_catch(void* exception) noexcept {
    if (failed.load(std::memory_order_relaxed) && !reporting && catchesReported.fetch_add(1) < MaximumCatchesReported) {
        reporting = true;
        Report("caught", catchesReported.load());
        reporting = false;
    }
    return beginCatch(exception);
}

void* malloc(std::size_t size) { return FailThisOne() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) { return FailThisOne() ? nullptr : __libc_calloc(count, size); }

void* realloc(void* pointer, std::size_t size) {
    // A shrink to nothing frees; only a request for memory can fail.
    if (pointer && size == 0) return __libc_realloc(pointer, size);
    return FailThisOne() ? nullptr : __libc_realloc(pointer, size);
}

void* reallocarray(void* pointer, std::size_t count, std::size_t size) {
    if (size && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, count * size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return FailThisOne() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    if (FailThisOne()) return ENOMEM;
    void* memory = __libc_memalign(alignment, size);
    if (!memory) return ENOMEM;
    *result = memory;
    return 0;
}

void* valloc(std::size_t size) {
    return FailThisOne() ? nullptr : __libc_memalign(static_cast<std::size_t>(getpagesize()), size);
}

}  // extern "C"
