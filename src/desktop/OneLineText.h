#pragma once

#include <QString>

namespace qv::ui {

/// A name or path from outside the program as it is shown on one line of a
/// list row: a line break (LF, CR, CR LF, VT, FF, NEL, U+2028, U+2029)
/// becomes "⏎", a tab "⇥", and any other control character its code in
/// the form "\x1B", so that the name neither spills over the row nor hides
/// what it holds. Other text stays as it is.
QString oneLineText(const QString &text);

} // namespace qv::ui
