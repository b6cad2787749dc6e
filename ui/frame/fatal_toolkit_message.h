// When the toolkit cannot go on (no display, a display that cannot be
// opened, no usable platform plugin), it reports a fatal message and aborts.
// The program ends instead with exit code 1 and one line on standard error,
// since no box can be shown without a window system.
#pragma once

namespace trelisca {

// From now on a fatal toolkit message, and the toolkit's report that its
// connection to the display broke, end the process with exit code 1 after
// writing one line, "<executable>: <reason>", to standard error. The reason
// is the toolkit's first warning about its platform plugin or display if one
// came before (as "could not connect to display :99"), else the first line of
// the message. The platform's warnings are held back until
// ToolkitStarted(), so that a failed start-up writes that line alone; every
// other message goes where it went before.
void EndOnFatalToolkitMessage();

// Passes the held-back warnings on, and every later one at once.
void ToolkitStarted();

}  // namespace trelisca
