#include "desktop/Theme.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setApplicationDisplayName("Quorvel");
    QApplication::setOrganizationName("Quorvel");
    QApplication::setApplicationVersion(QV_VERSION);
    qv::ui::hig::applyAppStyleSheet(&app);
    return 0;
}
