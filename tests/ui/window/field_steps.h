// What the edit-field tests do to a field, written as short texts so that a
// table row or a random sequence can hold them, and what they compare after
// each step. A step is one of:
//   "key Shift+End"   a key press and release (QKeySequence's portable text)
//   "type 12 a"       the text typed, one character (or pair) per key
//   "paste 12"        12 put on the clipboard, then Ctrl+V
//   "click 40"        a left click at x 40 on the middle row
//   "drag 10 80 15"   press at x 10, move to x 80 and 15 pixels down, release
//   "compose ab 1"    an input method composing "ab" with its caret at 1
//   "compose ab 1 0"  the same with a caret attribute of length 0 (no caret)
//   "commit ab"       an input method putting in "ab"
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTextBoundaryFinder>

namespace trelisca::field_steps {

inline void TypeText(QLineEdit& field, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(&field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(&field, &release);
        i += length;
    }
}

inline void Compose(QLineEdit& field, const QString& text, int caret, int caretLength) {
    QInputMethodEvent composing(text, {{QInputMethodEvent::Cursor, caret, caretLength, QVariant()}});
    QApplication::sendEvent(&field, &composing);
}

inline void Commit(QLineEdit& field, const QString& text) {
    QInputMethodEvent committing;
    committing.setCommitString(text);
    QApplication::sendEvent(&field, &committing);
}

inline void ApplyStep(QLineEdit& field, const QString& step) {
    const qsizetype blank = step.indexOf(u' ');
    const QString verb = step.left(blank);
    const QString rest = blank < 0 ? QString() : step.mid(blank + 1);
    const QStringList words = rest.split(u' ');
    const int y = field.height() / 2;
    if (verb == QLatin1String("key")) {
        QTest::keySequence(&field, QKeySequence(rest));
    } else if (verb == QLatin1String("type")) {
        TypeText(field, rest);
    } else if (verb == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(rest);
        QTest::keySequence(&field, QKeySequence::Paste);
    } else if (verb == QLatin1String("click")) {
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(words.at(0).toInt(), y));
    } else if (verb == QLatin1String("drag")) {
        const QPoint from(words.at(0).toInt(), y);
        const QPoint to(words.at(1).toInt(), y + words.at(2).toInt());
        QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&field, to);
        QTest::mouseRelease(&field, Qt::LeftButton, Qt::NoModifier, to);
    } else if (verb == QLatin1String("compose")) {
        Compose(field, words.at(0), words.at(1).toInt(), words.size() > 2 ? words.at(2).toInt() : 1);
    } else if (verb == QLatin1String("commit")) {
        Commit(field, rest);
    } else {
        QTest::qFail(qPrintable(QStringLiteral("unknown step: ") + step), __FILE__, __LINE__);
    }
}

// Text, selection and caret as one string: "text|start+length@caret".
inline QString State(const QLineEdit& field) {
    return QStringLiteral("%1|%2+%3@%4")
        .arg(field.text())
        .arg(field.selectionStart())
        .arg(field.selectionLength())
        .arg(field.cursorPosition());
}

}  // namespace trelisca::field_steps
