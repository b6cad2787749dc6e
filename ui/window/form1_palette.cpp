#include "ui/window/form1_palette.h"

#include <algorithm>
#include <cmath>

#include "ui/window/form1_layout.h"

namespace trelisca {

namespace {

// A colour channel of 0..1 made linear, as the sRGB transfer curve defines.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) + 0.0722 * Linear(colour.blueF());
}

// The palette role that lies behind the text of a control of `kind`.
QPalette::ColorRole BackgroundRole(ControlKind kind) {
    return kind == ControlKind::Edit ? QPalette::Base : QPalette::Button;
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette DesignedLightPalette() {
    // Derives the light and dark shades of the 3-D look from the face colour,
    // with white fields and black text for a light face.
    QPalette light(QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    light.setColor(QPalette::HighlightedText, Qt::white);
    return light;
}

QPalette Form1Palette(const QPalette& system) {
    for (const ControlData& control : Form1Controls) {
        // A label's background is as fixed as its text.
        if (control.kind == ControlKind::Label) continue;
        const QColor background = system.color(QPalette::Active, BackgroundRole(control.kind));
        if (ContrastRatio(QColor::fromRgb(control.font.colour), background) < ReadableContrast) {
            return DesignedLightPalette();
        }
    }
    return system;
}

}  // namespace trelisca
