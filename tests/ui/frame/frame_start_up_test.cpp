#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/frame/frame_test_main.h"
#include "ui/frame/start_up_error.h"

using namespace trelisca;

namespace {

// Where the child program lies; CMake puts it next to this test.
QString ChildPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/frame_start_up_child"); }

// An X display number that no server listens on.
QString UnusedDisplay() {
    int number = 99;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) ++number;
    return QStringLiteral(":%1").arg(number);
}

// Starts the child in `mode` and waits until it has printed `firstLine`.
bool StartChildUntil(QProcess& child, const QString& mode, const QByteArray& firstLine) {
    child.start(ChildPath(), {mode});
    if (!child.waitForStarted(10000) || !child.waitForReadyRead(10000)) return false;
    return child.readLine() == firstLine;
}

// A program of the test's own (an X server, a session bus) that prints what
// its clients need on its first line and ends with the test.
class HelperServer {
public:
    HelperServer(const QString& name, const QStringList& arguments) {
        const QString path = name.isEmpty() ? QString() : QStandardPaths::findExecutable(name);
        if (path.isEmpty()) return;
        process_.start(path, arguments);
        if (process_.waitForReadyRead(10000)) firstLine_ = QString::fromLatin1(process_.readLine()).trimmed();
    }
    ~HelperServer() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    HelperServer(const HelperServer&) = delete;
    HelperServer& operator=(const HelperServer&) = delete;

    // Empty when the program is not installed or said nothing.
    const QString& FirstLine() const { return firstLine_; }
    pid_t ProcessId() const { return static_cast<pid_t>(process_.processId()); }

private:
    QProcess process_;
    QString firstLine_;
};

// A bus that takes connections and never answers them; or, with
// `answersAuth`, one that answers the first line of the handshake and then
// nothing.
class SilentBus {
public:
    SilentBus(const QByteArray& name, bool abstract, bool answersAuth) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, name.constData(), static_cast<std::size_t>(name.size()));
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + static_cast<std::size_t>(name.size()));
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening_ =
            ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(socket_, 8) == 0;
        if (listening_ && answersAuth) {
            answerer_ = std::thread([this] {
                for (;;) {
                    const int client = ::accept(socket_, nullptr, nullptr);
                    if (client < 0) return;
                    clients_.push_back(client);
                    char line[512];
                    if (::recv(client, line, sizeof line, 0) > 0) {
                        static constexpr char Ok[] = "OK 0123456789abcdef0123456789abcdef\r\n";
                        [[maybe_unused]] const ssize_t sent = ::send(client, Ok, sizeof Ok - 1, MSG_NOSIGNAL);
                    }
                }
            });
        }
    }
    ~SilentBus() {
        ::shutdown(socket_, SHUT_RDWR);  // ends a waiting accept
        if (answerer_.joinable()) answerer_.join();
        for (const int client : clients_) ::close(client);
        ::close(socket_);
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    bool IsListening() const { return listening_; }

private:
    int socket_ = -1;
    bool listening_ = false;
    std::thread answerer_;
    std::vector<int> clients_;
};

// The toolkit uses the session bus only on a real display.
QProcessEnvironment OnXDisplay(const QString& display, const QString& busAddress) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), u':' + display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    return environment;
}

// A runtime directory of the test's own, so that the toolkit has one to name
// and says nothing about it; it holds the test's Wayland sockets.
QString TestRuntimeDirectory() {
    static QTemporaryDir directory;
    return directory.path();
}

QProcessEnvironment WithRuntimeDirectory(QProcessEnvironment environment) {
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), TestRuntimeDirectory());
    return environment;
}

// A Wayland socket in the test's runtime directory, open for the test's life:
// one whose listener has gone (connections refused), or one that listens and
// never takes a connection nor answers (a frozen compositor).
QString TestWaylandSocket(bool listening) {
    const QString name = listening ? QStringLiteral("wayland-frozen") : QStringLiteral("wayland-gone");
    const QByteArray path = (TestRuntimeDirectory() + u'/' + name).toLocal8Bit();
    if (!QFile::exists(QString::fromLocal8Bit(path))) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (listening) {
            ::listen(socket, 8);
        } else {
            ::close(socket);
        }
    }
    return name;
}

// -noreset: what a test sets on the root window stays after its client leaves.
const QStringList XServerArguments = {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"};

// The X selection through which the bus library's autolaunch finds this
// user's session bus on this machine.
QString AutolaunchSelection() {
    QByteArray machine;
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly) && !(machine = file.readLine().trimmed()).isEmpty()) break;
    }
    const passwd* user = ::getpwuid(::getuid());
    if (machine.isEmpty() || !user) return {};
    return QStringLiteral("_DBUS_SESSION_BUS_SELECTION_%1_%2")
        .arg(QString::fromLocal8Bit(user->pw_name), QString::fromLatin1(machine));
}

// A user id with no account and no processes, for a per-user limit.
constexpr uid_t TestUserId = 48611;

// A process whose parent is `parent`, or 0.
pid_t ChildProcessOf(pid_t parent) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid ...: the name may hold spaces, not ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent) return static_cast<pid_t>(entry.toInt());
    }
    return 0;
}

// Waits up to `milliseconds` for the child to end, kills it otherwise.
bool EndsWithin(QProcess& child, int milliseconds) {
    const bool ended = child.waitForFinished(milliseconds);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    return ended;
}

// Runs the child in report mode with `arguments` after the mode and returns
// its report line, empty when it did not end well within ten seconds.
QString ChildReport(const QStringList& arguments, const QString& program = ChildPath()) {
    QProcess child;
    child.setChildProcessModifier([] {
#if !defined(__SANITIZE_ADDRESS__)
        // A toolkit that read a style sheet from /dev/zero would grow without end.
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        setrlimit(RLIMIT_AS, &limit);
#endif
    });
    child.start(program, QStringList{QStringLiteral("report")} + arguments);
    if (!EndsWithin(child, 10000)) return {};
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return {};
    return QString::fromUtf8(child.readAllStandardOutput());
}

// Blocks SIGTERM and SIGHUP in the child before it starts, as a launcher may.
void BlockInChild(QProcess& child, bool ignoreHangUp = false) {
    child.setChildProcessModifier([ignoreHangUp] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGHUP);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        if (ignoreHangUp) std::signal(SIGHUP, SIG_IGN);
    });
}

// Runs the child in quit mode and gives it `seconds` to end.
bool ChildEndsWithin(QProcess& child, int seconds) {
    child.start(ChildPath(), {QStringLiteral("quit")});
    return EndsWithin(child, seconds * 1000);
}

}  // namespace

class FrameStartUpTest : public QObject {
    Q_OBJECT
private slots:
    void applicationErrorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("text");
        QTest::newRow("full stop added")
            << "Window description missing"
            << "trelisca"
            << "Exception EConvertError in module trelisca at 0001A2B0.\nWindow description missing.";
        QTest::newRow("message already ending in a full stop")
            << "Done."
            << "trelisca"
            << "Exception EConvertError in module trelisca at 0001A2B0.\nDone.";
        QTest::newRow("empty message gets no full stop") << ""
                                                         << "trelisca"
                                                         << "Exception EConvertError in module trelisca at 0001A2B0.\n";
        QTest::newRow("module cut to 63 characters, case and extension kept")
            << "x" << QString(60, u'M') + QStringLiteral(".EXE")
            << "Exception EConvertError in module " + QString(60, u'M') + ".EX at 0001A2B0.\nx.";
        QTest::newRow("percent signs inserted unchanged")
            << "%1 %s"
            << "trelisca"
            << "Exception EConvertError in module trelisca at 0001A2B0.\n%1 %s.";
    }
    void applicationErrorText() {
        QFETCH(QString, message);
        QFETCH(QString, module);
        QFETCH(QString, text);
        QCOMPARE(trelisca::ApplicationErrorText(EConvertError(message.toStdString()), module, 0x1A2B0), text);
    }

    // A window that cannot be built ends the program with code 1 after the
    // "Application Error" box; the reference to the window was set before
    // its construction and cleared after the failure.
    void failingWindowConstructionEndsWithCodeOne() {
        QProcess child;
        child.start(ChildPath(), {QStringLiteral("fail")});
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        static const QRegularExpression expected(QStringLiteral(
            "^reference set before construction: yes\n"
            "Application Error\\|Exception EConvertError in module frame_start_up_child at [0-9A-F]{8}\\.\n"
            "Window description missing\\.\n"
            "reference cleared: yes\n$"));
        QVERIFY2(expected.match(output).hasMatch(), qPrintable(output));
    }

    // Start-up reads nothing the first window does not show: no image format
    // plugin guessing at the icon, no MIME database, no face no control draws.
    void startUpMapsOnlyWhatTheWindowNeeds_data() {
        QTest::addColumn<QString>("unwanted");
        QTest::newRow("no image format plugin") << QStringLiteral("/imageformats/");
        QTest::newRow("no MIME database") << QStringLiteral("/mime/");
        QTest::newRow("no regular face of the window font") << QStringLiteral("LiberationSans-Regular");
    }

    void startUpMapsOnlyWhatTheWindowNeeds() {
        QFETCH(QString, unwanted);
        QProcess child;
        child.start(ChildPath(), {QStringLiteral("files")});
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        QCOMPARE(child.exitCode(), 0);
        const QStringList files = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
        QVERIFY2(!files.filter(QStringLiteral("libQt6Widgets")).isEmpty(), "no list of mapped files");
        const QStringList found = files.filter(unwanted);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u' ')));
    }

    void quitRequestsEndWithCodeZero() {
        QProcess child;
        child.start(ChildPath(), {QStringLiteral("quit")});
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
    }

    void terminationSignalsEndWithCodeZero_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignalsEndWithCodeZero() {
        QFETCH(int, signalNumber);
        QProcess child;
        child.start(ChildPath(), {QStringLiteral("signal")});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(child.waitForReadyRead(10000), "child did not start its loop");
        QCOMPARE(child.readAllStandardOutput(), QByteArray("running\n"));
        ::kill(static_cast<pid_t>(child.processId()), signalNumber);
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // A program that blocks still ends: before the loop runs (here in the
    // window's constructor) at once, inside the loop after a short grace.
    void terminationSignalsEndABlockedProgram_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM in start-up") << "hang" << QByteArray("constructing\n") << SIGTERM;
        QTest::newRow("SIGHUP in start-up") << "hang" << QByteArray("constructing\n") << SIGHUP;
        QTest::newRow("SIGTERM in a handler") << "stall" << QByteArray("running\n") << SIGTERM;
    }
    void terminationSignalsEndABlockedProgram() {
        QFETCH(QString, mode);
        QFETCH(QByteArray, firstLine);
        QFETCH(int, signalNumber);
        QProcess child;
        QVERIFY2(StartChildUntil(child, mode, firstLine), "child did not start");
        ::kill(static_cast<pid_t>(child.processId()), signalNumber);
        QVERIFY2(EndsWithin(child, mode == "hang" ? 1000 : 5000), "a blocked program ignored the signal");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // A launcher may start the program with the signals blocked: they end it
    // all the same.
    void blockedTerminationSignalsAreUnblocked_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM blocked") << SIGTERM;
        QTest::newRow("SIGHUP blocked") << SIGHUP;
    }
    void blockedTerminationSignalsAreUnblocked() {
        QFETCH(int, signalNumber);
        QProcess child;
        BlockInChild(child);
        QVERIFY2(StartChildUntil(child, QStringLiteral("signal"), "running\n"), "child did not start its loop");
        ::kill(static_cast<pid_t>(child.processId()), signalNumber);
        QVERIFY2(EndsWithin(child, 5000), "a signal blocked by the launcher stayed blocked");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // A signal during the exit steps, after the loop has ended, ends the
    // program at once: nothing is left to take it.
    void signalDuringExitStepsEndsAtOnce() {
        QProcess child;
        QVERIFY2(StartChildUntil(child, QStringLiteral("linger"), "destroying\n"),
                 "child did not reach its exit steps");
        ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
        QVERIFY2(EndsWithin(child, 1000), "the signal waited for the alarm");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // One SIGTERM ends the program while its X server does not answer; the
    // exit steps that talk to it are cut short.
    void terminationSignalEndsProgramWhileDisplayIsStopped() {
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");
        QProcess child;
        child.setProcessEnvironment(OnXDisplay(xServer.FirstLine(), QStringLiteral("disabled:")));
        QVERIFY2(StartChildUntil(child, QStringLiteral("signal"), "running\n"), "child did not start its loop");
        QTest::qWait(200);
        ::kill(xServer.ProcessId(), SIGSTOP);
        ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
        const bool ended = EndsWithin(child, 6000);
        ::kill(xServer.ProcessId(), SIGCONT);
        QVERIFY2(ended, "the signal was lost while the display was stopped");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // Past the file size limit a write to standard error fails instead of
    // ending the program.
    void fileSizeLimitIsNotFatal() {
        QTemporaryDir directory;
        QProcess child;
        child.setStandardErrorFile(directory.filePath(QStringLiteral("errors")));
        child.setChildProcessModifier([] {
            const rlimit limit{0, 0};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        child.start(ChildPath(), {QStringLiteral("warn")});
        QVERIFY2(EndsWithin(child, 10000), "child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
    }

    // The program takes no options: the toolkit's own change nothing.
    void commandLineNeverReachesTheToolkit_data() {
        QTest::addColumn<QStringList>("arguments");
        static QTemporaryDir directory;
        const QString styleSheet = directory.filePath(QStringLiteral("style.qss"));
        QFile file(styleSheet);
        if (file.open(QIODevice::WriteOnly)) file.write("QWidget { color: red }");
        QTest::newRow("-reverse") << QStringList{"-reverse"};
        QTest::newRow("-qwindowtitle") << QStringList{"-qwindowtitle", "Other"};
        QTest::newRow("-stylesheet file") << QStringList{"-stylesheet", styleSheet};
        QTest::newRow("-stylesheet /dev/zero") << QStringList{"-stylesheet", "/dev/zero"};
        QTest::newRow("-platform") << QStringList{"-platform", "minimal"};
        QTest::newRow("-platform unknown") << QStringList{"-platform", "nosuchplatform"};
    }
    void commandLineNeverReachesTheToolkit() {
        QFETCH(QStringList, arguments);
        const QString plain = ChildReport({});
        QVERIFY2(plain.startsWith(QStringLiteral("offscreen|ltr|")), qPrintable(plain));
        QCOMPARE(ChildReport(arguments), plain);
    }

    // An executable removed or replaced while the program starts keeps its
    // title: the kernel's " (deleted)" is no part of the name.
    void removedExecutableKeepsItsTitle() {
        QTemporaryDir directory;
        const QString copy = directory.filePath(QStringLiteral("trelisca-copy"));
        QVERIFY(QFile::copy(ChildPath(), copy));
        QProcess child;
        child.start(copy, {QStringLiteral("deleted")});
        QVERIFY2(EndsWithin(child, 10000), "child did not end");
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!QFile::exists(copy));
        const QString report = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(report.endsWith(QStringLiteral("|trelisca-copy\n")), qPrintable(report));
    }

    // Started under nohup, the program keeps SIGHUP ignored, also when the
    // launcher blocked it; SIGTERM still ends it.
    void ignoredHangUpStaysIgnored_data() {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("ignored") << false;
        QTest::newRow("ignored and blocked") << true;
    }
    void ignoredHangUpStaysIgnored() {
        QFETCH(bool, blocked);
        QProcess child;
        if (blocked) {
            BlockInChild(child, true);
        } else {
            child.setChildProcessModifier([] { std::signal(SIGHUP, SIG_IGN); });
        }
        QVERIFY2(StartChildUntil(child, QStringLiteral("signal"), "running\n"), "child did not start its loop");
        ::kill(static_cast<pid_t>(child.processId()), SIGHUP);
        QVERIFY2(!child.waitForFinished(1000), "SIGHUP ended a program that started with it ignored");
        ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // A toolkit warning written to a standard error that nobody reads any
    // more must not end the program.
    void closedStandardErrorIsNotFatal() {
        int errorPipe[2];
        QCOMPARE(::pipe(errorPipe), 0);
        ::close(errorPipe[0]);
        QProcess child;
        child.setChildProcessModifier([&errorPipe] { ::dup2(errorPipe[1], STDERR_FILENO); });
        child.start(ChildPath(), {QStringLiteral("warn")});
        const bool ended = child.waitForFinished(10000);
        ::close(errorPipe[1]);
        QVERIFY2(ended, "child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
    }

    // A bus that takes connections and never answers, or answers the first
    // line of the handshake and then nothing, holds start-up up for a few
    // seconds at most, however the toolkit finds it. The toolkit talks to the
    // buses only on a real display, so the test brings its own X server.
    void unresponsiveBusHoldsStartUpBriefly_data() {
        QTest::addColumn<QString>("variable");  // where the bus is named
        QTest::addColumn<QString>("address");   // {path}: the socket's, {escaped}: the same in lower-case escapes
        QTest::addColumn<bool>("abstract");
        QTest::addColumn<bool>("answersAuth");
        // clang-format off
        QTest::newRow("session: unix:path=")             << "DBUS_SESSION_BUS_ADDRESS" << "unix:path={path}"     << false << false;
        QTest::newRow("session: unix:abstract=")         << "DBUS_SESSION_BUS_ADDRESS" << "unix:abstract={path}" << true  << false;
        QTest::newRow("session: lower-case escapes")     << "DBUS_SESSION_BUS_ADDRESS" << "unix:path={escaped}"     << false << false;
        QTest::newRow("session: the second address")     << "DBUS_SESSION_BUS_ADDRESS" << "unix:path={path}.missing;unix:path={path}" << false << false;
        QTest::newRow("session: answers AUTH, then nothing") << "DBUS_SESSION_BUS_ADDRESS" << "unix:path={path}" << false << true;
        QTest::newRow("session: X11 autolaunch")         << "autolaunch"               << "unix:path={path}"     << false << false;
        QTest::newRow("session: $XDG_RUNTIME_DIR/bus")   << "XDG_RUNTIME_DIR"          << ""                 << false << false;
        QTest::newRow("accessibility: AT_SPI_BUS_ADDRESS") << "AT_SPI_BUS_ADDRESS"     << "unix:path={path}"     << false << false;
        QTest::newRow("accessibility: answers AUTH, then nothing") << "AT_SPI_BUS_ADDRESS" << "unix:path={path}" << false << true;
        QTest::newRow("accessibility: X root window AT_SPI_BUS") << "AT_SPI_BUS"       << "unix:path={path}"     << false << false;
        // clang-format on
    }
    void unresponsiveBusHoldsStartUpBriefly() {
        QFETCH(QString, variable);
        QFETCH(QString, address);
        QFETCH(bool, abstract);
        QFETCH(bool, answersAuth);
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");

        QTemporaryDir directory;
        const QString socketPath =
            abstract ? QStringLiteral("trelisca-silent-bus-%1").arg(QCoreApplication::applicationPid())
                     : directory.filePath(QStringLiteral("bus"));
        SilentBus bus(socketPath.toLocal8Bit(), abstract, answersAuth);
        QVERIFY(bus.IsListening());
        QString escaped = socketPath;
        escaped.replace(u'/', QStringLiteral("%2f"));
        QString named = address;
        named.replace(QStringLiteral("{path}"), socketPath).replace(QStringLiteral("{escaped}"), escaped);
        const HelperServer sessionBus(variable == "AT_SPI_BUS" ? QStringLiteral("dbus-daemon") : QString(),
                                      {"--session", "--nofork", "--print-address=1"});

        QProcessEnvironment environment = OnXDisplay(xServer.FirstLine(), QStringLiteral("disabled:"));
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        QProcess selectionOwner;
        if (variable == "XDG_RUNTIME_DIR") {
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            environment.insert(variable, directory.path());
        } else if (variable == "autolaunch") {
            // No session bus named and none at $XDG_RUNTIME_DIR/bus: the bus
            // library asks the X server which bus this user's session has.
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory.filePath(QStringLiteral("empty")));
            const QString selection = AutolaunchSelection();
            if (selection.isEmpty()) QSKIP("needs a machine id and a user name");
            selectionOwner.setProcessEnvironment(environment);
            selectionOwner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/x_selection_owner"),
                                 {selection, named});
            QVERIFY2(selectionOwner.waitForReadyRead(5000) && selectionOwner.readLine() == "ready\n",
                     "the selection owner did not start");
        } else if (variable == "AT_SPI_BUS") {
            // The toolkit reads the root window only once on a session bus.
            if (sessionBus.FirstLine().isEmpty()) QSKIP("needs dbus-daemon, which is not installed or did not start");
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus.FirstLine());
            QProcess xprop;
            xprop.setProcessEnvironment(environment);
            xprop.start(QStringLiteral("xprop"), {"-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", named});
            if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) QSKIP("needs xprop to set the root property");
        } else {
            environment.insert(variable, named);
        }
        QProcess child;
        child.setProcessEnvironment(environment);
        const bool ended = ChildEndsWithin(child, 8);
        selectionOwner.closeWriteChannel();
        selectionOwner.waitForFinished(5000);
        QVERIFY2(ended, "start-up waited on the bus");
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
        const QString error = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(error.count(QStringLiteral("does not answer")) == 1, qPrintable(error));
    }

    // The accessibility bus daemon stopped (kill -STOP) while its launcher
    // still gives its address: start-up goes on without it. Accessibility is
    // forced on, so that the toolkit asks the launcher.
    void stoppedAccessibilityBusHoldsStartUpBriefly() {
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");
        HelperServer sessionBus(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (sessionBus.FirstLine().isEmpty()) QSKIP("needs dbus-daemon, which is not installed or did not start");
        const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        if (!QFile::exists(launcherPath)) QSKIP("needs at-spi-bus-launcher (at-spi2-core), which is not installed");

        QProcessEnvironment environment = OnXDisplay(xServer.FirstLine(), sessionBus.FirstLine());
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        QProcess launcher;
        launcher.setProcessEnvironment(environment);
        launcher.start(launcherPath, {});
        // The launcher starts the accessibility bus as its child when first
        // asked for it; stopped, that bus takes connections and answers nothing.
        QProcess ask;
        ask.setProcessEnvironment(environment);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                ask.start(QStringLiteral("dbus-send"), {"--session", "--print-reply", "--dest=org.a11y.Bus",
                                                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
                return ask.waitForFinished(5000) && ask.exitCode() == 0;
            }(),
            5000);
        pid_t daemonId = 0;
        QTRY_VERIFY_WITH_TIMEOUT((daemonId = ChildProcessOf(static_cast<pid_t>(launcher.processId()))) > 0, 5000);
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

        // While the bus answers, nothing is left out.
        QProcess answered;
        answered.setProcessEnvironment(environment);
        QVERIFY2(ChildEndsWithin(answered, 10), "start-up failed with a working accessibility bus");
        QCOMPARE(answered.exitCode(), 0);
        const QString answeredError = QString::fromLocal8Bit(answered.readAllStandardError());
        QVERIFY2(!answeredError.contains(QStringLiteral("does not answer")), qPrintable(answeredError));

        ::kill(daemonId, SIGSTOP);
        QProcess child;
        child.setProcessEnvironment(environment);
        const bool ended = ChildEndsWithin(child, 10);
        ::kill(daemonId, SIGCONT);
        launcher.terminate();
        launcher.waitForFinished(5000);
        QVERIFY2(ended, "start-up waited on the stopped accessibility bus");
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
        const QString error = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(error.count(QStringLiteral("accessibility bus at")) == 1, qPrintable(error));
    }

    // Under a tight address-space limit the toolkit's session bus thread
    // still starts, so start-up does not wait for it for ever.
    void startsUnderTightAddressSpaceLimit() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves terabytes of shadow memory: no address-space limit can apply");
#endif
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");
        HelperServer bus(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (bus.FirstLine().isEmpty()) QSKIP("needs dbus-daemon, which is not installed or did not start");

        QProcess child;
        child.setProcessEnvironment(OnXDisplay(xServer.FirstLine(), bus.FirstLine()));
        child.setChildProcessModifier([] {
            const rlimit limit{95000 * 1024, 95000 * 1024};
            setrlimit(RLIMIT_AS, &limit);
        });
        QVERIFY2(ChildEndsWithin(child, 8), "start-up did not end under an address-space limit of 95000 KiB");
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
    }

    // A toolkit that cannot go on ends the process with exit(1) from inside
    // the loop; the windows it still shows are not destroyed after it.
    void toolkitExitInsideTheLoopEndsWithCodeOne() {
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");
        QProcess child;
        child.setProcessEnvironment(WithRuntimeDirectory(OnXDisplay(xServer.FirstLine(), QStringLiteral("disabled:"))));
        child.start(ChildPath(), {QStringLiteral("exit")});
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, child.readAllStandardError().constData());
        QCOMPARE(child.exitCode(), 1);
    }

    // The display going away while the program runs (the X server ends, or
    // another client kills the window's connection) ends it with code 1 and
    // one line on standard error, never with a signal: no window outlives the
    // toolkit to be destroyed after it.
    void displayLossEndsWithCodeOne_data() {
        QTest::addColumn<bool>("serverEnds");
        QTest::newRow("X server ends") << true;
        QTest::newRow("window killed by xkill") << false;
    }
    void displayLossEndsWithCodeOne() {
        QFETCH(bool, serverEnds);
        std::optional<HelperServer> xServer(std::in_place, QStringLiteral("Xvfb"), XServerArguments);
        const QString display = u':' + xServer->FirstLine();
        if (xServer->FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");
        const QString xkill = QStandardPaths::findExecutable(QStringLiteral("xkill"));
        if (!serverEnds && xkill.isEmpty()) QSKIP("needs xkill (x11-utils), which is not installed");

        QProcess child;
        child.setProcessEnvironment(
            WithRuntimeDirectory(OnXDisplay(xServer->FirstLine(), QStringLiteral("disabled:"))));
        child.start(ChildPath(), {QStringLiteral("form")});
        QVERIFY2(child.waitForStarted(10000) && child.waitForReadyRead(10000), "child did not start its loop");
        const QByteArray running = child.readLine().trimmed();
        QVERIFY2(running.startsWith("running "), running.constData());
        if (serverEnds) {
            xServer.reset();
        } else {
            QProcess killer;
            killer.start(xkill, {QStringLiteral("-display"), display, QStringLiteral("-id"),
                                 QString::fromLatin1(running.mid(8))});
            QVERIFY(killer.waitForFinished(10000) && killer.exitCode() == 0);
        }
        QVERIFY2(EndsWithin(child, 10000), "the program went on without its display");
        const QString error = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable("ended by a signal; " + error));
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(error.startsWith(QStringLiteral("frame_start_up_child: The X11 connection broke")) &&
                     error.count(u'\n') == 1 && error.endsWith(u'\n'),
                 qPrintable(error));
    }

    // A Wayland display named but gone, with an X display at hand: the
    // program goes on X11, without a word about the display it did not use.
    void goneWaylandDisplayFallsBackToX11() {
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");
        QProcessEnvironment environment = WithRuntimeDirectory(OnXDisplay(xServer.FirstLine(), "disabled:"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), TestWaylandSocket(false));
        QProcess child;
        child.setProcessEnvironment(environment);
        QVERIFY2(ChildEndsWithin(child, 8), "child did not end");
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardError()), QString());
    }

    // Where the toolkit's bus thread cannot be made (no process left to this
    // user), start-up never waits for it: the program runs, or ends with code
    // 1 and a line on standard error. An address-space limit makes thread
    // creation fail too, but at limits that depend on the build, and there
    // other allocations in the toolkit fail first; the process limit fails
    // it every time.
    void startsOrEndsWhereNoThreadCanBeMade_data() {
        QTest::addColumn<int>("addressSpaceKiB");  // 0: no limit
        QTest::addColumn<int>("processes");        // 0: no limit; run as a user of its own
        QTest::newRow("ulimit -u 1") << 0 << 1;
        QTest::newRow("ulimit -u 2") << 0 << 2;
    }
    void startsOrEndsWhereNoThreadCanBeMade() {
        QFETCH(int, addressSpaceKiB);
        QFETCH(int, processes);
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");
        HelperServer bus(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (bus.FirstLine().isEmpty()) QSKIP("needs dbus-daemon, which is not installed or did not start");
        if (processes > 0 && ::geteuid() != 0 && ::getuid() != 0) {
            QSKIP("the process limit is tried as a user with no other processes, which needs root to switch to");
        }
        QProcess child;
        child.setProcessEnvironment(OnXDisplay(xServer.FirstLine(), bus.FirstLine()));
        child.setChildProcessModifier([addressSpaceKiB, processes] {
            if (addressSpaceKiB > 0) {
                const rlimit limit{rlim_t(addressSpaceKiB) * 1024, rlim_t(addressSpaceKiB) * 1024};
                setrlimit(RLIMIT_AS, &limit);
            }
            if (processes > 0) {
                // Root is not held to the limit: the child runs as a user
                // id that no other process has, so that the count is its own.
                const rlimit limit{rlim_t(processes), rlim_t(processes)};
                setrlimit(RLIMIT_NPROC, &limit);
                if (::setgid(TestUserId) != 0 || ::setuid(TestUserId) != 0) _exit(99);
            }
        });
        QVERIFY2(ChildEndsWithin(child, 10), "start-up waited for a thread that was never made");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        const QString error = QString::fromLocal8Bit(child.readAllStandardError());
        if (child.exitCode() == 0) {
            QCOMPARE(output, QStringLiteral("running\n"));
        } else {
            QCOMPARE(child.exitCode(), 1);
            QVERIFY2(error.contains(QStringLiteral("frame_start_up_child: ")), qPrintable(error));
        }
    }

    // Without a window system no box can be shown: the program ends with
    // code 1 and one line naming the reason, instead of the toolkit's abort.
    void noWindowSystemEndsWithOneLineAndCodeOne_data() {
        QTest::addColumn<QStringList>("unset");
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QString>("reasonMentions");
        const QString display = UnusedDisplay();
        QTest::newRow("no display") << QStringList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"} << QStringList{}
                                    << "display";
        QTest::newRow("display with no server")
            << QStringList{"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"} << QStringList{"DISPLAY=" + display} << display;
        QTest::newRow("unknown platform plugin")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=nosuchplatform"} << "nosuchplatform";
        const QStringList noX11 = {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_SOCKET"};
        const QString runtime = "XDG_RUNTIME_DIR=" + TestRuntimeDirectory();
        QTest::newRow("Wayland display with no socket")
            << noX11 << QStringList{runtime, "WAYLAND_DISPLAY=wayland-none"} << "Wayland display wayland-none";
        QTest::newRow("Wayland socket refusing connections")
            << noX11 << QStringList{runtime, "WAYLAND_DISPLAY=" + TestWaylandSocket(false)}
            << "Wayland display wayland-gone";
        QTest::newRow("Wayland socket that never answers")
            << noX11 << QStringList{runtime, "WAYLAND_DISPLAY=" + TestWaylandSocket(true)}
            << "Wayland display wayland-frozen";
        QTest::newRow("Wayland display without a runtime directory")
            << noX11 + QStringList{"XDG_RUNTIME_DIR"} << QStringList{"WAYLAND_DISPLAY=wayland-0"}
            << "Wayland display wayland-0";
    }
    void noWindowSystemEndsWithOneLineAndCodeOne() {
        QFETCH(QStringList, unset);
        QFETCH(QStringList, set);
        QFETCH(QString, reasonMentions);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : unset) environment.remove(name);
        for (const QString& entry : set) environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(ChildPath(), {QStringLiteral("signal")});
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        const QString error = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QVERIFY2(error.startsWith(QStringLiteral("frame_start_up_child: ")) && error.count(u'\n') == 1 &&
                     error.endsWith(u'\n') && error.contains(reasonMentions),
                 qPrintable(error));
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameStartUpTest)
#include "frame_start_up_test.moc"
