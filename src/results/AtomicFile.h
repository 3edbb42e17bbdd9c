#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace qv {

/// Writes `bytes` to `path` whole or not at all: into a temporary file that
/// replaces `path` only once every byte is written. An earlier file at `path`
/// is left untouched on failure, and `error` gets the reason. No folder is
/// made; only a regular file (or a new name) is replaced.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

/// The same, giving the new file `permissions` before it replaces `path`, so
/// that it appears with them or not at all.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                        QString *error = nullptr);

} // namespace qv
