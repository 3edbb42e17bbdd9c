#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <vector>

namespace qv::test {

/// Starts the test again under dbus-run-session, once, so that it talks to a
/// private session bus where it decides who owns the file-manager name. True
/// when the test runs on such a bus; false when dbus-run-session could not
/// be started and the test goes on with the bus it has.
inline bool onPrivateSessionBus(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QV_PRIVATE_SESSION_BUS")) {
        qputenv("QV_PRIVATE_SESSION_BUS", "1");
        std::vector<char *> args{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        qputenv("QV_PRIVATE_SESSION_BUS", "0");
    }
    return qgetenv("QV_PRIVATE_SESSION_BUS") == "1";
}

} // namespace qv::test
