// The mouse cursors of the window's controls. The help cursor is the
// system's; the drag and split cursors are 32 x 32 black-and-white images
// drawn here, with transparent pixels around them.
#pragma once

#include <QCursor>

#include "ui/window/form1_layout.h"

namespace trelisca {

// The cursor for a shape; Default gives the control kind's usual pointer.
QCursor MakeCursor(CursorShape shape);

}  // namespace trelisca
