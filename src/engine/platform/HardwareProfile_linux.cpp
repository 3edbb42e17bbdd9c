/*
 * Fills the profile on Linux from the os-release files, Qt, the standard library and the hashing
 * backend's name; the remaining descriptions are fixed text.
 */
#include "engine/platform/HardwareProfile.h"

#include "engine/platform/Sha256Hasher.h"

#include <QFile>
#include <QSysInfo>

#include <thread>

namespace qv::platform {

namespace {

QString osPrettyName()
{
    // The second file is read when the first cannot be opened or has no usable PRETTY_NAME; Qt's
    // name is the last resort.
    for (const char *file : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile release(QString::fromLatin1(file));
        if (!release.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!release.atEnd()) {
            const QByteArray line = release.readLine().trimmed();
            if (!line.startsWith("PRETTY_NAME="))
                continue;
            QByteArray value = line.mid(int(qstrlen("PRETTY_NAME=")));
            // Removes one matching pair of quotes; the size check keeps a lone quote from counting
            // as both ends.
            if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')) && value.endsWith(value.at(0)))
                value = value.mid(1, value.size() - 2);
            if (!value.isEmpty())
                return QString::fromUtf8(value);
        }
    }
    return QSysInfo::prettyProductName();
}

} // namespace

HardwareProfile hardwareProfile()
{
    HardwareProfile profile;
    profile.osName = osPrettyName();
    profile.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    // hardware_concurrency() may return 0 when the count is unknown.
    profile.logicalThreads = qMax(1, int(std::thread::hardware_concurrency()));
    // Equal counts make summaryLine() choose its "threads" form.
    profile.performanceCores = profile.logicalThreads;
    profile.cryptoBackend = sha256BackendName();
    profile.filesystemBackend = QStringLiteral("Linux getdents64 + statx");
    profile.uiIntegration = QStringLiteral("Window-Manager Title Bar & FileManager1/xdg-open Reveal");
    return profile;
}

} // namespace qv::platform
