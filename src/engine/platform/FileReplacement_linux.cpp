/*
 * Writes new content to a temporary file in the target's own folder, then renames it over the
 * target. The constructor finds the real target, opens its folder as m_dirFd and creates the
 * temporary file there; write() appends to it, commit() flushes, closes and renames, and discard()
 * removes what is left. The first failure stays in m_error and blocks later writes and the commit.
 * A non-empty m_temporary outside the constructor means there is still a file to unlink.
 */
#include "engine/platform/FileReplacement.h"

#include "engine/platform/FileNameCodec.h"
#include "engine/platform/PathAnchor_linux.h"
#include "engine/platform/PathQueries.h"

#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {

// A name for the new file beside `leaf`, short enough for any file system.
QByteArray temporaryName(const QByteArray &leaf)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // A leaf of 250 bytes gives 200 + 1 + 8 = 209 bytes, below the usual limit of 255.
    QByteArray name = leaf.left(200) + '.';
    for (int i = 0; i < 8; ++i)
        name += digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))];
    return name;
}

// For example 0x6644 (owner and user read and write, group and other read) becomes 0644.
mode_t modeFromPermissions(QFileDevice::Permissions flags)
{
    const int permissions = int(flags);
    // Qt keeps owner, user, group and other as four nibbles; the user nibble
    // is the owner's as seen by this process and has no mode bits of its own.
    return mode_t(((permissions >> 12) & 7) << 6 | ((permissions >> 4) & 7) << 3 | (permissions & 7));
}

bool replaceWhole(FileReplacement &file, const QByteArray &bytes, QString *error)
{
    if (file.isOpen() && file.write(bytes.constData(), bytes.size()) && file.commit())
        return true;
    return detail::failWith(error, file.errorString());
}

} // namespace

using detail::PathAnchor;
using detail::statPath;

bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    FileReplacement file(path);
    return replaceWhole(file, bytes, error);
}

bool replaceFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions, QString *error)
{
    FileReplacement file(path, permissions);
    return replaceWhole(file, bytes, error);
}

FileReplacement::FileReplacement(const QString &path, std::optional<QFileDevice::Permissions> permissions)
{
    QByteArray native = encodeFileName(path);
    // System calls take the name as a C string, which would end at the NUL and lead to a different
    // file.
    if (native.contains('\0')) {
        fail(ENOENT);
        return;
    }
    struct stat st;
    // The rename replaces a name, not what a link leads to, so the link's target has to become the
    // path worked on.
    if (statPath(native, &st, AT_SYMLINK_NOFOLLOW) && S_ISLNK(st.st_mode)) {
        const QString target = canonicalPath(path);
        if (!target.isEmpty())
            native = encodeFileName(target);
    }

    const qsizetype cut = native.lastIndexOf('/');
    // "a/b" splits into folder "a" and leaf "b", "/b" into "/" and "b", and a bare "b" is taken in
    // ".".
    const QByteArray folder = cut < 0 ? QByteArrayLiteral(".") : cut == 0 ? QByteArrayLiteral("/") : native.left(cut);
    m_leaf = native.mid(cut + 1);
    if (m_leaf.isEmpty() || m_leaf == "." || m_leaf == "..") {
        fail(EISDIR);
        return;
    }

    const PathAnchor anchor(folder);
    if (!anchor.ok()) {
        fail(errno);
        return;
    }
    m_dirFd = ::openat(anchor.dirFd(), anchor.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0) {
        fail(errno);
        return;
    }

    // Only a regular file is replaced: renaming over a device or a pipe
    // would take its name (as root even /dev/null's).
    std::optional<mode_t> keptMode;
    if (::fstatat(m_dirFd, m_leaf.constData(), &st, 0) == 0) {
        if (S_ISDIR(st.st_mode)) {
            fail(EISDIR);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            m_error = notRegularFileReason();
            return;
        }
        // The mask keeps the set-user-ID, set-group-ID and sticky bits along with the nine
        // permission bits.
        keptMode = st.st_mode & 07777;
    }

    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temporary = temporaryName(m_leaf);
        // O_EXCL guarantees that the file is new; a name already taken gives EEXIST and another
        // random name is tried, while any other error ends the loop.
        fd = ::openat(m_dirFd, m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fail(errno);
        // No file was created under this name, so discard() must not unlink it. fail() comes
        // first, while errno still holds the reason.
        m_temporary.clear();
        return;
    }
    m_fd = fd;
    if (permissions) {
        // After a failure here isOpen() is still true, but the recorded error makes write() and
        // commit() fail.
        if (::fchmod(m_fd, modeFromPermissions(*permissions)) != 0)
            fail(errno);
    } else if (keptMode) {
        ::fchmod(m_fd, *keptMode);
    }
}

FileReplacement::~FileReplacement()
{
    // This has to run before m_dirFd is closed, because the unlink is relative to it. After a
    // successful commit it finds nothing to do.
    discard();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

bool FileReplacement::fail(int code)
{
    if (m_error.isEmpty())
        m_error = qt_error_string(code);
    return false;
}

bool FileReplacement::write(const char *data, qint64 size)
{
    if (m_fd < 0 || !m_error.isEmpty())
        return fail(EBADF);
    qint64 done = 0;
    while (done < size) {
        // One call may take fewer bytes than asked for, so the loop goes on from what was
        // accepted.
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n == 0 ? EIO : errno);
        done += n;
    }
    m_written += size;
    // Start writing back what is written so far, so that the flush at the
    // commit has little left to wait for.
    constexpr qint64 writeBackStep = qint64(32) << 20;
    // With two writes of 20 MiB, the first stays below the step and the second starts write-back
    // for all 40 MiB.
    if (m_written - m_flushedUpTo >= writeBackStep) {
        ::sync_file_range(m_fd, off_t(m_flushedUpTo), off_t(m_written - m_flushedUpTo), SYNC_FILE_RANGE_WRITE);
        m_flushedUpTo = m_written;
    }
    return true;
}

bool FileReplacement::commit()
{
    if (m_fd < 0 || !m_error.isEmpty()) {
        discard();
        return fail(EBADF);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    bool ok = ::fsync(m_fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    // Linux releases the descriptor even when close reports an error, so discard() must not close
    // it again.
    m_fd = -1;
    if (ok && ::renameat(m_dirFd, m_temporary.constData(), m_dirFd, m_leaf.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (ok) {
        // The temporary name is gone after the rename, so the destructor has nothing left to
        // unlink.
        m_temporary.clear();
        return true;
    }
    fail(code);
    discard();
    return false;
}

void FileReplacement::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlinkat(m_dirFd, m_temporary.constData(), 0);
        m_temporary.clear();
    }
}

} // namespace qv::platform
