#pragma once

// Private to the Linux sources of the platform layer: how a path of any
// length reaches the system, and how failures become texts.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace qv::platform::detail {

/// A directory opened on a prefix of a path, with the rest of the path short
/// enough for the *at calls. Paths below the limit need no directory at all;
/// longer ones are opened in pieces, each below the limit, each relative to
/// the one opened before.
class PathAnchor {
public:
    explicit PathAnchor(const QByteArray &path);
    ~PathAnchor() { closeOwn(); }
    PathAnchor(const PathAnchor &) = delete;
    PathAnchor &operator=(const PathAnchor &) = delete;

    /// False with errno set when the path cannot be reached.
    bool ok() const { return m_ok; }
    int dirFd() const;
    const char *rest() const { return m_rest.constData(); }

private:
    void closeOwn();

    int m_fd = -1;
    QByteArray m_rest;
    bool m_ok = true;
};

/// fstatat through a PathAnchor; `flags` as for fstatat.
bool statPath(const QByteArray &native, struct stat *st, int flags = 0);
bool statPath(const QString &path, struct stat *st);

/// Always false; `error` (may be null) gets `text`.
bool failWith(QString *error, const QString &text);
/// Always false; `error` (may be null) gets the system's text for `code`.
bool failWithErrno(QString *error, int code);

/// Opens the regular file at `path` for reading and returns its descriptor,
/// with its size in `size` (may be null). Anything else (a folder, a pipe, a
/// device) is refused without blocking: -1, and `error` (may be null) gets
/// the reason.
int openRegularFile(const QString &path, qint64 *size, QString *error);

} // namespace qv::platform::detail
