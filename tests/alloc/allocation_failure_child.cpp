// The program's start-up and main window, run by the allocation-failure sweep
// with fail_allocation preloaded. Every box is written to standard output as
// "box|caption|text" and closed as soon as it shows, as a user pressing OK.
//   start-up   prints "running <allocations counted>" once the loop runs,
//              then quits
//   calcola N  once the loop runs, fails the Nth allocation counted from the
//              press of "Calcola" with 30000 in the field (N = 0: none), then
//              prints "result|<Edit2>", "counted <allocations since the
//              press>", presses "Calcola" with 3 to show the program still
//              works ("works|<Edit2>") and quits
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "tests/alloc/fail_allocation.h"
#include "ui/frame/application_frame.h"
#include "ui/frame/start_up.h"
#include "ui/frame/stop_box.h"
#include "ui/window/main_form.h"

using namespace trelisca;

namespace {

template <typename Function>
Function Find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Writes each error box out and closes it once it shows.
class BoxCloser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<TStopBox*>(watched)) {
                Print(QStringLiteral("box|%1|%2").arg(box->windowTitle(), box->TextView()->toPlainText()));
                QTimer::singleShot(0, box, [box = QPointer<TStopBox>(box)] {
                    if (box) box->accept();
                });
            }
        }
        return false;
    }
};

void PauseCounting(bool pause) {
    static const auto pauseCounting = Find<PauseAllocationCounting>("trelisca_pause_allocation_counting");
    if (pauseCounting) pauseCounting(pause ? 1 : 0);
}

// Made when the application object is, so that a box of any start-up step
// is closed too.
void InstallBoxCloser() {
    PauseCounting(true);
    QCoreApplication::instance()->installEventFilter(new BoxCloser(QCoreApplication::instance()));
    PauseCounting(false);
}

// Presses "Calcola" as the window system would: the press and the release are
// queued, and the loop delivers them.
void PressCalcola() {
    QPushButton* button = Form1->Button1;
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// Time for the press, the result and its painting.
constexpr int SettleMilliseconds = 300;

long failNumber = 0;
long countedAtPress = 0;

void CheckStillWorks() {
    Form1->Edit1->setText(QStringLiteral("3"));
    PressCalcola();
    QTimer::singleShot(SettleMilliseconds, [] {
        Print(QStringLiteral("works|") + Form1->Edit2->text());
        RequestQuit();
    });
}

void RunCalcola() {
    const auto failAfter = Find<FailAllocationAfter>("trelisca_fail_allocation_after");
    const auto allocationsCounted = Find<AllocationsCounted>("trelisca_allocations_counted");
    if (!failAfter || !allocationsCounted) {
        Print(QStringLiteral("fail_allocation is not loaded"));
        std::exit(2);
    }
    Form1->Edit1->setText(QStringLiteral("30000"));
    // Counting starts with the press: the field's own allocations are done.
    QTimer::singleShot(0, [failAfter, allocationsCounted] {
        // The press and the check after it are queued first, so that their
        // allocations are the child's, not the program's.
        PressCalcola();
        QTimer::singleShot(SettleMilliseconds, [failAfter, allocationsCounted] {
            failAfter(0);
            Print(QStringLiteral("result|") + Form1->Edit2->text());
            Print(QStringLiteral("counted %1").arg(allocationsCounted() - countedAtPress));
            CheckStillWorks();
        });
        countedAtPress = allocationsCounted();
        failAfter(failNumber);
    });
}

bool calcola = false;

void CreateWindow() {
    CreateMainForm(Form1);
    // A repeating timer: should the failed allocation be one of a delivery
    // of this timer's event (reported in a box, as any), the next one comes.
    auto* loopRuns = new QTimer(Form1);
    QObject::connect(loopRuns, &QTimer::timeout, [loopRuns] {
        loopRuns->stop();
        if (calcola) {
            RunCalcola();
            return;
        }
        const auto allocationsCounted = Find<AllocationsCounted>("trelisca_allocations_counted");
        Print(QStringLiteral("running %1").arg(allocationsCounted ? allocationsCounted() : -1));
        RequestQuit();
    });
    loopRuns->start(20);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "calcola") == 0) {
        calcola = true;
        failNumber = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    } else if (argc < 2 || std::strcmp(argv[1], "start-up") != 0) {
        std::fprintf(stderr, "usage: %s start-up | calcola N\n", argv[0]);
        return 2;
    }
    // Registered here, with counting paused, rather than by a static
    // initialiser, whose allocation no failure could reach in good order.
    PauseCounting(true);
    qAddPreRoutine(InstallBoxCloser);
    PauseCounting(false);
    RunProgram(argc, argv, CreateWindow);
}
