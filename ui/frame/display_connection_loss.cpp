#include "ui/frame/display_connection_loss.h"

#include <QStringView>

namespace trelisca {

bool IsDisplayConnectionLoss(const QString& message) {
    // The toolkit's platform plugins word it so: "The X11 connection broke
    // (error 1). Did the X11 server die?", "The Wayland connection broke. Did
    // the Wayland compositor die?", "The Wayland connection experienced a
    // fatal error: ...".
    static constexpr QStringView Openings[] = {u"The X11 connection broke", u"The Wayland connection broke",
                                               u"The Wayland connection experienced a fatal error"};
    for (const QStringView opening : Openings) {
        if (message.startsWith(opening)) return true;
    }
    return false;
}

}  // namespace trelisca
