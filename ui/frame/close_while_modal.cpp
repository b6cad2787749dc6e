/*
 * An event filter swallows the window's close events while any modal widget is active.
 */
#include "ui/frame/close_while_modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QObject>

namespace trelisca {

namespace {

class CloseRefusal : public QObject {
public:
    explicit CloseRefusal(QWidget& window) : QObject(&window) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close || !QApplication::activeModalWidget()) return false;
        // A close event starts out accepted, so filtering it without this would still close the
        // window.
        event->ignore();
        return true;
    }
};

}  // namespace

// The window, as parent, deletes the filter.
void RefuseCloseWhileModal(QWidget& window) { window.installEventFilter(new CloseRefusal(window)); }

}  // namespace trelisca
