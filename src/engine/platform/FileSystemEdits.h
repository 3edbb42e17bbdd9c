#pragma once

#include <QString>

namespace qv::platform {

/// Makes the folder `path` and every missing parent; true when it exists
/// as a folder afterwards.
bool makeDirectories(const QString &path);

/// Removes the file (or link) at `path`; never a folder. On failure `error`
/// (may be null) gets the reason.
bool removeFile(const QString &path, QString *error = nullptr);

} // namespace qv::platform
