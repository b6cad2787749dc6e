// The application frame around the main window: start-up, the event loop,
// error reporting and exit.
#pragma once

#include <utility>

#include <QObject>

namespace trelisca {

// Posts the quit message and returns at once; the event loop ends when it
// takes that message.
void RequestQuit();

// Reports the error being handled (call it only inside a catch block).
void HandleActionError(QObject* sender) noexcept;

// Runs an event handler so that no error escapes into Qt, which is built
// without exception support: an escaping error is reported and goes no further.
template <typename Handler>
void RunGuarded(QObject* sender, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        HandleActionError(sender);
    }
}

}  // namespace trelisca
