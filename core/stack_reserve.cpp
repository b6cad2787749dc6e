#include "core/stack_reserve.h"

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define TRELISCA_HAS_RLIMIT 1
#endif

namespace trelisca {

bool SecureMainThreadStack() {
#ifdef TRELISCA_HAS_RLIMIT
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) return false;
    const auto wanted = static_cast<rlim_t>(MainThreadStackBytes);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return true;
    const bool hardAllows = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted;
    limit.rlim_cur = hardAllows ? wanted : limit.rlim_max;
    // The kernel checks the soft limit each time the main thread's stack
    // grows, so raising it now takes effect for this process.
    if (setrlimit(RLIMIT_STACK, &limit) != 0) return false;
    return hardAllows;
#else
    return true;
#endif
}

}  // namespace trelisca
