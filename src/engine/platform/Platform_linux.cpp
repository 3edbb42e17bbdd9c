/*
 * Carries out file, memory, mount and thread operations through Linux system calls. Most path
 * operations encode the path, let a PathAnchor shorten it and hand its descriptor and rest to an
 * *at call, while resolveLongPath and makeDirectories walk one component at a time. A
 * FileReplacement makes a temporary file beside its target, takes the bytes through write and puts
 * them in place at commit; without a successful commit the temporary file is removed. MountTable
 * gets its text from readWholeFile, which also reads files that report size 0. The allocation
 * setting belongs to the whole process and is shared by counted scopes.
 */
#include "engine/platform/Platform.h"
#include "engine/platform/FileReplacement.h"
#include "engine/platform/ReadOnlyFile.h"
#include "engine/platform/Sha256Hasher.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {

// A directory opened on a prefix of a path, with the rest of the path short
// enough for the *at calls. Paths below the limit need no directory at all;
// longer ones are opened in pieces, each below the limit, each relative to
// the one opened before.
class PathAnchor {
public:
    // Opens the front of an overlong path piece by piece, so that m_rest ends up relative to m_fd.
    // With a PATH_MAX of 4096, a path of 5000 bytes whose last slash up to index 4094 is at 4090
    // has bytes 0 to 4089 opened and keeps the 909 from index 4091.
    explicit PathAnchor(const QByteArray &path)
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
            const qsizetype cut = path.lastIndexOf('/', offset + PATH_MAX - 2);
            // Without a slash beyond the start of the piece, a single component is too long to
            // fit, and a component cannot be split.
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
            // The old directory was the base of the openat above, so it has to stay open until
            // that call is done.
            closeOwn();
            m_fd = fd;
            offset = cut;
            // Repeated slashes go as well: a rest that starts with one would be absolute and
            // ignore m_fd.
            while (offset < path.size() && path.at(offset) == '/')
                ++offset;
        }
        // If only slashes followed the last cut, the path means the opened directory itself, hence
        // ".".
        m_rest = offset < path.size() ? path.mid(offset) : QByteArrayLiteral(".");
    }
    ~PathAnchor() { closeOwn(); }
    // A copy would close the same descriptor a second time.
    PathAnchor(const PathAnchor &) = delete;
    PathAnchor &operator=(const PathAnchor &) = delete;

    bool ok() const { return m_ok; }
    // With AT_FDCWD a relative rest is taken against the working folder, and an absolute one is
    // used as it is.
    int dirFd() const { return m_fd >= 0 ? m_fd : AT_FDCWD; }
    const char *rest() const { return m_rest.constData(); }

private:
    void closeOwn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    QByteArray m_rest;
    bool m_ok = true;
};

bool statPath(const QByteArray &native, struct stat *st, int flags = 0)
{
    // After a failed anchoring rest() still holds the whole path, so ok() has to be tested before
    // the call.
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

// Takes the code as an argument, so that a caller can save errno before its cleanup runs.
bool failWithErrno(QString *error, int code)
{
    return failWith(error, qt_error_string(code));
}

const QString notRegularFile = QStringLiteral("Not a regular file.");

// A name for the new file beside `leaf`, short enough for any file system.
QByteArray temporaryName(const QByteArray &leaf)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // At most 200 + 1 + 8 = 209 bytes, below the usual limit of 255 for one name.
    QByteArray name = leaf.left(200) + '.';
    // sizeof counts the ending NUL; without it 36 characters remain to draw from.
    for (int i = 0; i < 8; ++i)
        name += digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))];
    return name;
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

qint64 msecsOrZero(const struct statx_timestamp &t)
{
    // 5 s and 250000000 ns give 5250. A time before 1970, such as -1 s, comes out negative and is
    // returned as 0.
    const qint64 ms = qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec) / 1000000;
    return ms < 0 ? 0 : ms;
}

// Resolves every link and dot component one at a time, holding a directory
// for the part resolved so far, so that no call sees the whole path. Used
// where realpath gives up on the path's length.
QByteArray resolveLongPath(const QByteArray &path)
{
    // Works as a stack: "/a/../b" is held as b, "..", a, and takeLast yields a first.
    QList<QByteArray> pending; // components still to resolve, last one first
    auto pushComponents = [&pending](const QByteArray &text) {
        const QList<QByteArray> parts = text.split('/');
        for (qsizetype i = parts.size() - 1; i >= 0; --i) {
            if (!parts.at(i).isEmpty() && parts.at(i) != ".")
                pending.append(parts.at(i));
        }
    };
    pushComponents(path);
    // A relative path starts at the working folder, whose components are pushed last and so
    // resolved first.
    if (!path.startsWith('/')) {
        char *cwd = ::realpath(".", nullptr);
        if (!cwd)
            return {};
        pushComponents(QByteArray(cwd));
        ::free(cwd);
    }

    QByteArray resolved;
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int linksFollowed = 0;
    bool failed = false;
    // The argument is evaluated before the body runs, so an openat relative to the old descriptor
    // still works. When it fails, the old one is closed already and callers can return at once.
    auto reopen = [&fd](int next) {
        ::close(fd);
        fd = next;
        return fd >= 0;
    };
    while (fd >= 0 && !pending.isEmpty()) {
        const QByteArray name = pending.takeLast();
        if (name == "..") {
            // Above the root there is nothing, so ".." is dropped there. Elsewhere the text and
            // the descriptor must go up together: "/a/b" becomes "/a", and "/a" becomes empty.
            if (!resolved.isEmpty()) {
                resolved.truncate(resolved.lastIndexOf('/'));
                if (!reopen(::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC)))
                    return {};
            }
            continue;
        }
        struct stat st;
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            failed = true;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(fd, name.constData(), target.data(), target.size());
            // The limit of 40 ends circular links. readlinkat does not report a cut target, so one
            // that fills the buffer is taken as too long.
            if (++linksFollowed > 40 || n <= 0 || n >= target.size()) {
                failed = true;
                break;
            }
            target.truncate(n);
            pushComponents(target);
            // An absolute target starts again from the root. A relative one goes on from the
            // folder that holds the link, which fd still refers to.
            if (target.startsWith('/')) {
                resolved.clear();
                if (!reopen(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)))
                    return {};
            }
            continue;
        }
        resolved += '/';
        resolved += name;
        // Only a component with more to come has to be a directory; the last may be a file and is
        // not opened. O_NOFOLLOW makes the open fail if the name has turned into a link since the
        // fstatat.
        if (!pending.isEmpty()
            && !reopen(::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)))
            return {};
    }
    const bool complete = fd >= 0 && !failed;
    if (fd >= 0)
        ::close(fd);
    if (!complete)
        return {};
    // An empty text stands for the root while resolving and is written out as "/" here.
    return resolved.isEmpty() ? QByteArrayLiteral("/") : resolved;
}

// Takes the first PRETTY_NAME that is not empty, trying the second file when the first cannot be
// opened or has none, and then falls back on Qt's own name for the system.
QString osPrettyName()
{
    for (const char *file : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile release(QString::fromLatin1(file));
        if (!release.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!release.atEnd()) {
            const QByteArray line = release.readLine().trimmed();
            if (!line.startsWith("PRETTY_NAME="))
                continue;
            QByteArray value = line.mid(int(qstrlen("PRETTY_NAME=")));
            // Removes one matching pair of quotes. The size test keeps a lone quote from counting
            // as both the opening and the closing one.
            if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\''))
                && value.endsWith(value.at(0)))
                value = value.mid(1, value.size() - 2);
            if (!value.isEmpty())
                return QString::fromUtf8(value);
        }
    }
    return QSysInfo::prettyProductName();
}

} // namespace

// Calls the visitor for one entry at a time, without going into subfolders. A false result means
// cancelled, not opened or incomplete, and entries already given to the visitor are not taken
// back.
bool enumerateDirectory(const QString &path, bool skipHidden, const std::atomic<bool> &cancel,
                        const DirEntryVisitor &visitor)
{
    if (cancel.load())
        return false;
    const PathAnchor anchor(encodeFileName(path));
    if (!anchor.ok())
        return false;
    const int fd = ::openat(anchor.dirFd(), anchor.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the stream owns fd, so closedir closes it below; only a failed fdopendir leaves
    // that to this function.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }

    // Keeps an entry of "/" from becoming "//etc".
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    bool complete = true;
    for (;;) {
        if (cancel.load()) {
            complete = false;
            break;
        }
        // readdir returns null both at the end and on an error. Only errno tells them apart, so it
        // has to be cleared before each call.
        errno = 0;
        const dirent *raw = ::readdir(dir);
        if (!raw) {
            if (errno != 0)
                complete = false;
            break;
        }
        const char *name = raw->d_name;
        if (isDotOrDotDot(name))
            continue;
        // Judged by the name alone, so skipped entries cost no statx.
        const bool hidden = name[0] == '.';
        if (hidden && skipHidden)
            continue;

        struct statx sx;
        // Relative to the open folder, so the length of the path does not matter. Links are not
        // followed: a link to a folder has isReparsePoint set and isDir clear.
        if (::statx(fd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &sx) != 0) {
            // Gone since the directory was read: the listing simply no longer
            // holds it. Anything else leaves the listing incomplete.
            if (errno != ENOENT)
                complete = false;
            continue;
        }
        const mode_t type = sx.stx_mode & S_IFMT;
        RawDirEntry entry;
        entry.name = decodeFileName(name, qsizetype(std::strlen(name)));
        entry.fullPath = prefix + entry.name;
        entry.isDir = type == S_IFDIR;
        entry.isReparsePoint = type == S_IFLNK;
        entry.isHidden = hidden;
        // FIFOs, sockets and devices count as empty files, so that nothing
        // ever opens them.
        entry.size = type == S_IFREG ? qint64(sx.stx_size) : 0;
        entry.modifiedMsecs = msecsOrZero(sx.stx_mtime);
        visitor(std::move(entry));
    }
    ::closedir(dir);
    return complete;
}

bool pathExists(const QString &path)
{
    struct stat st;
    return statPath(path, &st);
}

bool isDirectory(const QString &path)
{
    struct stat st;
    return statPath(path, &st) && S_ISDIR(st.st_mode);
}

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || !statPath(path, &st))
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

QString canonicalPath(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    // realpath takes a C string and would stop at the NUL, resolving a different path.
    if (native.isEmpty() || native.contains('\0'))
        return {};
    if (native.size() < PATH_MAX) {
        if (char *resolved = ::realpath(native.constData(), nullptr)) {
            const QString result = decodeFileName(resolved, qsizetype(std::strlen(resolved)));
            ::free(resolved);
            return result;
        }
        // A path below the limit can still grow past it while its links are resolved. Other
        // errors, such as a missing component, are final.
        if (errno != ENAMETOOLONG)
            return {};
    }
    const QByteArray resolved = resolveLongPath(native);
    return resolved.isEmpty() ? QString() : decodeFileName(resolved);
}

PathStatus pathStatus(const QString &path)
{
    struct stat st;
    if (!statPath(path, &st))
        return {};
    if (S_ISDIR(st.st_mode))
        return {PathKind::directory, 0};
    if (S_ISREG(st.st_mode))
        return {PathKind::regularFile, qint64(st.st_size)};
    return {PathKind::other, 0};
}

QString currentDirectory()
{
    QByteArray buffer(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), size_t(buffer.size())))
            return decodeFileName(buffer.constData(), qsizetype(std::strlen(buffer.constData())));
        // ERANGE means that the buffer is too small. From 4096 bytes it doubles up to 32 MiB, and
        // a failure at that size gives up.
        if (errno != ERANGE || buffer.size() > (1 << 24))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

QString absolutePath(const QString &path)
{
    // Cleaning would take "x<NUL>/.." away with the NUL, and the path that
    // names nothing would name another folder.
    const bool namesNothing = path.contains(QChar(0));
    const auto clean = [namesNothing](const QString &text) { return namesNothing ? text : QDir::cleanPath(text); };
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return clean(path);
    const QString current = currentDirectory();
    // If the working folder cannot be found, the path is cleaned but stays relative.
    return clean(current.isEmpty() ? path : current + QLatin1Char('/') + path);
}

// Reads by the size fstat reports and then settles the difference if the file has changed
// meanwhile. Files under /proc report 0, so their whole content comes from the loop at the end.
// `bytes` is written only on success.
bool readWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    const PathAnchor anchor(encodeFileName(path));
    if (!anchor.ok())
        return failWithErrno(error, errno);
    // Non-blocking so that a FIFO cannot stall the open; it is refused below.
    const int fd = ::openat(anchor.dirFd(), anchor.rest(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failWithErrno(error, errno);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failWithErrno(error, errno);
    // A folder can be opened for reading too, so it has to be told apart here.
    if (S_ISDIR(st.st_mode))
        return failWithErrno(error, EISDIR);
    if (!S_ISREG(st.st_mode))
        return failWith(error, notRegularFile);

    // Straight into the buffer, a large file in parts read side by side:
    // copying from the cache is most of the time, and so is touching the
    // buffer's new pages.
    const qint64 expected = qint64(st.st_size);
    QByteArray data(qsizetype(expected), Qt::Uninitialized);
    constexpr qint64 partBytes = qint64(64) << 20;
    // One part for each full 64 MiB, at least one and at most four: 100 MiB gives 1, 200 MiB gives
    // 3 and 1 GiB gives 4.
    const int parts = int(std::clamp<qint64>(expected / partBytes, 1, 4));
    std::vector<qint64> got(std::size_t(parts), 0);
    std::vector<int> failure(std::size_t(parts), 0);
    // pread takes its own offset and leaves the descriptor's position alone, so the threads can
    // share fd. Each part writes only its own range of the buffer and its own slots in `got` and
    // `failure`.
    const auto readPart = [&](int part) {
        // The end of one part is computed just like the beginning of the next, so rounding leaves
        // neither gaps nor overlaps.
        const qint64 begin = expected * part / parts;
        const qint64 end = expected * (part + 1) / parts;
        qint64 done = 0;
        while (begin + done < end) {
            const ssize_t n = ::pread(fd, data.data() + begin + done, size_t(end - begin - done), off_t(begin + done));
            if (n < 0 && errno == EINTR)
                continue;
            // errno belongs to the thread, so it is stored for the calling thread to report after
            // the join.
            if (n < 0)
                failure[std::size_t(part)] = errno;
            if (n <= 0)
                break;
            done += n;
        }
        got[std::size_t(part)] = done;
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(readPart, part);
    // The calling thread reads the first part itself, so a small file starts no thread.
    readPart(0);
    for (std::thread &helper : helpers)
        helper.join();
    // A file that shrank meanwhile ends where the first part fell short.
    qint64 size = 0;
    for (int part = 0; part < parts; ++part) {
        if (failure[std::size_t(part)] != 0)
            return failWithErrno(error, failure[std::size_t(part)]);
        // With 300 bytes in 3 parts, of which part 1 got only 40, the size becomes 100 + 40 = 140.
        // That is below 200, so the loop stops and part 2 is dropped, as it would follow a hole.
        size = expected * part / parts + got[std::size_t(part)];
        if (size < expected * (part + 1) / parts)
            break;
    }
    data.resize(qsizetype(size));
    // One that grew goes on to its end.
    if (size == expected) {
        // A file that did not grow costs one more pread, which returns 0.
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failWithErrno(error, errno);
            if (n == 0)
                break;
            data.append(buffer, n);
            size += n;
        }
    }
    *bytes = std::move(data);
    return true;
}

namespace {

mode_t modeFromPermissions(int permissions)
{
    // Qt keeps owner, user, group and other as four nibbles; the user nibble
    // is the owner's as seen by this process and has no mode bits of its own.
    return mode_t(((permissions >> 12) & 7) << 6 | ((permissions >> 4) & 7) << 3 | (permissions & 7));
}

bool replaceWhole(FileReplacement &file, const QByteArray &bytes, QString *error)
{
    // The chain stops at the first step that fails, and errorString() then holds that step's
    // reason. The caller's FileReplacement removes what was written when it is destroyed.
    if (file.isOpen() && file.write(bytes.constData(), bytes.size()) && file.commit())
        return true;
    return failWith(error, file.errorString());
}

} // namespace

bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    FileReplacement file(path);
    return replaceWhole(file, bytes, error);
}

bool replaceFile(const QString &path, const QByteArray &bytes, int permissions, QString *error)
{
    FileReplacement file(path, permissions);
    return replaceWhole(file, bytes, error);
}

// Prepares everything up to an empty temporary file in the target's own folder, where a rename
// cannot cross file systems. A failure is kept in m_error, which makes write and commit refuse
// later.
FileReplacement::FileReplacement(const QString &path, std::optional<int> permissions)
{
    QByteArray native = encodeFileName(path);
    if (native.contains('\0')) {
        fail(ENOENT);
        return;
    }
    struct stat st;
    // A rename onto a link would replace the link, so the file it leads to becomes the target. If
    // the link cannot be resolved, the given path stays and the link itself is replaced.
    if (statPath(native, &st, AT_SYMLINK_NOFOLLOW) && S_ISLNK(st.st_mode)) {
        const QString target = canonicalPath(path);
        if (!target.isEmpty())
            native = encodeFileName(target);
    }

    const qsizetype cut = native.lastIndexOf('/');
    // "a.txt" gives folder "." and "/a.txt" gives "/", while "/x/a.txt" gives "/x". The leaf is
    // what follows the last slash.
    const QByteArray folder = cut < 0 ? QByteArrayLiteral(".") : cut == 0 ? QByteArrayLiteral("/") : native.left(cut);
    m_leaf = native.mid(cut + 1);
    // An empty path or one ending in a slash leaves no leaf, and the dot names are folders, so
    // none of them can be replaced by a file.
    if (m_leaf.isEmpty() || m_leaf == "." || m_leaf == "..") {
        fail(EISDIR);
        return;
    }

    const PathAnchor anchor(folder);
    if (!anchor.ok()) {
        fail(errno);
        return;
    }
    // Kept open until the destructor, so that creating, renaming and removing act in the same
    // folder even if it is moved meanwhile. It does not depend on the anchor, which closes at the
    // end of the constructor.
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
            m_error = notRegularFile;
            return;
        }
        // The permission bits with set-user-ID, set-group-ID and sticky, without the file type.
        keptMode = st.st_mode & 07777;
    }

    int fd = -1;
    // O_EXCL creates the file or fails, so an existing one is never opened. Only a name already
    // taken is worth another try; other errors would repeat.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_temporary = temporaryName(m_leaf);
        fd = ::openat(m_dirFd, m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fail(errno);
        // The last name tried may be someone else's file. Cleared, it cannot be unlinked by
        // discard().
        m_temporary.clear();
        return;
    }
    m_fd = fd;
    // fchmod ignores the umask, which open applied to 0666. Failing to set requested permissions
    // spoils the replacement, while failing to carry over the old file's mode is accepted.
    if (permissions) {
        if (::fchmod(m_fd, modeFromPermissions(*permissions)) != 0)
            fail(errno);
    } else if (keptMode) {
        ::fchmod(m_fd, *keptMode);
    }
}

FileReplacement::~FileReplacement()
{
    // Needs m_dirFd for the unlink, so the folder is closed afterwards.
    discard();
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

bool FileReplacement::fail(int code)
{
    // The first error stays: later calls may pass a general EBADF without hiding the real cause.
    if (m_error.isEmpty())
        m_error = qt_error_string(code);
    return false;
}

// Writes all the bytes or fails. After a failure m_error is set, so further writes and the commit
// are refused and a file with a gap cannot reach the target's name.
bool FileReplacement::write(const char *data, qint64 size)
{
    if (m_fd < 0 || !m_error.isEmpty())
        return fail(EBADF);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno; treating it as EIO also keeps the loop from
        // running forever.
        if (n <= 0)
            return fail(n == 0 ? EIO : errno);
        done += n;
    }
    m_written += size;
    // Start writing back what is written so far, so that the flush at the
    // commit has little left to wait for.
    constexpr qint64 writeBackStep = qint64(32) << 20;
    // With writes of 20 MiB, the first stays below the step and the second makes it 40, so bytes 0
    // to 40 MiB are started. This only starts the writing; fsync at the commit is what waits for
    // it.
    if (m_written - m_flushedUpTo >= writeBackStep) {
        ::sync_file_range(m_fd, off_t(m_flushedUpTo), off_t(m_written - m_flushedUpTo), SYNC_FILE_RANGE_WRITE);
        m_flushedUpTo = m_written;
    }
    return true;
}

// Can succeed once. It closes the temporary file either way, so a further call finds no descriptor
// and returns false.
bool FileReplacement::commit()
{
    if (m_fd < 0 || !m_error.isEmpty()) {
        discard();
        return fail(EBADF);
    }
    // The flush comes before the rename, so that after a crash the target's name does not lead to
    // data that never reached the disk.
    bool ok = ::fsync(m_fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    // Linux releases the descriptor even when close reports an error, and closing it again could
    // hit one opened since.
    m_fd = -1;
    if (ok && ::renameat(m_dirFd, m_temporary.constData(), m_dirFd, m_leaf.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (ok) {
        // The temporary name is gone after the rename; cleared, it leaves discard() nothing to
        // unlink.
        m_temporary.clear();
        return true;
    }
    fail(code);
    discard();
    return false;
}

// Can be called repeatedly, as each part is reset once it is done. The target itself is not
// touched.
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

namespace {

// A number of bytes from a line "Name:   123 kB" of a /proc file, or from a
// file holding one number (or "max"); -1 when missing.
qint64 kernelNumber(const char *file, const char *field = nullptr)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = f.readAll();
    if (!field) {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        // "max" is not a number and so gives -1, which callers take as no limit.
        return ok ? n : -1;
    }
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(field))
            continue;
        const QList<QByteArray> parts = line.mid(qsizetype(std::strlen(field))).simplified().split(' ');
        bool ok = false;
        const qint64 n = parts.value(0).toLongLong(&ok);
        if (!ok)
            return -1;
        // "MemAvailable:   2048 kB" leaves the parts "2048" and "kB" and gives 2097152.
        return parts.value(1) == "kB" ? n * 1024 : n;
    }
    return -1;
}

} // namespace

qint64 physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for an unknown value, which becomes 0 here. The cast comes before the
    // product, so that it is computed in 64 bits: 4194304 pages of 4096 bytes are 16 GiB.
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

// Starts from what the whole machine has available and lowers it to the room left in the process's
// control group.
qint64 availableMemoryBytes()
{
    qint64 available = kernelNumber("/proc/meminfo", "MemAvailable:");
    // Without a MemAvailable line the free pages have to do, a count that leaves out cache the
    // kernel could give back.
    if (available < 0) {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        available = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    }
    // A container's memory limit may be far below the machine's: the
    // process's control group, version 2 or version 1.
    QFile cgroup(QStringLiteral("/proc/self/cgroup"));
    if (cgroup.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cgroup.readAll().split('\n')) {
            QByteArray limitFile;
            QByteArray usageFile;
            // Version 2 has one line: "0::/app" leads to "/sys/fs/cgroup/app/memory.max".
            if (line.startsWith("0::")) {
                limitFile = "/sys/fs/cgroup" + line.mid(3) + "/memory.max";
                usageFile = "/sys/fs/cgroup" + line.mid(3) + "/memory.current";
            } else if (const qsizetype at = line.indexOf(":memory:"); at > 0) {
                // The marker is 8 characters long, so "5:memory:/app" leaves "/app".
                const QByteArray folder = "/sys/fs/cgroup/memory" + line.mid(at + 8);
                limitFile = folder + "/memory.limit_in_bytes";
                usageFile = folder + "/memory.usage_in_bytes";
            } else {
                continue;
            }
            const qint64 limit = kernelNumber(limitFile.constData());
            const qint64 used = kernelNumber(usageFile.constData());
            // A limit of 512 MiB with 200 MiB used leaves 312 MiB. Use above the limit counts as 0
            // left, and a file that is missing or says "max" changes nothing.
            if (limit > 0 && used >= 0)
                available = std::min(available, std::max<qint64>(limit - used, 0));
        }
    }
    return available;
}

namespace {

std::atomic<int> largeAllocationScopes{0};
// glibc's default step.
constexpr int defaultTopPad = 128 * 1024;

} // namespace

LargeAllocations::LargeAllocations()
{
    // The setting holds for the whole process, so only the first of the scopes open at one time
    // makes it. The heap then grows with 64 MiB of spare room, which saves calls to the kernel.
    if (largeAllocationScopes.fetch_add(1) == 0)
        ::mallopt(M_TOP_PAD, 64 << 20);
}

LargeAllocations::~LargeAllocations()
{
    // fetch_sub returns the count before, so 1 means that the last scope is ending. An earlier
    // reset would take the setting from scopes still open.
    if (largeAllocationScopes.fetch_sub(1) == 1)
        ::mallopt(M_TOP_PAD, defaultTopPad);
}

// Succeeds when the folder exists already. Folders made before a failure are left in place.
bool makeDirectories(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    if (native.isEmpty() || native.contains('\0'))
        return false;
    // One component at a time, each relative to the folder before, so any
    // length works.
    int fd = ::open(native.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray &part : native.split('/')) {
        if (fd < 0)
            return false;
        // Leading, doubled and trailing slashes give empty parts.
        if (part.isEmpty() || part == ".")
            continue;
        // EEXIST may also mean a file of that name. The openat below then fails because of
        // O_DIRECTORY, and the result is false.
        if (::mkdirat(fd, part.constData(), 0777) != 0 && errno != EEXIST) {
            ::close(fd);
            return false;
        }
        const int next = ::openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool removeFile(const QString &path, QString *error)
{
    const PathAnchor anchor(encodeFileName(path));
    if (!anchor.ok())
        return failWithErrno(error, errno);
    // Without AT_REMOVEDIR this refuses folders, and a link is removed itself rather than what it
    // leads to.
    if (::unlinkat(anchor.dirFd(), anchor.rest(), 0) != 0)
        return failWithErrno(error, errno);
    return true;
}

namespace {

// The mount table writes a space, tab, line feed and backslash in a path as
// a backslash and three octal digits.
QByteArray unescapeMountPath(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Three more characters have to follow; a backslash nearer the end is copied as it is.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(value));
                // Steps over the digits, so that decoded text is not decoded again: "\134040"
                // becomes a backslash followed by "040", not a space.
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace

// Keeps the mounts in the order of the table, on which placeOf relies to prefer the later of two
// on the same point. If the table cannot be read, the list stays empty and placeOf finds nothing.
MountTable::MountTable()
{
    QByteArray table;
    if (!readWholeFile(QStringLiteral("/proc/self/mountinfo"), &table))
        return;
    // "id parent major:minor root mount-point options ...", in mount order.
    for (const QByteArray &line : table.split('\n')) {
        // Split before unescaping: a space inside a path is still "\040" here and cannot be taken
        // for a separator.
        const QList<QByteArray> fields = line.split(' ');
        // Also skips the empty text after the last line feed.
        if (fields.size() < 5)
            continue;
        // "41 28 8:3 /data /srv rw" gives device "8:3", root "/data" and mount point "/srv".
        m_mounts.append(Mount{QString::fromLatin1(fields.at(2)), decodeFileName(unescapeMountPath(fields.at(3))),
                              decodeFileName(unescapeMountPath(fields.at(4)))});
    }
}

bool isSameVolume(const QString &pathA, const QString &pathB)
{
    struct stat a;
    struct stat b;
    if (!statPath(pathA, &a) || !statPath(pathB, &b))
        return true;
    // Compares devices rather than mount points, so two folders shown by bind mounts of one file
    // system count as the same volume.
    return a.st_dev == b.st_dev;
}

void raiseCurrentThreadPriority()
{
    // One step above the thread's level, once per thread, so repeated scans
    // on a pooled thread do not keep climbing. Unprivileged users usually may
    // not do this at all; that is fine.
    thread_local bool raised = false;
    if (raised)
        return;
    // Set before trying, so a thread that is refused does not ask again.
    raised = true;
    // On Linux the thread's own id makes these calls act on this thread alone, not on the whole
    // process.
    const id_t self = id_t(::gettid());
    // -1 is a valid level, so only errno can show that getpriority failed.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, self);
    if (errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, self, current - 1);
}

HardwareProfile hardwareProfile()
{
    HardwareProfile profile;
    profile.osName = osPrettyName();
    profile.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    // hardware_concurrency returns 0 when the number is not known; at least one thread is
    // reported.
    profile.logicalThreads = qMax(1, int(std::thread::hardware_concurrency()));
    // No separate count of faster cores is taken, so all logical threads are reported.
    profile.performanceCores = profile.logicalThreads;
    profile.cryptoBackend = sha256BackendName();
    profile.filesystemBackend = QStringLiteral("Linux getdents64 + statx");
    profile.uiIntegration = QStringLiteral("Window-Manager Title Bar & FileManager1/xdg-open Reveal");
    return profile;
}

ReadOnlyFile::ReadOnlyFile(const QString &path)
{
    const PathAnchor anchor(encodeFileName(path));
    if (!anchor.ok())
        return;
    // Non-blocking so that a FIFO cannot stall the open; it is refused below.
    const int fd = ::openat(anchor.dirFd(), anchor.rest(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    // Tested on the open descriptor, so the file examined is the very one that is read later.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    // Reached only with a regular file open. read, seek and the destructor take a negative handle
    // as no file.
    m_handle = fd;
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

// Reads on until the buffer is full or the file ends, so a short count does not come from a
// partial system read. With 6 bytes left, a request for 10 returns 6 and the next returns 0.
qint64 ReadOnlyFile::read(char *buffer, qint64 maxSize)
{
    if (m_handle < 0)
        return -1;
    qint64 done = 0;
    while (done < maxSize) {
        const ssize_t n = ::read(int(m_handle), buffer + done, size_t(maxSize - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes read before the error are still delivered; -1 is returned only when there are
            // none.
            return done > 0 ? done : -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool ReadOnlyFile::seek(qint64 offset)
{
    // A position past the end is accepted, and the next read there returns 0.
    return m_handle >= 0 && ::lseek(int(m_handle), off_t(offset), SEEK_SET) == off_t(offset);
}

} // namespace qv::platform
