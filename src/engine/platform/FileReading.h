#pragma once

#include <QByteArray>
#include <QString>

namespace qv::platform {

/// Reads the whole regular file at `path` into `bytes`. Anything else (a
/// folder, a pipe, a device) is refused without blocking. On failure
/// `error` (may be null) gets the reason.
bool readWholeFile(const QString &path, QByteArray *bytes, QString *error = nullptr);

} // namespace qv::platform
