/*
 * Builds the secondary colour sheet from the current palette and applies it only when it differs.
 */
#include "desktop/ui/SecondaryText.h"

#include "desktop/theme/Theme.h"

#include <QWidget>

namespace qv::ui {

void setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

QString secondaryColorSheet()
{
    // HexArgb keeps the colour's alpha, which plain name() would drop.
    return QStringLiteral("color: %1;").arg(hig::secondaryLabelColor().name(QColor::HexArgb));
}

void showInSecondaryColor(QWidget *widget)
{
    setStyleSheetIfChanged(widget, secondaryColorSheet());
}

} // namespace qv::ui
