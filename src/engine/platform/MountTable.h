#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv::platform {

/// Where a folder lies on its file system: the file system (by the device
/// the mount table names) and the folder's path from that file system's
/// root. A bind mount shows a folder at a second path that shares no folder
/// with the first, so only places tell that one lies inside the other.
struct FileSystemPlace {
    QString device;
    QString path;

    friend bool operator==(const FileSystemPlace &, const FileSystemPlace &) = default;
};

/// This process's mount table, read once when made.
class MountTable {
public:
    MountTable();

    /// The place of `resolvedPath`, an absolute path with every link
    /// resolved (see `canonicalPath`), by the last-made of the longest mount
    /// points that hold it. Empty when none does or the table could not be
    /// read.
    std::optional<FileSystemPlace> placeOf(const QString &resolvedPath) const;

private:
    struct Mount {
        QString device;
        QString root;
        QString mountPoint;
    };
    QList<Mount> m_mounts;
};

} // namespace qv::platform
