#include "ui/frame/session_bus_check.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <QDBusConnection>

#include "ui/frame/bus_client.h"
#include "ui/frame/executable_path.h"
#include "ui/frame/x_bus_addresses.h"

namespace trelisca {

namespace {

constexpr char SessionVariable[] = "DBUS_SESSION_BUS_ADDRESS";
constexpr char AccessibilityVariable[] = "AT_SPI_BUS_ADDRESS";
// An address of no known transport: the toolkit's bus library fails on it at
// once, and the toolkit goes on without that bus.
constexpr char NoBusAddress[] = "disabled:";

constexpr char AccessibilityService[] = "org.a11y.Bus";
constexpr char AccessibilityPath[] = "/org/a11y/bus";

BusDeadline NextDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(SessionBusAnswerMilliseconds);
}

// Escapes every byte of a path but the plain ones, as bus addresses do.
std::string EscapedPath(const std::string& path) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string escaped;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("-_/.\\*", c)) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0xF];
        }
    }
    return escaped;
}

// The bus library's default session bus: $XDG_RUNTIME_DIR/bus where it is a
// socket of this user's.
std::optional<std::string> RuntimeBusAddress() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return std::nullopt;
    const std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != ::getuid()) {
        return std::nullopt;
    }
    return "unix:path=" + EscapedPath(path);
}

// The toolkit reads the X root window only on its X11 platform.
bool OnX11Platform() {
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return display && *display && (!platform || !*platform || std::strncmp(platform, "xcb", 3) == 0);
}

void SayLeftOut(const char* bus, const std::string& address) {
    std::fprintf(stderr, "%s: the %s at %s does not answer; going on without it\n",
                 ExecutableFileName().toLocal8Bit().constData(), bus, address.c_str());
}

// True when the accessibility bus at `address` answers in time.
bool AccessibilityBusAnswers(const std::string& address) {
    BusClient bus(NextDeadline());
    return bus.Open(address) != BusAnswer::Silent;
}

// Whether the toolkit's bridge would ask the launcher for the bus: only
// where accessibility is on.
std::optional<bool> LauncherSaysOn(BusClient& session) {
    if (std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) return true;
    for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) {
        const std::optional<bool> on =
            session.CallForBoolean(AccessibilityService, AccessibilityPath, "org.freedesktop.DBus.Properties", "Get",
                                   "org.a11y.Status", property);
        if (session.IsSilent()) return std::nullopt;
        if (on.value_or(false)) return true;
    }
    return false;
}

void CheckAccessibilityBus(BusClient* session, const std::optional<std::string>& xAddress) {
    if (const char* address = std::getenv(AccessibilityVariable); address && *address) {
        // Named here, it is the only one the toolkit uses.
        if (!AccessibilityBusAnswers(address)) {
            SayLeftOut("accessibility bus", address);
            ::setenv(AccessibilityVariable, NoBusAddress, 1);
        }
        return;
    }
    std::optional<std::string> good;
    std::optional<std::string> silent;
    if (session) {
        const std::optional<bool> registered =
            session->CallForBoolean("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "NameHasOwner", AccessibilityService);
        const std::optional<bool> on = registered.value_or(false) ? LauncherSaysOn(*session) : false;
        if (on.value_or(false)) {
            const std::optional<std::string> address =
                session->CallForString(AccessibilityService, AccessibilityPath, AccessibilityService, "GetAddress");
            if (address && !address->empty()) {
                (AccessibilityBusAnswers(*address) ? good : silent) = *address;
            }
        }
        if (session->IsSilent()) silent = "the address its launcher gives";
    }
    if (xAddress && !xAddress->empty()) {
        (AccessibilityBusAnswers(*xAddress) ? good : silent) = *xAddress;
    }
    if (silent) {
        SayLeftOut("accessibility bus", *silent);
        // Named in the variable, an answering bus is the only one used.
        ::setenv(AccessibilityVariable, good ? good->c_str() : NoBusAddress, 1);
    }
}

}  // namespace

void StepAroundUnresponsiveSessionBus() {
    const bool onX11 = OnX11Platform();
    const XBusAddresses xAddresses = onX11 ? ReadXBusAddresses() : XBusAddresses{};

    std::optional<std::string> sessionAddress;
    if (const char* named = std::getenv(SessionVariable)) {
        sessionAddress = named;
    } else if ((sessionAddress = RuntimeBusAddress())) {
    } else if (onX11) {
        sessionAddress = xAddresses.session;
    }
    BusClient session(NextDeadline());
    const BusAnswer answer = sessionAddress ? session.Open(*sessionAddress) : BusAnswer::Absent;
    if (answer == BusAnswer::Silent) {
        SayLeftOut("session bus", *sessionAddress);
        ::setenv(SessionVariable, NoBusAddress, 1);
    }
    CheckAccessibilityBus(answer == BusAnswer::Answers ? &session : nullptr, xAddresses.accessibility);
}

void StartToolkitBusThread() {
    // A thread made and joined here leaves the room for the toolkit's.
    pthread_t probe;
    if (pthread_create(
            &probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr) != 0) {
        std::fprintf(stderr, "%s: no thread can be started for the message buses; ending\n",
                     ExecutableFileName().toLocal8Bit().constData());
        std::fflush(stderr);
        _exit(1);
    }
    pthread_join(probe, nullptr);
    // Any first use starts the toolkit's bus thread; an address of no known
    // transport fails at once without a bus.
    const QString name = QStringLiteral("trelisca-bus-thread");
    QDBusConnection::connectToBus(QString::fromLatin1(NoBusAddress), name);
    QDBusConnection::disconnectFromBus(name);
}

}  // namespace trelisca
