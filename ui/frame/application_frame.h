// The application frame around the main window: start-up, the event loop,
// error reporting and exit.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <utility>

#include <QObject>
#include <QWidget>

#include "core/errors.h"

namespace trelisca {

// Posts the quit message and returns at once; the event loop ends when it
// takes that message. Further requests before then add nothing.
void RequestQuit();

// Reports `error`: cancels any mouse capture, then shows the error in the
// error box, except an EAbort, which shows nothing.
void ReportError(const Exception& error) noexcept;

// Reports the error being handled (call it only inside a catch block) as
// ReportError does. The sender is not used.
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

// The main window: the first window made by CreateMainForm; null before.
QWidget* MainWindow();

// Takes `window` as one of the application's forms, destroyed at exit; the
// first one becomes the main window, which refuses to close while a modal box
// is up. `forget` runs when the form is destroyed.
void AdoptForm(std::unique_ptr<QWidget> window, std::function<void()> forget);

// Creates a Form (hidden, its platform window already made), owned by the
// application, and makes it the main window if it is the first. `reference`
// names the object from before its construction starts, so the constructor
// can already reach it; if the constructor throws, `reference` is cleared,
// the partly built object is released and the error goes on. At exit the
// form is destroyed and `reference` cleared.
template <typename Form>
void CreateMainForm(Form*& reference) {
    struct ReleaseStorage {
        void operator()(void* storage) const noexcept { ::operator delete(storage); }
    };
    // The storage first, since a plain `new Form` gives the address only once
    // the constructor has finished. Deleting the finished form hands the
    // storage back to ::operator delete as an ordinary delete does.
    static_assert(alignof(Form) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    std::unique_ptr<void, ReleaseStorage> storage(::operator new(sizeof(Form)));
    reference = static_cast<Form*>(storage.get());
    Form* form = nullptr;
    try {
        form = ::new (storage.get()) Form();
        storage.release();
        AdoptForm(std::unique_ptr<QWidget>(form), [&reference, form] {
            if (reference == form) reference = nullptr;
        });
    } catch (...) {
        reference = nullptr;
        throw;
    }
    form->winId();
}

// Shows the main window and watches for the loss of its platform window; the
// last step of start-up, so that a failure here is a start-up error.
void ShowMainWindow();

// Processes events until the quit message is taken. Returns at once when
// there is no main window.
void RunMessageLoop();

// Hides the program's windows, destroys the main window and the application
// object, and ends the process with `code`.
[[noreturn]] void ExitProgram(int code);

}  // namespace trelisca
