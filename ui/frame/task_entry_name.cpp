/*
 * Sets the window's icon text in every case, then on the xcb platform writes the same title
 * straight into WM_ICON_NAME, once the platform window exists.
 */
#include "ui/frame/task_entry_name.h"

#include <xcb/xcb.h>
#include <QGuiApplication>

namespace trelisca {

void NameTaskEntry(QWidget& window, const QString& title) {
    window.setWindowIconText(title);
    // winId() below would create a missing native window, so the call stops here first.
    if (!window.testAttribute(Qt::WA_WState_Created)) return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;  // the icon text is all there is
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    // WM_ICON_NAME is a STRING property: Latin-1 text.
    const QByteArray name = title.toLatin1();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(name.size()),
                        name.constData());
    // xcb buffers requests; without the flush the change could wait there.
    xcb_flush(connection);
}

}  // namespace trelisca
