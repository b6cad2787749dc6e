#include "ui/application_frame.h"

#include <QCoreApplication>

namespace trelisca {

void RequestQuit() { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); }

void HandleActionError(QObject*) noexcept {}

}  // namespace trelisca
