/*
 * Lists one directory through a single descriptor: readdir supplies the names, and statx, relative
 * to that same descriptor, supplies type, size and time. Each entry goes to the visitor as soon as
 * it is examined, so a later failure or cancel only turns the result false and takes nothing back.
 */
#include "engine/platform/DirectoryListing.h"

#include "engine/platform/FileNameCodec.h"
#include "engine/platform/PathAnchor_linux.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

qint64 msecsOrZero(const struct statx_timestamp &t)
{
    // The nanoseconds count forward from tv_sec, so half a second before 1970 is -1 s plus
    // 500,000,000 ns: -1000 + 500 = -500, which becomes 0.
    const qint64 ms = qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec) / 1000000;
    return ms < 0 ? 0 : ms;
}

} // namespace

using detail::PathAnchor;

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
    // On success the stream owns fd, and closedir closes both; until then fd still serves the
    // statx calls. Only when fdopendir fails must fd be closed here.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }

    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    bool complete = true;
    for (;;) {
        if (cancel.load()) {
            complete = false;
            break;
        }
        // readdir returns null both at the end and on an error; only errno, cleared before each
        // call, tells the two apart.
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
        const bool hidden = name[0] == '.';
        if (hidden && skipHidden)
            continue;

        struct statx sx;
        if (::statx(fd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_SIZE | STATX_MTIME, &sx) != 0) {
            // Gone since the directory was read: the listing simply no longer
            // holds it. Anything else leaves the listing incomplete.
            if (errno != ENOENT)
                complete = false;
            continue;
        }
        // The type describes the entry itself, since statx was told not to follow links; otherwise
        // S_IFLNK would never show up here.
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

} // namespace qv::platform
