#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

class FolderSubtrees;

// Pair evaluation as the comparison stages call it, on file sets they load
// (and keep, and load ahead) themselves. ComparisonEngine::evaluatePair and
// makeExactMatch are the same evaluations with loads of their own.

/// Files an exact match lists.
inline constexpr int kExactListedFiles = 30;
/// Files of each folder that a similarity evaluation compares first.
inline constexpr int kEvaluatedFileLimit = 500;

/// One file of a loaded folder: where it lies below that folder, and the
/// table row that records it.
struct LoadedFile {
    /// fileKeyRank of its path below the loaded folder.
    quint64 rank = 0;
    /// Its folder below the loaded one, '/'-separated; empty for the loaded
    /// folder's own files.
    QStringView directory;
    const FileTable *table = nullptr;
    qsizetype row = 0;

    QStringView name() const { return table->keyAt(row); }
    qint64 size() const { return table->sizeAt(row); }
    /// "directory/name", or the name alone.
    QString path() const;
    /// The recorded file, its relative path being `path()`.
    FileItem item() const;
};

struct LoadedFiles {
    /// Ascending by rank, then by path; each path once.
    QList<LoadedFile> files;
    /// The table a disk walk filled, which `files` point into.
    std::shared_ptr<const FileTable> walked;
    /// False when part of the folder could not be listed, or only its
    /// recorded direct files could be read while it has subfolders.
    bool complete = true;
    /// The folder holds files beyond those loaded (the limit was reached).
    bool cutShort = false;
    /// A walk without limit stopped for the cancel flag.
    bool cancelled = false;
    /// Set when the files kept are those of lowest rank: every file of the
    /// folder ranked at most this is loaded.
    std::optional<quint64> rankBound;
};

/// The whole of a folder, for a pair that looked alike on its samples.
using CompleteListing = std::function<LoadedFiles(const FolderNode &)>;

/// Files below `folder` keyed by their path relative to it: from the disk
/// when the folder has subfolders and exists (the first `limit` met), else
/// its recorded direct files (beyond `limit`, those of lowest `fileKeyRank`).
/// `limit` <= 0 means no limit; such a walk stops for `cancel`. Touches no
/// shared state, so walks may run on several threads at once.
LoadedFiles loadFilesIfNeeded(const AnalyzerSettings &settings, const FolderNode &folder, int limit,
                              const std::atomic<bool> *cancel = nullptr);

/// The same from the records that `subtrees` holds below a folder it
/// covers: the files a walk of the disk would have found when the scan
/// listed them, and beyond `limit` those of lowest rank, so that the same
/// trees give the same sample whatever order the disk lists them in.
LoadedFiles loadRecordedFiles(const FolderSubtrees &subtrees, const FolderNode &folder, int limit);

/// Where a comparison takes each folder's files from: the records of the
/// folder lists it was handed wherever a list holds the folder's whole
/// subtree, else as loadFilesIfNeeded reads them.
class FolderFiles {
public:
    FolderFiles(const AnalyzerSettings &settings, QList<const FolderSubtrees *> lists);

    const AnalyzerSettings &settings() const { return m_settings; }
    LoadedFiles load(const FolderNode &folder, int limit, const std::atomic<bool> *cancel = nullptr) const;
    /// True when loading `folder` costs more than handing it to another
    /// thread to load ahead.
    bool isCostly(const FolderNode &folder) const;
    /// False when the evaluation of a and b can give no match whatever their
    /// files: read from records, two folders share at most the files below
    /// the names they have in common, and hold together all the others.
    bool mayReachThreshold(const FolderNode &a, const FolderNode &b) const;

private:
    const FolderSubtrees *listCovering(const FolderNode &folder) const;

    const AnalyzerSettings &m_settings;
    QList<const FolderSubtrees *> m_lists;
};

/// The match of a pair known identical by fingerprint, listing `files` (of
/// `a`, at most kExactListedFiles) by path.
FolderMatch exactMatchFrom(const FolderNode &a, const FolderNode &b, MatchScope scope, const LoadedFiles &files);

/// `evaluatePair` on the loaded samples of a and b; `completeListing` gives
/// a folder whole when its sample was cut short.
std::optional<FolderMatch> evaluateLoaded(const AnalyzerSettings &settings, const FolderNode &a, const FolderNode &b,
                                          MatchScope scope, const LoadedFiles &loadedA, const LoadedFiles &loadedB,
                                          const CompleteListing &completeListing, const std::atomic<bool> *cancel);

/// ComparisonEngine::makeExactMatch and evaluatePair: a folder alone carries
/// only its direct files, so these read deeper files from the disk.
FolderMatch makeExactMatchOnDisk(const AnalyzerSettings &settings, const FolderNode &a, const FolderNode &b,
                                 MatchScope scope);
std::optional<FolderMatch> evaluatePairOnDisk(const AnalyzerSettings &settings, const FolderNode &a,
                                              const FolderNode &b, MatchScope scope, const std::atomic<bool> *cancel);

} // namespace qv
