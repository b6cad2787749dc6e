#include "ui/frame/main_icon.h"

#include <QPixmap>

namespace trelisca {

namespace {

#include "ui/frame/resources/trelisca.xpm"

}  // namespace

// An XPM array, which the toolkit turns into an image directly. A compiled-in
// PNG goes through the image reader, which first reads the description of
// every image format plugin installed, at start-up.
QIcon MainIcon() { return QIcon(QPixmap(MainIconXpm)); }

}  // namespace trelisca
