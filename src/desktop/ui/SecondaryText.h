#pragma once

class QString;
class QWidget;

namespace qv::ui {

/// Sets `sheet` on `widget` only when it differs from the one it has:
/// setting a style sheet re-polishes the widget, which sends a palette
/// change of its own, so a restyle on palette changes would otherwise
/// never end.
void setStyleSheetIfChanged(QWidget *widget, const QString &sheet);

/// The style sheet that gives a label the palette's secondary label colour
/// as it is now.
QString secondaryColorSheet();

/// Gives `widget` the secondary label colour of the palette as it is now,
/// the same way.
void showInSecondaryColor(QWidget *widget);

} // namespace qv::ui
