#include "results/AtomicFile.h"

#include "engine/platform/Platform.h"

namespace qv {

// Through the platform, so that a name that is not valid UTF-8 is written
// under its own bytes.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return platform::replaceFile(path, bytes, error);
}

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                        QString *error)
{
    return platform::replaceFile(path, bytes, int(permissions), error);
}

} // namespace qv
