// Notices when a window's platform window is destroyed by someone else (on
// X11, another client destroying it), which Qt does not report.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QWidget>

namespace trelisca {

class PlatformWindowLoss : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Watches the platform window that `window` has now; requires a running
    // QCoreApplication, on which the filter is installed for the object's life.
    PlatformWindowLoss(QWidget& window, QObject* parent);
    ~PlatformWindowLoss() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The watched platform window no longer exists.
    void Lost();

private:
    WId watched_;
};

}  // namespace trelisca
