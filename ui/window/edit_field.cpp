#include "ui/window/edit_field.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextCharFormat>

#include "ui/window/edit_field_accessibility.h"
#include "ui/window/insertion_guard.h"

namespace trelisca {
namespace {

// The toolkit's field keeps these between its frame and its text.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

// The class is private to the toolkit, so it can be recognised only by its meta-object name. Under
// another name no filter would be installed and the toolkit's own blinking would go on.
bool IsLineControl(const QObject* object) {
    return qstrcmp(object->metaObject()->className(), "QWidgetLineControl") == 0;
}

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    new TInsertionGuard(*this);
    InstallEditFieldAccessibility();
    // The toolkit's field blinks its caret from its line control, measuring
    // the whole text each time; the field blinks its own caret instead.
    for (QObject* child : children()) {
        if (IsLineControl(child)) child->installEventFilter(this);
    }
    const auto changed = [this] {
        RestartBlink();
        update();
    };
    Remeasure();
    connect(this, &QLineEdit::textChanged, this, [this, changed] {
        Remeasure();
        changed();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, changed);
    connect(this, &QLineEdit::selectionChanged, this, changed);
}

// Returning true stops the event. This drops all timer events of the line control, whatever they
// were started for, so the field runs its own timers for blinking and for the triple click.
bool TEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Timer && IsLineControl(watched)) return true;
    return QLineEdit::eventFilter(watched, event);
}

void TEdit::Remeasure() {
    direction_ = ParagraphDirection(text());
    // Called from the toolkit's signals, which no exception may cross: with no
    // memory to measure the text, the line takes the font's own measure.
    try {
        metrics_ = MeasureLine(text() + composed_, font());
    } catch (const std::bad_alloc&) {
        const QFontMetricsF fontMeasure(font());
        metrics_ = {fontMeasure.ascent(), fontMeasure.descent(), 0};
    }
}

Qt::LayoutDirection TEdit::LayoutDirection() const {
    return composed_.isEmpty() ? direction_ : ParagraphDirection(text(), cursorPosition(), composed_);
}

void TEdit::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) Remeasure();
    // A field made read-only stops blinking, and one made editable starts.
    if (event->type() == QEvent::ReadOnlyChange) {
        RestartBlink();
        update();
    }
    QLineEdit::changeEvent(event);
}

QRect TEdit::LineRect() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    // The line is as tall as the text's ink where that is taller than the
    // font, as in the toolkit's field.
    const int height = std::max(metrics_.inkHeight, fontMetrics().height());
    int top = r.y() + (r.height() - height + 1) / 2;
    if (alignment() & Qt::AlignTop) top = r.y() + VerticalMargin;
    if (alignment() & Qt::AlignBottom) top = r.y() + r.height() - height - VerticalMargin;
    return {r.x() + HorizontalMargin, top, r.width() - 2 * HorizontalMargin, height};
}

qreal TEdit::TextLeft(const TextPiece& piece) const {
    if (scroll_.whole) return LineRect().x() - scroll_.offset;
    return LineRect().x() - (piece.X(scroll_.origin) + scroll_.offset);
}

qreal TEdit::TextTop(const TextPiece& piece) const {
    const qreal baseline = LineRect().y() - (std::round(metrics_.ascent) - fontMetrics().ascent()) + metrics_.ascent;
    return baseline - piece.Line().ascent();
}

TextPiece TEdit::ComposingPiece() const {
    return VisiblePieceComposing(text(), font(), LineRect().width(), scroll_, cursorPosition(), composed_,
                                 composedFormats_, LayoutDirection());
}

int TEdit::CaretInLayout(TextPiece& piece) const {
    return static_cast<int>(cursorPosition() - piece.Start()) +
           (piece.Layout().preeditAreaText().isEmpty() ? 0 : composedCaret_);
}

void TEdit::Rescroll() const {
    scroll_ = KeepCaretVisible(text(), font(), LineRect().width(), cursorPosition(), scroll_, LayoutDirection(),
                               composed_, composedCaret_);
}

bool TEdit::CaretShown() const {
    if (isReadOnly() || composedCaretHidden_) return false;
    // The toolkit's field shows the drop position with its blink's state,
    // which is "on" once the field has had the focus.
    if (dropCaret_) return caretOn_;
    return hasFocus() && caretOn_ &&
           (!hasSelectedText() || style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, nullptr, this));
}

// Re-implemented: the toolkit's paint lays out the whole text, with no way in
// to draw only the visible piece.
void TEdit::paintEvent(QPaintEvent* event) {
    if (echoMode() != QLineEdit::Normal) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    painter.setClipRect(contents);
    Rescroll();
    TextPiece piece = ComposingPiece();
    // Past the caret, the layout's positions count the composed text too.
    const qsizetype composing = piece.Layout().preeditAreaText().size();
    const auto inLayout = [&](qsizetype position) {
        return position - piece.Start() + (position > cursorPosition() ? composing : 0);
    };
    const QPointF topLeft(TextLeft(piece), TextTop(piece));

    const QPalette& pal = palette();
    painter.setPen(pal.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        const qsizetype start = std::max<qsizetype>(selectionStart(), piece.Start());
        const qsizetype end = std::min<qsizetype>(selectionEnd(), piece.End());
        if (start < end) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(inLayout(start));
            range.length = static_cast<int>(inLayout(end) - inLayout(start));
            range.format.setBackground(pal.brush(QPalette::Highlight));
            range.format.setForeground(pal.brush(QPalette::HighlightedText));
            selections.append(range);
        }
    }
    piece.Layout().draw(&painter, topLeft, selections, contents);
    if (CaretShown() && cursorPosition() >= piece.Start() && cursorPosition() <= piece.End()) {
        piece.Layout().drawCursor(&painter, topLeft, CaretInLayout(piece),
                                  style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    }
}

// Re-implemented: the toolkit's hit test (cursorPositionAt) is not virtual and
// uses a scroll that only its own paint keeps.
qsizetype TEdit::PositionAt(QPoint point) const {
    // The place in what is drawn, the text being composed included; a place
    // inside that text is the caret's, one past it that far into the text.
    TextPiece piece = ComposingPiece();
    qsizetype position = piece.PositionAt(point.x() - TextLeft(piece));
    const qsizetype composing = piece.Layout().preeditAreaText().size();
    if (composing > 0 && position > cursorPosition())
        position = std::max<qsizetype>(cursorPosition(), position - composing);
    return std::clamp<qsizetype>(position, 0, text().size());
}

QRect TEdit::CharacterRect(qsizetype offset) const {
    if (offset < 0 || offset >= text().size()) return {};
    const QRect line = LineRect();
    const TextPiece piece = PieceReaching(text(), font(), line.width(), scroll_, offset, LayoutDirection());
    if (offset < piece.Start() || offset >= piece.End()) return {};
    const qreal left = TextLeft(piece);
    const qreal from = left + piece.X(offset);
    const qreal to = left + piece.X(offset + 1);
    const int x = static_cast<int>(std::round(std::min(from, to)));
    const int width = static_cast<int>(std::round(std::max(from, to))) - x;
    return {x, line.y(), width, line.height()};
}

QRect TEdit::CaretRect() const {
    // The toolkit's rectangle: some pixels either side of the caret, from
    // the top of the text to one row below its line, which covers the caret
    // at every size of font. Input methods ask before the field repaints.
    Rescroll();
    TextPiece piece = ComposingPiece();
    const qreal caretX = piece.Line().cursorToX(CaretInLayout(piece));
    const int x = static_cast<int>(std::round(TextLeft(piece) + caretX));
    const int y = static_cast<int>(std::round(TextTop(piece) + piece.Line().ascent() - metrics_.ascent));
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    const int height = static_cast<int>(std::ceil(metrics_.ascent + metrics_.descent)) + 1;
    return {x - 5, y, width + 9, height};
}

// Extended: only the rectangles come from what is drawn.
QVariant TEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The toolkit would answer from its own scroll position, which this field does not use, and
    // the input method's window would appear in the wrong place.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) return CaretRect();
    return QLineEdit::inputMethodQuery(query);
}

void TEdit::RestartBlink() {
    caretOn_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // A read-only field draws no caret, so it has nothing to blink.
    if (hasFocus() && !isReadOnly() && flashTime >= 2) {
        blink_.start(flashTime / 2, this);
    } else {
        blink_.stop();
    }
}

void TEdit::StopBlink() {
    blink_.stop();
    caretOn_ = true;
}

void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    RestartBlink();
    update();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    StopBlink();
    update();
}

void TEdit::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        update(CaretRect());
    } else if (event->timerId() == tripleClick_.timerId()) {
        // A QBasicTimer repeats, so it is stopped at its first tick: the time for a third click is
        // over.
        tripleClick_.stop();
    } else {
        QLineEdit::timerEvent(event);
    }
}

void TEdit::ExtendSelectionTo(qsizetype position) {
    const qsizetype anchor = !hasSelectedText()                     ? cursorPosition()
                             : cursorPosition() == selectionStart() ? selectionEnd()
                                                                    : selectionStart();
    if (position == anchor) {
        setCursorPosition(static_cast<int>(position));
    } else if (position != cursorPosition()) {
        // Moving the caret first ends the undo step being typed, as the
        // toolkit's field does whenever a selection moves the caret.
        setCursorPosition(static_cast<int>(position));
        setSelection(static_cast<int>(anchor), static_cast<int>(position - anchor));
    }
}

// Re-implemented, as the mouse handlers below: the toolkit's handlers place
// the caret by their own hit test, which does not know this field's scroll.
void TEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && tripleClick_.isActive() &&
        (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) {
        event->ignore();
        return;
    }
    const qsizetype position = PositionAt(point);
    if (event->modifiers() & Qt::ShiftModifier) {
        ExtendSelectionTo(position);
    } else {
        setCursorPosition(static_cast<int>(position));
    }
    selecting_ = event->button() == Qt::LeftButton;
    pressPoint_ = point;
    event->accept();
}

void TEdit::mouseMoveEvent(QMouseEvent* event) {
    if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        // Dragged well below the press, the selection runs to the end; well
        // above it, to the start (mirrored in a right-to-left window).
        const int threshold = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
        const QPoint point = event->position().toPoint();
        const bool toEnd = threshold > 0 && point.y() > pressPoint_.y() + threshold;
        const bool toStart = threshold > 0 && point.y() + threshold < pressPoint_.y();
        const bool mirrored = layoutDirection() == Qt::RightToLeft;
        if (toEnd || toStart) {
            ExtendSelectionTo(toEnd != mirrored ? text().size() : 0);
        } else {
            ExtendSelectionTo(PositionAt(point));
        }
    }
    event->accept();
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::LeftButton) {
        selecting_ = false;
        if (clipboard->supportsSelection() && hasSelectedText())
            clipboard->setText(selectedText(), QClipboard::Selection);
    }
    event->accept();
}

void TEdit::SelectWordAt(qsizetype position) {
    const qsizetype length = text().size();
    // One step right first, so that going back a word from a word's first letter stays in that
    // word. In "one two", position 4 moves to 5 and back to 4, which selects "two".
    setCursorPosition(static_cast<int>(std::min(position + 1, length)));
    cursorWordBackward(false);
    const qsizetype start = cursorPosition();
    cursorWordForward(false);
    // Moving forward also skips the spaces after the word, which are trimmed here: position 1 in
    // "one two" ends at 4 and is cut to 3. In an empty field start and end are both 0 and nothing
    // is selected.
    qsizetype end = cursorPosition();
    while (end > position && text().at(end - 1).isSpace()) --end;
    if (end > start) {
        setSelection(static_cast<int>(start), static_cast<int>(end - start));
    } else {
        setCursorPosition(static_cast<int>(start));
    }
}

void TEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    SelectWordAt(PositionAt(event->position().toPoint()));
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    tripleClickPoint_ = event->position().toPoint();
    event->accept();
}

// Re-implemented for the drop position, placed by this field's hit test.
void TEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (isReadOnly() || !event->mimeData()->hasFormat(QStringLiteral("text/plain"))) {
        event->ignore();
        return;
    }
    setCursorPosition(static_cast<int>(PositionAt(event->position().toPoint())));
    dropCaret_ = true;
    event->acceptProposedAction();
    update();
}

void TEdit::dragLeaveEvent(QDragLeaveEvent*) {
    if (dropCaret_) {
        dropCaret_ = false;
        update();
    }
}

void TEdit::dropEvent(QDropEvent* event) {
    dropCaret_ = false;
    const QString dropped = event->mimeData()->text();
    if (dropped.isNull() || isReadOnly()) {
        event->ignore();
        update();
        return;
    }
    setCursorPosition(static_cast<int>(PositionAt(event->position().toPoint())));
    event->acceptProposedAction();
    insert(dropped);
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
    QLineEdit::inputMethodEvent(event);
    composed_ = event->preeditString();
    composedCaret_ = static_cast<int>(composed_.size());
    composedFormats_.clear();
    composedCaretHidden_ = false;
    Remeasure();
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            composedCaret_ = attribute.start;
            composedCaretHidden_ = attribute.length == 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid()) composedFormats_.append({attribute.start, attribute.length, format});
        }
    }
    update();
}

}  // namespace trelisca
