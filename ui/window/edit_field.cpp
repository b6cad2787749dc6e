#include "ui/window/edit_field.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextCharFormat>

#include "ui/window/insertion_guard.h"

namespace trelisca {
namespace {

// The toolkit's field keeps these between its frame and its text.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

bool IsLineControl(const QObject* object) {
    return qstrcmp(object->metaObject()->className(), "QWidgetLineControl") == 0;
}

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    new TInsertionGuard(*this);
    // The toolkit's field blinks its caret from its line control, measuring
    // the whole text each time; the field blinks its own caret instead.
    for (QObject* child : children()) {
        if (IsLineControl(child)) child->installEventFilter(this);
    }
    const auto changed = [this] {
        RestartBlink();
        update();
    };
    connect(this, &QLineEdit::textChanged, this, changed);
    connect(this, &QLineEdit::cursorPositionChanged, this, changed);
    connect(this, &QLineEdit::selectionChanged, this, changed);
}

bool TEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Timer && IsLineControl(watched)) return true;
    return QLineEdit::eventFilter(watched, event);
}

QRect TEdit::LineRect() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const QFontMetrics metrics = fontMetrics();
    int top = r.y() + (r.height() - metrics.height() + 1) / 2;
    if (alignment() & Qt::AlignTop) top = r.y() + VerticalMargin;
    if (alignment() & Qt::AlignBottom) top = r.y() + r.height() - metrics.height() - VerticalMargin;
    return {r.x() + HorizontalMargin, top, r.width() - 2 * HorizontalMargin, metrics.height()};
}

qreal TEdit::TextLeft(const TextPiece& piece) const {
    return LineRect().x() - (piece.X(scroll_.origin) + scroll_.offset);
}

void TEdit::Rescroll() {
    const QFontMetrics metrics = fontMetrics();
    const int leftBearing = std::max(0, -metrics.minLeftBearing());
    const int rightBearing = std::max(0, -metrics.minRightBearing());
    scroll_ =
        KeepCaretVisible(text(), font(), LineRect().width(), leftBearing, rightBearing, cursorPosition(), scroll_);
}

bool TEdit::CaretShown() const {
    return hasFocus() && caretOn_ && !isReadOnly() &&
           (!hasSelectedText() || style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, nullptr, this));
}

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
    const QRect line = LineRect();
    TextPiece piece =
        VisiblePieceComposing(text(), font(), line.width(), scroll_, cursorPosition(), composed_, composedFormats_);
    // Past the caret, the layout's positions count the composed text too.
    const qsizetype composing = piece.Layout().preeditAreaText().size();
    const auto inLayout = [&](qsizetype position) {
        return position - piece.Start() + (position > cursorPosition() ? composing : 0);
    };
    const QFontMetrics metrics = fontMetrics();
    const QPointF topLeft(TextLeft(piece), line.y() - (std::round(piece.Line().ascent()) - metrics.ascent()));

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
        const qsizetype caret = inLayout(cursorPosition()) + (composing ? composedCaret_ : 0);
        piece.Layout().drawCursor(&painter, topLeft, static_cast<int>(caret),
                                  style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    }
}

qsizetype TEdit::PositionAt(QPoint point) const {
    const QRect line = LineRect();
    const TextPiece piece = VisiblePiece(text(), font(), line.width(), scroll_);
    return std::clamp<qsizetype>(piece.PositionAt(point.x() - TextLeft(piece)), 0, text().size());
}

QRect TEdit::CaretRect() const {
    const QRect line = LineRect();
    const TextPiece piece = VisiblePiece(text(), font(), line.width(), scroll_);
    const int x = static_cast<int>(std::round(TextLeft(piece) + piece.X(cursorPosition())));
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return {x - width, line.y(), 2 * width + 1, line.height()};
}

QVariant TEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) return CaretRect();
    return QLineEdit::inputMethodQuery(query);
}

void TEdit::RestartBlink() {
    caretOn_ = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime >= 2) {
        blink_.start(flashTime / 2, this);
    } else {
        blink_.stop();
    }
}

void TEdit::StopBlink() {
    blink_.stop();
    caretOn_ = false;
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
    } else {
        setSelection(static_cast<int>(anchor), static_cast<int>(position - anchor));
    }
}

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
    event->accept();
}

void TEdit::mouseMoveEvent(QMouseEvent* event) {
    if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        ExtendSelectionTo(PositionAt(event->position().toPoint()));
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
    setCursorPosition(static_cast<int>(std::min(position + 1, length)));
    cursorWordBackward(false);
    const qsizetype start = cursorPosition();
    cursorWordForward(false);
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

void TEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (isReadOnly() || !event->mimeData()->hasFormat(QStringLiteral("text/plain"))) {
        event->ignore();
        return;
    }
    setCursorPosition(static_cast<int>(PositionAt(event->position().toPoint())));
    event->acceptProposedAction();
}

void TEdit::dropEvent(QDropEvent* event) {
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
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            composedCaret_ = attribute.start;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            if (format.isValid()) composedFormats_.append({attribute.start, attribute.length, format});
        }
    }
    update();
}

}  // namespace trelisca
