#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace qv {

// Pair evaluation as the comparison stages call it, on file sets they load
// (and keep, and load ahead) themselves. ComparisonEngine::evaluatePair and
// makeExactMatch are the same evaluations with loads of their own.

/// Files an exact match lists.
inline constexpr int kExactListedFiles = 30;
/// Files of each folder that a similarity evaluation compares first.
inline constexpr int kEvaluatedFileLimit = 500;

struct LoadedFiles {
    QHash<QString, FileItem> files;
    /// False when part of the folder could not be listed, or only its
    /// recorded direct files could be read while it has subfolders.
    bool complete = true;
    /// The folder holds files beyond those loaded (the limit was reached).
    bool cutShort = false;
    /// A walk without limit stopped for the cancel flag.
    bool cancelled = false;
};

/// The whole of a folder, for a pair that looked alike on its samples.
using CompleteListing = std::function<LoadedFiles(const FolderNode &)>;

/// Files below `folder` keyed by their path relative to it: from the disk
/// when the folder has subfolders and exists, else its recorded direct
/// files (beyond `limit`, those of lowest `fileKeyRank`). `limit` <= 0
/// means no limit; such a walk stops for `cancel`. Touches no shared
/// state, so walks may run on several threads at once.
LoadedFiles loadFilesIfNeeded(const AnalyzerSettings &settings, const FolderNode &folder, int limit,
                              const std::atomic<bool> *cancel = nullptr);

/// The match of a pair known identical by fingerprint, listing the first
/// files of `files` (those of `a`) by path.
FolderMatch exactMatchFrom(const FolderNode &a, const FolderNode &b, MatchScope scope,
                           const QHash<QString, FileItem> &files);

/// `evaluatePair` on the loaded samples of a and b; `completeListing` gives
/// a folder whole when its sample was cut short.
std::optional<FolderMatch> evaluateLoaded(const AnalyzerSettings &settings, const FolderNode &a,
                                          const FolderNode &b, MatchScope scope, const LoadedFiles &loadedA,
                                          const LoadedFiles &loadedB, const CompleteListing &completeListing,
                                          const std::atomic<bool> *cancel);

} // namespace qv
