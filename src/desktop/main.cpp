#include "desktop/theme/Theme.h"
#include "desktop/ui/MainWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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
    const int code = QApplication::exec();
    // A session file still being read would hold the process until it is
    // read, since the application waits for the pool's work on its way out.
    // Nothing of it is wanted, nothing is being written (a window being
    // saved does not close), and nothing else is left to do.
    if (window.isReadingSessionFile()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
