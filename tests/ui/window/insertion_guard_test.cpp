// The insertion guard on the window's field and on a plain toolkit field:
// every way of putting text in or taking it out is refused with "Out of
// memory." when memory cannot hold it, and changes nothing then; a paste or
// drop reads its text once; a paste is one undo step, as the toolkit's is;
// and a field takes at most MaxFieldLength characters.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/ui/frame/frame_test_main.h"
#include "tests/ui/window/address_space_limit.h"
#include "tests/ui/window/form_test_support.h"
#include "ui/window/edit_field.h"
#include "ui/window/insertion_guard.h"
#include "ui/window/insertion_memory.h"

namespace trelisca {

namespace {

// Large enough that putting it in or taking it out needs more than the room
// a test leaves (the undo records alone take 64 MB), small enough that a
// plain toolkit field lays it out in a fraction of a second.
constexpr qsizetype LargeLength = 2 * 1024 * 1024;
constexpr std::uint64_t TestRoom = 64u << 20;

std::unique_ptr<QLineEdit> MakeField(bool windowField) {
    std::unique_ptr<QLineEdit> field;
    if (windowField) {
        field = std::make_unique<TEdit>();
    } else {
        field = std::make_unique<QLineEdit>();
        new TInsertionGuard(*field);
    }
    field->setMaxLength(std::numeric_limits<int>::max());
    field->resize(105, 32);
    return field;
}

// Shows `field` as a window of its own. Without a window manager (under X
// with none) it is never activated: the test sends its events to it.
bool Shown(QLineEdit& field) {
    field.show();
    field.activateWindow();
    return QTest::qWaitForWindowExposed(&field);
}

// Clipboard or drag data whose owner answers `first` to the first request
// for its text and `later` to every one after: a foreign owner may do so.
class ChangingText : public QMimeData {
public:
    ChangingText(QString first, QString later) : first_(std::move(first)), later_(std::move(later)) {}

    int requests = 0;

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == QLatin1String("text/plain"); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (!mimeType.startsWith(QLatin1String("text/plain"))) return {};
        return ++const_cast<ChangingText*>(this)->requests == 1 ? first_ : later_;
    }

private:
    QString first_;
    QString later_;
};

// Opens the field's context menu and triggers the action named `text`;
// `beforeTrigger` runs while the menu is up.
void TriggerMenuAction(QLineEdit& field, const char* text, const std::function<void()>& beforeTrigger = {}) {
    QTimer::singleShot(0, [text, beforeTrigger] {
        if (beforeTrigger) beforeTrigger();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu ? menu->actions() : QList<QAction*>{}) {
            if (action->text().section(u'\t', 0, 0) == QCoreApplication::translate("QLineEdit", text))
                action->trigger();
        }
        if (menu) menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&field, &event);
    QTest::qWait(50);
}

void Drop(QLineEdit& field, QMimeData& data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &drop);
}

void ClickStandardKey(QLineEdit& field, QKeySequence::StandardKey key) {
    const QKeyCombination combination = QKeySequence::keyBindings(key).first()[0];
    QTest::keyClick(&field, combination.key(), combination.keyboardModifiers());
}

void Commit(QLineEdit& field, const QString& text) {
    QInputMethodEvent event(QString(), {});
    event.setCommitString(text);
    QApplication::sendEvent(&field, &event);
}

// One way of editing: what the field holds first (a large text, all of it
// selected, or "12" with the caret after it) and the edit.
struct Way {
    bool largeHeld;
    std::function<void(QLineEdit&)> edit;
    QClipboard::Mode source = QClipboard::Clipboard;
    // For undo and redo: what the field went through before.
    std::function<void(QLineEdit&)> history = {};
};

// A large text deleted (for an undo to bring back), or also undone (for a
// redo to bring back).
void DeleteLargeText(QLineEdit& field) {
    field.setText(QString(LargeLength, u'0'));
    field.selectAll();
    field.del();
}
void DeleteLargeTextAndUndo(QLineEdit& field) {
    field.setText(QString());
    field.insert(QString(LargeLength, u'0'));
    field.undo();
}

void MiddleClickAtTheEnd(QLineEdit& field) {
    QTest::mouseClick(&field, Qt::MiddleButton, {}, QPoint(field.width() - 4, field.height() / 2));
}

// Where the platform has no selection (the offscreen one), nothing can be
// pasted by the middle button; the run under X covers those rows.
bool SelectionMissing(const Way& way) {
    return way.source == QClipboard::Selection && !QGuiApplication::clipboard()->supportsSelection();
}

Way WayNamed(const QString& name) {
    const auto key = [](QKeySequence::StandardKey standard) {
        return [standard](QLineEdit& field) { ClickStandardKey(field, standard); };
    };
    const auto largeDrop = [](QLineEdit& field) {
        QMimeData data;
        data.setText(QString(LargeLength, u'0'));
        Drop(field, data);
    };
    if (name == QLatin1String("Ctrl+V")) return {false, key(QKeySequence::Paste)};
    if (name == QLatin1String("Shift+Insert"))
        return {false, [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier); }};
    if (name == QLatin1String("menu Paste"))
        return {false, [](QLineEdit& field) { TriggerMenuAction(field, "&Paste"); }};
    if (name == QLatin1String("drop")) return {false, largeDrop};
    if (name == QLatin1String("middle button")) return {false, MiddleClickAtTheEnd, QClipboard::Selection};
    if (name == QLatin1String("input method commit"))
        return {false, [](QLineEdit& field) { Commit(field, QString(LargeLength, u'0')); }};
    if (name == QLatin1String("typing over")) return {true, [](QLineEdit& field) { QTest::keyClick(&field, '5'); }};
    if (name == QLatin1String("input method commit over"))
        return {true, [](QLineEdit& field) { Commit(field, QStringLiteral("5")); }};
    if (name == QLatin1String("Delete")) return {true, key(QKeySequence::Delete)};
    if (name == QLatin1String("Backspace"))
        return {true, [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Backspace); }};
    if (name == QLatin1String("Ctrl+X")) return {true, key(QKeySequence::Cut)};
    if (name == QLatin1String("Shift+Delete"))
        return {true, [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Delete, Qt::ShiftModifier); }};
    if (name == QLatin1String("menu Cut")) return {true, [](QLineEdit& field) { TriggerMenuAction(field, "Cu&t"); }};
    if (name == QLatin1String("menu Delete"))
        return {true, [](QLineEdit& field) { TriggerMenuAction(field, "Delete"); }};
    if (name == QLatin1String("Ctrl+Z"))
        return {false, key(QKeySequence::Undo), QClipboard::Clipboard, DeleteLargeText};
    if (name == QLatin1String("menu Undo"))
        return {false, [](QLineEdit& field) { TriggerMenuAction(field, "&Undo"); }, QClipboard::Clipboard,
                DeleteLargeText};
    if (name == QLatin1String("redo key"))
        return {false, key(QKeySequence::Redo), QClipboard::Clipboard, DeleteLargeTextAndUndo};
    if (name == QLatin1String("menu Redo"))
        return {false, [](QLineEdit& field) { TriggerMenuAction(field, "&Redo"); }, QClipboard::Clipboard,
                DeleteLargeTextAndUndo};
    if (name == QLatin1String("word before the caret")) {
        return {true, [](QLineEdit& field) {
                    field.end(false);
                    ClickStandardKey(field, QKeySequence::DeleteStartOfWord);
                }};
    }
    if (name == QLatin1String("word after the caret")) {
        return {true, [](QLineEdit& field) {
                    field.home(false);
                    ClickStandardKey(field, QKeySequence::DeleteEndOfWord);
                }};
    }
    return {false, {}};
}

}  // namespace

class InsertionGuardTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        QGuiApplication::clipboard()->clear();
        if (QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
    }

    // Under an address-space limit that leaves too little room, each edit
    // shows "Out of memory." once and leaves the field's text, its change
    // signal, its undo and the clipboard alone, on the window's field and on
    // a plain toolkit field with the guard.
    void refusesEveryEditMemoryCannotHold_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("windowField");
        const char* ways[] = {"Ctrl+V",
                              "Shift+Insert",
                              "menu Paste",
                              "drop",
                              "middle button",
                              "input method commit",
                              "typing over",
                              "input method commit over",
                              "Delete",
                              "Backspace",
                              "Ctrl+X",
                              "Shift+Delete",
                              "menu Cut",
                              "menu Delete",
                              "word before the caret",
                              "word after the caret",
                              "Ctrl+Z",
                              "menu Undo",
                              "redo key",
                              "menu Redo"};
        for (const char* way : ways) {
            QTest::addRow("%s, window field", way) << QString::fromLatin1(way) << true;
            QTest::addRow("%s, toolkit field", way) << QString::fromLatin1(way) << false;
        }
    }

    void refusesEveryEditMemoryCannotHold() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves terabytes of address space, so no address-space limit can apply");
#endif
        QFETCH(QString, way);
        QFETCH(bool, windowField);
        const Way chosen = WayNamed(way);
        QVERIFY(chosen.edit);
        if (SelectionMissing(chosen)) QSKIP("no selection to paste on this platform");
        ErrorBoxRecorder boxes;
        const std::unique_ptr<QLineEdit> field = MakeField(windowField);
        QVERIFY(Shown(*field));
        if (chosen.history) {
            chosen.history(*field);
        } else if (chosen.largeHeld) {
            field->setText(QString(LargeLength, u'0'));
            field->selectAll();
        } else {
            QTest::keyClicks(field.get(), QStringLiteral("12"));
        }
        const QString held = field->text();
        const QString clip = QStringLiteral("kept");
        QGuiApplication::clipboard()->setText(chosen.largeHeld ? clip : QString(LargeLength, u'0'), chosen.source);
        QSignalSpy changes(field.get(), &QLineEdit::textChanged);
        {
            const AddressSpaceLimit limit(TestRoom);
            chosen.edit(*field);
        }
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("insertion_guard_test | Out of memory.")});
        QCOMPARE(field->text().size(), held.size());
        QVERIFY(field->text() == held);
        QCOMPARE(changes.size(), 0);
        if (chosen.largeHeld) QCOMPARE(QGuiApplication::clipboard()->text(), clip);
        if (chosen.history) {
            // The history stays for a later try.
            QVERIFY(field->isUndoAvailable() || field->isRedoAvailable());
        } else if (chosen.largeHeld) {
            QVERIFY(!field->isUndoAvailable());
        } else {
            field->undo();
            QCOMPARE(field->text(), QString());
        }
    }

    // An owner that answers a short text first and a long one next: what
    // goes in is the text that was measured, asked for once.
    void readsTheTextOnce_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("windowField");
        for (const char* way : {"Ctrl+V", "menu Paste", "drop", "middle button"}) {
            QTest::addRow("%s, window field", way) << QString::fromLatin1(way) << true;
            QTest::addRow("%s, toolkit field", way) << QString::fromLatin1(way) << false;
        }
    }

    void readsTheTextOnce() {
        QFETCH(QString, way);
        QFETCH(bool, windowField);
        if (SelectionMissing(WayNamed(way))) QSKIP("no selection to paste on this platform");
        ErrorBoxRecorder boxes;
        const std::unique_ptr<QLineEdit> field = MakeField(windowField);
        QVERIFY(Shown(*field));
        QTest::keyClicks(field.get(), QStringLiteral("12"));
        auto* data = new ChangingText(QStringLiteral("5"), QString(1024 * 1024, u'0'));
        if (way == QLatin1String("drop")) {
            Drop(*field, *data);
        } else if (way == QLatin1String("middle button")) {
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Selection);
            MiddleClickAtTheEnd(*field);
        } else if (way == QLatin1String("Ctrl+V")) {
            QGuiApplication::clipboard()->setMimeData(data);
            ClickStandardKey(*field, QKeySequence::Paste);
        } else {
            // The menu asks for the text once to enable Paste: the owner
            // takes the clipboard after that.
            QGuiApplication::clipboard()->setText(QStringLiteral("x"));
            TriggerMenuAction(*field, "&Paste", [data] { QGuiApplication::clipboard()->setMimeData(data); });
        }
        QCOMPARE(field->text().size(), 3);
        // A drop puts its text where it lands, at the start here.
        QCOMPARE(field->text(), way == QLatin1String("drop") ? QStringLiteral("512") : QStringLiteral("125"));
        QCOMPARE(data->requests, 1);
        QCOMPARE(boxes.boxes, QStringList());
        if (way == QLatin1String("drop")) delete data;
    }

    // Pasting and undoing, on the window's field, step for step as the
    // toolkit's own paste on a field without the guard.
    void pasteIsOneUndoStepAsTheToolkits_data() {
        QTest::addColumn<QString>("steps");
        QTest::newRow("type, paste, undo") << "t12 p345 u";
        QTest::newRow("type, paste, type, undo, undo") << "t12 p345 t6 u u";
        QTest::newRow("type, select all, paste, undo") << "t12 a p345 u";
        QTest::newRow("paste into empty, type, undo") << "p345 t6 u";
        QTest::newRow("type, paste, paste, undo, redo") << "t12 p3 p4 u r";
        QTest::newRow("type, select all, paste nothing, undo") << "t12 a p u";
        QTest::newRow("type, caret home, paste, type, undo") << "t12 h p3 t4 u";
    }

    void pasteIsOneUndoStepAsTheToolkits() {
        QFETCH(QString, steps);
        TEdit guarded;
        QLineEdit toolkit;
        for (QLineEdit* field : {static_cast<QLineEdit*>(&guarded), &toolkit}) {
            QVERIFY(Shown(*field));
            for (const QString& step : steps.split(u' ')) {
                const QString rest = step.mid(1);
                switch (step.at(0).toLatin1()) {
                case 't': QTest::keyClicks(field, rest); break;
                case 'a': field->selectAll(); break;
                case 'h': field->home(false); break;
                case 'u': field->undo(); break;
                case 'r': field->redo(); break;
                case 'p':
                    QGuiApplication::clipboard()->setText(rest);
                    if (field == &toolkit) {
                        field->paste();
                    } else {
                        ClickStandardKey(*field, QKeySequence::Paste);
                    }
                    break;
                }
            }
            field->hide();
        }
        QCOMPARE(guarded.text(), toolkit.text());
        QCOMPARE(guarded.cursorPosition(), toolkit.cursorPosition());
    }

    // A paste that would leave more than MaxFieldLength characters is
    // refused as memory is, whatever memory there is.
    void refusesATextLongerThanTheFieldTakes() {
        ErrorBoxRecorder boxes;
        TEdit field;
        field.setMaxLength(std::numeric_limits<int>::max());
        QVERIFY(Shown(field));
        QTest::keyClicks(&field, QStringLiteral("12"));
        QGuiApplication::clipboard()->setText(QString(MaxFieldLength - 1, u'0'));
        QSignalSpy changes(&field, &QLineEdit::textChanged);
        ClickStandardKey(field, QKeySequence::Paste);
        QCOMPARE(boxes.boxes, QStringList{QStringLiteral("insertion_guard_test | Out of memory.")});
        QCOMPARE(field.text(), QStringLiteral("12"));
        QCOMPARE(changes.size(), 0);
    }
};

}  // namespace trelisca

TRELISCA_FRAME_TEST_MAIN(trelisca::InsertionGuardTest)
#include "insertion_guard_test.moc"
