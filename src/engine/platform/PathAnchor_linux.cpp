/*
 * Lets system calls reach paths of any length: the encoded path goes into a PathAnchor, which
 * opens its overlong front as a directory, and the *at calls then get dirFd() and rest(). Ask ok()
 * first, since rest() is still the whole path after a failure. The anchor owns its descriptor and
 * must outlive the call that uses it.
 */
#include "engine/platform/PathAnchor_linux.h"

#include "engine/platform/FileNameCodec.h"
#include "engine/platform/PathQueries.h"

#include <QScopeGuard>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

namespace qv::platform::detail {

PathAnchor::PathAnchor(const QByteArray &path)
    : m_rest(path)
{
    // The system would see only the part before the NUL: another path.
    if (path.contains('\0')) {
        m_ok = false;
        errno = ENOENT;
        return;
    }
    if (path.size() < PATH_MAX)
        return;
    qsizetype offset = 0;
    while (path.size() - offset >= PATH_MAX) {
        // PATH_MAX counts the ending NUL. With 4096 the cut falls at most 4094 bytes after the
        // offset, so each prefix fits.
        const qsizetype cut = path.lastIndexOf('/', offset + PATH_MAX - 2);
        if (cut <= offset) {
            m_ok = false;
            errno = ENAMETOOLONG;
            return;
        }
        const QByteArray prefix(path.constData() + offset, cut - offset);
        const int fd = ::openat(dirFd(), prefix.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            m_ok = false;
            return;
        }
        // The openat above was relative to the old directory, so it is closed only now.
        closeOwn();
        m_fd = fd;
        offset = cut;
        // A next piece starting with a slash would be absolute and ignore dirFd().
        while (offset < path.size() && path.at(offset) == '/')
            ++offset;
    }
    m_rest = offset < path.size() ? path.mid(offset) : QByteArrayLiteral(".");
}

int PathAnchor::dirFd() const
{
    return m_fd >= 0 ? m_fd : AT_FDCWD;
}

void PathAnchor::closeOwn()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool statPath(const QByteArray &native, struct stat *st, int flags)
{
    const PathAnchor anchor(native);
    return anchor.ok() && ::fstatat(anchor.dirFd(), anchor.rest(), st, flags) == 0;
}

bool statPath(const QString &path, struct stat *st)
{
    return statPath(encodeFileName(path), st);
}

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool failWithErrno(QString *error, int code)
{
    return failWith(error, qt_error_string(code));
}

int openRegularFile(const QString &path, qint64 *size, QString *error)
{
    const auto refuse = [error](int code) {
        failWithErrno(error, code);
        return -1;
    };
    const PathAnchor anchor(encodeFileName(path));
    if (!anchor.ok())
        return refuse(errno);
    // Non-blocking so that a FIFO cannot stall the open; it is refused below.
    const int fd = ::openat(anchor.dirFd(), anchor.rest(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(errno);
    auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return refuse(errno);
    // Opening a folder read-only succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode))
        return refuse(EISDIR);
    if (!S_ISREG(st.st_mode)) {
        failWith(error, notRegularFileReason());
        return -1;
    }
    // From here on the caller owns the descriptor and must close it.
    closeFd.dismiss();
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

} // namespace qv::platform::detail
