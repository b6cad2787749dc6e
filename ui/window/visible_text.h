// The part of a one-line text that an edit field can show, laid out on its
// own. The field's text may be megabytes long; everything here costs in
// proportion to the field's width, never to the text's length.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

namespace trelisca {

// Where the text is scrolled to: the text's own x coordinate of the field's
// left edge, given as a character and a pixel offset from that character's
// left edge, so that it stays meaningful for a text of any length.
// A text short enough to lay out whole on every repaint is scrolled as the
// toolkit scrolls it instead: `whole` is set, `origin` is 0 and `offset` is
// the text's x coordinate of the left edge in whole pixels.
struct TextScroll {
    qsizetype origin = 0;
    qreal offset = 0;
    bool whole = false;
};

// The longest text laid out whole: it costs about what the visible piece
// of a long text costs.
inline constexpr qsizetype ShortText = 256;

// The direction the toolkit's field gives a text's paragraph: that of its
// first letter with a strong direction, left to right when it has none; with
// `composed` shown at `at`, of the text with it.
Qt::LayoutDirection ParagraphDirection(const QString& text, qsizetype at = 0, const QString& composed = QString());

// A piece of the text, from `start` to `start + layout.text().size()`, laid
// out as one line, with its x coordinates relative to the piece's start.
class TextPiece {
public:
    TextPiece(const QString& text, qsizetype start, qsizetype end, const QFont& font,
              Qt::LayoutDirection direction = Qt::LeftToRight);
    // The same with an input method's text being composed shown at `at`, a
    // position within the piece; the layout's positions past it then count
    // the composed text too.
    TextPiece(const QString& text, qsizetype start, qsizetype end, const QFont& font, qsizetype at,
              const QString& composed, const QList<QTextLayout::FormatRange>& formats,
              Qt::LayoutDirection direction = Qt::LeftToRight);

    qsizetype Start() const { return start_; }
    qsizetype End() const { return end_; }
    // x of the caret before `position`, which lies within the piece.
    qreal X(qsizetype position) const;
    // The position whose caret is nearest to `x`.
    qsizetype PositionAt(qreal x) const;
    // The position of the character under `x`.
    qsizetype CharacterAt(qreal x) const;
    QTextLayout& Layout() { return layout_; }
    const QTextLine Line() const { return layout_.lineAt(0); }

private:
    qsizetype start_;
    qsizetype end_;
    QTextLayout layout_;
};

// Scrolls the way the toolkit's field does, but looks only at the text near
// the caret and the current scroll: a text that fits stays at the left edge;
// a caret past the right edge of `width` brings itself to that edge; a caret
// before the left edge to the left edge, unless the text's end lies before
// it too; and a scrolled text whose end is inside the field moves right up
// to it. Like the toolkit's field, it counts advances only, not the glyphs'
// overhangs.
// A short text (with what is being composed, whose caret `composedCaret`
// is the one to keep in view) follows the toolkit's rules exactly, laid out
// in `direction`: a text whose own direction is right-to-left is
// right-aligned when it fits.
TextScroll KeepCaretVisible(const QString& text, const QFont& font, qreal width, qsizetype caret, TextScroll scroll,
                            Qt::LayoutDirection direction = Qt::LeftToRight, const QString& composed = QString(),
                            int composedCaret = 0);

// The piece that covers a field of `width` scrolled to `scroll`, with a
// margin on either side so that shaping at its ends cannot reach what shows;
// a short text whole.
TextPiece VisiblePiece(const QString& text, const QFont& font, qreal width, const TextScroll& scroll,
                       Qt::LayoutDirection direction = Qt::LeftToRight);

// A piece with the coordinates of VisiblePiece's that reaches `position`
// too, unless that lies more than 65536 characters from the view.
TextPiece PieceReaching(const QString& text, const QFont& font, qreal width, const TextScroll& scroll,
                        qsizetype position, Qt::LayoutDirection direction = Qt::LeftToRight);

// The piece VisiblePiece gives, with `composed` shown at the caret.
TextPiece VisiblePieceComposing(const QString& text, const QFont& font, qreal width, const TextScroll& scroll,
                                qsizetype caret, const QString& composed,
                                const QList<QTextLayout::FormatRange>& formats,
                                Qt::LayoutDirection direction = Qt::LeftToRight);

// What the toolkit's field takes from its whole text to place its line: the
// ascent and descent of the fonts the text uses and the height of its ink.
// A text's fallback fonts (for emoji, say) can be taller than its own, which
// moves the whole line, wherever in the text they are.
struct LineMetrics {
    qreal ascent = 0;
    qreal descent = 0;
    int inkHeight = 0;  // the height of the text's bounding rectangle
};

// Measures `text` once, for an edit. A long text is measured as the toolkit
// shapes it, in runs of 4096 characters, each distinct run once, so a text
// that repeats itself (ten million zeros) costs little more than hashing it.
// The toolkit starts a new run at each blank and change of script too, so a
// long text mixing scripts can get a pixel more or less here than there.
LineMetrics MeasureLine(const QString& text, const QFont& font);

// The number of characters laid out for a field of `width` pixels: enough to
// fill it with characters one pixel wide.
qsizetype PieceLength(qreal width);

}  // namespace trelisca
