// The resolution that text and the window's scaling rule are measured at, in
// device-independent pixels.
#pragma once

class QScreen;

namespace trelisca {

// The screen's logical dots per inch before Qt's per-screen scale factor
// (QT_SCREEN_SCALE_FACTORS) divides it: the platform's own value, or
// QT_FONT_DPI where that is set. Qt reports the divided value, 48 dpi for a
// 96 dpi screen at factor 2, so that text sized by it would shrink by the
// factor that Qt then applies; at this resolution a window keeps its
// proportions under every scale factor, QT_SCALE_FACTOR and a Wayland
// output's scale included, which leave the logical resolution alone.
int TextDpi(const QScreen& screen);

// Gives the application font, which the platform states in points, the pixel
// size those points have at TextDpi of the primary screen, so that the
// toolkit's own texts (the error box, menus) keep their size next to the
// icons and frames that Qt's scale factor enlarges.
void SizeApplicationFontForTextDpi();

}  // namespace trelisca
