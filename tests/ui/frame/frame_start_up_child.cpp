// The program's start-up run with a window of the test's choosing, for
// frame_start_up_test to run as a child process. Every box goes to standard
// output as "caption|text" instead of the screen.
//   fail     the window's constructor throws
//   hang     the window's constructor prints "constructing", then blocks
//   signal   a plain window; prints "running" once the loop runs
//   stall    as signal, then blocks inside the loop
//   quit     the window asks twice to quit as soon as the loop runs
//   warn     as quit, with a toolkit warning on standard error first
//   form     the program's own main window; prints "running <window id>"
//            once the loop runs
//   exit     the program's own main window, with the focus in Edit1; once
//            the loop runs, exit(1) as the toolkit calls it when it cannot go on
//   report   prints what the toolkit made of its start (platform, layout
//            direction, caption, style sheet, application name), then quits;
//            further arguments go to the program's command line
//   deleted  removes its own executable, then as report
//   linger   quits at once; the window's destructor prints "destroying",
//            then blocks
//   files    the program's own main window; once the loop runs, prints the
//            files mapped into the process, one a line, and quits
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/frame/application_frame.h"
#include "ui/frame/error_box.h"
#include "ui/frame/start_up.h"
#include "ui/window/main_form.h"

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

struct HangingForm : QWidget {
    HangingForm() {
        std::printf("constructing\n");
        std::fflush(stdout);
        for (;;) pause();
    }
};

struct RunningForm : QWidget {
    RunningForm(bool quitAtOnce, bool warnFirst, bool stallAfter = false) {
        QTimer::singleShot(0, this, [quitAtOnce, warnFirst, stallAfter] {
            if (warnFirst) qWarning("a warning for standard error");
            if (quitAtOnce) {
                RequestQuit();
                RequestQuit();
            }
            std::printf("running\n");
            std::fflush(stdout);
            while (stallAfter) pause();
        });
    }
};

struct SignalForm : RunningForm {
    SignalForm() : RunningForm(false, false) {}
};
struct StallForm : RunningForm {
    StallForm() : RunningForm(false, false, true) {}
};
struct QuitForm : RunningForm {
    QuitForm() : RunningForm(true, false) {}
};
struct WarnForm : RunningForm {
    WarnForm() : RunningForm(true, true) {}
};
struct ReportForm : QWidget {
    ReportForm() {
        QTimer::singleShot(0, this, [this] {
            std::printf("%s|%s|%s|%s|%s\n", QGuiApplication::platformName().toUtf8().constData(),
                        QGuiApplication::layoutDirection() == Qt::RightToLeft ? "rtl" : "ltr",
                        windowHandle() ? windowHandle()->title().toUtf8().constData() : "",
                        qApp->styleSheet().toUtf8().constData(),
                        QCoreApplication::applicationName().toUtf8().constData());
            std::fflush(stdout);
            RequestQuit();
        });
    }
};

struct LingeringForm : QWidget {
    LingeringForm() {
        QTimer::singleShot(0, this, [] { RequestQuit(); });
    }
    ~LingeringForm() override {
        std::printf("destroying\n");
        std::fflush(stdout);
        for (;;) pause();
    }
};

HangingForm* hangingForm = nullptr;
ReportForm* reportForm = nullptr;
LingeringForm* lingeringForm = nullptr;
SignalForm* signalForm = nullptr;
StallForm* stallForm = nullptr;
QuitForm* quitForm = nullptr;
WarnForm* warnForm = nullptr;

void PrintMappedFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return;
    std::set<std::string> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0) files.insert(line.mid(slash).toStdString());
    }
    for (const std::string& file : files) std::printf("%s\n", file.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorBoxPresenter([](const QString& caption, const QString& text) {
        std::printf("%s|%s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        std::printf("reference cleared: %s\n", failingForm == nullptr ? "yes" : "no");
        std::fflush(stdout);
    });
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "fail") == 0) RunProgram(argc, argv, [] { CreateMainForm(failingForm); });
    if (std::strcmp(mode, "hang") == 0) RunProgram(argc, argv, [] { CreateMainForm(hangingForm); });
    if (std::strcmp(mode, "signal") == 0) RunProgram(argc, argv, [] { CreateMainForm(signalForm); });
    if (std::strcmp(mode, "stall") == 0) RunProgram(argc, argv, [] { CreateMainForm(stallForm); });
    if (std::strcmp(mode, "quit") == 0) RunProgram(argc, argv, [] { CreateMainForm(quitForm); });
    if (std::strcmp(mode, "warn") == 0) RunProgram(argc, argv, [] { CreateMainForm(warnForm); });
    if (std::strcmp(mode, "form") == 0) {
        RunProgram(argc, argv, [] {
            CreateMainForm(Form1);
            QTimer::singleShot(0, Form1, [] {
                std::printf("running %llu\n", static_cast<unsigned long long>(Form1->winId()));
                std::fflush(stdout);
            });
        });
    }
    if (std::strcmp(mode, "exit") == 0) {
        RunProgram(argc, argv, [] {
            CreateMainForm(Form1);
            QTimer::singleShot(0, Form1, [] {
                Form1->Edit1->setFocus();
                std::exit(1);
            });
        });
    }
    if (std::strcmp(mode, "report") == 0) RunProgram(argc, argv, [] { CreateMainForm(reportForm); });
    if (std::strcmp(mode, "deleted") == 0) {
        char path[4096] = {};
        if (::readlink("/proc/self/exe", path, sizeof path - 1) <= 0 || ::unlink(path) != 0) return 3;
        RunProgram(argc, argv, [] { CreateMainForm(reportForm); });
    }
    if (std::strcmp(mode, "linger") == 0) RunProgram(argc, argv, [] { CreateMainForm(lingeringForm); });
    if (std::strcmp(mode, "files") == 0) {
        RunProgram(argc, argv, [] {
            CreateMainForm(Form1);
            QTimer::singleShot(0, [] {
                PrintMappedFiles();
                RequestQuit();
            });
        });
    }
    return 2;
}
