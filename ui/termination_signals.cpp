#include "ui/termination_signals.h"

#include <fcntl.h>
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

// Written by the signal handler, read in the event loop: [0] is read, [1] written.
std::array<int, 2> signalPipe = {-1, -1};
std::array<struct sigaction, HandledSignals.size()> previousActions{};

void WriteSignalToPipe(int signalNumber) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: if the pipe is full, a signal is already waiting anyway.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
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

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (signalPipe[0] >= 0 || !OpenSignalPipe()) {
        return;  // one instance at a time
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::TakeSignals);

    struct sigaction action {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        sigaction(HandledSignals[i], &action, &previousActions[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) {
        return;
    }
    for (std::size_t i = 0; i < HandledSignals.size(); ++i) {
        sigaction(HandledSignals[i], &previousActions[i], nullptr);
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
        // exit() rather than quit(): quit() would first ask the windows to
        // close, and the main window turns a close into a quit request.
        QCoreApplication::exit(0);
    }
}

}  // namespace trelisca
