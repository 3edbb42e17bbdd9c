#pragma once

#include "engine/platform/Platform.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace qv {

/// Where a folder of a cleanup script lies, for telling whether two folders
/// of one script are one folder or one inside the other: by its path as
/// written, and, when it exists while the script is written, by its identity
/// on disk and those of the folders above it (links resolved), which also
/// sees a link, and by its place on its file system, which also sees a bind
/// mount of a folder below another. These only add to the path tests:
/// `rm -rf` crosses mount points, so a path inside another is inside it
/// whatever the disks say.
struct FolderLocation {
    /// The path lexically cleaned, and for the Windows form case-insensitive
    /// with one separator.
    QString path;
    std::optional<platform::FileIdentity> identity;
    QList<platform::FileIdentity> parentIdentities;
    /// The device and the path from its file system's root, as one text.
    std::optional<QString> place;
};

/// Finds where the folders of one script lie. Matches share folders, and
/// their folders share the folders above them: each path is looked up on
/// disk once, and the mount table is read once.
class FolderLocator {
public:
    /// `bash`: the paths are for the bash form, else for the PowerShell form.
    explicit FolderLocator(bool bash);

    FolderLocation locate(const QString &path);

private:
    std::optional<platform::FileIdentity> identity(const QString &path);

    bool m_bash;
    std::optional<platform::MountTable> m_mounts;
    QHash<QString, FolderLocation> m_locations;
    QHash<QString, std::optional<platform::FileIdentity>> m_identities;
};

/// True when the text `child` is a path below the folder `parent`.
bool liesInside(const QString &child, const QString &parent);

/// True when the disk shows the two as one folder.
bool sameFolderOnDisk(const FolderLocation &a, const FolderLocation &b);

/// True when the disk shows `inner` below `outer`.
bool insideOnDisk(const FolderLocation &inner, const FolderLocation &outer);

} // namespace qv
