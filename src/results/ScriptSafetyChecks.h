#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/FolderLocator.h"

#include <QLatin1String>
#include <QSet>
#include <QString>

#include <optional>
#include <set>

namespace qv {

/// Why the action on the pair of folders `a` and `b`, found at `atA` and
/// `atB`, must not be written as commands, or nothing: a path that is empty,
/// holds NUL, is not absolute or cannot be spelled by the form (`bash` or
/// PowerShell), the same folder twice, or one folder inside the other.
std::optional<QString> pairSkipReason(const FolderNode &a, const FolderNode &b, const FolderLocation &atA,
                                      const FolderLocation &atB, bool bash);

/// The deletions already written as commands, in script order. A later
/// deletion must neither take a folder that one of them keeps nor keep a
/// folder that one of them deletes: that could delete the last copy.
class WrittenDeletions {
public:
    /// Why deleting `removed` while keeping `kept` would undo an earlier
    /// deletion's safety, or nothing.
    std::optional<QString> conflict(const FolderLocation &removed, QLatin1String removedSide,
                                    const FolderLocation &kept, QLatin1String keptSide) const;

    void add(const FolderLocation &removed, const FolderLocation &kept);

private:
    QSet<QString> m_deletedPaths;
    std::set<platform::FileIdentity> m_deletedIdentities;
    QSet<QString> m_deletedPlaces;
    QSet<QString> m_abovePaths;
    std::set<platform::FileIdentity> m_aboveIdentities;
    QSet<QString> m_abovePlaces;
};

} // namespace qv
