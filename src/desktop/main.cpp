#include "desktop/Theme.h"
#include "desktop/ui/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    qv::ui::hig::applyAppStyleSheet(&app);

    // Destroyed before the application: the window's controller raises the
    // cancel flag of a running analysis, so the worker stops at once.
    qv::ui::MainWindow window;
    window.show();
    return QApplication::exec();
}
