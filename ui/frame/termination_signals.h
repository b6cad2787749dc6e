// Log-off and shut-down: SIGTERM and SIGHUP end the program with exit code 0,
// at every moment of its life.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace trelisca {

// From now on SIGTERM and SIGHUP end the process at once with exit code 0,
// except while a TerminationSignals object hands them to the event loop.
// Both are unblocked should the launcher have blocked them. A SIGHUP that is
// ignored when this is called (as under nohup) stays ignored. Start-up calls it first, so that a start-up that blocks
// (a window system or a session bus that does not answer) can still be ended.
void EndAtOnceOnTerminationSignals();

// While an instance lives, SIGTERM and SIGHUP end every running event loop
// with code 0, so that start-up goes on to ExitProgram(0). The signal handler
// only writes to a pipe; everything else happens in the event loop, because
// no Qt function may be called from a signal handler. If no loop takes the
// signal within loopGraceSeconds (the program is blocked, or the loop has
// already ended), the process ends at once with code 0 all the same. Once
// the loop has taken a signal, the exit steps that follow get
// exitStepsSeconds before the process ends with code 0; once the loop has
// ended, a signal ends the process at once. An ignored SIGHUP stays ignored.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned loopGraceSeconds = 2;
    static constexpr unsigned exitStepsSeconds = 2;

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up.
    bool IsActive() const { return notifier_ != nullptr; }

signals:
    // Emitted in the event loop for each signal taken, before the loops end.
    void Received(int signalNumber);

private:
    void TakeSignals();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace trelisca
