#pragma once

#include "engine/FolderIdentities.h"
#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <initializer_list>

namespace qv {

/// Keeps a stage from pairing a folder with itself, or with a folder that
/// holds it or lies inside it, and from reporting one pair of directories
/// twice: "delete B" on such a pair would delete A's files too. Folders are
/// told apart by their places below the roots and, where some directory is
/// reached by two paths (a link, a bind mount), by their identity on disk.
class OverlapGuard {
public:
    /// Pairs of a folder of A and a folder of B, which may be one folder, or
    /// one inside the other.
    OverlapGuard(const QList<FolderNode> &foldersA, const FolderIdentities &identitiesA,
                 const QList<FolderNode> &foldersB, const FolderIdentities &identitiesB);
    /// Pairs of two folders of one list.
    explicit OverlapGuard(const FolderIdentities &identities);

    /// True when a and b are one folder or nested, by their places below the
    /// roots: the test for candidate pairs, which reads nothing.
    bool overlaps(const FolderNode &a, const FolderNode &b) const;

    /// True when the pair is one directory on disk or nested there, or was
    /// reported already, also the other way round: the test before a pair
    /// is decided.
    bool excludes(const FolderNode &first, const FolderNode &second) const;
    void recordReported(const FolderNode &first, const FolderNode &second);

private:
    enum class Relation { apart, same, bInsideA, aInsideB };

    void placeByIdentity(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                         const FolderIdentities &identitiesA, const FolderIdentities &identitiesB);
    QString placed(const QString &innerRelative) const;
    QPair<QString, QString> places(const FolderNode &a, const FolderNode &b) const;
    QPair<QString, QString> directoriesOf(const FolderNode &first, const FolderNode &second) const;

    Relation m_relation = Relation::apart;
    // Where the inner root lies below the outer one.
    QString m_offset;
    // Overlapping sources offer a pair (x, y) again as (y, x): the places on
    // disk of the pairs reported, to report it once.
    bool m_tracksPlaces = false;
    QSet<QPair<QString, QString>> m_reportedPlaces;
    // Set only when some directory is reached by two paths.
    const FolderIdentities *m_identitiesFirst = nullptr;
    const FolderIdentities *m_identitiesSecond = nullptr;
    QSet<QPair<QString, QString>> m_reportedDirectories;
};

/// Overlapping sources meet one pair of directories in more than one stage:
/// each pair is kept in the first of `lists` that holds it. Matches hold
/// copies of the folders, so identities are read again, when `byIdentity`.
void keepFirstOfEachDirectoryPair(std::initializer_list<QList<FolderMatch> *> lists, bool byIdentity);

} // namespace qv
