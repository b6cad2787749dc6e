#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <random>
#include <thread>

#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/frame/frame_test_main.h"
#include "ui/frame/bus_client.h"

using namespace trelisca;

namespace {

// A bus of the test's own: takes one connection, reads the first line of the
// handshake, answers `afterAuth`, then reads on without a word until the
// client leaves (or closes at once with `closeAfter`).
class ScriptedBus {
public:
    ScriptedBus(const QByteArray& path, QByteArray afterAuth, bool closeAfter) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(socket_, 1);
        server_ = std::thread([this, afterAuth = std::move(afterAuth), closeAfter] {
            const int client = ::accept(socket_, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            if (::recv(client, buffer, sizeof buffer, 0) > 0) {
                [[maybe_unused]] const ssize_t sent =
                    ::send(client, afterAuth.constData(), static_cast<std::size_t>(afterAuth.size()), MSG_NOSIGNAL);
            }
            if (!closeAfter) {
                while (::recv(client, buffer, sizeof buffer, 0) > 0) {
                }
            }
            ::close(client);
        });
    }
    ~ScriptedBus() {
        ::shutdown(socket_, SHUT_RDWR);
        server_.join();
        ::close(socket_);
    }
    ScriptedBus(const ScriptedBus&) = delete;
    ScriptedBus& operator=(const ScriptedBus&) = delete;

private:
    int socket_ = -1;
    std::thread server_;
};

// A method return for serial 1 with one string, in either byte order.
QByteArray HelloReply(bool bigEndian) {
    auto word = [bigEndian](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) bytes[bigEndian ? 3 - i : i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    QByteArray message;
    message += bigEndian ? 'B' : 'l';
    message += '\2';
    message += '\0';
    message += '\1';
    message += word(8);                                            // body length
    message += word(1);                                            // serial
    message += word(15);                                           // header fields length
    message += QByteArray("\5\1u\0", 4) + word(1);                 // REPLY_SERIAL 1
    message += QByteArray("\10\1g\0\1s\0", 7) + QByteArray(1, 0);  // SIGNATURE "s", padding
    message += word(3) + QByteArray("x.1\0", 4);
    return message;
}

const QByteArray Ok = "OK 0123456789abcdef0123456789abcdef\r\n";

}  // namespace

Q_DECLARE_METATYPE(BusAnswer)

// The client's whole handshake against buses that answer well, badly or not
// at all: it tells them apart in time and never reads past what it got.
class BusClientTest : public QObject {
    Q_OBJECT
private slots:
    void tellsAnsweringFromSilentBuses_data() {
        QTest::addColumn<QByteArray>("afterAuth");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<BusAnswer>("answer");
        QTest::newRow("Hello answered") << Ok + HelloReply(false) << false << BusAnswer::Answers;
        QTest::newRow("Hello answered in big-endian order") << Ok + HelloReply(true) << false << BusAnswer::Answers;
        QTest::newRow("authentication refused in words")
            << QByteArray("REJECTED EXTERNAL\r\n") << false << BusAnswer::Answers;
        QTest::newRow("closed after the first line") << Ok << true << BusAnswer::Answers;
        QTest::newRow("OK, then nothing") << Ok << false << BusAnswer::Silent;
        QTest::newRow("half a first line, then nothing") << QByteArray("OK 0123") << false << BusAnswer::Silent;
        QTest::newRow("a header promising 1 GiB")
            << Ok + QByteArray("l\2\0\1", 4) + QByteArray("\0\0\0\x40", 4) + QByteArray(8, '\0') << false
            << BusAnswer::Answers;
        QTest::newRow("a truncated header, then nothing")
            << Ok + HelloReply(false).left(20) << false << BusAnswer::Silent;
        std::mt19937 random(18);
        for (int row = 0; row < 8; ++row) {
            QByteArray garbage(16 + static_cast<int>(random() % 200), '\0');
            for (char& byte : garbage) byte = static_cast<char>(random());
            garbage[0] = row % 2 ? 'B' : 'l';
            // Whatever the bytes say, the client ends in time without reading
            // past them; whether it calls that an answer depends on them.
            QTest::addRow("random message %d", row) << Ok + garbage << true << BusAnswer::Answers;
        }
    }
    void tellsAnsweringFromSilentBuses() {
        QFETCH(QByteArray, afterAuth);
        QFETCH(bool, closeAfter);
        QFETCH(BusAnswer, answer);
        QTemporaryDir directory;
        const QByteArray path = directory.filePath(QStringLiteral("bus")).toLocal8Bit();
        ScriptedBus bus(path, afterAuth, closeAfter);
        BusClient client(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
        QCOMPARE(client.Open("unix:path=" + path.toStdString()), answer);
    }

    // Addresses go in turn until one takes the connection; what nothing
    // takes is absent, what cannot be checked is unknown.
    void goesThroughTheAddressesInTurn_data() {
        QTest::addColumn<QString>("addresses");
        QTest::addColumn<BusAnswer>("answer");
        QTest::newRow("missing, then the bus") << "unix:path={dir}/missing;unix:path={dir}/bus" << BusAnswer::Answers;
        QTest::newRow("a listening directory, then the bus")
            << "unix:dir=/tmp;unix:path={dir}/bus" << BusAnswer::Answers;
        QTest::newRow("only missing ones") << "unix:path={dir}/missing;unix:abstract=" << BusAnswer::Absent;
        QTest::newRow("a host name") << "tcp:host=bus.example,port=1;unix:path={dir}/bus" << BusAnswer::Unknown;
        QTest::newRow("a program") << "unixexec:path=/bin/true" << BusAnswer::Unknown;
        QTest::newRow("empty") << "" << BusAnswer::Absent;
    }
    void goesThroughTheAddressesInTurn() {
        QFETCH(QString, addresses);
        QFETCH(BusAnswer, answer);
        QTemporaryDir directory;
        ScriptedBus bus(directory.filePath(QStringLiteral("bus")).toLocal8Bit(), Ok + HelloReply(false), false);
        addresses.replace(QStringLiteral("{dir}"), directory.path());
        BusClient client(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
        QCOMPARE(client.Open(addresses.toStdString()), answer);
    }
};

TRELISCA_FRAME_TEST_MAIN(BusClientTest)
#include "bus_client_test.moc"
