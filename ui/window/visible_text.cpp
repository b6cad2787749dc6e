#include "ui/window/visible_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include <QFontMetrics>
#include <QHashFunctions>
#include <QTextOption>

namespace trelisca {
namespace {

// Characters laid out beyond each end of what shows, so that the shaping of
// a cluster cut at a piece's end never changes a glyph in view.
constexpr qsizetype Margin = 32;

// The field shows control characters and line breaks as blanks, as the
// toolkit's field does, so that no font draws a box for them.
QString DisplayText(QStringView piece) {
    QString shown = piece.toString();
    // Replacement is one code unit for one, so an index in the layout plus the piece's start is
    // still an index in the text. Tab is let through.
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == QChar::ObjectReplacementCharacter) {
            c = QChar(u' ');
        }
    }
    return shown;
}

// Moves a piece's end off the middle of a surrogate pair.
qsizetype PairBoundary(const QString& text, qsizetype position, bool forward) {
    // With a pair at units 1 and 2, position 2 becomes 3 going forward and 1 going back.
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate()) {
        return forward ? position + 1 : position - 1;
    }
    return position;
}

struct Bounds {
    qsizetype start;
    qsizetype end;
};

// Callers may pass a range that overshoots the text: -32 to 132 on 100 characters gives 0 to 100.
// Ends then move outward, so a pair is taken in whole.
Bounds BoundsAround(const QString& text, qsizetype from, qsizetype to) {
    return {PairBoundary(text, std::clamp<qsizetype>(from, 0, text.size()), false),
            PairBoundary(text, std::clamp<qsizetype>(to, 0, text.size()), true)};
}

TextPiece PieceAround(const QString& text, const QFont& font, qsizetype from, qsizetype to) {
    const Bounds bounds = BoundsAround(text, from, to);
    return TextPiece(text, bounds.start, bounds.end, font);
}

// The scroll that puts the text's x coordinate `target` (relative to
// `piece`) at the field's left edge.
TextScroll ScrollTo(const TextPiece& piece, qreal target) {
    // If the character under x 40 starts at x 36, the result is that character with offset 4.
    const qsizetype origin = piece.CharacterAt(target);
    return {origin, target - piece.X(origin)};
}

}  // namespace

namespace {

// The direction of the first letter with a strong one, if any.
std::optional<Qt::LayoutDirection> FirstStrong(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL: return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL: return Qt::RightToLeft;
        default: break;
        }
    }
    return std::nullopt;
}

}  // namespace

Qt::LayoutDirection ParagraphDirection(const QString& text, qsizetype at, const QString& composed) {
    if (composed.isEmpty()) return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const QStringView all(text);
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (const auto before = FirstStrong(all.left(at))) return *before;
    if (const auto inside = FirstStrong(composed)) return *inside;
    return FirstStrong(all.mid(at)).value_or(Qt::LeftToRight);
}

TextPiece::TextPiece(const QString& text, qsizetype start, qsizetype end, const QFont& font,
                     Qt::LayoutDirection direction)
    : TextPiece(text, start, end, font, start, QString(), {}, direction) {}

TextPiece::TextPiece(const QString& text, qsizetype start, qsizetype end, const QFont& font, qsizetype at,
                     const QString& composed, const QList<QTextLayout::FormatRange>& formats,
                     Qt::LayoutDirection direction)
    : start_(start), end_(end), layout_(DisplayText(QStringView(text).mid(start, end - start)), font) {
    if (!composed.isEmpty()) {
        layout_.setPreeditArea(static_cast<int>(at - start), composed);
        layout_.setFormats(formats);
    }
    QTextOption option = layout_.textOption();
    option.setTextDirection(direction);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    layout_.beginLayout();
    layout_.createLine();
    layout_.endLayout();
}

qreal TextPiece::X(qsizetype position) const {
    // A position outside the piece gives the x of its nearer end.
    return Line().cursorToX(static_cast<int>(std::clamp(position, start_, end_) - start_));
}

qsizetype TextPiece::PositionAt(qreal x) const {
    return start_ + Line().xToCursor(x, QTextLine::CursorBetweenCharacters);
}

qsizetype TextPiece::CharacterAt(qreal x) const { return start_ + Line().xToCursor(x, QTextLine::CursorOnCharacter); }

namespace {

// The toolkit shapes a text in runs of at most this many characters, and its
// ink height is that of the tallest run.
constexpr qsizetype MeasuredPiece = 4096;

void MeasureInto(const QString& piece, const QFont& font, LineMetrics& metrics) {
    QTextLayout layout(DisplayText(piece), font);
    QTextOption option = layout.textOption();
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    metrics.ascent = std::max(metrics.ascent, line.ascent());
    metrics.descent = std::max(metrics.descent, line.descent());
    metrics.inkHeight = std::max(metrics.inkHeight, QFontMetrics(font).boundingRect(piece).height());
}

}  // namespace

LineMetrics MeasureLine(const QString& text, const QFont& font) {
    LineMetrics metrics;
    // The standard set, not the toolkit's: its insertion ends the process
    // where memory runs out, and this one reports it as an exception.
    const auto hash = [](QStringView piece) { return static_cast<std::size_t>(qHash(piece)); };
    std::unordered_set<QStringView, decltype(hash)> measured(0, hash);
    for (qsizetype start = 0; start < text.size() || start == 0; start += MeasuredPiece) {
        const QStringView piece = QStringView(text).mid(start, MeasuredPiece);
        if (measured.contains(piece)) continue;
        measured.insert(piece);
        MeasureInto(piece.toString(), font, metrics);
    }
    return metrics;
}

qsizetype PieceLength(qreal width) { return std::max<qsizetype>(64, static_cast<qsizetype>(std::ceil(width))); }

namespace {

Bounds VisibleBounds(const QString& text, qreal width, const TextScroll& scroll) {
    if (text.size() <= ShortText) return {0, text.size()};
    return BoundsAround(text, scroll.origin - Margin, scroll.origin + PieceLength(width) + Margin);
}

}  // namespace

TextPiece VisiblePiece(const QString& text, const QFont& font, qreal width, const TextScroll& scroll,
                       Qt::LayoutDirection direction) {
    const Bounds bounds = VisibleBounds(text, width, scroll);
    return TextPiece(text, bounds.start, bounds.end, font, direction);
}

TextPiece PieceReaching(const QString& text, const QFont& font, qreal width, const TextScroll& scroll,
                        qsizetype position, Qt::LayoutDirection direction) {
    Bounds bounds = VisibleBounds(text, width, scroll);
    constexpr qsizetype farthest = 65536;
    if (position < bounds.start && bounds.start - position <= farthest) {
        bounds = BoundsAround(text, position - Margin, bounds.end);
    } else if (position >= bounds.end && position - bounds.end < farthest) {
        bounds = BoundsAround(text, bounds.start, position + 1 + Margin);
    }
    return TextPiece(text, bounds.start, bounds.end, font, direction);
}

TextPiece VisiblePieceComposing(const QString& text, const QFont& font, qreal width, const TextScroll& scroll,
                                qsizetype caret, const QString& composed,
                                const QList<QTextLayout::FormatRange>& formats, Qt::LayoutDirection direction) {
    const Bounds bounds = VisibleBounds(text, width, scroll);
    if (composed.isEmpty() || caret < bounds.start || caret > bounds.end) {
        return TextPiece(text, bounds.start, bounds.end, font, direction);
    }
    QList<QTextLayout::FormatRange> shifted = formats;
    for (QTextLayout::FormatRange& range : shifted) range.start += static_cast<int>(caret - bounds.start);
    return TextPiece(text, bounds.start, bounds.end, font, caret, composed, shifted, direction);
}

namespace {

// The toolkit's own rules, on the whole text laid out with what is being
// composed; `scroll` is the toolkit's whole-pixel scroll.
TextScroll ScrollShortText(const QString& text, const QFont& font, int width, qsizetype caret, TextScroll scroll,
                           Qt::LayoutDirection direction, const QString& composed, int composedCaret) {
    const TextPiece whole(text, 0, text.size(), font, caret, composed, {}, direction);
    if (!scroll.whole) scroll = {0, std::round(whole.X(scroll.origin) + scroll.offset), true};
    const int h = static_cast<int>(scroll.offset);
    const int caretX = static_cast<int>(std::round(whole.Line().cursorToX(static_cast<int>(caret) + composedCaret)));
    const int widthUsed = static_cast<int>(std::round(whole.Line().naturalTextWidth())) + 1;
    int scrolled = h;
    if (widthUsed <= width) {
        // A right-to-left text that fits is right-aligned.
        scrolled = text.isEmpty() || !text.isRightToLeft() ? 0 : widthUsed - width + 1;
    } else if (caretX - h >= width) {
        scrolled = caretX - width + 1;
    } else if (caretX - h < 0 && h < widthUsed) {
        scrolled = caretX;
    } else if (widthUsed - h < width) {
        scrolled = widthUsed - width + 1;
    } else {
        scrolled = std::max(0, h);
    }
    return {0, static_cast<qreal>(scrolled), true};
}

}  // namespace

TextScroll KeepCaretVisible(const QString& text, const QFont& font, qreal width, qsizetype caret, TextScroll scroll,
                            Qt::LayoutDirection direction, const QString& composed, int composedCaret) {
    const qsizetype reach = PieceLength(width);
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    if (text.size() <= ShortText) {
        return ScrollShortText(text, font, static_cast<int>(width), caret, scroll, direction, composed, composedCaret);
    }
    if (scroll.whole) scroll = ScrollTo(TextPiece(text, 0, std::min(text.size(), reach), font), scroll.offset);

    // The caret at the right edge: the field's left edge lies `width - 1`
    // before it; `extra` pixels more for the text's end.
    const auto caretAtRightEdge = [&](qsizetype position, qreal extra) {
        const TextPiece piece = PieceAround(text, font, position - reach - Margin, position + Margin);
        return ScrollTo(piece, std::round(piece.X(position)) + extra - (width - 1));
    };
    const auto endAtRightEdge = [&] { return caretAtRightEdge(text.size(), 1); };

    if (text.size() <= reach) {
        const TextPiece whole(text, 0, text.size(), font);
        if (std::round(whole.Line().naturalTextWidth()) + 1 <= width) return {0, 0};
    }
    // An edit took away everything from the view's left edge on.
    if (scroll.origin >= text.size()) return endAtRightEdge();
    if (caret > scroll.origin + reach) return caretAtRightEdge(caret, 0);

    const TextPiece piece = VisiblePiece(text, font, width, scroll);
    const qreal left = piece.X(scroll.origin) + scroll.offset;
    const bool endInPiece = piece.End() == text.size();
    // The width the text takes up to its end, from the field's left edge.
    const qreal endUsed = endInPiece ? std::round(piece.X(text.size())) + 1 - left : width;
    const qreal caretX = caret < piece.Start() ? -1 : std::round(piece.X(caret)) - left;
    if (caretX >= width) return caretAtRightEdge(caret, 0);
    // A caret left of the view brings itself to the left edge, unless the
    // text ends left of the view too: then its end goes to the right edge.
    if (caretX < 0) return endUsed > 0 ? TextScroll{caret, 0} : endAtRightEdge();
    if (endUsed < width) return endAtRightEdge();
    return scroll;
}

}  // namespace trelisca
