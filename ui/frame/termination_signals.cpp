#include "ui/frame/termination_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace trelisca {

namespace {

constexpr std::array<int, 2> HandledSignals = {SIGTERM, SIGHUP};

// [0] is read by the event loop, [1] written by the signal handler.
std::array<int, 2> signalPipe = {-1, -1};
// The write end as the handler sees it: -1 while no loop takes signals.
volatile std::sig_atomic_t loopWriteEnd = -1;
std::array<struct sigaction, HandledSignals.size()> previousActions{};
struct sigaction previousAlarmAction {};
// Set once the loop has taken a signal: the alarm then bounds the exit steps
// and stays armed until the process ends.
bool signalTaken = false;

void EndAtOnce(int) { _exit(0); }

void OnTerminationSignal(int signalNumber) {
    const int writeEnd = loopWriteEnd;
    if (writeEnd < 0) {
        _exit(0);
    }
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: if the pipe is full, a signal is already waiting anyway.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    // Should the loop not take it in time, SIGALRM ends the process.
    alarm(TerminationSignals::loopGraceSeconds);
    errno = savedErrno;
}

// Installs `handler` for `signalNumber`, keeping an ignored SIGHUP ignored;
// `previous` receives the action before.
void Install(int signalNumber, void (*handler)(int), struct sigaction* previous) {
    sigaction(signalNumber, nullptr, previous);
    if (signalNumber == SIGHUP && previous->sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

bool OpenSignalPipe() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe.data()) != 0) {
        signalPipe = {-1, -1};
        return false;
    }
    return true;
}

void CloseSignalPipe() {
    for (int& descriptor : signalPipe) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        descriptor = -1;
    }
}

}  // namespace

void EndAtOnceOnTerminationSignals() {
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signalNumber : HandledSignals) {
        struct sigaction previous {};
        Install(signalNumber, OnTerminationSignal, &previous);
        sigaddset(&handled, signalNumber);
    }
    // A launcher may start the program with them blocked, and the mask is
    // inherited: blocked, they would never arrive. Every thread made later
    // inherits this mask.
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (signalPipe[0] >= 0 || !OpenSignalPipe()) {
        return;  // one instance at a time
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::TakeSignals);

    Install(SIGALRM, EndAtOnce, &previousAlarmAction);
    loopWriteEnd = signalPipe[1];
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        Install(HandledSignals[i], OnTerminationSignal, &previousActions[i]);
    }
    // Once the loop has ended nothing reads the pipe: a signal during the
    // exit steps ends the process at once.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [] { loopWriteEnd = -1; });
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) {
        return;
    }
    // From here on no loop takes signals: the program's own handler ends
    // the process at once, and the handlers from before come back.
    loopWriteEnd = -1;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        sigaction(HandledSignals[i], &previousActions[i], nullptr);
    }
    // After a signal the alarm keeps bounding what is left of the exit steps.
    if (!signalTaken) {
        alarm(0);
        sigaction(SIGALRM, &previousAlarmAction, nullptr);
    }
    delete notifier_;
    CloseSignalPipe();
}

void TerminationSignals::TakeSignals() {
    unsigned char byte = 0;
    bool taken = false;
    while (::read(signalPipe[0], &byte, 1) == 1) {
        taken = true;
        emit Received(byte);
    }
    if (taken) {
        // The exit steps talk to the window system, which may not answer:
        // they get exitStepsSeconds, then SIGALRM ends the process with 0.
        signalTaken = true;
        alarm(exitStepsSeconds);
        // exit() rather than quit(): quit() would first ask the windows to
        // close, and the main window turns a close into a quit request.
        QCoreApplication::exit(0);
    }
}

}  // namespace trelisca
