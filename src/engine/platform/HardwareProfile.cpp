/*
 * Builds the one-line summary of a HardwareProfile from its fields.
 */
#include "engine/platform/HardwareProfile.h"

#include <QStringList>

namespace qv::platform {

QString HardwareProfile::summaryLine() const
{
    QStringList parts;
    parts.reserve(4);
    parts << QStringLiteral("%1 (%2)").arg(osName, cpuArchitecture);
    // With 16 threads, 8 performance cores give "16 cores (8P)", while 16 or an unknown 0 give "16
    // threads".
    if (performanceCores > 0 && performanceCores < logicalThreads)
        parts << QStringLiteral("%1 cores (%2P)").arg(logicalThreads).arg(performanceCores);
    else
        parts << QStringLiteral("%1 threads").arg(logicalThreads);
    parts << cryptoBackend << filesystemBackend;
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace qv::platform
