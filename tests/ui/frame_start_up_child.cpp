// The program's start-up run with a window of the test's choosing, for
// frame_start_up_test to run as a child process. Every box goes to standard
// output as "caption|text" instead of the screen.
//   fail     the window's constructor throws
//   signal   a plain window; prints "running" once the loop runs
//   quit     the window asks twice to quit as soon as the loop runs
#include <cstdio>
#include <cstring>

#include <QTimer>
#include <QWidget>

#include "ui/error_box.h"
#include "ui/start_up.h"

using namespace trelisca;

namespace {

struct FailingForm;
FailingForm* failingForm = nullptr;

struct FailingForm : QWidget {
    FailingForm() {
        std::printf("reference set before construction: %s\n", failingForm == this ? "yes" : "no");
        throw EConvertError("Window description missing");
    }
};

struct RunningForm : QWidget {
    explicit RunningForm(bool quitAtOnce) {
        QTimer::singleShot(0, this, [quitAtOnce] {
            if (quitAtOnce) {
                RequestQuit();
                RequestQuit();
            }
            std::printf("running\n");
            std::fflush(stdout);
        });
    }
};

struct SignalForm : RunningForm {
    SignalForm() : RunningForm(false) {}
};
struct QuitForm : RunningForm {
    QuitForm() : RunningForm(true) {}
};
SignalForm* signalForm = nullptr;
QuitForm* quitForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
    SetErrorBoxPresenter([](const QString& caption, const QString& text) {
        std::printf("%s|%s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        std::printf("reference cleared: %s\n", failingForm == nullptr ? "yes" : "no");
        std::fflush(stdout);
    });
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "fail") == 0) {
        RunProgram(argc, argv, failingForm);
    }
    if (std::strcmp(mode, "signal") == 0) {
        RunProgram(argc, argv, signalForm);
    }
    if (std::strcmp(mode, "quit") == 0) {
        RunProgram(argc, argv, quitForm);
    }
    return 2;
}
