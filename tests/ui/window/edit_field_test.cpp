// The edit field against the toolkit's own: the same pixels and the same
// caret positions under the mouse for texts that fit, scroll or run to ten
// megabytes; and a paste beyond the memory the program can get, in a child
// process under an address-space limit.
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>

#include "tests/ui/frame/frame_test_main.h"
#include "tests/ui/window/address_space_limit.h"
#include "tests/ui/window/edit1_style.h"
#include "tests/ui/window/field_steps.h"
#include "tests/ui/window/form_test_support.h"
#include "ui/window/edit_field.h"
#include "ui/window/form1_layout.h"

namespace trelisca {

namespace {

// Sets text, caret and selection; a negative selection length selects
// backwards from `caret`.
void Prepare(QLineEdit& field, const QString& text, int caret, int selection) {
    field.setText(text);
    if (selection != 0) {
        field.setSelection(caret, selection);
    } else {
        field.setCursorPosition(caret);
    }
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

}  // namespace

class EditFieldTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLineEdit edit;
        StyleLikeEdit1(edit);
        QVERIFY2(QFontInfo(edit.font()).family() == QString::fromLatin1(FormFontFamily),
                 "both fields draw in Liberation Sans (Debian package fonts-liberation)");
    }

    void drawsLikeTheToolkitField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selection");
        const QString digits = QStringLiteral("1234567890").repeated(8);
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("42") << QStringLiteral("42") << 2 << 0;
        QTest::newRow("42 selected") << QStringLiteral("42") << 0 << 2;
        QTest::newRow("80 digits, caret at the end") << digits << 80 << 0;
        QTest::newRow("80 digits, caret at the start") << digits << 0 << 0;
        QTest::newRow("80 digits, caret in the middle") << digits << 41 << 0;
        QTest::newRow("80 digits, selection to the end") << digits << 80 << -20;
        QTest::newRow("accents and CJK, caret at the end") << QStringLiteral("\u00e9\u6570").repeated(30) << 60 << 0;
        QTest::newRow("emoji, caret at the end") << QStringLiteral("\U0001F600").repeated(20) << 40 << 0;
        QTest::newRow("tab and line feed shown as blanks") << QStringLiteral("1\t2\n3") << 5 << 0;
    }

    void drawsLikeTheToolkitField() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selection);
        QLineEdit toolkit;
        TEdit field;
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&toolkit), static_cast<QLineEdit*>(&field)}) {
            StyleLikeEdit1(*edit);
            Prepare(*edit, text, caret, selection);
        }
        QCOMPARE(field.grab().toImage(), toolkit.grab().toImage());

        // A press puts the caret where the toolkit's field puts it.
        for (int x = 0; x < field.width(); x += 3) {
            const QPoint point(x, field.height() / 2);
            QCOMPARE(field.PositionAt(point), toolkit.cursorPositionAt(point));
        }
    }

    // The toolkit centres its line on the ink of the whole text where that is
    // taller than the font (the ring of U+01FA above, the p below), wherever
    // in the text the tall glyphs are. Whole-pixel advances keep the glyphs
    // of a scrolled text at the same sub-pixel phase in both fields.
    void centresTallInkLikeTheToolkitField_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("in view") << QStringLiteral("\u01FAp");
        QTest::newRow("scrolled out of view")
            << QStringLiteral("\u01FA") + QString(150, u'1') + QStringLiteral("p123456789");
        QTest::newRow("past 4096 characters")
            << QString(5000, u'1') + QStringLiteral("\u01FA") + QString(5000, u'1') + QStringLiteral("p123456789");
    }

    void centresTallInkLikeTheToolkitField() {
        QFETCH(QString, text);
        QLineEdit toolkit;
        TEdit field;
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&toolkit), static_cast<QLineEdit*>(&field)}) {
            StyleLikeEdit1FullyHinted(*edit);
            Prepare(*edit, text, static_cast<int>(text.size()), 0);
        }
        QCOMPARE(field.grab().toImage(), toolkit.grab().toImage());
        QCOMPARE(field.CaretRect(), toolkit.inputMethodQuery(Qt::ImCursorRectangle).toRect());
    }

    // After each step both fields hold the same text, caret and selection,
    // draw the same pixels and put the caret in the same place.
    void editsLikeTheToolkitField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("steps");
        const QString digits = QStringLiteral("1234567890").repeated(4);
        QTest::newRow("35 digits, caret at 15, Shift+End, Delete: the end stays at the right edge")
            << digits.left(35) << 15 << QStringList{"key Shift+End", "key Delete", "key Left"};
        QTest::newRow("15 digits, paste 20 more, Ctrl+Z: the end stays at the right edge")
            << digits.left(15) << 15 << QStringList{"paste 12345678901234567890", "key Ctrl+Z", "key Left"};
        QTest::newRow("Ctrl+Backspace of a long last word: the end stays at the right edge")
            << digits.left(15) + QStringLiteral(" ") + digits.left(30) << 46
            << QStringList{"key Ctrl+Backspace", "key Left"};
        QTest::newRow("30 digits, End, Backspace: no room kept for the glyphs' overhangs")
            << digits.left(30) << 0 << QStringList{"key End", "key Backspace"};
        QTest::newRow("emoji sequence, End, Left: the view keeps what fits")
            << QStringLiteral("\U0001F468\U0001F4681\U0001F3FD\U0001F3FD\u2764\U0001F1F9\U0001F468\U0001F1EE") << 0
            << QStringList{"key End", "key Left", "key Left", "key Home"};
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
        const QString arabic = QStringLiteral("\u0645\u0631\u062D\u0628\u0627");
        QTest::newRow("Hebrew typed into an empty field: right-aligned")
            << QString() << 0 << QStringList{"type " + hebrew};
        QTest::newRow("Arabic and digits pasted: right-aligned")
            << QString() << 0 << QStringList{"paste " + arabic + " 12", "key Home", "key Right"};
        QTest::newRow("long Hebrew text, End and Home: in view")
            << (hebrew + u' ').repeated(6) << 0 << QStringList{"key End", "key Home", "key Right", "key End"};
        QTest::newRow("30 digits, End, composing abcdef: the view follows the composed caret")
            << digits.left(30) << 30 << QStringList{"key End", "compose abcdef 6", "compose abcdef 2", "commit abcdef"};
        QTest::newRow("composing ab with its caret at 1 inside 1234: the input-method rectangle there")
            << QStringLiteral("1234") << 2 << QStringList{"compose ab 1", "compose ab 2", "commit ab"};
        QTest::newRow("a drag more than 10 px down selects to the end")
            << digits.left(30) << 0 << QStringList{"click 30", "drag 30 40 15", "drag 30 40 9"};
        QTest::newRow("a drag more than 10 px up selects to the start")
            << digits.left(30) << 30 << QStringList{"key End", "drag 60 50 -15", "drag 60 50 -9"};
    }

    void editsLikeTheToolkitField() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QStringList, steps);
        QLineEdit toolkit;
        TEdit field;
        const QList<QLineEdit*> edits{&toolkit, &field};
        for (QLineEdit* edit : edits) {
            StyleLikeEdit1(*edit);
            Prepare(*edit, text, caret, 0);
            edit->grab();  // the toolkit's field scrolls when it paints
        }
        for (const QString& step : steps) {
            for (QLineEdit* edit : edits) field_steps::ApplyStep(*edit, step);
            const QByteArray where = step.toUtf8();
            QCOMPARE(field_steps::State(field), field_steps::State(toolkit));
            toolkit.grab();  // the toolkit's caret rectangle follows its last paint
            const QRect caretRect = toolkit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
            QVERIFY2(WithoutCaret(field, caretRect) == WithoutCaret(toolkit, caretRect), where.constData());
            QCOMPARE(field.CaretRect(), caretRect);
        }
    }

    // A preedit whose caret attribute has length 0 asks for no caret: around
    // the caret, the focused field draws what an unfocused one draws (its
    // frame shows the focus).
    void composingWithAHiddenCaretDrawsNone() {
        TEdit focused;
        TEdit unfocused;
        for (TEdit* edit : {&focused, &unfocused}) {
            StyleLikeEdit1(*edit);
            Prepare(*edit, QStringLiteral("1234"), 2, 0);
        }
        // No blink: the caret shows whenever it is asked for.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        focused.show();
        QVERIFY(QTest::qWaitForWindowActive(&focused));
        QVERIFY(focused.hasFocus());
        const auto aroundCaret = [](TEdit& edit) { return edit.grab().toImage().copy(edit.CaretRect()); };
        for (TEdit* edit : {&focused, &unfocused}) field_steps::Compose(*edit, QStringLiteral("ab"), 1, 0);
        QCOMPARE(aroundCaret(focused), aroundCaret(unfocused));
        field_steps::Compose(focused, QStringLiteral("ab"), 1, 1);
        QVERIFY(aroundCaret(focused) != aroundCaret(unfocused));  // the caret is back
    }

    // A drag of text over a field that has had the focus and lost it shows
    // where it would drop, as the toolkit's field does; leaving takes that
    // caret away. (Qt 6.4's field still draws it after the leave event sent
    // here; the field does not copy that.)
    void showsTheDropPositionWithoutTheFocus() {
        QLineEdit toolkit;
        TEdit field;
        QMimeData dragged;
        dragged.setText(QStringLiteral("7"));
        QImage shownBefore;
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&toolkit), static_cast<QLineEdit*>(&field)}) {
            StyleLikeEdit1(*edit);
            Prepare(*edit, QStringLiteral("123456"), 0, 0);
            edit->show();
            QVERIFY(QTest::qWaitForWindowActive(edit));
            edit->clearFocus();
            if (edit == &field) shownBefore = field.grab().toImage();
            QDragEnterEvent enter(QPoint(30, 16), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDragMoveEvent move(QPoint(40, 16), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &move);
        }
        QCOMPARE(field.cursorPosition(), toolkit.cursorPosition());
        QCOMPARE(field.grab().toImage(), toolkit.grab().toImage());
        QDragLeaveEvent leave;
        QApplication::sendEvent(&field, &leave);
        QCOMPARE(field.grab().toImage(), shownBefore);
    }

    // A read-only field with the focus draws no caret, so nothing repaints it
    // while it is idle, whether it was read-only before it took the focus
    // or became so with it.
    void readOnlyFieldDoesNotRepaintToBlink_data() {
        QTest::addColumn<bool>("beforeFocus");
        QTest::newRow("read-only, then focused") << true;
        QTest::newRow("focused, then read-only") << false;
    }

    void readOnlyFieldDoesNotRepaintToBlink() {
        QFETCH(bool, beforeFocus);
        TEdit field;
        StyleLikeEdit1(field);
        field.setText(QStringLiteral("1234"));
        field.setReadOnly(beforeFocus);
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(100);
        const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QVERIFY(field.hasFocus());
        field.setReadOnly(true);
        QTest::qWait(50);
        PaintCounter paints(&field);
        QTest::qWait(400);
        QCOMPARE(paints.count, 0);
    }

    // A screen reader asks what lies under a point and where each character
    // is; on a scrolled field the answers are those of what the field draws.
    // The toolkit's accessible field answers the offsets right for the plain
    // field, but its character extents ignore the scroll (Qt 6.4, in both
    // fields), so the extents expected here come from where the plain field
    // puts its caret before and after the character. Whole-pixel advances
    // keep a long text's glyphs at the same sub-pixel phase in both fields.
    void answersScreenReadersFromWhatItDraws_data() {
        QTest::addColumn<QString>("text");
        const QString digits = QStringLiteral("1234567890").repeated(4);
        QTest::newRow("40 digits scrolled to the end") << digits;
        QTest::newRow("Hebrew scrolled to its end") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD ").repeated(6);
        QTest::newRow("ten thousand digits scrolled to the end") << digits.repeated(250);
    }

    void answersScreenReadersFromWhatItDraws() {
        QFETCH(QString, text);
        QLineEdit toolkit;
        TEdit field;
        const int end = static_cast<int>(text.size());
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&toolkit), static_cast<QLineEdit*>(&field)}) {
            StyleLikeEdit1FullyHinted(*edit);
            Prepare(*edit, text, end, 0);
            edit->grab();
        }
        QAccessibleTextInterface* ours = QAccessible::queryAccessibleInterface(&field)->textInterface();
        QAccessibleTextInterface* theirs = QAccessible::queryAccessibleInterface(&toolkit)->textInterface();
        QVERIFY(ours && theirs);
        const int y = field.height() / 2;
        for (int x = 0; x < field.width(); ++x) {
            QCOMPARE(ours->offsetAtPoint(field.mapToGlobal(QPoint(x, y))),
                     theirs->offsetAtPoint(toolkit.mapToGlobal(QPoint(x, y))));
        }
        const auto caretX = [&toolkit](int position) {
            toolkit.setCursorPosition(position);
            toolkit.grab();
            return toolkit.inputMethodQuery(Qt::ImCursorRectangle).toRect().x() + 5;
        };
        const int first = toolkit.cursorPositionAt(QPoint(12, y));
        for (int offset = first; offset < end - 1; ++offset) {
            const int from = caretX(offset);
            const int to = caretX(offset + 1);
            const QRect rect = ours->characterRect(offset).translated(-field.mapToGlobal(QPoint(0, 0)));
            QCOMPARE(rect.left(), std::min(from, to));
            QCOMPARE(rect.width(), std::abs(to - from));
        }
        QCOMPARE(ours->characterRect(end), QRect());
    }

    // Double-clicks select the word, drags the characters passed over, and
    // Shift+click extends the selection, as in the toolkit's field, on a text
    // scrolled to its end.
    void selectsWithTheMouseLikeTheToolkitField() {
        const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta");
        QLineEdit toolkit;
        TEdit field;
        QList<QLineEdit*> edits{&toolkit, &field};
        for (QLineEdit* edit : edits) {
            StyleLikeEdit1(*edit);
            Prepare(*edit, words, static_cast<int>(words.size()), 0);
            edit->show();
            QVERIFY(QTest::qWaitForWindowExposed(edit));
        }
        const int y = field.height() / 2;
        const auto selection = [](const QLineEdit* edit) {
            return QStringLiteral("%1+%2@%3")
                .arg(edit->selectionStart())
                .arg(edit->selectionLength())
                .arg(edit->cursorPosition());
        };
        for (int x = 4; x < field.width(); x += 9) {
            for (QLineEdit* edit : edits) {
                QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(x, y), edit->mapToGlobal(QPointF(x, y)),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(edit, &twice);
                QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            }
            QCOMPARE(selection(&field), selection(&toolkit));
            QTest::qWait(QApplication::doubleClickInterval() + 10);  // no triple click
            for (QLineEdit* edit : edits) {
                QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                QTest::mouseMove(edit, QPoint(field.width() - x, y));
                QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(field.width() - x, y));
                QTest::mouseClick(edit, Qt::LeftButton, Qt::ShiftModifier, QPoint(x / 2, y));
            }
            QCOMPARE(selection(&field), selection(&toolkit));
        }
    }

    // Text being composed by an input method shows at the caret, underlined
    // as the input method asks, as in the toolkit's field.
    void showsTheTextBeingComposed() {
        QLineEdit toolkit;
        TEdit field;
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        const QList<QInputMethodEvent::Attribute> attributes{
            {QInputMethodEvent::TextFormat, 0, 2, underlined},
            {QInputMethodEvent::Cursor, 1, 1, QVariant()},
        };
        for (QLineEdit* edit : {static_cast<QLineEdit*>(&toolkit), static_cast<QLineEdit*>(&field)}) {
            StyleLikeEdit1(*edit);
            Prepare(*edit, QStringLiteral("1234"), 2, 0);
            QInputMethodEvent composing(QStringLiteral("\u00e9\u6570"), attributes);
            QApplication::sendEvent(edit, &composing);
        }
        QCOMPARE(field.text(), QStringLiteral("1234"));
        QCOMPARE(field.grab().toImage(), toolkit.grab().toImage());
    }

    // Ten megabytes scrolled to the end show what a short text with the same
    // end shows, and a click there lands on the same character.
    void drawsTheEndOfTenMegabytesLikeAShortText() {
        const QString end = QStringLiteral("12345");
        QLineEdit toolkit;
        TEdit field;
        // Whole-pixel advances: with fractional ones a glyph ten million
        // characters in sits at another sub-pixel phase than in a short text.
        StyleLikeEdit1FullyHinted(toolkit);
        StyleLikeEdit1FullyHinted(field);
        const QString shortText = QString(200, u'0') + end;
        const QString longText = QString(10 * 1024 * 1024, u'0') + end;
        Prepare(toolkit, shortText, static_cast<int>(shortText.size()), 0);
        Prepare(field, longText, static_cast<int>(longText.size()), 0);
        QCOMPARE(field.grab().toImage(), toolkit.grab().toImage());

        const qsizetype offset = longText.size() - shortText.size();
        for (int x = 0; x < field.width(); x += 3) {
            const QPoint point(x, field.height() / 2);
            QCOMPARE(field.PositionAt(point), toolkit.cursorPositionAt(point) + offset);
        }
    }

    // Every way of putting a long text in asks first: under an address-space
    // limit that leaves too little room, each one shows "Out of memory." and
    // leaves the field's text, caret, undo and change signal alone.
    void refusesEveryInsertionMemoryCannotHold_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+V") << "Ctrl+V";
        QTest::newRow("Shift+Insert") << "Shift+Insert";
        QTest::newRow("context menu Paste") << "menu";
        QTest::newRow("drop") << "drop";
    }

    void refusesEveryInsertionMemoryCannotHold() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves terabytes of address space, so no address-space limit can apply");
#endif
        QFETCH(QString, way);
        ErrorBoxRecorder boxes;
        TEdit field;
        StyleLikeEdit1(field);
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QTest::keyClicks(&field, QStringLiteral("12"));
        QString longText(10 * 1024 * 1024, u'0');
        QGuiApplication::clipboard()->setText(longText);
        auto* dropped = new QMimeData;
        dropped->setText(longText);
        longText.clear();
        QSignalSpy changes(&field, &QLineEdit::textChanged);

        {
            const AddressSpaceLimit limit(64 << 20);
            if (way == QLatin1String("Ctrl+V")) {
                QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
            } else if (way == QLatin1String("Shift+Insert")) {
                QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
            } else if (way == QLatin1String("menu")) {
                QTimer::singleShot(0, [] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    for (QAction* action : menu ? menu->actions() : QList<QAction*>{}) {
                        if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                            action->trigger();
                    }
                    if (menu) menu->close();
                });
                QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(&field, &event);
                QTest::qWait(50);
            } else {
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &enter);
                QDropEvent drop(QPointF(5, 5), Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(&field, &drop);
            }
        }
        delete dropped;
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("edit_field_test | Out of memory.")});
        QCOMPARE(field.text(), QStringLiteral("12"));
        QCOMPARE(changes.size(), 0);
        QVERIFY(field.isUndoAvailable());
        field.undo();
        QCOMPARE(field.text(), QString());
        QGuiApplication::clipboard()->clear();
    }

    // Under an address-space limit a ten-megabyte paste cannot be held: the
    // box says so, Edit1 keeps its text, Edit2 its state, and the window goes
    // on working (select all, type, compute).
    void refusesAPasteMemoryCannotHold() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves terabytes of address space, so no address-space limit can apply");
#endif
        QProcess child;
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/edit_field_memory_child");
        child.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("ulimit -v 400000 && exec \"$0\""), path});
        QVERIFY2(child.waitForFinished(60000), "child did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).split(u'\n'),
                 (QStringList{QStringLiteral("typed|12|shown|2.224"), QStringLiteral("box|Out of memory."),
                              QStringLiteral("pasted|12|shown"), QStringLiteral("selected|2"),
                              QStringLiteral("computed|5|1.787"), QString()}));
    }
};

}  // namespace trelisca

TRELISCA_FRAME_TEST_MAIN(trelisca::EditFieldTest)
#include "edit_field_test.moc"
