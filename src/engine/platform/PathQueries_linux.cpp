/*
 * Answers questions about paths by examining what they lead to, mostly through statPath, which
 * copes with overlong paths and follows links here. A failed examination becomes an empty or
 * default answer rather than an error text. canonicalPath asks realpath first and falls back to
 * resolveLongPath, which walks the path itself. absolutePath works on the text alone, apart from
 * asking currentDirectory for the start of a relative path.
 */
#include "engine/platform/PathQueries.h"

#include "engine/platform/FileNameCodec.h"
#include "engine/platform/PathAnchor_linux.h"

#include <QDir>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {

// Resolves every link and dot component one at a time, holding a directory
// for the part resolved so far, so that no call sees the whole path. Used
// where realpath gives up on the path's length.
QByteArray resolveLongPath(const QByteArray &path)
{
    // A stack: "/a/../b" is held as b, "..", a, so takeLast yields path order.
    QList<QByteArray> pending; // components still to resolve, last one first
    auto pushComponents = [&pending](const QByteArray &text) {
        const QList<QByteArray> parts = text.split('/');
        for (qsizetype i = parts.size() - 1; i >= 0; --i) {
            if (!parts.at(i).isEmpty() && parts.at(i) != ".")
                pending.append(parts.at(i));
        }
    };
    pushComponents(path);
    if (!path.startsWith('/')) {
        char *cwd = ::realpath(".", nullptr);
        if (!cwd)
            return {};
        // Pushed after the path, so the working folder's components come off first.
        pushComponents(QByteArray(cwd));
        ::free(cwd);
    }

    QByteArray resolved;
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int linksFollowed = 0;
    bool failed = false;
    // The caller's openat has already run when the old descriptor closes, so it could still be
    // relative to it. After a failure nothing is left open.
    auto reopen = [&fd](int next) {
        ::close(fd);
        fd = next;
        return fd >= 0;
    };
    while (fd >= 0 && !pending.isEmpty()) {
        const QByteArray name = pending.takeLast();
        if (name == "..") {
            if (!resolved.isEmpty()) {
                // "/a/b" becomes "/a", and "/a" becomes empty, which stands for the root. At the
                // root ".." is dropped.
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
            // The count ends a circle of links. A target that fills the whole buffer may have been
            // cut short, so it counts as a failure.
            if (++linksFollowed > 40 || n <= 0 || n >= target.size()) {
                failed = true;
                break;
            }
            target.truncate(n);
            // The target's components are resolved before what remained of the path; a relative
            // target goes on from the folder holding the link.
            pushComponents(target);
            if (target.startsWith('/')) {
                resolved.clear();
                if (!reopen(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)))
                    return {};
            }
            continue;
        }
        resolved += '/';
        resolved += name;
        // The last component is not opened, as it may be a file. O_NOFOLLOW fails if the name has
        // become a link since it was examined.
        if (!pending.isEmpty()
            && !reopen(::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)))
            return {};
    }
    const bool complete = fd >= 0 && !failed;
    if (fd >= 0)
        ::close(fd);
    if (!complete)
        return {};
    return resolved.isEmpty() ? QByteArrayLiteral("/") : resolved;
}

} // namespace

using detail::statPath;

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
    // An empty path has no identity and is turned away before any system call.
    if (path.isEmpty() || !statPath(path, &st))
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

QString canonicalPath(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    if (native.isEmpty() || native.contains('\0'))
        return {};
    if (native.size() < PATH_MAX) {
        if (char *resolved = ::realpath(native.constData(), nullptr)) {
            const QString result = decodeFileName(resolved, qsizetype(std::strlen(resolved)));
            ::free(resolved);
            return result;
        }
        // Links can expand a short path beyond the limit, so this error alone leads on to the long
        // walk.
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

QString notRegularFileReason()
{
    return QStringLiteral("Not a regular file.");
}

QString currentDirectory()
{
    QByteArray buffer(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), size_t(buffer.size())))
            return decodeFileName(buffer.constData(), qsizetype(std::strlen(buffer.constData())));
        // ERANGE means the buffer was too small: it doubles from PATH_MAX until a size above 16
        // MiB has failed too.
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
    // With no working folder to be found, the path stays relative and is only cleaned.
    return clean(current.isEmpty() ? path : current + QLatin1Char('/') + path);
}

bool isSameVolume(const QString &pathA, const QString &pathB)
{
    struct stat a;
    struct stat b;
    if (!statPath(pathA, &a) || !statPath(pathB, &b))
        return true;
    return a.st_dev == b.st_dev;
}

} // namespace qv::platform
