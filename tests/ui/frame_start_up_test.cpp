/*
 * Checks the text of the start-up error box directly, and start-up itself from outside, by running
 * a child program. RunProgram decides the exit code of its process, so those tests start the child
 * with a mode word, wait for its end and compare exit status, exit code and standard output. The
 * child prints its boxes as text, so nobody has to close one.
 */
#include <csignal>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "tests/ui/frame_test_main.h"
#include "ui/start_up_error.h"

using namespace trelisca;

namespace {

// Where the child program lies; CMake puts it next to this test.
QString ChildPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/frame_start_up_child"); }

}  // namespace

class FrameStartUpTest : public QObject {
    Q_OBJECT
private slots:
    // The address is fixed at 0x1A2B0 in all rows and must come out as eight upper-case hex
    // digits, 0001A2B0.
    void ApplicationErrorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("text");
        QTest::newRow("full stop added")
            << "Window description missing" << "trelisca"
            << "Exception EConvertError in module trelisca at 0001A2B0.\nWindow description missing.";
        // Differs from the error box of a running program, which adds a full stop even after one.
        QTest::newRow("message already ending in a full stop")
            << "Done." << "trelisca" << "Exception EConvertError in module trelisca at 0001A2B0.\nDone.";
        QTest::newRow("empty message gets no full stop")
            << "" << "trelisca" << "Exception EConvertError in module trelisca at 0001A2B0.\n";
        // 60 letters and ".EXE" make 64 characters, so the cut at 63 drops just the last E.
        QTest::newRow("module cut to 63 characters, case and extension kept")
            << "x" << QString(60, u'M') + QStringLiteral(".EXE")
            << "Exception EConvertError in module " + QString(60, u'M') + ".EX at 0001A2B0.\nx.";
        // Guards against filling in the message first and then treating its "%1" as a placeholder.
        QTest::newRow("percent signs inserted unchanged")
            << "%1 %s" << "trelisca" << "Exception EConvertError in module trelisca at 0001A2B0.\n%1 %s.";
    }
    void ApplicationErrorText() {
        QFETCH(QString, message);
        QFETCH(QString, module);
        QFETCH(QString, text);
        // The qualification is needed because the test method of the same name hides the function.
        QCOMPARE(trelisca::ApplicationErrorText(EConvertError(message.toStdString()), module, 0x1A2B0), text);
    }

    // A window that cannot be built ends the program with code 1 after the
    // "Application Error" box; the reference to the window was set before
    // its construction and cleared after the failure.
    void FailingWindowConstructionEndsWithCodeOne() {
        QProcess child;
        child.start(ChildPath(), {QStringLiteral("fail")});
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        // Checked before the exit code, which means nothing if the process crashed.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        // The address differs between builds and runs, so just its form is matched. The anchors
        // rule out extra output, such as a second box.
        static const QRegularExpression expected(QStringLiteral(
            "^reference set before construction: yes\n"
            "Application Error\\|Exception EConvertError in module frame_start_up_child at [0-9A-F]{8}\\.\n"
            "Window description missing\\.\n"
            "reference cleared: yes\n$"));
        QVERIFY2(expected.match(output).hasMatch(), qPrintable(output));
    }

    // The second request must do no harm. Code 0 also tells this end apart from the child's 2 for
    // an unknown mode.
    void QuitRequestsEndWithCodeZero() {
        QProcess child;
        child.start(ChildPath(), {QStringLiteral("quit")});
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QStringLiteral("running\n"));
    }

    void TerminationSignalsEndWithCodeZero_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void TerminationSignalsEndWithCodeZero() {
        QFETCH(int, signalNumber);
        QProcess child;
        child.start(ChildPath(), {QStringLiteral("signal")});
        QVERIFY(child.waitForStarted(10000));
        // Waiting for "running" makes sure the signal arrives with the event loop already up, not
        // halfway through start-up.
        QVERIFY2(child.waitForReadyRead(10000), "child did not start its loop");
        QCOMPARE(child.readAllStandardOutput(), QByteArray("running\n"));
        ::kill(static_cast<pid_t>(child.processId()), signalNumber);
        QVERIFY2(child.waitForFinished(10000), "child did not end");
        // A process killed by the signal's default action would be reported as CrashExit, so this
        // shows that the signal led to an orderly end.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameStartUpTest)
#include "frame_start_up_test.moc"
