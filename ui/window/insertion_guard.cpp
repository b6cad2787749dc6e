#include "ui/window/insertion_guard.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "ui/frame/application_frame.h"
#include "ui/frame/current_error.h"
#include "ui/window/insertion_memory.h"

namespace trelisca {
namespace {

qsizetype SelectionLength(const QLineEdit& field) { return field.hasSelectedText() ? field.selectionLength() : 0; }

bool TypesText(const QKeyEvent& event) {
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// The most characters `event` can take out of `field`: the selection, or
// the caret's neighbour, or all on one side of the caret for the keys that
// delete to a word's or the line's end. A key that takes nothing gives 0.
qsizetype KeyRemoval(const QLineEdit& field, const QKeyEvent& event) {
    const qsizetype selected = SelectionLength(field);
    const qsizetype caret = field.cursorPosition();
    const qsizetype held = field.text().size();
    if (event.matches(QKeySequence::DeleteCompleteLine)) return held;
    if (event.matches(QKeySequence::DeleteEndOfWord) || event.matches(QKeySequence::DeleteEndOfLine))
        return std::max(selected, held - caret);
    if (event.matches(QKeySequence::DeleteStartOfWord) ||
        (event.key() == Qt::Key_Backspace && (event.modifiers() & Qt::ControlModifier)))
        return std::max(selected, caret);
    if (event.matches(QKeySequence::Cut)) return selected;
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return std::max<qsizetype>(selected, 1);
    return TypesText(event) ? selected : 0;
}

// The toolkit's field ends an undo step when its caret moves and offers no
// other way to end one: the caret goes away and back, the selection kept.
void EndUndoStep(QLineEdit& field) {
    if (field.text().isEmpty()) return;
    const int caret = field.cursorPosition();
    const int start = field.selectionStart();
    const int length = static_cast<int>(SelectionLength(field));
    field.setCursorPosition(caret == 0 ? 1 : 0);
    if (length == 0) {
        field.setCursorPosition(caret);
    } else if (caret == start) {
        field.setSelection(start + length, -length);
    } else {
        field.setSelection(start, length);
    }
}

// The standard menu names its actions only by their texts, translated in the
// toolkit's own context and followed by a tab and the shortcut.
bool Named(const QAction* action, const char* text) {
    return action->text().section(u'\t', 0, 0) == QCoreApplication::translate("QLineEdit", text);
}

}  // namespace

bool Admit(const QLineEdit& field, qsizetype inserted, qsizetype removed) {
    if (EditFits(inserted, removed, field.text().size())) return true;
    ReportError(OutOfMemoryError());
    return false;
}

TInsertionGuard::TInsertionGuard(QLineEdit& field) : QObject(&field), field_(&field), longest_(field.text().size()) {
    field.installEventFilter(this);
    connect(&field, &QLineEdit::textChanged, this,
            [this](const QString& text) { longest_ = std::max(longest_, text.size()); });
}

bool TInsertionGuard::AdmitUndo() const {
    // An undo or redo brings back a text the field held before, at most the
    // longest it has held; its undo records exist already, so the cost is
    // counted high.
    return Admit(*field_, std::max<qsizetype>(longest_ - field_->text().size(), 0), 0);
}

void TInsertionGuard::Paste(QClipboard::Mode mode) {
    if (field_->isReadOnly()) return;
    const QString clip = QGuiApplication::clipboard()->text(mode);
    // As the toolkit's paste: with nothing to put in, only a selection goes.
    if (clip.isEmpty() && !field_->hasSelectedText()) return;
    if (!Admit(*field_, clip.size(), SelectionLength(*field_))) return;
    EndUndoStep(*field_);
    field_->insert(clip);
    EndUndoStep(*field_);
}

bool TInsertionGuard::FilterKey(QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste)) {
        Paste(QClipboard::Clipboard);
        event.accept();
        return true;
    }
    if ((event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo)) && !AdmitUndo()) {
        event.accept();
        return true;
    }
    const qsizetype inserted = TypesText(event) ? event.text().size() : 0;
    const qsizetype removed = KeyRemoval(*field_, event);
    if ((inserted == 0 && removed == 0) || Admit(*field_, inserted, removed)) return false;
    event.accept();
    return true;
}

bool TInsertionGuard::FilterDrop(QDropEvent& event) {
    const QString dropped = event.mimeData()->text();
    if (dropped.isNull()) return false;
    if (!Admit(*field_, dropped.size(), 0)) {
        event.ignore();
        field_->update();
        return true;
    }
    // The field would ask the drag's owner for the text again, and could get
    // another answer: it is handed the text measured here.
    QMimeData measured;
    measured.setText(dropped);
    QDropEvent copy(event.position(), event.possibleActions(), &measured, event.buttons(), event.modifiers(),
                    event.type());
    copy.setDropAction(event.dropAction());
    forwarding_ = true;
    QCoreApplication::sendEvent(field_, &copy);
    forwarding_ = false;
    event.setDropAction(copy.dropAction());
    event.setAccepted(copy.isAccepted());
    return true;
}

void TInsertionGuard::ShowContextMenu(const QContextMenuEvent& event) {
    QMenu* menu = field_->createStandardContextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto rewire = [&](QAction* action, auto edit) {
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, edit);
    };
    for (QAction* action : menu->actions()) {
        if (Named(action, "&Paste")) {
            rewire(action, [this] { Paste(QClipboard::Clipboard); });
        } else if (Named(action, "Cu&t")) {
            rewire(action, [this] {
                if (Admit(*field_, 0, SelectionLength(*field_))) field_->cut();
            });
        } else if (Named(action, "&Undo")) {
            rewire(action, [this] {
                if (AdmitUndo()) field_->undo();
            });
        } else if (Named(action, "&Redo")) {
            rewire(action, [this] {
                if (AdmitUndo()) field_->redo();
            });
        } else if (Named(action, "Delete")) {
            rewire(action, [this] {
                if (Admit(*field_, 0, SelectionLength(*field_))) field_->del();
            });
        }
    }
    menu->popup(event.globalPos());
}

bool TInsertionGuard::eventFilter(QObject* watched, QEvent* event) {
    // Events also come while the field is being destroyed: it is looked at
    // only for the kinds of event that edit.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::MouseButtonRelease: break;
    default: return false;
    }
    if (watched != field_ || forwarding_ || field_->isReadOnly()) return false;
    switch (event->type()) {
    case QEvent::KeyPress: return FilterKey(static_cast<QKeyEvent&>(*event));
    case QEvent::InputMethod: {
        const auto& input = static_cast<const QInputMethodEvent&>(*event);
        // The composed text is laid out with the field's text too.
        const qsizetype inserted = input.commitString().size() + input.preeditString().size();
        const qsizetype removed = SelectionLength(*field_) + std::max(input.replacementLength(), 0);
        if ((inserted == 0 && removed == 0) || Admit(*field_, inserted, removed)) return false;
        event->ignore();
        return true;
    }
    case QEvent::Drop: return FilterDrop(static_cast<QDropEvent&>(*event));
    case QEvent::ContextMenu: ShowContextMenu(static_cast<const QContextMenuEvent&>(*event)); return true;
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection where it is supported.
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection() ||
            !field_->rect().contains(mouse.position().toPoint()))
            return false;
        field_->deselect();
        Paste(QClipboard::Selection);
        event->accept();
        return true;
    }
    default: return false;
    }
}

}  // namespace trelisca
