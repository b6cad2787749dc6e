// The fixed description of the main window: position, texts, fonts, colours,
// cursors and tab order of every control, in pixels at 96 dots per inch.
// TForm1 is built from this table and from nothing else.
#pragma once

#include <array>
#include <optional>

#include <QRgb>

namespace trelisca {

enum class ControlKind { Label, Edit, Button };
enum class CursorShape { Default, Help, Drag, HSplit };

struct FontStyle {
    int pixelHeight;  // character height without internal leading
    QRgb colour;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ControlData {
    ControlKind kind;
    const char* name;  // field name and objectName
    int left;
    int top;
    int width;  // labels: the text extent; the label takes its text's size
    int height;
    const char* text;
    std::optional<QRgb> background;  // none: the system's colour for the kind
    FontStyle font;
    CursorShape cursor;
    int tabOrder;  // -1: takes no focus
    const char* accessibleName;
};

struct WindowData {
    const char* caption;
    int left;  // outer frame, never scaled
    int top;
    int outerWidth;
    int outerHeight;
    int fontPixelHeight;  // the window's own font: used only by the scaling rule
    int designDpi;
    // The least client width, never scaled: room in the frame's caption for
    // its menu, minimise, maximise and close buttons.
    int minimumClientWidth;
};

// The one face standing in for the design face on every control.
inline constexpr const char* FormFontFamily = "Liberation Sans";

extern const WindowData Form1Window;

// In creation order: later controls lie above earlier ones.
extern const std::array<ControlData, 10> Form1Controls;

}  // namespace trelisca
