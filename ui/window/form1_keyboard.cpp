#include "ui/window/form1_keyboard.h"

#include <algorithm>
#include <cstddef>

#include <QAbstractButton>
#include <QKeyEvent>

namespace trelisca {

Form1Keyboard::Form1Keyboard(std::vector<QWidget*> tabOrder, QObject* parent)
    : QObject(parent), tabOrder_(std::move(tabOrder)) {
    for (QWidget* control : tabOrder_) control->installEventFilter(this);
}

void Form1Keyboard::MoveFocus(QWidget* from, bool forward) const {
    const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), from) - tabOrder_.begin();
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        const std::ptrdiff_t index = ((forward ? at + step : at - step) % count + count) % count;
        QWidget* candidate = tabOrder_[static_cast<std::size_t>(index)];
        if (candidate->isVisibleTo(candidate->window()) && candidate->isEnabled()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool Form1Keyboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* control = static_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlOrAlt = (modifiers & (Qt::ControlModifier | Qt::AltModifier)) != 0;

    // Shift+Tab arrives as Backtab on some platforms and as Tab+Shift on others.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !ctrlOrAlt) {
        MoveFocus(control, key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button == nullptr) return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With Shift, Ctrl or Alt down Enter does nothing, also where the
        // button's own handling would click.
        if (modifiers == Qt::NoModifier) button->click();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Alt+arrow does nothing on a button; the button's own handling
        // would move the focus too.
        if (modifiers & Qt::AltModifier) return true;
        MoveFocus(control, key->key() == Qt::Key_Right || key->key() == Qt::Key_Down);
        return true;
    default: return false;
    }
}

}  // namespace trelisca
