// Edit1's look on any field, for the tests that hold what the window's field
// draws against what the toolkit's field draws, and that picture without the
// caret.
#pragma once

#include <limits>

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>

#include "ui/window/form1_layout.h"

namespace trelisca {

// Edit1's size and font.
inline void StyleLikeEdit1(QLineEdit& field) {
    QFont font(QString::fromLatin1(FormFontFamily));
    font.setPixelSize(19);
    font.setBold(true);
    field.setFont(font);
    QPalette palette = field.palette();
    palette.setColor(QPalette::Text, Qt::blue);
    field.setPalette(palette);
    field.setMaxLength(std::numeric_limits<int>::max());
    field.resize(105, 32);
}

// Edit1's size and font with whole-pixel advances: the window's field lays
// out only the text near the view, so with fractional advances a glyph far
// into a long text sits at another sub-pixel phase than in the toolkit's
// field or in a short text, and its anti-aliasing differs although its place
// does not.
inline void StyleLikeEdit1FullyHinted(QLineEdit& field) {
    StyleLikeEdit1(field);
    QFont font = field.font();
    font.setHintingPreference(QFont::PreferFullHinting);
    field.setFont(font);
}

// What `field` draws, with the caret's rectangle blanked: a field without the
// focus draws its caret or not as its last key and blink left it.
inline QImage WithoutCaret(QLineEdit& field, const QRect& caret) {
    QImage image = field.grab().toImage();
    QPainter painter(&image);
    painter.fillRect(caret, Qt::magenta);
    return image;
}

}  // namespace trelisca
