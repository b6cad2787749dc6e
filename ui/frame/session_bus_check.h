// The toolkit connects to the session bus (for the accessibility bridge) on
// the main thread and waits for its answers without a time limit, so a bus
// that accepts connections but never answers would block start-up for ever.
// The toolkit offers no time limit of its own; the program looks first.
#pragma once

namespace trelisca {

// Time the session bus has to answer the first step of a connection.
inline constexpr int SessionBusAnswerMilliseconds = 2000;

// If the session bus named for the toolkit (a local socket) accepts a
// connection but does not answer the start of its handshake within
// SessionBusAnswerMilliseconds, tells the toolkit that there is no session
// bus, and says so in one line on standard error. A bus that answers, refuses
// or is not named is left alone. Call it before the application object.
void StepAroundUnresponsiveSessionBus();

}  // namespace trelisca
