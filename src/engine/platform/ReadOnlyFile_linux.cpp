/*
 * Reads a regular file through a descriptor that the constructor obtains and the destructor
 * closes. A negative handle means not open; reads and seeks then fail without a system call.
 */
#include "engine/platform/ReadOnlyFile.h"

#include "engine/platform/PathAnchor_linux.h"

#include <cerrno>

#include <unistd.h>

namespace qv::platform {

ReadOnlyFile::ReadOnlyFile(const QString &path)
{
    m_handle = detail::openRegularFile(path, nullptr, nullptr);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

qint64 ReadOnlyFile::read(char *buffer, qint64 maxSize)
{
    if (m_handle < 0)
        return -1;
    qint64 done = 0;
    // A single call may deliver less than asked: 10 bytes can arrive as 6, then 4.
    while (done < maxSize) {
        const ssize_t n = ::read(int(m_handle), buffer + done, size_t(maxSize - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
    return m_handle >= 0 && ::lseek(int(m_handle), off_t(offset), SEEK_SET) == off_t(offset);
}

} // namespace qv::platform
