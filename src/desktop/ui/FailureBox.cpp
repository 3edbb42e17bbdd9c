/*
 * Blocks the caller in a nested event loop until the user dismisses the plain-text warning.
 */
#include "desktop/ui/FailureBox.h"

#include <QMessageBox>

namespace qv::ui {

void showFailureBox(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace qv::ui
