#include <new>
#include <stdexcept>
#include <string>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>

#include "core/errors.h"
#include "tests/ui/frame/frame_test_main.h"
#include "ui/frame/application_frame.h"
#include "ui/frame/application_title.h"
#include "ui/frame/error_box.h"
#include "ui/frame/stop_box.h"
#include "ui/window/main_form.h"

using namespace trelisca;

namespace {

struct ShownBox {
    QString caption;
    QString text;
};

TStopBox* VisibleStopBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<TStopBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Raises `message` in a guarded handler with the real box and runs `inspect`
// on the box once it is up; the box is then closed with its OK button (or,
// should it never come up or not close, after five seconds).
template <typename Inspect>
bool InspectRealBox(const std::string& message, Inspect inspect) {
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TStopBox* box = VisibleStopBox();
        if (!box) {
            return;
        }
        poll.stop();
        seen = true;
        inspect(*box);
        const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>();
        if (!buttons.isEmpty()) buttons.front()->click();
    });
    poll.start(10);
    QTimer::singleShot(5000, [] {
        if (TStopBox* box = VisibleStopBox()) {
            box->close();  // fail rather than hang
        }
    });
    RunGuarded(nullptr, [&message] { throw Exception(message); });
    return seen;
}

}  // namespace

// Errors escaping a handler, as the user would see them: the presenter is
// replaced, so each box is recorded instead of shown.
class FrameErrorReportTest : public QObject {
    Q_OBJECT
private:
    QList<ShownBox> shown_;
    ErrorBoxPresenter previous_;

    QStringList ShownTexts() const {
        QStringList texts;
        for (const ShownBox& box : shown_) {
            texts << box.text;
        }
        return texts;
    }

private slots:
    void init() {
        shown_.clear();
        previous_ = SetErrorBoxPresenter([this](const QString& caption, const QString& text) {
            shown_.append({caption, text});
        });
    }
    void cleanup() { SetErrorBoxPresenter(std::move(previous_)); }

    // Rejected input in the window's compute action reaches the box with the
    // parser's message and a full stop; the fields stay as they were.
    void computeWithRejectedInputShowsMessage_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("empty") << "" << "'' is not a valid integer value.";
        QTest::newRow("12a") << "12a" << "'12a' is not a valid integer value.";
        QTest::newRow("5000-character paste")
            // clang-format on
            << QString(5000, u'7') << "Format result longer than 4096 characters.";
    }
    void computeWithRejectedInputShowsMessage() {
        QFETCH(QString, input);
        QFETCH(QString, text);
        TForm1 form;
        form.show();
        form.Edit1->setText(input);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList{text});
        QCOMPARE(shown_.front().caption, QStringLiteral("frame_error_report_test"));
        QCOMPARE(form.Edit1->text(), input);
    }

    // Whatever a handler throws becomes one of the program's error kinds.
    void guardMapsEveryThrownObject_data() {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("error kind with its own message") << 0 << "Floating point overflow.";
        QTest::newRow("full stop appended even after one") << 1 << "Already stopped..";
        QTest::newRow("bad_alloc") << 2 << "Out of memory.";
        QTest::newRow("other std::exception") << 3 << "disk unplugged.";
        QTest::newRow("not an exception at all") << 4 << "Unknown error.";
        // clang-format on
    }
    void guardMapsEveryThrownObject() {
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

    // Each kind's name, as the start-up box prints it, and its message, as
    // the error box shows it.
    void errorKindsCarryTheirNamesAndMessages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("EOverflow") << 0 << "EOverflow" << "Floating point overflow.";
        QTest::newRow("EZeroDivide") << 1 << "EZeroDivide" << "Floating point division by zero.";
        QTest::newRow("EInvalidOp") << 2 << "EInvalidOp" << "Invalid floating point operation.";
        QTest::newRow("EStackOverflow") << 3 << "EStackOverflow" << "Stack overflow.";
        QTest::newRow("EOutOfMemory") << 4 << "EOutOfMemory" << "Out of memory.";
        QTest::newRow("EConvertError, the parser's message") << 5 << "EConvertError" << "'x' is not a valid integer value.";
        // clang-format on
    }
    void errorKindsCarryTheirNamesAndMessages() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, text);
        const auto raise = [kind] {
            switch (kind) {
            case 0: throw EOverflow();
            case 1: throw EZeroDivide();
            case 2: throw EInvalidOp();
            case 3: throw EStackOverflow();
            case 4: throw EOutOfMemory();
            default: throw EConvertError("'x' is not a valid integer value");
            }
        };
        try {
            raise();
        } catch (const Exception& error) {
            QCOMPARE(QString::fromLatin1(error.KindName()), name);
        }
        RunGuarded(nullptr, raise);
        QCOMPARE(ShownTexts(), QStringList{text});
    }

    void abortShowsNothing() {
        RunGuarded(nullptr, [] { throw EAbort(); });
        QVERIFY(shown_.isEmpty());
    }

    void handlerWithoutErrorShowsNothing() {
        bool ran = false;
        RunGuarded(nullptr, [&ran] { ran = true; });
        QVERIFY(ran);
        QVERIFY(shown_.isEmpty());
    }

    // A capture left by the failing handler must not outlive the error.
    void errorCancelsMouseCapture() {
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
    void realBoxIsModalAndGivesActivationBack() {
        SetErrorBoxPresenter({});
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Calcola"), &window);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        window.show();
        window.activateWindow();
        button->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QString caption, text;
        QImage icon;
        bool modal = false;
        qsizetype buttons = 0;
        QString okText;
        const bool seen = InspectRealBox("<b>12a</b> rejected", [&](TStopBox& box) {
            caption = box.windowTitle();
            text = box.TextView()->toPlainText();  // markup would be gone from it
            if (auto* iconLabel = box.findChild<QLabel*>(QStringLiteral("StopIcon")))
                icon = iconLabel->pixmap().toImage();
            modal = QApplication::activeModalWidget() == &box;
            buttons = box.findChildren<QAbstractButton*>().size();
            okText = box.findChild<QAbstractButton*>()->text();
            // Through the window system, where modality is enforced.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
            QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        });

        QVERIFY(seen);
        QCOMPARE(caption, ApplicationTitle());
        QCOMPARE(text, QStringLiteral("<b>12a</b> rejected."));
        const int iconSize = window.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        QCOMPARE(icon,
                 window.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize, iconSize).toImage());
        QCOMPARE(buttons, 1);
        QCOMPARE(okText, QStringLiteral("OK"));
        QVERIFY(modal);
        QCOMPARE(clicks, 0);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), button);
    }

    // The whole text can be read, unchanged: lines break at word boundaries
    // or, inside a word wider than the box, anywhere; the box stays within
    // the screen and scrolls what does not fit its height, and only that.
    // Whether a text fits depends on the screen's resolution and the font,
    // so "if needed" rows check that the bar shows exactly when the text is
    // taller than the view; the large font makes the screen, not the line
    // length, bound the width at every resolution.
    void realBoxShowsTheWholeText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pointSize");  // 0: the application's font
        QTest::addColumn<QString>("scrolls");
        const QString longWord = QStringLiteral("'%1' is not a valid integer value").arg(QString(4065, u'9'));
        const QString wideWords = QStringLiteral("%1 %1 %1").arg(QString(300, u'W'));
        // clang-format off
        QTest::newRow("one short line")                           << "'12a' is not a valid integer value" << 0 << "no";
        QTest::newRow("4096 characters, one word of 4067")        << longWord  << 0  << "yes";
        QTest::newRow("words wider than the box between spaces")  << wideWords << 0  << "if needed";
        QTest::newRow("large font: one short line")               << "'12a' is not a valid integer value" << 28 << "no";
        QTest::newRow("large font: 4096 characters")              << longWord  << 28 << "yes";
        QTest::newRow("large font: words wider than the screen")  << wideWords << 28 << "yes";
        // clang-format on
    }
    void realBoxShowsTheWholeText() {
        QFETCH(QString, message);
        QFETCH(int, pointSize);
        QFETCH(QString, scrolls);
        SetErrorBoxPresenter({});
        const QFont applicationFont = QApplication::font();
        if (pointSize > 0) {
            QFont large = applicationFont;
            large.setPointSize(pointSize);
            QApplication::setFont(large);
        }
        QString shown;
        QRect box, screen;
        int textWidth = 0, viewWidth = 0, textHeight = 0, viewHeight = 0, reach = 0, lineWidth = 0;
        bool scrollBar = false;
        const bool seen = InspectRealBox(message.toStdString(), [&](TStopBox& stopBox) {
            QTextEdit* view = stopBox.TextView();
            shown = view->toPlainText();
            box = stopBox.frameGeometry();
            screen = stopBox.screen()->availableGeometry();
            textWidth = qCeil(view->document()->size().width());
            viewWidth = view->viewport()->width();
            textHeight = qCeil(view->document()->size().height());
            viewHeight = view->viewport()->height();
            scrollBar = view->verticalScrollBar()->isVisible();
            reach = viewHeight + view->verticalScrollBar()->maximum();
            lineWidth = QFontMetrics(view->font()).horizontalAdvance(message);
        });
        QApplication::setFont(applicationFont);
        QVERIFY(seen);
        QCOMPARE(shown, message + u'.');
        QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("box %1x%2 at %3,%4 on a screen of %5x%6")
                                                      .arg(box.width())
                                                      .arg(box.height())
                                                      .arg(box.x())
                                                      .arg(box.y())
                                                      .arg(screen.width())
                                                      .arg(screen.height())));
        if (pointSize > 0 && lineWidth > screen.width()) {
            // The screen bound is the one that binds: the box takes most of
            // the screen's width, and no more.
            QVERIFY2(box.width() > screen.width() * 3 / 4,
                     qPrintable(QStringLiteral("box %1 px wide on %2 px").arg(box.width()).arg(screen.width())));
        }
        QVERIFY2(textWidth <= viewWidth,
                 qPrintable(QStringLiteral("text %1 px wide in %2 px").arg(textWidth).arg(viewWidth)));
        QVERIFY2(reach >= textHeight,
                 qPrintable(QStringLiteral("%1 px of %2 px within reach").arg(reach).arg(textHeight)));
        if (scrolls != QStringLiteral("if needed")) QCOMPARE(scrollBar, scrolls == QStringLiteral("yes"));
        // The bar shows exactly when the text is taller than the view, and a
        // box that scrolls has taken most of the screen's height first.
        QCOMPARE(scrollBar, textHeight > viewHeight);
        if (scrollBar) {
            QVERIFY2(box.height() > screen.height() * 3 / 4,
                     qPrintable(QStringLiteral("box %1 px tall on %2 px").arg(box.height()).arg(screen.height())));
        }
    }
};

TRELISCA_FRAME_TEST_MAIN(FrameErrorReportTest)
#include "frame_error_report_test.moc"
