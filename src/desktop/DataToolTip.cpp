/*
 * Escapes each line on its own before joining, so the inserted break tags stay markup while the
 * text's own does not.
 */
#include "desktop/DataToolTip.h"

#include <QStringList>

namespace qv::ui {

QString dataToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<qt><p style=\"white-space:pre\">%1</p></qt>").arg(lines.join(QStringLiteral("<br>")));
}

} // namespace qv::ui
