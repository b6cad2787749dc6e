// The program from its first step to its exit code.
#pragma once

#include <filesystem>

#include "core/stack_reserve.h"
#include "text/format_settings.h"
#include "ui/application_frame.h"
#include "ui/application_object.h"
#include "ui/current_error.h"
#include "ui/format_settings_watcher.h"
#include "ui/start_up_error.h"
#include "ui/termination_signals.h"

namespace trelisca {

struct StartUpOptions {
    // Where the locale configuration is read from; tests point it at a tree
    // of their own.
    std::filesystem::path localeRoot = "/";
};

// Runs the program with a main window of class Form held in `form`: prepares
// the error kinds and the decimal separator, creates the application object
// and the main window (hidden), then runs the event loop with the window shown
// until a quit request, SIGTERM or SIGHUP, and exits with code 0. An error
// during start-up shows the "Application Error" box and exits with code 1.
template <typename Form>
[[noreturn]] void RunProgram(int& argc, char** argv, Form*& form, const StartUpOptions& options = {}) {
    // First of all: the deepest recursion needs its stack. If the hard limit
    // is lower, the program runs with what it may have.
    SecureMainThreadStack();
    // The arithmetic is emulated in integer code and touches no floating-point
    // unit settings, so there are none to establish here.
    PrepareErrorKinds();
    try {
        ReadFormatSettings(options.localeRoot);
        TApplication* application = CreateApplication(argc, argv);
        new FormatSettingsWatcher(options.localeRoot, application);
        new TerminationSignals(application);
        CreateMainForm(form);
    } catch (...) {
        ReportStartUpError();
        ExitProgram(1);
    }
    RunMessageLoop();
    ExitProgram(0);
}

}  // namespace trelisca
