#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace qv {

/// Relative path of a matched folder to the relative paths of its partners.
using MatchedPartners = QHash<QString, QSet<QString>>;

/// Turns the folder records of one or two scans into ordered folder matches.
/// Decides on the caller's thread and reads folders from disk on a few
/// threads of its own; the folder lists passed in must stay alive and
/// unchanged during a call. A raised cancel flag ends the
/// running loops early, and the call still returns the matches made so far.
class ComparisonEngine {
public:
    using StatusCallback = std::function<void(const QString &)>;

    explicit ComparisonEngine(const AnalyzerSettings &settings);

    /// Cross-volume stage, then (when asked and not cancelled) the internal
    /// stage of A and of B, merged into one ordered result.
    ComparisonResult compare(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                             bool includeIntraVolumeDuplicates, double durationSeconds,
                             const StatusCallback &status, const std::atomic<bool> *cancel) const;

    /// Pairs folders of A with folders of B. A and B may overlap on disk; a
    /// folder is then never paired with itself, nor with a folder that
    /// contains it or lies inside it.
    ComparisonResult findCrossVolumeMatches(const QList<FolderNode> &foldersA,
                                            const QList<FolderNode> &foldersB,
                                            double durationSeconds,
                                            const std::atomic<bool> *cancel) const;

    /// Pairs unrelated folders of one scan; the root never takes part.
    /// `scope` (internalA or internalB) is written into every match and
    /// decides which side of the summary is filled.
    ComparisonResult findInternalDuplicates(const QList<FolderNode> &folders, double durationSeconds,
                                            MatchScope scope,
                                            const std::atomic<bool> *cancel) const;

    /// True when relA and relB sit at the same relative place below a pair
    /// of ancestors (either may be a root) that is already matched.
    static bool isCoveredByMatchedAncestor(const QString &relA, const QString &relB,
                                           const MatchedPartners &matchedPartners);

    /// The match of a pair already known identical by fingerprint; lists at
    /// most 30 files, counts the whole subtree.
    FolderMatch makeExactMatch(const FolderNode &a, const FolderNode &b, MatchScope scope) const;

    /// Compares up to 500 files of each folder; nothing when the score is
    /// below the similarity threshold. A pair whose disk walk met a folder
    /// it could not list is at most `diverged`.
    std::optional<FolderMatch> evaluatePair(const FolderNode &a, const FolderNode &b,
                                            MatchScope scope) const;

private:
    static constexpr int exactListedFiles = 30;
    static constexpr int evaluatedFileLimit = 500;

    struct LoadedFiles {
        QHash<QString, FileItem> files;
        /// False when the disk walk met a folder it could not list.
        bool complete = true;
    };
    class LoadedFilesMemo;
    class StageRun;

    /// Files below `folder` keyed by their path relative to it: from the disk
    /// when the folder has subfolders and exists, else its recorded direct
    /// files. `limit` <= 0 means no limit. Touches no shared state, so walks
    /// may run on several threads at once.
    LoadedFiles loadFilesIfNeeded(const FolderNode &folder, int limit) const;
    FolderMatch exactMatchFrom(const FolderNode &a, const FolderNode &b, MatchScope scope,
                               const QHash<QString, FileItem> &files) const;
    std::optional<FolderMatch> evaluateLoaded(const FolderNode &a, const FolderNode &b,
                                              MatchScope scope, const LoadedFiles &loadedA,
                                              const LoadedFiles &loadedB) const;

    AnalyzerSettings settings;
};

} // namespace qv
