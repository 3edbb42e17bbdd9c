#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace qv::platform {

/// Replaces the file at `path` with `bytes`, whole or not at all: they go to
/// a new file beside it that takes the place of `path` only once every byte
/// is written and flushed to disk, with the permissions of the file it
/// replaces. A link at `path` is followed to the file it leads to. A folder,
/// pipe, device or socket at `path` is refused, and so is a missing parent
/// folder. On failure `error` (may be null) gets the reason and an earlier
/// file at `path` is left as it was.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
/// The same, giving the new file `permissions` before it takes the place of
/// `path`, so that it appears with them or not at all.
bool replaceFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                 QString *error = nullptr);

/// A new file written piece by piece that takes the place of `path` only on
/// commit(), with the guarantees of replaceFile: every byte is written and
/// flushed to disk first, a link at `path` is followed, only a regular file
/// (or a new name) is replaced, and nothing at `path` changes unless the
/// commit succeeds. Destroyed uncommitted, the new file is removed.
class FileReplacement {
public:
    /// `permissions` for the new file; without them it takes those of the
    /// file it replaces.
    explicit FileReplacement(const QString &path, std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    /// False when the new file could not be made; errorString() says why.
    bool isOpen() const { return m_fd >= 0; }
    /// Writes all `size` bytes or fails; after a failure nothing more is
    /// written and commit() fails.
    bool write(const char *data, qint64 size);
    /// Flushes, closes and renames the new file over `path`. Once only.
    bool commit();
    /// Removes the new file; `path` stays as it was.
    void discard();
    /// The reason of the first failure.
    QString errorString() const { return m_error; }

private:
    bool fail(int code);

    int m_dirFd = -1;
    int m_fd = -1;
    QByteArray m_temporary;
    QByteArray m_leaf;
    qint64 m_written = 0;
    qint64 m_flushedUpTo = 0;
    QString m_error;
};

} // namespace qv::platform
