#include "ui/window/form1_scaling.h"

#include <cstdint>

#include <QFont>
#include <QFontMetrics>

namespace trelisca {

int MulDiv(int value, int numerator, int denominator) {
    std::int64_t product = std::int64_t{value} * numerator;
    std::int64_t d = denominator;
    if (d < 0) {
        product = -product;
        d = -d;
    }
    // Adding half before the truncating division rounds to nearest: 8 * 96 / 72 gives (768 + 36) /
    // 72 = 11.
    const std::int64_t half = d / 2;
    const std::int64_t rounded = product >= 0 ? (product + half) / d : -((-product + half) / d);
    return static_cast<int>(rounded);
}

int WindowFontPixelsAt(int designPixels, int designDpi, int dpi) {
    // At 120 dpi this is 13, so a design height of 11 is rescaled to 13.75, rounded to 14.
    const int eightPoint = MulDiv(8, dpi, 72);
    if (designPixels == eightPoint) return designPixels;
    return MulDiv(designPixels, dpi, designDpi);
}

namespace {

// The height of a line holding "0": ascent plus descent, without leading.
int TextHeightOfZero(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return QFontMetrics(font).height();
}

}  // namespace

ScaleRatio FormScaleRatio(const char* family, int designPixels, int designDpi, int dpi) {
    // At the design resolution the ratio is one whatever the heights: no
    // face needs loading to say so.
    if (dpi == designDpi) return {};
    const int designHeight = TextHeightOfZero(family, designPixels);
    const int height = TextHeightOfZero(family, WindowFontPixelsAt(designPixels, designDpi, dpi));
    return {height, designHeight};
}

}  // namespace trelisca
