// The box that shows an error: the stop icon, the text, one OK button. It has
// a dialog's frame (a close control only) and is never larger than the
// screen: the text wraps at word boundaries and, where a word is wider than
// the box, inside it; what does not fit in the screen's height scrolls.
#pragma once

#include <QDialog>
#include <QString>

class QTextEdit;

namespace trelisca {

class TStopBox : public QDialog {
    Q_OBJECT
public:
    // `text` is shown as it is, never read as markup.
    TStopBox(const QString& caption, const QString& text);

    QTextEdit* TextView() const { return textView_; }

private:
    void SizeToText();

    QTextEdit* textView_ = nullptr;
};

}  // namespace trelisca
