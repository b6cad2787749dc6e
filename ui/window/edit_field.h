// The window's edit field: the toolkit's one-line field with its editing,
// selection, undo, clipboard and keys, with two changes that keep a text of
// any length sound.
//
// - It draws only the part of the text that shows (see visible_text), and
//   blinks its caret by itself, so that an idle field or a repaint costs the
//   same for ten characters as for ten million. The toolkit's own drawing
//   measures and shapes the whole text on every repaint and caret blink.
// - Its edits are measured first against the memory the program can still
//   get, by the insertion guard it installs (insertion_guard).
#pragma once

#include <QBasicTimer>
#include <QLineEdit>
#include <QPoint>

#include "ui/window/visible_text.h"

namespace trelisca {

// TEdit draws and scrolls as the toolkit's field does for what the window uses:
// a left-aligned, normally echoed field without placeholder or side widgets.
// It does not support, and must not be used for, placeholder text, right or
// centred alignment, side widgets (actions, the clear button), password or
// no-echo modes (it hands those to the toolkit's drawing but its caret, mouse
// and input-method geometry stay those of the plain text), input masks, or
// dragging a selection out of the field; a mouse selection goes to the
// primary selection as the selected text, but nothing keeps that from a
// password. Long right-to-left texts (over 256 characters) scroll by the
// left-to-right rules.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    // The position whose caret is nearest to `point`, in widget coordinates.
    qsizetype PositionAt(QPoint point) const;
    // Where the character at `offset` is drawn, in widget coordinates; null
    // for no character, or for one too far from the view to lay out.
    QRect CharacterRect(qsizetype offset) const;
    // Around the caret, in widget coordinates: the rectangle the toolkit's
    // field repaints for a blink and gives input methods.
    QRect CaretRect() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text area inside the frame, as the toolkit's field computes it.
    QRect LineRect() const;
    qreal TextLeft(const TextPiece& piece) const;
    // The y at which `piece` is drawn so that its baseline is the one the
    // toolkit's field gives the whole text.
    qreal TextTop(const TextPiece& piece) const;
    void Remeasure();
    // The direction the text is laid out in, with what is being composed.
    Qt::LayoutDirection LayoutDirection() const;
    // The visible piece with the text being composed, and the caret's
    // position in its layout.
    TextPiece ComposingPiece() const;
    int CaretInLayout(TextPiece& piece) const;
    // Scrolls for the text and caret as they are now; the scroll is a cache
    // of what the next repaint shows, so a const query may bring it up to
    // date.
    void Rescroll() const;
    void RestartBlink();
    void StopBlink();
    bool CaretShown() const;

    void SelectWordAt(qsizetype position);
    void ExtendSelectionTo(qsizetype position);

    // The text an input method is composing at the caret, its caret within
    // that text and its formats, relative to that text's start.
    QString composed_;
    int composedCaret_ = 0;
    bool composedCaretHidden_ = false;  // the input method asked for no caret
    QList<QTextLayout::FormatRange> composedFormats_;

    LineMetrics metrics_;
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
    mutable TextScroll scroll_;
    QBasicTimer blink_;
    bool caretOn_ = false;  // the blink's state: on from the first focus on
    bool selecting_ = false;
    QPoint pressPoint_;
    bool dropCaret_ = false;  // shows where a drag over the field would drop
    QBasicTimer tripleClick_;
    QPoint tripleClickPoint_;
};

}  // namespace trelisca
