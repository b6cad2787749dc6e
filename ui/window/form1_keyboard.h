// The window's own keys, the same on every platform theme: Tab and Shift+Tab
// walk the tab order, Enter clicks a focused button, the arrow keys move the
// focus on from a button. Keys not listed here go to the control as usual.
#pragma once

#include <vector>

#include <QObject>
#include <QWidget>

namespace trelisca {

class Form1Keyboard : public QObject {
public:
    // tabOrder: the window's controls in tab order; installs itself on each.
    Form1Keyboard(std::vector<QWidget*> tabOrder, QObject* parent);

    // Gives the focus to the next (or previous) control in tab order after
    // `from` that is visible and enabled, wrapping at either end, as a
    // keyboard move: an edit field receiving it selects its whole text.
    void MoveFocus(QWidget* from, bool forward) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QWidget*> tabOrder_;
};

}  // namespace trelisca
