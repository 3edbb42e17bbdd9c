#pragma once

#include <QColor>
#include <QIcon>

/// The theme's vector glyphs, painted at run time: no image files.
namespace qv::ui::hig {

/// The glyphs symbolIcon paints, named for what they show. Plain int values,
/// so that a glyph is passed and stored as the number it is.
namespace glyph {
inline constexpr int folder = 0;
/// A folder with a dot: one that contains matches.
inline constexpr int folderWithDot = 1;
inline constexpr int drive = 2;
inline constexpr int check = 3;
inline constexpr int arrowUpRight = 4;
inline constexpr int arrowDownLeft = 5;
inline constexpr int chasingArrows = 6;
inline constexpr int swap = 7;
inline constexpr int play = 8;
inline constexpr int stop = 9;
inline constexpr int trayWithUpArrow = 10;
inline constexpr int boxWithDownArrow = 11;
inline constexpr int document = 12;
inline constexpr int twoRings = 13;
inline constexpr int magnifier = 14;
inline constexpr int copy = 15;
inline constexpr int reveal = 16;
inline constexpr int bin = 17;
inline constexpr int arrowRight = 18;
inline constexpr int arrowLeft = 19;
inline constexpr int twoPanes = 20;
inline constexpr int balance = 21;
inline constexpr int linkedNodes = 22;
inline constexpr int indentedRows = 23;
inline constexpr int listRows = 24;
inline constexpr int chip = 25;
inline constexpr int warning = 26;
} // namespace glyph

/// One of the glyphs above painted in `color`, `size` logical pixels square
/// at a device pixel ratio of 2. Other numbers give a transparent icon. Before a
/// GUI application exists no pixmap can be made, and the icon is null.
/// Painted once per glyph, colour and size: later calls share that icon.
QIcon symbolIcon(int glyph, const QColor &color, int size);

} // namespace qv::ui::hig
