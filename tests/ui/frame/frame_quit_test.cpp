#include <csignal>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/ui/frame/frame_test_main.h"
#include "ui/frame/application_frame.h"
#include "ui/frame/termination_signals.h"

using namespace trelisca;

namespace {

// Runs the application's event loop; `timeoutCode` is its result if nothing
// else ends it within two seconds.
int RunLoopWithTimeout(int timeoutCode) {
    QTimer::singleShot(2000, [timeoutCode] { QCoreApplication::exit(timeoutCode); });
    return QCoreApplication::exec();
}

}  // namespace

class FrameQuitTest : public QObject {
    Q_OBJECT
private slots:
    // The request only posts the quit: the window stays as it is until the
    // loop takes it, and a second request before then adds no second quit
    // that could end a later loop.
    void twoQuitRequestsEndTheLoopOnce() {
        QWidget window;
        window.show();
        RequestQuit();
        RequestQuit();
        QVERIFY(window.isVisible());
        QCOMPARE(RunLoopWithTimeout(7), 0);
        QVERIFY(window.isVisible());
        QTimer::singleShot(50, [] { QCoreApplication::exit(3); });
        QCOMPARE(RunLoopWithTimeout(7), 3);
    }

    // A quit request does not close the windows on its way (a close of the
    // main window would only request another quit).
    void quitRequestSendsNoCloseEvent() {
        struct CloseCounter : QWidget {
            int closes = 0;
            void closeEvent(QCloseEvent* event) override {
                ++closes;
                QWidget::closeEvent(event);
            }
        } window;
        window.show();
        RequestQuit();
        QCOMPARE(RunLoopWithTimeout(7), 0);
        QCOMPARE(window.closes, 0);
    }

    void terminationSignalEndsTheLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM (shut-down)") << SIGTERM;
        QTest::newRow("SIGHUP (log-off)") << SIGHUP;
    }
    void terminationSignalEndsTheLoop() {
        QFETCH(int, signalNumber);
        TerminationSignals signals_;
        QVERIFY(signals_.IsActive());
        QSignalSpy received(&signals_, &TerminationSignals::Received);
        QTimer::singleShot(0, [signalNumber] { std::raise(signalNumber); });
        QCOMPARE(RunLoopWithTimeout(7), 0);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.front().front().toInt(), signalNumber);
    }

    // While a modal box runs its own loop, a signal ends that loop too.
    void terminationSignalEndsNestedLoops() {
        TerminationSignals signals_;
        bool nestedEnded = false;
        QTimer::singleShot(0, [&nestedEnded] {
            QEventLoop nested;
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            nested.exec();
            nestedEnded = true;
        });
        QCOMPARE(RunLoopWithTimeout(7), 0);
        QVERIFY(nestedEnded);
    }

    // The handlers are the program's only while the object lives; the ones
    // before it come back.
    void handlersAreRestoredWithTheObject() {
        struct sigaction before {};
        sigaction(SIGTERM, nullptr, &before);
        {
            TerminationSignals signals_;
            struct sigaction during {};
            sigaction(SIGTERM, nullptr, &during);
            QVERIFY(during.sa_handler != before.sa_handler);
        }
        struct sigaction after {};
        sigaction(SIGTERM, nullptr, &after);
        QVERIFY(after.sa_handler == before.sa_handler);
        TerminationSignals again;
        QVERIFY(again.IsActive());
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameQuitTest)
#include "frame_quit_test.moc"
