/*
 * Starts a Qt application without a GUI and returns the front end's result as exit code.
 */
#include "cli/AgentFrontEnd.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    // Drops the program name, the first entry.
    return qv::agent::runTopLevel(QCoreApplication::arguments().mid(1));
}
