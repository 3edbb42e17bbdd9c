#pragma once

#include <QString>

namespace qv::platform {

/// A regular file opened for reading through the platform's own path
/// handling, so names that are not valid UTF-8 and paths longer than the
/// system's path limit are reached. Anything that is not a regular file
/// (a FIFO, a device) is refused without blocking. Closed on destruction.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    /// Reads until `maxSize` bytes or the end of the file; the number read,
    /// or -1 on a read error.
    qint64 read(char *buffer, qint64 maxSize);
    bool seek(qint64 offset);

private:
    qintptr m_handle = -1;
};

} // namespace qv::platform
