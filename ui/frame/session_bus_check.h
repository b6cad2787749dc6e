// The toolkit talks to the session bus and the accessibility bus on the main
// thread and waits for their answers without a time limit, so a bus that
// accepts connections but never answers would block start-up for ever. The
// toolkit offers no time limit of its own; the program looks first.
#pragma once

namespace trelisca {

// Time each bus has for the whole of its handshake (and the accessibility
// bus launcher for each of its answers).
inline constexpr int SessionBusAnswerMilliseconds = 2000;

// Checks every bus the toolkit will use at start-up, found the ways the
// toolkit and its bus library find them:
// - the session bus: DBUS_SESSION_BUS_ADDRESS (the first of its addresses
//   that takes a connection), else $XDG_RUNTIME_DIR/bus, else the bus the X
//   server's autolaunch selection names;
// - the accessibility bus: AT_SPI_BUS_ADDRESS, else the address the
//   accessibility bus launcher on the session bus gives (where accessibility
//   is on), and the X root window's AT_SPI_BUS.
// A bus that takes the connection but does not go through the handshake
// (AUTH, then a Hello round trip) within SessionBusAnswerMilliseconds is left
// out, with one line on standard error: the toolkit is told there is no such
// bus. A bus that answers, refuses or is not there is left alone. Call it
// before the application object.
void StepAroundUnresponsiveSessionBus();

// Starts the toolkit's bus thread while the process can still make one: if
// it cannot be made, every later use of a bus waits for it for ever. Where
// no thread can be made, ends the program with code 1 and one line on
// standard error. Call it right after the application object is made.
void StartToolkitBusThread();

}  // namespace trelisca
