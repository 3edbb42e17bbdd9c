#pragma once

#include "engine/MatchedPartners.h"
#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace qv {

/// Turns the folder records of one or two scans into ordered folder matches.
/// Decides on the caller's thread and gathers folders' files on a few
/// threads of its own: from the records the lists hold below each folder,
/// and from the disk only where a list lacks some of them. The folder lists
/// passed in must stay alive and unchanged during a call. A raised cancel
/// flag ends the running loops early, and the call still returns the
/// matches made so far.
class ComparisonEngine {
public:
    using StatusCallback = std::function<void(const QString &)>;

    explicit ComparisonEngine(const AnalyzerSettings &settings)
        : settings(settings)
    {
    }

    /// Cross-volume stage, then (when asked and not cancelled) the internal
    /// stage of A and of B, merged into one ordered result.
    ComparisonResult compare(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                             bool includeIntraVolumeDuplicates, double durationSeconds, const StatusCallback &status,
                             const std::atomic<bool> *cancel) const;

    /// Pairs folders of A with folders of B. A and B may overlap on disk
    /// (also through bind mounts: directories are told apart by device and
    /// inode as well as by path); a folder is then never paired with itself,
    /// nor with a folder that contains it or lies inside it, and one pair of
    /// directories is reported once.
    ComparisonResult findCrossVolumeMatches(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                                            double durationSeconds, const std::atomic<bool> *cancel) const;

    /// Pairs unrelated folders of one scan (neither the same directory on
    /// disk nor nested, by path or by identity); the root never takes part.
    /// `scope` (internalA or internalB) is written into every match and
    /// decides which side of the summary is filled.
    ComparisonResult findInternalDuplicates(const QList<FolderNode> &folders, double durationSeconds, MatchScope scope,
                                            const std::atomic<bool> *cancel) const;

    /// True when relA and relB sit at the same relative place below a pair
    /// of ancestors (either may be a root) that is already matched.
    static bool isCoveredByMatchedAncestor(const QString &relA, const QString &relB,
                                           const MatchedPartners &matchedPartners);

    /// The match of a pair already known identical by fingerprint; lists at
    /// most 30 files, counts the whole subtree. A folder alone carries only
    /// its direct files, so this and evaluatePair read deeper files from
    /// the disk; the stages above read them from their lists.
    FolderMatch makeExactMatch(const FolderNode &a, const FolderNode &b, MatchScope scope) const;

    /// Compares up to 500 files of each folder; nothing when the score is
    /// below the similarity threshold. When that sample reaches the
    /// threshold but either folder holds more files, both folders are
    /// compared on their complete listings, which decide everything; such a
    /// listing stops for `cancel`, and a pair so cancelled gives nothing. A
    /// pair where a folder could not be listed whole is at most `diverged`.
    std::optional<FolderMatch> evaluatePair(const FolderNode &a, const FolderNode &b, MatchScope scope,
                                            const std::atomic<bool> *cancel = nullptr) const;

private:
    AnalyzerSettings settings;
};

} // namespace qv
