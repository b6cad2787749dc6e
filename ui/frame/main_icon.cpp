#include "ui/frame/main_icon.h"

#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace trelisca {

// The resource's name has no suffix. Named as a file, the icon would be
// identified by the MIME database and by loading every image format plugin
// to ask whether it reads the data, all at start-up; told the format and not
// to guess, the reader takes the toolkit's built-in PNG decoder at once.
QIcon MainIcon() {
    QImageReader reader(QString::fromLatin1(MainIconResource), "PNG");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

}  // namespace trelisca
