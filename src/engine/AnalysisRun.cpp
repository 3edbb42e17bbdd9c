#include "engine/AnalysisRun.h"

#include "engine/PoolWait.h"
#include "engine/SanitizerHandOver.h"
#include "engine/platform/Platform.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <span>

namespace qv {

namespace {

QString sourceLetter(AnalysisRoot root)
{
    return root == AnalysisRoot::a ? QStringLiteral("A") : QStringLiteral("B");
}

// True when the directory's own listing can be opened. A root that cannot be
// listed would otherwise scan as an empty folder and report success.
bool canListDirectory(const QString &path)
{
    // Stop the listing at its first entry: only whether it opens matters.
    std::atomic<bool> stop{false};
    bool sawEntry = false;
    const bool listed = platform::enumerateDirectory(path, false, stop, [&](platform::RawDirEntry &&) {
        sawEntry = true;
        stop = true;
    });
    return listed || sawEntry;
}

void setFailure(AnalysisRunResult &run, AnalysisFailure failure, AnalysisRoot root, const QString &message)
{
    run.failure = failure;
    run.failedRoot = root;
    run.errorMessage = message;
}

// Finds the first root of the request that may not be scanned, in the
// order: A missing, B missing, A unreadable, B unreadable. False when both
// may be scanned.
bool refuseRoots(const AnalysisRunRequest &request, AnalysisRunResult &run)
{
    struct Root {
        AnalysisRoot root;
        const QString &path;
    };
    const bool single = request.singleVolume;
    const Root both[] = {{AnalysisRoot::a, request.folderAPath}, {AnalysisRoot::b, request.folderBPath}};
    const std::span<const Root> roots(both, single ? 1 : 2);
    if (request.refuseMissingRootsFirst) {
        for (const Root &root : roots) {
            if (platform::isDirectory(root.path))
                continue;
            setFailure(
                run, AnalysisFailure::rootNotFound, root.root,
                single ? QStringLiteral("Directory not found: %1").arg(root.path)
                       : QStringLiteral("Source %1 directory not found: %2").arg(sourceLetter(root.root), root.path));
            return true;
        }
    }
    for (const Root &root : roots) {
        // Otherwise a root that is not a directory is left to its scan.
        if ((!request.refuseMissingRootsFirst && !platform::isDirectory(root.path)) || canListDirectory(root.path))
            continue;
        setFailure(
            run, AnalysisFailure::rootUnreadable, root.root,
            single ? QStringLiteral("Directory cannot be read: %1").arg(root.path)
                   : QStringLiteral("Source %1 directory cannot be read: %2").arg(sourceLetter(root.root), root.path));
        return true;
    }
    return false;
}

void setScanFailure(AnalysisRunResult &run, bool single, AnalysisRoot root)
{
    const ScanResult &scan = root == AnalysisRoot::a ? run.scanA : run.scanB;
    QString message = scan.errorMessage;
    if (message.isEmpty())
        message = single ? QStringLiteral("Failed to scan directory.")
                         : QStringLiteral("Failed to scan Source %1.").arg(sourceLetter(root));
    setFailure(run, AnalysisFailure::scanFailed, root, message);
}

// Waits for a scan task of the pool. A waiting pool thread is handed back
// to the pool, so that the other scan can always start; a task that has not
// started yet runs right here.
ScanResult waitForScan(QFuture<ScanResult> &future, const void *token)
{
    waitOnGlobalPool(future);
    takeOver(token);
    return future.takeResult();
}

// Scans A and B as two tasks of the global pool, A started first, and waits
// for both, A first.
void scanInParallel(const AnalysisRunRequest &request, const std::atomic<bool> &cancel,
                    const AnalysisRunCallbacks &callbacks, AnalysisRunResult &run)
{
    // Both tasks read the request and the callbacks of this call, which
    // waits for both.
    auto scanTask = [&request, &cancel](const QString &root, const ScanProgressCallback &progress) {
        takeOver(&request);
        ScanResult result = ScannerEngine::scan(root, request.settings, cancel, progress);
        handOver(&request);
        return result;
    };
    auto scanSourceATask = [&] { return scanTask(request.folderAPath, callbacks.progressA); };
    auto scanSourceBTask = [&] { return scanTask(request.folderBPath, callbacks.progressB); };
    handOver(&request);
    QFuture<ScanResult> futureA = QtConcurrent::run(QThreadPool::globalInstance(), scanSourceATask);
    QFuture<ScanResult> futureB = QtConcurrent::run(QThreadPool::globalInstance(), scanSourceBTask);
    run.scanA = waitForScan(futureA, &request);
    run.scanB = waitForScan(futureB, &request);
}

double secondsSince(const QElapsedTimer &clock)
{
    return double(clock.elapsed()) / 1000.0;
}

// The scans and the comparison; leaves `run` cancelled, failed or compared.
void scanAndCompare(const AnalysisRunRequest &request, const std::atomic<bool> &cancel,
                    const AnalysisRunCallbacks &callbacks, const QElapsedTimer &clock, AnalysisRunResult &run)
{
    auto announce = [&callbacks](AnalysisStep step) {
        if (callbacks.step)
            callbacks.step(step);
    };
    const bool single = request.singleVolume;
    const ComparisonEngine engine(request.settings);

    if (single) {
        announce(AnalysisStep::scanningVolume);
        run.scanA = ScannerEngine::scan(request.folderAPath, request.settings, cancel, callbacks.progressA);
        if (run.scanA.cancelled || cancel.load()) {
            run.cancelled = true;
            return;
        }
        if (!run.scanA.success) {
            setScanFailure(run, single, AnalysisRoot::a);
            return;
        }
        announce(AnalysisStep::comparing);
        run.comparison =
            engine.findInternalDuplicates(run.scanA.nodes, secondsSince(clock), MatchScope::internalA, &cancel);
        return;
    }

    run.sameVolume = platform::isSameVolume(request.folderAPath, request.folderBPath);
    run.scannedInParallel = request.settings.parallelDistinctVolumes && !run.sameVolume;
    if (run.scannedInParallel) {
        announce(AnalysisStep::scanningInParallel);
        scanInParallel(request, cancel, callbacks, run);
        if (run.scanA.cancelled) {
            run.cancelled = true;
            return;
        }
    } else {
        announce(AnalysisStep::scanningASequentially);
        run.scanA = ScannerEngine::scan(request.folderAPath, request.settings, cancel, callbacks.progressA);
        if (run.scanA.cancelled) {
            run.cancelled = true;
            return;
        }
        if (run.scanA.success && !cancel.load()) {
            announce(AnalysisStep::scanningB);
            run.scanB = ScannerEngine::scan(request.folderBPath, request.settings, cancel, callbacks.progressB);
        }
    }
    if (run.scanB.cancelled || cancel.load()) {
        run.cancelled = true;
        return;
    }
    if (!run.scanA.success || !run.scanB.success) {
        setScanFailure(run, single, !run.scanA.success ? AnalysisRoot::a : AnalysisRoot::b);
        return;
    }
    announce(AnalysisStep::comparing);
    run.comparison = engine.compare(run.scanA.nodes, run.scanB.nodes, request.includeIntraVolumeDuplicates,
                                    secondsSince(clock), callbacks.comparisonStatus, &cancel);
}

} // namespace

AnalysisRunResult performAnalysisRun(const AnalysisRunRequest &request, const std::atomic<bool> &cancel,
                                     const AnalysisRunCallbacks &callbacks)
{
    AnalysisRunResult run;
    if (refuseRoots(request, run))
        return run;
    QElapsedTimer clock;
    clock.start();
    scanAndCompare(request, cancel, callbacks, clock, run);
    if (run.cancelled || run.failure != AnalysisFailure::none)
        return run;
    if (cancel.load()) {
        run.cancelled = true;
        return run;
    }
    if (request.durationCoversComparison)
        run.comparison.summary.durationSeconds = secondsSince(clock);
    run.comparison.summary.scannedInParallel = run.scannedInParallel;
    return run;
}

} // namespace qv
