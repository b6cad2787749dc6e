#include <QAbstractButton>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "core/errors.h"
#include "tests/ui/frame/frame_test_main.h"
#include "ui/frame/application_frame.h"
#include "ui/frame/error_box.h"
#include "ui/frame/stop_box.h"

using namespace trelisca;

namespace {

// The main window: counts the close requests that reach it.
struct CountingForm : QWidget {
    int closes = 0;
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->ignore();
    }
};
CountingForm* countingForm = nullptr;

TStopBox* VisibleStopBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<TStopBox*>(window); box && box->isVisible()) return box;
    }
    return nullptr;
}

// Shows the real box from a guarded handler, runs `inspect` once it is up,
// then closes it with OK (or after five seconds, should it not close).
template <typename Inspect>
bool InspectRealBox(Inspect inspect) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TStopBox* box = VisibleStopBox();
        if (!box) return;
        poll.stop();
        seen = true;
        inspect(*box);
        if (auto* ok = box->findChild<QAbstractButton*>()) ok->click();
    });
    poll.start(10);
    QTimer::singleShot(5000, [] {
        if (TStopBox* box = VisibleStopBox()) box->close();
    });
    RunGuarded(nullptr, [] { throw EConvertError("'12a' is not a valid integer value"); });
    return seen;
}

}  // namespace

// The error box and the main window it interrupts: the box belongs to the
// main window, which takes no close request while the box is up.
class FrameBoxOwnershipTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        SetErrorBoxPresenter({});
        CreateMainForm(countingForm);
        QCOMPARE(MainWindow(), countingForm);
    }
    void init() { countingForm->closes = 0; }

    // On the screen, the main window is the box's transient parent (X11's
    // WM_TRANSIENT_FOR, Wayland's xdg_toplevel parent); before it shows, as
    // for an error during start-up, the box has no owner.
    void boxBelongsToTheShownMainWindow_data() {
        QTest::addColumn<bool>("mainShown");
        QTest::newRow("main window hidden: no owner") << false;
        QTest::newRow("main window shown: its box") << true;
    }
    void boxBelongsToTheShownMainWindow() {
        QFETCH(bool, mainShown);
        countingForm->setVisible(mainShown);
        if (mainShown) QVERIFY(QTest::qWaitForWindowExposed(countingForm));
        QWindow* parent = nullptr;
        QVERIFY(InspectRealBox([&parent](TStopBox& box) {
            if (QWindow* window = box.windowHandle()) parent = window->transientParent();
        }));
        QCOMPARE(parent, mainShown ? countingForm->windowHandle() : nullptr);
    }

    // A close of the main window while the box is up is refused, also the
    // one the toolkit hands on without regard to the box (QWindow::close, as
    // it does for a Wayland compositor's close); with the box gone it
    // reaches the window again.
    void closeWhileBoxShowsIsRefused() {
        countingForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(countingForm));
        bool accepted = true;
        QVERIFY(InspectRealBox([&accepted](TStopBox&) { accepted = countingForm->windowHandle()->close(); }));
        QVERIFY(!accepted);
        QCOMPARE(countingForm->closes, 0);
        QVERIFY(countingForm->isVisible());

        countingForm->windowHandle()->close();
        QCOMPARE(countingForm->closes, 1);
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameBoxOwnershipTest)
#include "frame_box_ownership_test.moc"
