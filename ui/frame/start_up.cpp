#include "ui/frame/start_up.h"

#include <pthread.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "text/format_settings.h"
#include "ui/frame/application_frame.h"
#include "ui/frame/application_object.h"
#include "ui/frame/current_error.h"
#include "ui/frame/fatal_toolkit_message.h"
#include "ui/frame/format_settings_watcher.h"
#include "ui/frame/session_bus_check.h"
#include "ui/frame/start_up_error.h"
#include "ui/frame/termination_signals.h"
#include "ui/frame/wayland_display_check.h"

namespace trelisca {

namespace {

// The toolkit's helper threads (the X event reader, the session bus) get the
// stack limit, often 8 MiB, as their stack. They need little, and under a
// tight address-space limit (`ulimit -v`) a thread that cannot be made leaves
// the toolkit waiting for it for ever.
constexpr std::size_t HelperThreadStackBytes = std::size_t{2} << 20;

void LimitHelperThreadStacks() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    if (pthread_attr_setstacksize(&attributes, HelperThreadStackBytes) == 0) {
        pthread_setattr_default_np(&attributes);
    }
    pthread_attr_destroy(&attributes);
}

}  // namespace

void RunProgram(int& argc, char** argv, void (*createMainForm)(), const StartUpOptions& options) {
    // First, so that reporting a failure of any later step needs no memory.
    PrepareErrorKinds();
    // Every step that can fail, running out of memory included, inside the
    // try: an error anywhere ends in the start-up report and exit code 1.
    try {
        EndAtOnceOnTerminationSignals();
        // A desktop program outlives a closed standard error: writing to a pipe
        // that nobody reads fails with EPIPE instead of ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        // Likewise a standard error to a file past the file size limit.
        std::signal(SIGXFSZ, SIG_IGN);
        EndOnFatalToolkitMessage();
        // The arithmetic is emulated in integer code and touches no floating-point
        // unit settings, so there are none to establish here.
        EndUnlessWaylandDisplayAnswers();
        StepAroundUnresponsiveSessionBus();
        LimitHelperThreadStacks();
        ReadFormatSettings(options.localeRoot);
        TApplication* application = CreateApplication(argc, argv);
        ToolkitStarted();
        new FormatSettingsWatcher(options.localeRoot, application);
        createMainForm();
        // Only now can the loop take log-off and shut-down; until here they
        // end the program at once.
        new TerminationSignals(application);
        ShowMainWindow();
    } catch (...) {
        try {
            ToolkitStarted();
        } catch (...) {
            // The held-back warnings are lost; the report below matters more.
        }
        ReportStartUpError();
        // Not ExitProgram's steps: the error may have crossed the toolkit's
        // frames part-way through making a widget, which the toolkit then
        // still lists though it is gone, so nothing of the toolkit is touched
        // again.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    RunMessageLoop();
    ExitProgram(0);
}

}  // namespace trelisca
