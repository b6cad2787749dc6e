// The program's one icon, "MAINICON": a 32 x 32 image in 16 colours,
// compiled in. The same picture ships as trelisca.png for the desktop entry;
// scripts/draw-icon draws both.
#pragma once

#include <QIcon>

namespace trelisca {

// The icon the frame sets as the application's window icon.
QIcon MainIcon();

}  // namespace trelisca
