// The program from its first step to its exit code.
#pragma once

#include <filesystem>

namespace trelisca {

struct StartUpOptions {
    // Where the locale configuration is read from; tests point it at a tree
    // of their own.
    std::filesystem::path localeRoot = "/";
};

// Runs the program with the main window that `createMainForm` makes through
// CreateMainForm: prepares the signals, the error kinds and the decimal
// separator, creates the application object and the main window (hidden),
// then runs the event loop with the window shown until a quit request,
// SIGTERM or SIGHUP, and exits with code 0. An error during start-up shows the
// "Application Error" box and exits with code 1; a window system that cannot
// be reached ends it with code 1 and a line on standard error; SIGTERM or
// SIGHUP before the loop runs end it at once with code 0.
[[noreturn]] void RunProgram(int& argc, char** argv, void (*createMainForm)(), const StartUpOptions& options = {});

}  // namespace trelisca
