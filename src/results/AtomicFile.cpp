#include "results/AtomicFile.h"

#include "engine/platform/Platform.h"

#include <optional>

namespace qv {

namespace {

bool save(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions,
          QString *error)
{
    // Through the platform, so that a name that is not valid UTF-8 is
    // written under its own bytes.
    if (permissions)
        return platform::replaceFile(path, bytes, int(*permissions), error);
    return platform::replaceFile(path, bytes, error);
}

} // namespace

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return save(path, bytes, std::nullopt, error);
}

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                        QString *error)
{
    return save(path, bytes, permissions, error);
}

} // namespace qv
