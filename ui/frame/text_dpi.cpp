/*
 * Measures text against the screen's resolution before Qt's per-screen scaling, and pins the
 * application font to a pixel size where that resolution differs from the one Qt reports.
 */
#include "ui/frame/text_dpi.h"

#include <cmath>

#include <qpa/qplatformscreen.h>
#include <QApplication>
#include <QFont>
#include <QScreen>

namespace trelisca {

int TextDpi(const QScreen& screen) {
    const QPlatformScreen* platformScreen = screen.handle();
    if (platformScreen == nullptr) return static_cast<int>(std::lround(screen.logicalDotsPerInchY()));
    return static_cast<int>(std::lround(QPlatformScreen::overrideDpi(platformScreen->logicalDpi()).second));
}

void SizeApplicationFontForTextDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QFont font = QApplication::font();
    const qreal points = font.pointSizeF();
    if (points <= 0) return;  // already in pixels
    const int dpi = TextDpi(*screen);
    if (dpi == static_cast<int>(std::lround(screen->logicalDotsPerInchY()))) return;
    // A point is 1/72 inch: 10 points at 96 dpi give 13.33, rounded to 13 pixels, where a reported
    // 48 dpi would give 7.
    font.setPixelSize(static_cast<int>(std::lround(points * dpi / 72)));
    QApplication::setFont(font);
}

}  // namespace trelisca
