// While a modal box is up the main window takes no input, and a close
// request is input too. The window system refuses it on X11, but on Wayland
// the toolkit (6.4) hands the compositor's close straight to the window,
// blocked or not.
#pragma once

#include <QWidget>

namespace trelisca {

// From now on a close request to `window` is refused, before the window
// sees it, while an application-modal window is shown.
void RefuseCloseWhileModal(QWidget& window);

}  // namespace trelisca
