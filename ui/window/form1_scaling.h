// The rule that rescales the window's controls when the screen's text is
// taller or shorter than at design time: every position, size and font height
// is multiplied by H / D, where H is the height of the text "0" in the
// window's own font on this screen and D the same height at 96 dots per inch.
#pragma once

namespace trelisca {

// value * numerator / denominator in 64-bit arithmetic, rounded to nearest
// with halves away from zero. Requires denominator != 0.
int MulDiv(int value, int numerator, int denominator);

struct ScaleRatio {
    int numerator = 1;
    int denominator = 1;

    int Apply(int value) const { return MulDiv(value, numerator, denominator); }
};

// The window font's pixel height on a screen of `dpi`: the design height,
// rescaled by dpi / designDpi unless it already equals the height of an
// 8-point font there.
int WindowFontPixelsAt(int designPixels, int designDpi, int dpi);

// H / D for the window font of `designPixels` in `family`, measured with the
// face's own metrics (ascent + descent of "0"), so that the face's height at
// the design resolution is the design height.
ScaleRatio FormScaleRatio(const char* family, int designPixels, int designDpi, int dpi);

}  // namespace trelisca
