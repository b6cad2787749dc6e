// How assistive technology sees the main window: as the program's frame,
// named by its caption (a scroll area would otherwise pass for a filler).
#pragma once

namespace trelisca {

// Installs, once for the process, the factory that exposes every top-level
// TForm1 with the window role.
void InstallForm1Accessibility();

}  // namespace trelisca
