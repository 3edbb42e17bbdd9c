#pragma once

#include "engine/FolderIndexes.h"
#include "engine/OverlapGuard.h"
#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QSet>

#include <atomic>

namespace qv {

struct CandidatePair {
    const FolderNode *first = nullptr;
    const FolderNode *second = nullptr;
};

/// The folders of `folders` large enough to compare; `skipRoot` leaves the
/// list's root out.
Folders candidatesOf(const QList<FolderNode> &folders, const AnalyzerSettings &settings, bool skipRoot);

/// The folders a walk matched, by the side of the pairs they were met on.
/// One list's pairs have one set for both sides: a folder matched on either
/// side is matched.
class MatchedFolders {
public:
    explicit MatchedFolders(bool oneList)
        : m_oneList(oneList)
    {
    }

    QSet<const FolderNode *> &first() { return m_first; }
    QSet<const FolderNode *> &second() { return m_oneList ? m_first : m_second; }
    const QSet<const FolderNode *> &first() const { return m_first; }
    const QSet<const FolderNode *> &second() const { return m_oneList ? m_first : m_second; }

private:
    const bool m_oneList;
    QSet<const FolderNode *> m_first;
    QSet<const FolderNode *> m_second;
};

/// Where a stage's candidate pairs come from: folders that share a
/// fingerprint, a name or sampled file names, passed by the overlap guard
/// and within caps that keep every stage bounded. The two stages differ
/// only in how they draw pairs: across two lists, or within one.
class CandidateSource {
public:
    /// Folders of A with folders of B; a folder of A comes first in each pair.
    static CandidateSource crossVolume(Folders candidatesA, Folders candidatesB, const OverlapGuard &guard,
                                       double threshold, const std::atomic<bool> *cancel);
    /// The folders of one list with each other, each two once.
    static CandidateSource internal(Folders candidates, const OverlapGuard &guard, double threshold,
                                    const std::atomic<bool> *cancel);

    /// Pairs of folders with one structural fingerprint.
    QList<CandidatePair> exactPairs() const;
    /// Pairs of folders alike by name or by sampled file names, drawn only
    /// from the folders that no exact match used.
    QList<CandidatePair> similarPairs(const MatchedFolders &exactMatched) const;

private:
    CandidateSource(Folders firsts, Folders seconds, bool oneList, const OverlapGuard &guard, double threshold,
                    const std::atomic<bool> *cancel);

    Folders m_firsts;
    Folders m_seconds;
    bool m_oneList;
    const OverlapGuard &m_guard;
    double m_threshold;
    const std::atomic<bool> *m_cancel;
};

} // namespace qv
