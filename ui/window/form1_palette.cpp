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

QPalette Form1Palette(const QPalette& system, const QPalette& light) {
    for (const ControlData& control : Form1Controls) {
        // A label's background is as fixed as its text.
        if (control.kind == ControlKind::Label) continue;
        const QColor background = system.color(QPalette::Active, BackgroundRole(control.kind));
        if (ContrastRatio(QColor::fromRgb(control.font.colour), background) < ReadableContrast) return light;
    }
    return system;
}

}  // namespace trelisca
