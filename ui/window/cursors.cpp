/*
 * Draws the program's own mouse pointers from character pictures and takes the others from the
 * toolkit. MakeCursor picks the shape; for a drawn one, CursorFromArt turns the picture into two
 * one-bit images, colour and mask, and joins them with the hot spot, the pixel that counts as the
 * pointer's position. The bitmaps need the GUI application object to exist first.
 */
#include "ui/window/cursors.h"

#include <QBitmap>
#include <QImage>

#include <array>
#include <cstddef>

namespace trelisca {

namespace {

// Width and height of every picture. The drawing loop reads this many characters from each row
// without checking, so a row must not be shorter and no row may be left out.
constexpr int CursorSide = 32;
using CursorArt = std::array<const char*, CursorSide>;

// clang-format off
// '#' black, '.' white, ' ' transparent.
constexpr CursorArt DragArt{
    "#                               ",
    "##                              ",
    "#.#                             ",
    "#..#                            ",
    "#...#                           ",
    "#....#                          ",
    "#.....#                         ",
    "#......#                        ",
    "#.......#                       ",
    "#........#                      ",
    "#.....#####                     ",
    "#..#..#                         ",
    "#.# #..#                        ",
    "##  #..#                        ",
    "#    #..#                       ",
    "     #..#                       ",
    "      ##                        ",
    "                                ",
    "    #############               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #...........#               ",
    "    #############               ",
    "                                ",
};

constexpr CursorArt HSplitArt{
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "             .......            ",
    "             .##.##.            ",
    "             .##.##.            ",
    "             .##.##.            ",
    "             .##.##.            ",
    "      ...    .##.##.    ...     ",
    "     ..#.    .##.##.    .#..    ",
    "    ..##.    .##.##.    .##..   ",
    "   ..###......##.##......###..  ",
    "  ..#########.##.##.#########.. ",
    "  .##########.##.##.##########. ",
    "  ..#########.##.##.#########.. ",
    "   ..###......##.##......###..  ",
    "    ..##.    .##.##.    .##..   ",
    "     ..#.    .##.##.    .#..    ",
    "      ...    .##.##.    ...     ",
    "             .##.##.            ",
    "             .##.##.            ",
    "             .##.##.            ",
    "             .##.##.            ",
    "             .......            ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};
// clang-format on

// Builds a monochrome cursor: the bitmap holds the black pixels, the mask the
// opaque ones (black or white).
QCursor CursorFromArt(const CursorArt& art, int hotX, int hotY) {
    QImage black(CursorSide, CursorSide, QImage::Format_MonoLSB);
    QImage opaque(CursorSide, CursorSide, QImage::Format_MonoLSB);
    // Index 1 is black: a set bit of a bitmap.
    // Appended, not listed: the toolkit's list built from an initialiser list
    // does not check its allocation, and a failed one crashes here.
    QList<QRgb> colours;
    colours << qRgb(255, 255, 255) << qRgb(0, 0, 0);
    black.setColorTable(colours);
    opaque.setColorTable(colours);
    // A new QImage holds uninitialised pixels. Zeroing both makes every pixel transparent until
    // the loop sets its bits.
    black.fill(0);
    opaque.fill(0);
    for (int y = 0; y < CursorSide; ++y) {
        for (int x = 0; x < CursorSide; ++x) {
            const char pixel = art[static_cast<std::size_t>(y)][x];
            // '#' sets both bits (black), '.' only the mask bit (white), and a space neither
            // (transparent). A black bit outside the mask, which platforms treat differently,
            // cannot arise, because '#' also passes the second test.
            if (pixel == '#') black.setPixel(x, y, 1);
            if (pixel != ' ') opaque.setPixel(x, y, 1);
        }
    }
    return QCursor(QBitmap::fromImage(black), QBitmap::fromImage(opaque), hotX, hotY);
}

}  // namespace

QCursor MakeCursor(CursorShape shape) {
    switch (shape) {
    case CursorShape::Help: return QCursor(Qt::WhatsThisCursor);
    // The hot spot is the arrow's tip, the picture's top left pixel. It has to move with the tip
    // if the picture is shifted.
    case CursorShape::Drag: return CursorFromArt(DragArt, 0, 0);
    // The drawing covers columns 2 to 30 and rows 4 to 24, so its centre is column 16, row 14: the
    // white gap between the two bars, level with the arrow tips.
    case CursorShape::HSplit: return CursorFromArt(HSplitArt, 16, 14);
    case CursorShape::Default: break;
    }
    // Default, and any value without a case above, gets the toolkit's standard arrow.
    return QCursor();
}

}  // namespace trelisca
