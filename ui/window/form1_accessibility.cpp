#include "ui/window/form1_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/window/main_form.h"

namespace trelisca {

namespace {

QAccessibleInterface* Form1Accessible(const QString& className, QObject* object) {
    if (className != QLatin1String(TForm1::staticMetaObject.className())) return nullptr;
    auto* form = qobject_cast<TForm1*>(object);
    if (!form || !form->isWindow()) return nullptr;
    // A window's accessible name is its caption. The toolkit calls this and
    // takes no exception: out of memory, the toolkit's own object stands in.
    try {
        return new QAccessibleWidget(form, QAccessible::Window);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void InstallForm1Accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Form1Accessible);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace trelisca
