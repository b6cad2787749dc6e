// How assistive technology sees the main window: as the program's frame,
// named by its caption (a scroll area would otherwise pass for a filler).
#pragma once

#include <QMetaObject>

namespace trelisca {

// Installs, once for the process, the factory that exposes every top-level
// widget of class `windowClass` with the window role. Later calls change
// nothing.
void InstallForm1Accessibility(const QMetaObject& windowClass);

}  // namespace trelisca
