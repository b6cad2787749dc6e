/*
 * Builds the icon from its compiled-in resource path on each call.
 */
#include "ui/frame/main_icon.h"

#include <QString>

namespace trelisca {

QIcon MainIcon() { return QIcon(QString::fromLatin1(MainIconResource)); }

}  // namespace trelisca
