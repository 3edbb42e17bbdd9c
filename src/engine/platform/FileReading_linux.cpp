#include "engine/platform/FileReading.h"

#include "engine/platform/PathAnchor_linux.h"

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include <unistd.h>

namespace qv::platform {

using detail::failWithErrno;

bool readWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    qint64 expected = 0;
    const int fd = detail::openRegularFile(path, &expected, error);
    if (fd < 0)
        return false;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });

    // Straight into the buffer, a large file in parts read side by side:
    // copying from the cache is most of the time, and so is touching the
    // buffer's new pages.
    QByteArray data(qsizetype(expected), Qt::Uninitialized);
    constexpr qint64 partBytes = qint64(64) << 20;
    const int parts = int(std::clamp<qint64>(expected / partBytes, 1, 4));
    std::vector<qint64> got(std::size_t(parts), 0);
    std::vector<int> failure(std::size_t(parts), 0);
    const auto readPart = [&](int part) {
        const qint64 begin = expected * part / parts;
        const qint64 end = expected * (part + 1) / parts;
        qint64 done = 0;
        while (begin + done < end) {
            const ssize_t n = ::pread(fd, data.data() + begin + done, size_t(end - begin - done), off_t(begin + done));
            if (n < 0 && errno == EINTR)
                continue;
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
    readPart(0);
    for (std::thread &helper : helpers)
        helper.join();
    // A file that shrank meanwhile ends where the first part fell short.
    qint64 size = 0;
    for (int part = 0; part < parts; ++part) {
        if (failure[std::size_t(part)] != 0)
            return failWithErrno(error, failure[std::size_t(part)]);
        size = expected * part / parts + got[std::size_t(part)];
        if (size < expected * (part + 1) / parts)
            break;
    }
    data.resize(qsizetype(size));
    // One that grew goes on to its end.
    if (size == expected) {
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

} // namespace qv::platform
