#pragma once

#include <QString>

namespace qv::ui {

/// A tool tip that shows `text` (a name, path or error from outside the
/// program) literally. Tool tips guess their format, so a folder called
/// "<b>x" would otherwise render as markup; this one is rich text on
/// purpose: every line escaped, the lines joined by <br>, each line kept on
/// one line with its runs of spaces (a path is not wrapped at a space the
/// way Qt's narrow rich tool tips would). An empty text gives an empty tool
/// tip.
QString dataToolTip(const QString &text);

} // namespace qv::ui
