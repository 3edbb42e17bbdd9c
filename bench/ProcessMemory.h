#pragma once

#include <QByteArray>
#include <QFile>

namespace qv::bench {

/// A memory figure of this process from /proc/self/status ("VmRSS:",
/// "VmHWM:"), in MB; 0 where it cannot be read.
inline double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

} // namespace qv::bench
