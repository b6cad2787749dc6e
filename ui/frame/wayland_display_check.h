// The toolkit connects to a Wayland display and then waits for its first
// answers without a time limit, so a compositor that takes the connection
// and never answers (a frozen one) would hold start-up for ever, and one that
// is not there leaves two lines from two platform plugins, the second about
// an X display nobody named. The program looks first.
#pragma once

namespace trelisca {

// Time the Wayland display has to answer its first request.
inline constexpr int WaylandDisplayAnswerMilliseconds = 3000;

// When the toolkit is to try a Wayland display first (WAYLAND_DISPLAY set,
// or Wayland asked for by QT_QPA_PLATFORM or XDG_SESSION_TYPE), checks that
// display's socket. One that cannot be reached, with no X display to fall
// back on, or one that does not answer within WaylandDisplayAnswerMilliseconds
// ends the program with exit code 1 and one line on standard error naming
// the display and why; one that cannot be reached while an X display is set
// sends the toolkit to X11 at once, as it would go after its warnings.
// Anything else is left to the toolkit. Call it before the application
// object.
void EndUnlessWaylandDisplayAnswers();

}  // namespace trelisca
