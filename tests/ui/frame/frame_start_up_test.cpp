#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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
        const QString path = QStandardPaths::findExecutable(name);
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

private:
    QProcess process_;
    QString firstLine_;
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

const QStringList XServerArguments = {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"};

// Runs the child in quit mode and gives it `seconds` to end.
bool ChildEndsWithin(QProcess& child, int seconds) {
    child.start(ChildPath(), {QStringLiteral("quit")});
    const bool ended = child.waitForFinished(seconds * 1000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    return ended;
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
        const bool ended = child.waitForFinished(mode == "hang" ? 1000 : 5000);
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        QVERIFY2(ended, "a blocked program ignored the signal");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // Started under nohup, the program keeps SIGHUP ignored; SIGTERM still
    // ends it.
    void ignoredHangUpStaysIgnored() {
        QProcess child;
        child.setChildProcessModifier([] { std::signal(SIGHUP, SIG_IGN); });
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

    // A session bus that takes connections and never answers holds start-up
    // up for a few seconds at most. The toolkit talks to the bus only on a
    // real display, so the test brings its own X server.
    void unresponsiveSessionBusHoldsStartUpBriefly() {
        HelperServer xServer(QStringLiteral("Xvfb"), XServerArguments);
        if (xServer.FirstLine().isEmpty()) QSKIP("needs Xvfb, which is not installed or did not start");

        QTemporaryDir directory;
        const QByteArray busPath = directory.filePath(QStringLiteral("bus")).toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, busPath.constData(), static_cast<std::size_t>(busPath.size()));
        const int bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Listening, never accepting: connections succeed and stay unanswered.
        QVERIFY(::bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(bus, 8) == 0);

        QProcess child;
        child.setProcessEnvironment(OnXDisplay(xServer.FirstLine(), "unix:path=" + QString::fromLocal8Bit(busPath)));
        const bool ended = ChildEndsWithin(child, 8);
        ::close(bus);
        QVERIFY2(ended, "start-up waited on the session bus");
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
        QVERIFY(QString::fromLocal8Bit(child.readAllStandardError()).contains(QStringLiteral("does not answer")));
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
