// The colours behind the window's fixed text colours. The design sets the
// fields' blue and the buttons' black text and leaves what lies behind them
// to the system's light colours; under a dark theme those would be unreadable.
#pragma once

#include <QColor>
#include <QPalette>

namespace trelisca {

// The contrast ratio of two colours, from 1 (the same luminance) to 21 (black
// on white), as the accessibility guidelines define it: (L1 + 0.05) /
// (L2 + 0.05) of their relative luminances, the lighter one above.
double ContrastRatio(const QColor& first, const QColor& second);

// The least contrast that keeps a text readable.
inline constexpr double ReadableContrast = 4.5;

// The light palette the design assumes: light grey faces, white fields, black
// text. Fixed here, since the style's standard palette follows the platform
// theme on some desktops.
QPalette DesignedLightPalette();

// The palette the window is drawn with: `system` where each fixed text colour
// of the window's fields and buttons reads against the system's colour behind
// it, otherwise (a dark theme) DesignedLightPalette for the whole window, so
// that it looks as designed.
QPalette Form1Palette(const QPalette& system);

}  // namespace trelisca
