#include "ui/frame/session_bus_check.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "ui/frame/executable_path.h"

namespace trelisca {

namespace {

constexpr char AddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of no known transport: the toolkit's bus library fails on it at
// once, and the toolkit goes on without a bus.
constexpr char NoBusAddress[] = "disabled:";

struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bus addresses escape bytes as %xx; a broken escape stays as it is.
std::string Unescape(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            result += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The socket of the first address, if it is "unix:path=..." or
// "unix:abstract=...".
std::optional<SocketAddress> LocalSocketOf(std::string_view addresses) {
    std::string_view first = addresses.substr(0, addresses.find(';'));
    if (!first.starts_with("unix:")) return std::nullopt;
    first.remove_prefix(5);
    while (!first.empty()) {
        const std::string_view pair = first.substr(0, first.find(','));
        first.remove_prefix(std::min(first.size(), pair.size() + 1));
        const bool isPath = pair.starts_with("path=");
        if (!isPath && !pair.starts_with("abstract=")) continue;
        const std::string name = Unescape(pair.substr(pair.find('=') + 1));
        SocketAddress socket;
        socket.address.sun_family = AF_UNIX;
        // An abstract name starts with a NUL byte instead of a file name.
        const std::size_t offset = isPath ? 0 : 1;
        if (name.empty() || offset + name.size() >= sizeof socket.address.sun_path) return std::nullopt;
        std::memcpy(socket.address.sun_path + offset, name.data(), name.size());
        socket.length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() + (isPath ? 1 : 0));
        return socket;
    }
    return std::nullopt;
}

bool WaitFor(int descriptor, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// False only for a bus that takes the connection but lets the time pass
// without a word.
bool Answers(const SocketAddress& bus) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SessionBusAnswerMilliseconds);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return true;
    bool answers = true;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&bus.address), bus.length) == 0) {
        // A real bus answers any first line of the handshake at once, here
        // with the mechanisms it offers.
        static constexpr char firstLine[] = "\0AUTH\r\n";
        const bool sent = ::send(descriptor, firstLine, sizeof firstLine - 1, MSG_NOSIGNAL) > 0;
        answers = !sent || WaitFor(descriptor, POLLIN, deadline);
    } else if (errno == EAGAIN) {
        // Its queue of connections not taken is full: it takes none.
        answers = false;
    }
    ::close(descriptor);
    return answers;
}

}  // namespace

void StepAroundUnresponsiveSessionBus() {
    const char* addresses = std::getenv(AddressVariable);
    if (!addresses) return;
    const std::optional<SocketAddress> bus = LocalSocketOf(addresses);
    if (!bus || Answers(*bus)) return;
    std::fprintf(stderr, "%s: the session bus at %s does not answer; going on without it\n",
                 ExecutableFileName().toLocal8Bit().constData(), addresses);
    ::setenv(AddressVariable, NoBusAddress, 1);
}

}  // namespace trelisca
