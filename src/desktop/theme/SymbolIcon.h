#pragma once

#include <QColor>
#include <QIcon>

/// The theme's vector glyphs, painted at run time: no image files.
namespace qv::ui::hig {

/// Glyph 0..26 painted in `color`, `size` logical pixels square at a device
/// pixel ratio of 2. Other glyph numbers give a transparent icon. Before a
/// GUI application exists no pixmap can be made, and the icon is null.
/// Painted once per glyph, colour and size: later calls share that icon.
QIcon symbolIcon(int glyph, const QColor &color, int size);

} // namespace qv::ui::hig
