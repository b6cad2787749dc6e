// The program's one icon, "MAINICON": a 32 x 32 image in 16 colours,
// compiled in as a resource. The same picture ships as trelisca.png for the
// desktop entry.
#pragma once

#include <QIcon>

namespace trelisca {

// The resource path of the icon image.
inline constexpr const char* MainIconResource = ":/MAINICON";

// The icon the frame sets as the application's window icon.
QIcon MainIcon();

}  // namespace trelisca
