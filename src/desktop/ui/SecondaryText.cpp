#include "desktop/ui/SecondaryText.h"

#include "desktop/Theme.h"

#include <QWidget>

namespace qv::ui {

void setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void showInSecondaryColor(QWidget *widget)
{
    setStyleSheetIfChanged(widget,
                           QStringLiteral("color: %1;").arg(hig::secondaryLabelColor().name(QColor::HexArgb)));
}

} // namespace qv::ui
