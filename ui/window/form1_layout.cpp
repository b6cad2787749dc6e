/*
 * Holds the window's design as constant data: the named colours feed the shared font styles, and
 * both feed the rows of the control table. Row order sets stacking while each row's tab number
 * sets focus order, so Button2 comes before Button1 in the table but after it in tabbing.
 */
#include "ui/window/form1_layout.h"

namespace trelisca {

namespace {

constexpr QRgb clAqua = qRgb(0, 255, 255);
constexpr QRgb clYellow = qRgb(255, 255, 0);
constexpr QRgb clRed = qRgb(255, 0, 0);
// Form1Palette compares this with the system's field background: at a luminance of about 0.072, it
// needs a background of at least about 0.50 to reach 4.5, or the whole window turns to the light
// palette.
constexpr QRgb clBlue = qRgb(0, 0, 255);
constexpr QRgb clNavy = qRgb(0, 0, 128);
constexpr QRgb clMaroon = qRgb(128, 0, 0);
constexpr QRgb clBlack = qRgb(0, 0, 0);

constexpr FontStyle title{19, clRed, true};
// The second true is italic; underline keeps its default of false.
constexpr FontStyle note{16, clMaroon, true, true};
constexpr FontStyle field{19, clBlue, true};

}  // namespace

// The font height 11 equals 8 points at 96 dpi (10.67 rounded); at 120 dpi 8 points is 13, so 11
// is rescaled to 14.
const WindowData Form1Window{"Trelisca", 288, 94, 682, 358, 11, 96, 160};

// clang-format off
const std::array<ControlData, 10> Form1Controls{{
    {ControlKind::Label, "Label1", 56, 136, 25, 24, "n=", clAqua, title, CursorShape::Default, -1, "n="},
    {ControlKind::Label, "Label2", 272, 144, 111, 24, "Nodi attesi=", clAqua, title, CursorShape::Drag, -1, "Nodi attesi="},
    {ControlKind::Label, "Label7", 224, 8, 167, 24, "QUENDARIO", clAqua, {19, clBlack, true}, CursorShape::Default, -1, "QUENDARIO"},
    {ControlKind::Label, "Label8", 80, 48, 495, 24, "Valore atteso di nodi annodando a caso i capi di n fili", clAqua,
     {19, clNavy, true}, CursorShape::Default, -1, "Valore atteso di nodi annodando a caso i capi di n fili"},
    {ControlKind::Label, "Label3", 64, 80, 520, 20, "(Per n fino a 30,000 uso una funzione ricosiva, poi una iterativa)", clYellow,
     note, CursorShape::Default, -1, "(Per n fino a 30,000 uso una funzione ricosiva, poi una iterativa)"},
    {ControlKind::Label, "Label4", 152, 104, 286, 20, "(Si consiglia n minor di 100 milioni)", clYellow,
     note, CursorShape::Default, -1, "(Si consiglia n minor di 100 milioni)"},
    {ControlKind::Edit, "Edit1", 80, 136, 105, 32, "", std::nullopt, field, CursorShape::Default, 0, "n"},
    {ControlKind::Edit, "Edit2", 384, 136, 105, 32, "", std::nullopt, field, CursorShape::Default, 1, "Nodi attesi"},
    {ControlKind::Button, "Button2", 80, 192, 73, 25, "<-- Esci", std::nullopt, {19, clBlack, true}, CursorShape::HSplit, 3, "<-- Esci"},
    {ControlKind::Button, "Button1", 192, 136, 73, 33, "Calcola", std::nullopt, {19, clBlack, true, false, true}, CursorShape::Help, 2, "Calcola"},
}};
// clang-format on

}  // namespace trelisca
