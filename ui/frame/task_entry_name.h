// The name under which the window manager lists the running program.
#pragma once

#include <QString>
#include <QWidget>

namespace trelisca {

// Lists `window` among the running tasks under `title`: its icon text, which
// Qt writes as _NET_WM_ICON_NAME, and on X11 also the older WM_ICON_NAME,
// which Qt leaves unset. Call it again once the platform window exists.
void NameTaskEntry(QWidget& window, const QString& title);

}  // namespace trelisca
