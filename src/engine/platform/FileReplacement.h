#pragma once

#include <QString>

#include <optional>

namespace qv::platform {

/// A new file written piece by piece that takes the place of `path` only on
/// commit(), with the guarantees of replaceFile: every byte is written and
/// flushed to disk first, a link at `path` is followed, only a regular file
/// (or a new name) is replaced, and nothing at `path` changes unless the
/// commit succeeds. Destroyed uncommitted, the new file is removed.
class FileReplacement {
public:
    /// `permissions` (QFileDevice::Permissions bits) for the new file; without
    /// them it takes those of the file it replaces.
    explicit FileReplacement(const QString &path, std::optional<int> permissions = std::nullopt);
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
