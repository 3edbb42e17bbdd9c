#pragma once

#include "engine/ComparisonEngine.h"
#include "engine/ScannerEngine.h"
#include "engine/types/AnalysisTypes.h"

#include <QString>

#include <atomic>
#include <functional>

namespace qv {

/// The steps of a run that each program announces in its own words.
enum class AnalysisStep {
    /// Single-volume mode: the one root is scanned.
    scanningVolume,
    /// Two roots on distinct volumes, scanned at the same time.
    scanningInParallel,
    /// Two roots scanned one after the other; Source A comes first.
    scanningASequentially,
    /// Source B, after A succeeded, in a sequential run.
    scanningB,
    /// Single-volume mode: inside the volume; otherwise across A and B.
    comparing,
};

enum class AnalysisFailure {
    none,
    /// A root is not a directory; only refused before the scans when asked.
    rootNotFound,
    /// A root's own listing cannot be opened.
    rootUnreadable,
    scanFailed,
};

enum class AnalysisRoot {
    /// Source A, or the one volume.
    a,
    b,
};

struct AnalysisRunRequest {
    bool singleVolume = false;
    /// Source A, or the one volume.
    QString folderAPath;
    QString folderBPath;
    AnalyzerSettings settings;
    bool includeIntraVolumeDuplicates = false;
    /// True: a root that is not a directory is refused before anything
    /// runs. False: its own scan fails on it, with the scanner's text, after
    /// its step was announced.
    bool refuseMissingRootsFirst = true;
    /// True: the summary's duration covers the comparison as well; false:
    /// the scans only.
    bool durationCoversComparison = false;
};

/// Each may be empty. All run on the calling thread, except the progress of
/// parallel scans, which runs on their pool threads.
struct AnalysisRunCallbacks {
    std::function<void(AnalysisStep)> step;
    ScanProgressCallback progressA;
    ScanProgressCallback progressB;
    /// The comparison engine's stage texts (two-volume mode).
    ComparisonEngine::StatusCallback comparisonStatus;
};

struct AnalysisRunResult {
    /// B stays empty in single-volume mode.
    ScanResult scanA;
    ScanResult scanB;
    ComparisonResult comparison;
    /// isSameVolume of the two roots; false in single-volume mode.
    bool sameVolume = false;
    /// The two scans ran as two concurrent pool tasks.
    bool scannedInParallel = false;
    AnalysisFailure failure = AnalysisFailure::none;
    AnalysisRoot failedRoot = AnalysisRoot::a;
    /// Never empty on a failure.
    QString errorMessage;
    /// The cancel flag was seen; then neither results nor a failure count.
    bool cancelled = false;
};

/// One analysis, start to end, on the calling thread: checks the roots,
/// scans them (two roots on distinct volumes at the same time, on the
/// global pool, when the settings allow it), compares and times. A root
/// that cannot be listed is refused: it would scan as an empty folder and
/// report success. When A and B both fail, A's failure is the one reported;
/// in a sequential run B is not scanned after A failed.
AnalysisRunResult performAnalysisRun(const AnalysisRunRequest &request, const std::atomic<bool> &cancel,
                                     const AnalysisRunCallbacks &callbacks);

} // namespace qv
