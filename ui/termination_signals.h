// Log-off and shut-down: SIGTERM and SIGHUP end the program with exit code 0.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace trelisca {

// While an instance lives, SIGTERM and SIGHUP end every running event loop
// with code 0, so that start-up goes on to ExitProgram(0). The signal handler
// only writes to a pipe; everything else happens in the event loop, because
// no Qt function may be called from a signal handler.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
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
