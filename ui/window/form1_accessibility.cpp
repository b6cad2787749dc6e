#include "ui/window/form1_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace trelisca {

namespace {

// The factory is a plain function: the class it answers for is kept here.
const QMetaObject* AccessibleWindowClass = nullptr;

QAccessibleInterface* Form1Accessible(const QString& className, QObject* object) {
    if (AccessibleWindowClass == nullptr || className != QLatin1String(AccessibleWindowClass->className()))
        return nullptr;
    auto* window = qobject_cast<QWidget*>(object);
    if (window == nullptr || !window->isWindow()) return nullptr;
    // A window's accessible name is its caption. The toolkit calls this and
    // takes no exception: out of memory, the toolkit's own object stands in.
    try {
        return new QAccessibleWidget(window, QAccessible::Window);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void InstallForm1Accessibility(const QMetaObject& windowClass) {
    static const bool installed = [&windowClass] {
        AccessibleWindowClass = &windowClass;
        QAccessible::installFactory(Form1Accessible);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace trelisca
