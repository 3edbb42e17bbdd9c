#pragma once

#include "engine/types/ByteSums.h"
#include "engine/types/FileItem.h"
#include "engine/types/FileTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qv {

struct AnalyzerSettings {
    int minFilesThreshold = 2;
    qint64 minSizeBytesThreshold = 1024;
    double similarityThreshold = 0.5;
    bool ignoreHiddenAndSystemFiles = true;
    bool enableSampleHashing = false;
    bool parallelDistinctVolumes = true;

    bool operator==(const AnalyzerSettings &) const = default;
};

enum class MatchCategory : int {
    exactDuplicate = 0,
    sourceBIsSuperset = 1,
    sourceAIsSuperset = 2,
    diverged = 3,
};

enum class MatchScope : int {
    crossVolume = 0,
    internalA = 1,
    internalB = 2,
};

enum class FileStatus : int {
    identical = 0,
    modified = 1,
    onlyInA = 2,
    onlyInB = 3,
};

struct ScanProgress {
    QString message;
    int filesScanned = 0;
    qint64 bytesScanned = 0;
    int foldersScanned = 0;
    double elapsedSeconds = 0.0;
};

struct FileComparison {
    QString relativePath;
    std::optional<FileItem> fileA;
    std::optional<FileItem> fileB;
    FileStatus status = FileStatus::identical;
};

struct FolderNode {
    /// A fresh random id per record: the same folder gets a new id on each scan.
    QUuid id = QUuid::createUuid();
    QString name;
    /// Absolute, '/'-separated, no trailing '/' (a drive root is stored as "C:").
    QString path;
    /// Empty for the scanned root and only for it.
    QString relativePathFromRoot;
    int totalFilesCount = 0;
    qint64 totalByteSize = 0;
    int subfolderCount = 0;
    /// Direct files only, keyed by file name.
    FileTable descendantFiles;
    /// 64 lower-case hex digits, "empty-folder", or, for a folder the scan
    /// could not list completely, "unlisted:" and that folder's id.
    QString structuralFingerprint;

    /// True when neither folder contains the other (judged by
    /// relativePathFromRoot; the root is related to everything).
    bool isUnrelatedTo(const FolderNode &other) const;
    QString formattedTotalSize() const;
};

struct FolderMatch {
    QUuid id = QUuid::createUuid();
    FolderNode folderA;
    FolderNode folderB;
    MatchCategory category = MatchCategory::exactDuplicate;
    MatchScope scope = MatchScope::crossVolume;
    double similarityScore = 0.0;
    int commonFilesCount = 0;
    qint64 commonByteSize = 0;
    int onlyInAFilesCount = 0;
    qint64 onlyInAByteSize = 0;
    /// The lists below are capped samples; totals always come from the counts.
    QList<FileItem> filesOnlyInA;
    int onlyInBFilesCount = 0;
    qint64 onlyInBByteSize = 0;
    QList<FileItem> filesOnlyInB;
    int modifiedFilesCount = 0;
    QList<FileComparison> modifiedFiles;
    QList<FileComparison> identicalFiles;
};

struct ScanSummary {
    int foldersScannedA = 0;
    int foldersScannedB = 0;
    int filesScannedA = 0;
    int filesScannedB = 0;
    qint64 bytesScannedA = 0;
    qint64 bytesScannedB = 0;
    double durationSeconds = 0.0;
    int exactDuplicatesCount = 0;
    int sourceBSupersetCount = 0;
    int sourceASupersetCount = 0;
    int divergedCount = 0;
    qint64 potentialReclaimableBytes = 0;
    int crossVolumeMatchesCount = 0;
    int internalAMatchesCount = 0;
    int internalBMatchesCount = 0;
    /// Never stored in session files.
    bool scannedInParallel = false;
};

struct ScanResult {
    bool success = false;
    bool cancelled = false;
    QString errorMessage;
    QList<FolderNode> nodes;
};

struct ComparisonResult {
    QList<FolderMatch> matches;
    ScanSummary summary;
};

} // namespace qv
