#include "ui/frame/wayland_display_check.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ui/frame/executable_path.h"

namespace trelisca {

namespace {

// The display's own name when WAYLAND_DISPLAY is not set.
constexpr char DefaultDisplayName[] = "wayland-0";

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether the toolkit will try Wayland before anything else: its platform
// order puts Wayland first whenever a Wayland session is named.
bool WaylandComesFirst() {
    const std::string_view platform = Variable("QT_QPA_PLATFORM");
    if (!platform.empty()) return platform.starts_with("wayland");
    return !Variable("WAYLAND_DISPLAY").empty() || Variable("XDG_SESSION_TYPE") == "wayland";
}

// Whether the toolkit goes on to X11 when Wayland cannot be reached.
bool FallsBackToX11() {
    const std::string_view platform = Variable("QT_QPA_PLATFORM");
    return !Variable("DISPLAY").empty() && (platform.empty() || platform.find("xcb") != std::string_view::npos);
}

[[noreturn]] void EndWith(const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", ExecutableFileName().toLocal8Bit().constData(), reason.c_str());
    std::exit(1);
}

// The display cannot be reached: the end, unless the toolkit would go on to
// X11, where it then goes at once (it would try the display first and warn
// twice on the way).
void Unreachable(const std::string& reason) {
    if (!FallsBackToX11()) EndWith(reason);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

bool WaitForAnswer(int descriptor, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{descriptor, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Asks the display for a round trip (wl_display.sync), which any compositor
// answers at once; true once it says anything or hangs up.
bool Answers(int descriptor) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(WaylandDisplayAnswerMilliseconds);
    // The wire format: the object (the display is object 1), the message's
    // size in bytes over its request number (sync is 0), then the new
    // callback's id; every word in the machine's own byte order.
    const std::uint32_t sync[] = {1, 12u << 16, 2};
    if (::send(descriptor, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync)) return true;
    return WaitForAnswer(descriptor, deadline);
}

}  // namespace

void EndUnlessWaylandDisplayAnswers() {
    // A connection handed over by the launcher is already made.
    if (!Variable("WAYLAND_SOCKET").empty() || !WaylandComesFirst()) return;
    std::string name(Variable("WAYLAND_DISPLAY"));
    if (name.empty()) name = DefaultDisplayName;
    std::string path = name;
    if (!name.starts_with('/')) {
        const std::string_view runtime = Variable("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return Unreachable("cannot connect to the Wayland display " + name + ": XDG_RUNTIME_DIR is not set");
        }
        path = std::string(runtime) + "/" + name;
    }
    const std::string display = "the Wayland display " + name + (path == name ? "" : " (" + path + ")");

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return Unreachable("cannot connect to " + display + ": the socket's name is too long");
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(descriptor);
        // A full queue of connections not taken: the display takes none.
        if (error == EAGAIN) EndWith(display + " does not take connections");
        return Unreachable("cannot connect to " + display + ": " + std::strerror(error));
    }
    const bool answers = Answers(descriptor);
    ::close(descriptor);
    if (!answers) {
        EndWith(display + " does not answer within " + std::to_string(WaylandDisplayAnswerMilliseconds / 1000) + " s");
    }
}

}  // namespace trelisca
