#pragma once

#include "engine/CandidatePairs.h"
#include "engine/FolderIdentities.h"
#include "engine/MatchedPartners.h"
#include "engine/OverlapGuard.h"
#include "engine/PairEvaluation.h"
#include "engine/types/AnalysisTypes.h"

#include <QList>

#include <atomic>

namespace qv {

/// One call of a comparison stage: the walks over its candidate pairs, in
/// a fixed order, and the matches and matched partners they make. Both
/// stages run the same steps; their candidate source, their overlap guard
/// and whether the pairs come from one list tell them apart.
class StageRun {
public:
    StageRun(const FolderFiles &files, MatchScope scope, OverlapGuard &guard, const std::atomic<bool> *cancel);

    /// Exact pairs first, then similarity pairs among the folders that no
    /// exact match used. The matches come in result order, with the
    /// summary's duration and match totals; the caller adds the sides and
    /// the stage's match count.
    ComparisonResult run(const CandidateSource &candidates, double durationSeconds);

private:
    void walkExact(QList<CandidatePair> &pairs, MatchedFolders &matched);
    void walkSimilar(QList<CandidatePair> &pairs, MatchedFolders &matched);
    bool isRuledOut(const CandidatePair &pair) const;
    void record(FolderMatch &&match, const CandidatePair &pair, MatchedFolders &matched);

    const FolderFiles &m_files;
    const AnalyzerSettings &m_settings;
    const MatchScope m_scope;
    // The internal stages pair one list with itself: a pair's folders may
    // stand either way round.
    const bool m_oneList;
    OverlapGuard &m_guard;
    const std::atomic<bool> *m_cancel;
    QList<FolderMatch> m_matches;
    MatchedPartners m_partners;
};

/// The cross-volume stage on folder lists whose identities were read once,
/// taking the folders' files from `files`.
ComparisonResult crossVolumeStage(const FolderFiles &files, const QList<FolderNode> &foldersA,
                                  const FolderIdentities &identitiesA, const QList<FolderNode> &foldersB,
                                  const FolderIdentities &identitiesB, double durationSeconds,
                                  const std::atomic<bool> *cancel);

/// The internal stage of one list (`scope` internalA or internalB).
ComparisonResult internalStage(const FolderFiles &files, const QList<FolderNode> &folders,
                               const FolderIdentities &identities, double durationSeconds, MatchScope scope,
                               const std::atomic<bool> *cancel);

/// Sorts by `matchOrder`, the order of every result.
void sortMatches(QList<FolderMatch> &matches);

/// Adds each match to its category's count and to the reclaimable bytes.
void addMatchTotals(ScanSummary &summary, const QList<FolderMatch> &matches);

} // namespace qv
