#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

namespace qv {

namespace platform {
class FileReplacement;
}

/// Writes `bytes` to `path` whole or not at all: into a temporary file that
/// replaces `path` only once every byte is written. An earlier file at `path`
/// is left untouched on failure, and `error` gets the reason. No folder is
/// made; only a regular file (or a new name) is replaced.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

/// The same, giving the new file `permissions` before it replaces `path`, so
/// that it appears with them or not at all.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                        QString *error = nullptr);

/// The streaming form of saveFileAtomically: the bytes come piece by piece,
/// each written at once (unbuffered, a short write is a failure), and
/// `path` is replaced only by commit(). Destroyed without a commit, or after
/// any failure, it leaves `path` as it was and removes its temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString &path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    /// False once anything failed, the opening included.
    bool write(const char *data, qint64 size);
    /// True when every byte was written and `path` now holds them; otherwise
    /// `error` (may be null) gets the reason of the first failure.
    bool commit(QString *error = nullptr);
    /// Gives up: the temporary file goes, `path` stays as it was.
    void abandon();

private:
    std::unique_ptr<platform::FileReplacement> m_file;
};

} // namespace qv
