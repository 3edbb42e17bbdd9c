/*
 * Creates chains of folders and removes single files, both relative to directory descriptors.
 * Nothing is rolled back: folders made before a failing component stay.
 */
#include "engine/platform/FileSystemEdits.h"

#include "engine/platform/FileNameCodec.h"
#include "engine/platform/PathAnchor_linux.h"

#include <QList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

using detail::failWithErrno;
using detail::PathAnchor;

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
        // Leading, doubled and trailing slashes give empty parts: "/a//b/" yields only "a" and "b"
        // as names.
        if (part.isEmpty() || part == ".")
            continue;
        // EEXIST is also reported when a file has the name; the O_DIRECTORY open below then fails
        // and leaves fd at -1.
        if (::mkdirat(fd, part.constData(), 0777) != 0 && errno != EEXIST) {
            ::close(fd);
            return false;
        }
        const int next = ::openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    // Catches a failed open of the last component, which no further pass would notice.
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
    // Without AT_REMOVEDIR, unlinkat refuses folders, and it removes a link itself rather than its
    // target.
    if (::unlinkat(anchor.dirFd(), anchor.rest(), 0) != 0)
        return failWithErrno(error, errno);
    return true;
}

} // namespace qv::platform
