#pragma once

#include "engine/platform/Platform.h"
#include "engine/types/AnalysisTypes.h"

#include <QList>

#include <optional>
#include <utility>
#include <vector>

namespace qv {

/// What each folder of one list is on disk (device and inode), read once
/// per comparison. One directory can be reached by two paths (a bind mount,
/// sources given twice), which no path test can see. Folders whose paths
/// are gone have no identity; when the list's first folder has none, no
/// folder is looked at.
class FolderIdentities {
public:
    FolderIdentities() = default;
    explicit FolderIdentities(const QList<FolderNode> &folders);

    /// `folder` must belong to the list this was built from.
    std::optional<platform::FileIdentity> of(const FolderNode *folder) const;

    /// True when some folder of this list at or below `folder` (of this
    /// list) is the directory `identity`.
    bool holdsAtOrBelow(const FolderNode &folder, const platform::FileIdentity &identity) const;

    /// True when some directory occurs twice in this list, or in this list
    /// and `other`: only then can identities tell more than paths.
    bool hasAliases() const;
    bool sharesDirectoriesWith(const FolderIdentities &other) const;

    /// The folder of this list that is the directory `identity`, if any.
    const FolderNode *folderWith(const platform::FileIdentity &identity) const;

private:
    using Entry = std::pair<platform::FileIdentity, int>;

    const QList<FolderNode> *m_folders = nullptr;
    std::vector<std::optional<platform::FileIdentity>> m_identities;
    // Sorted by identity, for lookups and merges.
    std::vector<Entry> m_sorted;
};

/// True when a (of `ofA`'s list) and b (of `ofB`'s list) are one directory
/// on disk, or one lies inside the other.
bool sameOrNestedOnDisk(const FolderNode &a, const FolderIdentities &ofA, const FolderNode &b,
                        const FolderIdentities &ofB);

} // namespace qv
