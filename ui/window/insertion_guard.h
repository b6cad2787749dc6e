// The memory policy of a one-line field: every edit that puts text in or
// takes text out (typing, paste by key, menu or middle button, a drop, an
// input method's commit, cut, delete, undo and redo by key or menu) is
// measured first, and one that would not fit (EditFits) changes nothing and
// reports "Out of memory." instead of running out inside the toolkit, which
// cannot recover from that. It works on any QLineEdit, as an event filter.
#pragma once

#include <QClipboard>
#include <QObject>

class QContextMenuEvent;
class QDropEvent;
class QKeyEvent;
class QLineEdit;

namespace trelisca {

// Returns whether `field` can take an edit that puts in `inserted`
// characters and takes out `removed`; if it cannot, reports "Out of memory."
// through the frame's error report.
bool Admit(const QLineEdit& field, qsizetype inserted, qsizetype removed);

class TInsertionGuard : public QObject {
    Q_OBJECT
public:
    // Guards `field` from now on; the guard is the field's child.
    explicit TInsertionGuard(QLineEdit& field);

    // Puts the clipboard's text (or the selection's, for `mode` Selection) in
    // at the caret, over the selection, as one undo step, if it fits. The
    // clipboard is read once: what is measured is what goes in.
    void Paste(QClipboard::Mode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AdmitUndo() const;
    bool FilterKey(QKeyEvent& event);
    bool FilterDrop(QDropEvent& event);
    void ShowContextMenu(const QContextMenuEvent& event);

    // The guard is the field's child, so it never outlives the field.
    QLineEdit* field_;
    qsizetype longest_;
    bool forwarding_ = false;
};

}  // namespace trelisca
