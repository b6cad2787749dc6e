// The application frame around the main window: start-up, the event loop,
// error reporting and exit.
#pragma once

#include <new>
#include <utility>

#include <QObject>
#include <QWidget>

namespace trelisca {

class TForm1;

// The main window, set by CreateMainForm before its construction starts.
inline TForm1* Form1 = nullptr;

// Posts the quit message and returns at once; the event loop ends when it
// takes that message. Further requests before then add nothing.
void RequestQuit();

// Reports the error being handled (call it only inside a catch block):
// cancels any mouse capture, then shows the error in the error box, except an
// EAbort, which shows nothing. The sender is not used.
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

// Takes `window`, whose storage `memory` came from ::operator new, as the main
// window if there is none yet; the frame destroys it at exit.
void AdoptMainWindow(QWidget* window, void* memory);

// Creates a Form (hidden, its platform window already made) and makes it the
// main window if it is the first. `reference` points at the object from
// before its construction starts, so the constructor can already reach it; if
// the constructor throws, `reference` is cleared, the partly built object is
// released and the error goes on.
template <typename Form>
void CreateMainForm(Form*& reference) {
    static_assert(alignof(Form) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* memory = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(memory);
    try {
        ::new (memory) Form();
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    reference->winId();
    AdoptMainWindow(reference, memory);
}

// Shows the main window and processes events until the quit message is
// taken. Returns at once when there is no main window.
void RunMessageLoop();

// Hides the program's windows, destroys the main window and the application
// object, and ends the process with `code`.
[[noreturn]] void ExitProgram(int code);

}  // namespace trelisca
