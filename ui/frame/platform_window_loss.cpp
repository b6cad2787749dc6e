#include "ui/frame/platform_window_loss.h"

#include <xcb/xcb.h>
#include <QCoreApplication>

namespace trelisca {

PlatformWindowLoss::PlatformWindowLoss(QWidget& window, QObject* parent) : QObject(parent), watched_(window.winId()) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

PlatformWindowLoss::~PlatformWindowLoss() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
}

bool PlatformWindowLoss::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; a DestroyNotify
    // counts only when the server itself reports it.
    if (event->response_type != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window == watched_) emit Lost();
    return false;
}

}  // namespace trelisca
