// Just enough of a message bus client to tell whether a bus answers, with a
// time limit on every step: connect, authenticate, say Hello, and make a
// method call or two. The toolkit's own bus library waits without a limit.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace trelisca {

using BusDeadline = std::chrono::steady_clock::time_point;

// What became of a try to reach a bus.
enum class BusAnswer {
    Answers,  // it went through the handshake, or refused it in words
    Absent,   // nothing takes the connection: the bus library fails at once
    Silent,   // it takes the connection, then lets the time pass
    Unknown,  // named in a way this client cannot check (a host name, a program)
};

class BusClient {
public:
    explicit BusClient(BusDeadline deadline) : deadline_(deadline) {}
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    // Goes through `addresses` (";"-separated) as the bus library does: the
    // first that takes a connection is the bus, and it gets the whole
    // handshake (AUTH, then a Hello round trip).
    BusAnswer Open(std::string_view addresses);

    // Calls a method that takes at most one string and returns one string
    // or boolean (plain or as a variant). Empty when the bus is not open,
    // answers with an error or something else, or is silent; IsSilent()
    // tells the last apart.
    std::optional<std::string> CallForString(const char* destination, const char* path, const char* interface,
                                             const char* member, std::string_view argument = {});
    std::optional<bool> CallForBoolean(const char* destination, const char* path, const char* interface,
                                       const char* member, std::string_view argument = {},
                                       std::string_view secondArgument = {});

    bool IsSilent() const { return silent_; }

private:
    struct Reply;
    BusAnswer Handshake();
    std::optional<Reply> Call(const char* destination, const char* path, const char* interface, const char* member,
                              std::string_view argument, std::string_view secondArgument);
    bool Send(std::string_view bytes);
    bool ReadMore();

    BusDeadline deadline_;
    int socket_ = -1;
    unsigned serial_ = 0;
    bool silent_ = false;
    std::string received_;
};

}  // namespace trelisca
