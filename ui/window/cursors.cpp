#include "ui/window/cursors.h"

#include <QImage>
#include <QPixmap>

#include <array>
#include <cstddef>

namespace trelisca {

namespace {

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

// Builds the cursor as a colour image with an alpha channel: a cursor made
// of a bitmap and a mask reaches a Wayland compositor as an empty image, a
// pixmap cursor shows on X11 and Wayland alike.
QCursor CursorFromArt(const CursorArt& art, int hotX, int hotY) {
    QImage image(CursorSide, CursorSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < CursorSide; ++y) {
        for (int x = 0; x < CursorSide; ++x) {
            const char pixel = art[static_cast<std::size_t>(y)][x];
            if (pixel == '#') image.setPixel(x, y, qRgb(0, 0, 0));
            if (pixel == '.') image.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

}  // namespace

QCursor MakeCursor(CursorShape shape) {
    switch (shape) {
    case CursorShape::Help: return QCursor(Qt::WhatsThisCursor);
    case CursorShape::Drag: return CursorFromArt(DragArt, 0, 0);
    case CursorShape::HSplit: return CursorFromArt(HSplitArt, 16, 14);
    case CursorShape::Default: break;
    }
    return QCursor();
}

}  // namespace trelisca
