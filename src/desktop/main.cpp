#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setApplicationDisplayName("Quorvel");
    QApplication::setOrganizationName("Quorvel");
    QApplication::setApplicationVersion(QV_VERSION);
    return 0;
}
