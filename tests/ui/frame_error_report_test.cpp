/*
 * Throws errors through RunGuarded and through the compute button of TForm1, then checks which
 * boxes come out and what they say. For most tests, init swaps in a presenter that appends caption
 * and text to shown_, the test compares that list, and cleanup puts the earlier presenter back.
 * The last test drops the recorder and drives the real modal box from a timer, because RunGuarded
 * does not return until that box is closed. Captions are compared with the application title, so
 * the application object must exist before a test runs.
 */
#include <new>
#include <stdexcept>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/errors.h"
#include "tests/ui/frame_test_main.h"
#include "ui/application_frame.h"
#include "ui/application_title.h"
#include "ui/error_box.h"
#include "ui/main_form.h"

using namespace trelisca;

namespace {

struct ShownBox {
    QString caption;
    QString text;
};

// Finds the box by scanning the top-level widgets, since the code that opens it hands out no
// pointer. Hidden boxes are passed over, and null means that none is on the screen yet, which the
// polling timer takes as a reason to try again.
QMessageBox* VisibleMessageBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

}  // namespace

// Errors escaping a handler, as the user would see them: the presenter is
// replaced, so each box is recorded instead of shown.
class FrameErrorReportTest : public QObject {
    Q_OBJECT
private:
    QList<ShownBox> shown_;
    // What SetErrorBoxPresenter returned in init, kept so that cleanup can hand it back.
    ErrorBoxPresenter previous_;

    QStringList ShownTexts() const {
        QStringList texts;
        for (const ShownBox& box : shown_) {
            texts << box.text;
        }
        return texts;
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, all on the same
    // object. Without the clear, boxes from an earlier row would still be in shown_ and the list
    // comparisons would fail.
    void init() {
        shown_.clear();
        previous_ = SetErrorBoxPresenter(
            [this](const QString& caption, const QString& text) { shown_.append({caption, text}); });
    }
    void cleanup() { SetErrorBoxPresenter(std::move(previous_)); }

    // Rejected input in the window's compute action reaches the box with the
    // parser's message and a full stop; the fields stay as they were.
    void ComputeWithRejectedInputShowsMessage_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "" << "'' is not a valid integer value.";
        QTest::newRow("12a") << "12a" << "'12a' is not a valid integer value.";
        // Quoting 5000 digits in the usual message would exceed 4096 characters, so the expected
        // text is that of the formatting limit and not that of the parser.
        QTest::newRow("5000-character paste")
            << QString(5000, u'7') << "Format result longer than 4096 characters.";
    }
    void ComputeWithRejectedInputShowsMessage() {
        QFETCH(QString, input);
        QFETCH(QString, text);
        TForm1 form;
        form.show();
        form.Edit1->setText(input);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // Comparing the whole list also proves that exactly one box came up. QCOMPARE leaves the
        // function on failure, so front() below is not reached with an empty list.
        QCOMPARE(ShownTexts(), QStringList{text});
        QCOMPARE(shown_.front().caption, QStringLiteral("frame_error_report_test"));
        QCOMPARE(form.Edit1->text(), input);
    }

    // Whatever a handler throws becomes one of the program's error kinds.
    void GuardMapsEveryThrownObject_data() {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("text");
        QTest::newRow("error kind with its own message") << 0 << "Floating point overflow.";
        QTest::newRow("full stop appended even after one") << 1 << "Already stopped..";
        QTest::newRow("bad_alloc") << 2 << "Out of memory.";
        QTest::newRow("other std::exception") << 3 << "disk unplugged.";
        QTest::newRow("not an exception at all") << 4 << "Unknown error.";
    }
    // Exceptions of different types do not fit one data column, so a row carries a number and the
    // switch throws the matching object. Row 3, for example, throws a runtime_error with "disk
    // unplugged" and expects that text plus a full stop.
    void GuardMapsEveryThrownObject() {
        QFETCH(int, thrown);
        QFETCH(QString, text);
        RunGuarded(nullptr, [thrown] {
            switch (thrown) {
            case 0: throw EOverflow();
            case 1: throw Exception("Already stopped.");
            case 2: throw std::bad_alloc();
            case 3: throw std::runtime_error("disk unplugged");
            default: throw 42;
            }
        });
        QCOMPARE(ShownTexts(), QStringList{text});
        QCOMPARE(shown_.front().caption, ApplicationTitle());
    }

    // EAbort ends a handler silently: it is caught like the others but leaves shown_ empty.
    void AbortShowsNothing() {
        RunGuarded(nullptr, [] { throw EAbort(); });
        QVERIFY(shown_.isEmpty());
    }

    void HandlerWithoutErrorShowsNothing() {
        bool ran = false;
        RunGuarded(nullptr, [&ran] { ran = true; });
        QVERIFY(ran);
        QVERIFY(shown_.isEmpty());
    }

    // A capture left by the failing handler must not outlive the error.
    void ErrorCancelsMouseCapture() {
        // The window must be exposed before it can grab the mouse. EAbort is thrown because it
        // brings up no box, so the release is seen to come from RunGuarded itself, even for a
        // silent error.
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grabMouse();
        QCOMPARE(QWidget::mouseGrabber(), &window);
        RunGuarded(&window, [] { throw EAbort(); });
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // The real box: stop icon, one OK button, plain text; while it is up no
    // click or key reaches the main window, which is active again after OK.
    void RealBoxIsModalAndGivesActivationBack() {
        // An empty presenter brings back the real box. The one saved by init stays in previous_,
        // so cleanup still restores it.
        SetErrorBoxPresenter({});
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Calcola"), &window);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        window.show();
        window.activateWindow();
        button->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QMessageBox* seen = nullptr;
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        bool modal = false;
        qsizetype buttons = 0;
        QTimer poll;
        // Runs inside the box's own event loop while RunGuarded is blocked below. The box's
        // properties are copied out here because they are compared after it has closed.
        connect(&poll, &QTimer::timeout, [&] {
            QMessageBox* box = VisibleMessageBox();
            if (!box) {
                return;
            }
            // Stopped before any input is sent, so a further tick cannot repeat the clicks.
            poll.stop();
            seen = box;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            format = box->textFormat();
            modal = QApplication::activeModalWidget() == box;
            buttons = box->buttons().size();
            // Through the window system, where modality is enforced.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
            QTest::keyClick(window.windowHandle(), Qt::Key_Space);
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(10);
        // May fire after this test has returned, so the lambda captures no locals and looks the
        // box up afresh.
        QTimer::singleShot(5000, [] {
            if (QMessageBox* box = VisibleMessageBox()) {
                box->close();  // fail rather than hang
            }
        });

        // The tags would vanish if the text were rendered as rich text, so the message also shows
        // why plain text matters.
        RunGuarded(nullptr, [] { throw Exception("<b>12a</b> rejected"); });

        QVERIFY(seen);
        QCOMPARE(caption, ApplicationTitle());
        QCOMPARE(text, QStringLiteral("<b>12a</b> rejected."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(buttons, 1);
        QVERIFY(modal);
        // Zero covers both attempts: the mouse click on the button and the space key, which would
        // press it because it had the focus.
        QCOMPARE(clicks, 0);
        // The window system gives activation back asynchronously, hence the retrying comparison.
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), button);
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameErrorReportTest)
#include "frame_error_report_test.moc"
