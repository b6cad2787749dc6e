/*
 * Speaks the D-Bus wire protocol over one non-blocking socket, where each wait is a poll bounded
 * by the client's deadline. Open turns the address list into endpoints, keeps the first connection
 * it gets and passes it to Handshake, which must finish before calls make sense. The typed calls
 * go through Call, which writes a request with Writer and takes messages apart with Reader until
 * the matching reply turns up. Bytes read beyond the current line or message stay in received_ for
 * the next read. Once a wait runs out, silent_ is set and Call refuses further work.
 */
#include "ui/frame/bus_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace trelisca {

namespace {

// A message larger than this is no answer to the few calls made here.
constexpr std::size_t LargestMessage = 1 << 20;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bus addresses escape bytes as %xx, in either case; a broken escape stays
// as it is.
std::string Unescape(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist before either is read, so "%2" at the end of the text is copied
        // unchanged. "%2f" gives 2 * 16 + 15 = 47, which is '/'.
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

// The value of `key` among the address's "key=value" pairs, unescaped.
std::optional<std::string> ValueOf(std::string_view pairs, std::string_view key) {
    while (!pairs.empty()) {
        const std::string_view pair = pairs.substr(0, pairs.find(','));
        // The last pair has no comma after it, so removing its size plus one would overrun the
        // view; the minimum stops at the end.
        pairs.remove_prefix(std::min(pairs.size(), pair.size() + 1));
        // The size test comes first so that pair[key.size()] is in range. Requiring '=' there
        // keeps "path" from matching "pathname=x"; "path=" does match and gives an empty string,
        // not an empty optional.
        if (pair.size() > key.size() && pair.starts_with(key) && pair[key.size()] == '=') {
            return Unescape(pair.substr(key.size() + 1));
        }
    }
    return std::nullopt;
}

struct Endpoint {
    BusAnswer kind = BusAnswer::Absent;  // Answers: a socket to try
    sockaddr_storage address{};
    socklen_t length = 0;
};

Endpoint UnixEndpoint(const std::string& name, bool abstract) {
    Endpoint endpoint;
    auto* local = reinterpret_cast<sockaddr_un*>(&endpoint.address);
    // An abstract name starts with a NUL byte in place of a file name.
    const std::size_t offset = abstract ? 1 : 0;
    // An overlong name is refused rather than cut, since a cut name would be a different socket.
    // The >= leaves room for a file name's closing NUL, which is already there because the storage
    // starts zeroed.
    if (name.empty() || offset + name.size() >= sizeof local->sun_path) return endpoint;
    local->sun_family = AF_UNIX;
    std::memcpy(local->sun_path + offset, name.data(), name.size());
    // The length of an abstract name tells the kernel where it ends, so a closing NUL would become
    // part of the name; a file name counts its NUL. With sun_path at offset 2, the file name
    // "/run/bus" gives 2 + 8 + 1 = 11 and the abstract name "bus" gives 2 + 1 + 3 = 6.
    endpoint.length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));
    endpoint.kind = BusAnswer::Answers;
    return endpoint;
}

// Where a client connects for one address. Transports a client cannot use
// (a listening directory) count as absent, as the bus library skips them.
Endpoint EndpointOf(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view transport = address.substr(0, colon);
    const std::string_view pairs = address.substr(colon + 1);
    if (transport == "unix") {
        if (const auto path = ValueOf(pairs, "path")) return UnixEndpoint(*path, false);
        if (const auto name = ValueOf(pairs, "abstract")) return UnixEndpoint(*name, true);
        if (ValueOf(pairs, "runtime") == "yes") {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            return runtime && *runtime ? UnixEndpoint(std::string(runtime) + "/bus", false) : Endpoint{};
        }
        return {};
    }
    if (transport == "tcp") {
        // Only numeric hosts: a name lookup could itself wait without limit.
        std::string host = ValueOf(pairs, "host").value_or("localhost");
        // The numeric-only lookup below would refuse the word "localhost", so it is replaced by
        // its IPv4 address first.
        if (host == "localhost") host = "127.0.0.1";
        const std::optional<std::string> port = ValueOf(pairs, "port");
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        // The port is tested first because the call dereferences it. A host name fails under
        // AI_NUMERICHOST without being looked up, and so ends as Unknown, not Absent.
        if (!port || ::getaddrinfo(host.c_str(), port->c_str(), &hints, &found) != 0 || !found) {
            Endpoint unknown;
            unknown.kind = BusAnswer::Unknown;
            return unknown;
        }
        Endpoint endpoint;
        endpoint.kind = BusAnswer::Answers;
        endpoint.length = std::min<socklen_t>(found->ai_addrlen, sizeof endpoint.address);
        std::memcpy(&endpoint.address, found->ai_addr, endpoint.length);
        ::freeaddrinfo(found);
        return endpoint;
    }
    // autolaunch:, unixexec: and the like start programs of their own.
    Endpoint unknown;
    unknown.kind = BusAnswer::Unknown;
    return unknown;
}

// The time left as a poll timeout. A deadline already past gives 0, so poll checks once and
// returns; a negative value would make it wait without limit. The upper bound keeps the value
// within an int and one wait within a minute.
int MillisecondsLeft(BusDeadline deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60000));
}

// True when poll reports anything, including an error or a hang-up, which the caller's next socket
// call then brings out. A signal restarts the wait with the time recomputed, so interruptions do
// not extend the deadline.
bool WaitFor(int descriptor, short events, BusDeadline deadline) {
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Little-endian message writing, with the alignment rules of the wire format.
class Writer {
public:
    // Pads relative to the start of this buffer, so a part built in its own Writer stays aligned
    // only if it is later placed on a suitable boundary.
    void Align(std::size_t boundary) {
        while (bytes_.size() % boundary != 0) bytes_ += '\0';
    }
    void Byte(char value) { bytes_ += value; }
    void Uint32(std::uint32_t value) {
        Align(4);
        // Lowest byte first: 0x0102 is written as 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) bytes_ += static_cast<char>((value >> shift) & 0xFF);
    }
    // Overwrites four bytes already written and does not grow the buffer, so the offset must lie
    // within it.
    void PutUint32At(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    // The length leaves out the closing NUL, though the NUL is written too.
    void String(std::string_view text) {
        Uint32(static_cast<std::uint32_t>(text.size()));
        bytes_ += text;
        bytes_ += '\0';
    }
    // Unlike a string, a signature has a one-byte length and needs no alignment, so it can hold at
    // most 255 characters.
    void Signature(std::string_view text) {
        Byte(static_cast<char>(text.size()));
        bytes_ += text;
        bytes_ += '\0';
    }
    // One header field: a struct of its code and a variant.
    void Field(char code, char type, std::string_view value) {
        Align(8);
        Byte(code);
        Signature(std::string_view(&type, 1));
        // Object paths ('o') are encoded just like strings ('s'), so a signature is the one type
        // that needs its own branch.
        if (type == 'g') {
            Signature(value);
        } else {
            String(value);
        }
    }
    std::size_t Size() const { return bytes_.size(); }
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
};

std::string MethodCall(std::uint32_t serial, const char* destination, const char* path, const char* interface,
                       const char* member, std::string_view argument, std::string_view secondArgument) {
    Writer body;
    std::string signature;
    for (const std::string_view value : {argument, secondArgument}) {
        // The first empty argument ends the list, so a second argument after an empty first one is
        // not sent. Two filled ones give the signature "ss"; none gives an empty body and no
        // signature field.
        if (value.empty()) break;
        body.String(value);
        signature += 's';
    }
    Writer message;
    message.Byte('l');
    message.Byte(1);    // a method call
    message.Byte(0x2);  // NO_AUTO_START: asking must start no service
    message.Byte(1);    // protocol version
    message.Uint32(static_cast<std::uint32_t>(body.Size()));
    message.Uint32(serial);
    message.Uint32(0);  // the length of the header fields, set below
    // This is 16: four single bytes and three 32-bit numbers, the last of which, at offset 12, is
    // filled in once the fields are written.
    const std::size_t fieldsStart = message.Size();
    message.Field(1, 'o', path);
    message.Field(2, 's', interface);
    message.Field(3, 's', member);
    message.Field(6, 's', destination);
    if (!signature.empty()) message.Field(8, 'g', signature);
    // Measured before the padding below, because the protocol leaves that padding out of the field
    // length.
    message.PutUint32At(12, static_cast<std::uint32_t>(message.Size() - fieldsStart));
    // The body must start on a multiple of 8; this also keeps the alignment it was given in its
    // own buffer.
    message.Align(8);
    return message.Bytes() + body.Bytes();
}

// Reading one message in either byte order, every offset checked.
class Reader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader and stay unchanged while it
    // is used.
    Reader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}
    bool Align(std::size_t boundary) {
        // Rounds up to the next multiple: position 13 with boundary 8 becomes 16, while 16 stays
        // 16.
        position_ = (position_ + boundary - 1) / boundary * boundary;
        return position_ <= bytes_.size();
    }
    std::optional<std::uint32_t> Uint32() {
        if (!Align(4) || position_ + 4 > bytes_.size()) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes_[position_ + static_cast<std::size_t>(i)]);
            value |= std::uint32_t{byte} << (bigEndian_ ? 8 * (3 - i) : 8 * i);
        }
        position_ += 4;
        return value;
    }
    std::optional<char> Byte() {
        if (position_ >= bytes_.size()) return std::nullopt;
        return bytes_[position_++];
    }
    std::optional<std::string_view> Text(std::size_t length) {
        // The extra one is the closing NUL, which must be present and is stepped over, but is not
        // part of the result.
        if (position_ + length + 1 > bytes_.size()) return std::nullopt;
        const std::string_view text = bytes_.substr(position_, length);
        position_ += length + 1;
        return text;
    }
    std::optional<std::string_view> String() {
        const std::optional<std::uint32_t> length = Uint32();
        return length ? Text(*length) : std::nullopt;
    }
    std::optional<std::string_view> Signature() {
        const std::optional<char> length = Byte();
        // The length goes through an unsigned type because a plain char may be signed and would
        // turn 128 and above negative.
        return length ? Text(static_cast<std::uint8_t>(*length)) : std::nullopt;
    }
    std::size_t Position() const { return position_; }
    void Seek(std::size_t position) { position_ = position; }

private:
    std::string_view bytes_;
    bool bigEndian_;
    std::size_t position_ = 0;
};

std::string HexOf(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : text) {
        hex += digits[static_cast<std::uint8_t>(c) >> 4];
        hex += digits[static_cast<std::uint8_t>(c) & 0xF];
    }
    return hex;
}

}  // namespace

// One answer, held as copies so that it outlives the receive buffer. The body keeps the byte order
// of its message, which is needed to read its numbers.
struct BusClient::Reply {
    bool error = false;
    std::string signature;
    std::string body;
    bool bigEndian = false;
};

BusClient::~BusClient() {
    if (socket_ >= 0) ::close(socket_);
}

BusAnswer BusClient::Open(std::string_view addresses) {
    while (!addresses.empty()) {
        const std::string_view address = addresses.substr(0, addresses.find(';'));
        addresses.remove_prefix(std::min(addresses.size(), address.size() + 1));
        const Endpoint endpoint = EndpointOf(address);
        // An address that cannot be checked ends the search: the outcome of a later one would not
        // tell what happens at this one.
        if (endpoint.kind == BusAnswer::Unknown) return BusAnswer::Unknown;
        if (endpoint.kind == BusAnswer::Absent) continue;
        // Non-blocking, so that connect, send and recv return at once and the waiting is left to
        // WaitFor with its deadline.
        const int descriptor = ::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (descriptor < 0) return BusAnswer::Unknown;
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) == 0) {
            socket_ = descriptor;
        } else if (errno == EINPROGRESS) {
            // A network connection under way: it has the time left.
            int failure = 0;
            socklen_t size = sizeof failure;
            if (!WaitFor(descriptor, POLLOUT, deadline_)) {
                ::close(descriptor);
                silent_ = true;
                return BusAnswer::Silent;
            }
            // Writability only says that the attempt is over; SO_ERROR tells whether it succeeded.
            // On failure socket_ stays -1 and the next address is tried.
            if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0) {
                socket_ = descriptor;
            } else {
                ::close(descriptor);
            }
        } else if (errno == EAGAIN) {
            // Its queue of connections not taken is full: it takes none, and
            // the bus library's blocking connect would wait for room.
            ::close(descriptor);
            silent_ = true;
            return BusAnswer::Silent;
        } else {
            ::close(descriptor);
        }
        if (socket_ >= 0) return Handshake();
    }
    return BusAnswer::Absent;
}

BusAnswer BusClient::Handshake() {
    // The protocol wants a NUL byte before the first command; it is built separately because a
    // literal starting with one would convert to an empty string. The user id is sent as the hex
    // of its decimal digits: 1000 becomes "31303030".
    const std::string line = std::string(1, '\0') + "AUTH EXTERNAL " + HexOf(std::to_string(::geteuid())) + "\r\n";
    if (!Send(line)) return BusAnswer::Answers;  // closed at once: the library fails as quickly
    std::size_t end;
    while ((end = received_.find("\r\n")) == std::string::npos) {
        if (!ReadMore()) return silent_ ? BusAnswer::Silent : BusAnswer::Answers;
    }
    const bool accepted = received_.starts_with("OK ");
    // Removes just the answer line; anything received after it stays for the message reader.
    received_.erase(0, end + 2);
    // Refused in words: the library tries its other ways or fails, at once.
    if (!accepted) return BusAnswer::Answers;
    if (!Send("BEGIN\r\n")) return BusAnswer::Answers;
    // The bus expects Hello before any other call. Its result is dropped, since what counts here
    // is whether a reply came in time, which silent_ records.
    Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", {}, {});
    return silent_ ? BusAnswer::Silent : BusAnswer::Answers;
}

// Sends everything, in pieces if the socket takes only part. False with silent_ set means the time
// ran out; false without it means the connection failed. MSG_NOSIGNAL turns a closed peer into an
// error instead of a SIGPIPE that would end the process.
bool BusClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(socket_, POLLOUT, deadline_)) {
                silent_ = true;
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool BusClient::ReadMore() {
    if (received_.size() > LargestMessage) return false;
    if (!WaitFor(socket_, POLLIN, deadline_)) {
        silent_ = true;
        return false;
    }
    char buffer[4096];
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    // True asks the caller to check its condition again and does not promise new bytes: a read
    // that was interrupted or found nothing also counts. Zero bytes mean the peer has closed,
    // which is false without silent_.
    if (got <= 0) return got < 0 && (errno == EAGAIN || errno == EINTR);
    received_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

std::optional<BusClient::Reply> BusClient::Call(const char* destination, const char* path, const char* interface,
                                                const char* member, std::string_view argument,
                                                std::string_view secondArgument) {
    if (socket_ < 0 || silent_) return std::nullopt;
    // Incremented before use, so serials start at 1; the protocol does not allow 0.
    const std::uint32_t serial = ++serial_;
    if (!Send(MethodCall(serial, destination, path, interface, member, argument, secondArgument))) return std::nullopt;
    for (;;) {
        // The fixed part of a header: byte order, type, flags, version, body
        // length, serial, header fields length.
        while (received_.size() < 16) {
            if (!ReadMore()) return std::nullopt;
        }
        const bool bigEndian = received_[0] == 'B';
        Reader fixed(received_, bigEndian);
        fixed.Seek(4);
        // The three numbers sit at offsets 4, 8 and 12 of the 16 bytes already received, so none
        // of these reads can come back empty. The middle one is the sender's own serial and is
        // skipped.
        const std::uint32_t bodyLength = *fixed.Uint32();
        fixed.Uint32();
        const std::uint32_t fieldsLength = *fixed.Uint32();
        // The body starts at the next multiple of 8 after the fields: with 61 bytes of fields, 77
        // rounds up to 80.
        const std::size_t bodyStart = (16 + std::size_t{fieldsLength} + 7) / 8 * 8;
        if (bodyLength > LargestMessage || fieldsLength > LargestMessage) return std::nullopt;
        const std::size_t total = bodyStart + bodyLength;
        while (received_.size() < total) {
            if (!ReadMore()) return std::nullopt;
        }
        // Copied out before the erase, since the reader below views these bytes. Starting at
        // offset 0 also keeps the alignment counted from the start of the message.
        const std::string message = received_.substr(0, total);
        received_.erase(0, total);

        const char type = message[1];
        Reader fields(message, bigEndian);
        fields.Seek(16);
        std::optional<std::uint32_t> replySerial;
        std::string signature;
        while (fields.Position() < 16 + fieldsLength) {
            fields.Align(8);
            const std::optional<char> code = fields.Byte();
            const std::optional<std::string_view> fieldType = fields.Signature();
            if (!code || !fieldType || fieldType->size() != 1) return std::nullopt;
            switch ((*fieldType)[0]) {
            case 'u': {
                const std::optional<std::uint32_t> value = fields.Uint32();
                if (!value) return std::nullopt;
                // Field 5 holds the serial of the call being answered; field 8, further down,
                // holds the signature of the body.
                if (*code == 5) replySerial = value;
                break;
            }
            case 's':
            case 'o':
                // Read just to move past the value; its text is not needed.
                if (!fields.String()) return std::nullopt;
                break;
            case 'g': {
                const std::optional<std::string_view> value = fields.Signature();
                if (!value) return std::nullopt;
                if (*code == 8) signature = *value;
                break;
            }
            // A value of another type has a length this reader cannot work out, so the next field
            // cannot be found and the call is given up.
            default: return std::nullopt;
            }
        }
        // Method return (2) or error (3) for this call; signals and the rest
        // are passed over.
        if ((type == 2 || type == 3) && replySerial == serial) {
            return Reply{type == 3, signature, message.substr(bodyStart), bigEndian};
        }
    }
}

std::optional<std::string> BusClient::CallForString(const char* destination, const char* path, const char* interface,
                                                    const char* member, std::string_view argument) {
    const std::optional<Reply> reply = Call(destination, path, interface, member, argument, {});
    // The signature must be exactly one string, so an answer with further values after it is
    // refused too.
    if (!reply || reply->error || reply->signature != "s") return std::nullopt;
    Reader body(reply->body, reply->bigEndian);
    const std::optional<std::string_view> text = body.String();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<bool> BusClient::CallForBoolean(const char* destination, const char* path, const char* interface,
                                              const char* member, std::string_view argument,
                                              std::string_view secondArgument) {
    const std::optional<Reply> reply = Call(destination, path, interface, member, argument, secondArgument);
    if (!reply || reply->error) return std::nullopt;
    Reader body(reply->body, reply->bigEndian);
    // A variant's body opens with its own signature, 01 'b' 00; Uint32 then skips one padding byte
    // to offset 4, where the value starts.
    if (reply->signature == "v") {
        const std::optional<std::string_view> inner = body.Signature();
        if (!inner || *inner != "b") return std::nullopt;
    } else if (reply->signature != "b") {
        return std::nullopt;
    }
    // A boolean takes four bytes on the wire. An empty result means no usable answer, so callers
    // can tell it from false.
    const std::optional<std::uint32_t> value = body.Uint32();
    return value ? std::optional<bool>(*value != 0) : std::nullopt;
}

}  // namespace trelisca
