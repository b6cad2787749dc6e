// The caret's blink in Edit1 of the real window, at the screen resolution
// the test runs at (QT_FONT_DPI 96, 120, 144, 192): the frame the field
// shows after the caret blinks off, where only the caret's surroundings are
// repainted, is the frame a repaint of the whole field gives, pixel for pixel.
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTest>

#include "tests/ui/frame/frame_test_main.h"
#include "tests/ui/window/form_test_support.h"
#include "ui/window/main_form.h"

namespace trelisca {

class EditFieldCaretTest : public QObject {
    Q_OBJECT

private:
    // What the window's backing store holds where Edit1 is.
    static QImage Shown(TForm1& form) {
        const QRect box(form.Edit1->mapTo(&form, QPoint(0, 0)), form.Edit1->size());
        return form.screen()->grabWindow(form.winId(), box.x(), box.y(), box.width(), box.height()).toImage();
    }

private slots:
    void blinkOffLeavesNoCaretPixel() {
        UnexpectedModalGuard modalGuard;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClicks(form.Edit1, QStringLiteral("1234"));
        QVERIFY(form.Edit1->hasFocus());
        form.Edit1->repaint();
        const QImage caretOn = Shown(form);

        // Waits for the blink that takes the caret away.
        QImage caretOff = caretOn;
        QElapsedTimer waited;
        waited.start();
        while (caretOff == caretOn && waited.elapsed() < 5000) {
            QTest::qWait(5);
            caretOff = Shown(form);
        }
        QVERIFY2(caretOff != caretOn, "the caret did not blink");
        form.Edit1->repaint();
        QCOMPARE(caretOff, Shown(form));
        QVERIFY2(modalGuard.seen.isEmpty(), qPrintable(modalGuard.seen));
    }
};

}  // namespace trelisca

TRELISCA_FRAME_TEST_MAIN(trelisca::EditFieldCaretTest)
#include "edit_field_caret_test.moc"
