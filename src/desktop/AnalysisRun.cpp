/*
 * Runs an analysis on a pool thread and brings its phases, progress and results back to the
 * controller's thread. A start on the controller's thread clears the old state, copies the inputs
 * into a request and queues the worker, which scans one root or two, compares them and posts
 * closures back. Each closure carries the run's generation, and the apply methods drop it when the
 * controller has moved on. The worker shares with the controller only the cancel flag and the
 * guard, so neither side waits for the other.
 */
#include "desktop/AnalysisRun.h"
#include "desktop/AnalyzerController.h"

#include "engine/ComparisonEngine.h"
#include "engine/ScannerEngine.h"
#include "engine/platform/Platform.h"
#include "results/ResultVocabulary.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

namespace {

// Qt's own locks (the pool's queue, futures, posted events) are invisible to
// ThreadSanitizer. These mark the hand-offs that go through them, so that
// its runs report only real races; they are nothing in other builds.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
// The address is only a label that pairs this release with a later acquire; nothing is read
// through it.
void handOver(const void *token)
{
    __tsan_release(const_cast<void *>(token));
}
void takeOver(const void *token)
{
    __tsan_acquire(const_cast<void *>(token));
}
#else
void handOver(const void *) {}
void takeOver(const void *) {}
#endif

// Queues `body` to the controller's thread while the controller lives; the
// check and the queueing happen under the guard's lock, so destruction
// cannot come in between. Calls still queued when the controller goes are
// discarded with it.
template<typename Body>
void postToController(const AnalysisRequest &request, Body &&body)
{
    const std::lock_guard lock(request.controller->mutex);
    AnalyzerController *controller = request.controller->controller;
    if (!controller)
        return;
    // Has to precede the queueing, because the closure may start on the other thread at once.
    handOver(controller);
    QMetaObject::invokeMethod(
        controller,
        [controller, body = std::forward<Body>(body)]() mutable {
            takeOver(controller);
            body(*controller);
        },
        Qt::QueuedConnection);
}

// Waits for a scan task of the pool. While waiting, the worker's own pool
// thread is handed back so that the other scan can always start; a task
// that has not started yet runs right here.
ScanResult waitForScan(QFuture<ScanResult> &future, const void *token)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const bool onPoolThread = pool->contains(QThread::currentThread());
    // Raises the number of threads the pool may run. Without it, a pool limited to one thread
    // would have no room for the scans while this worker sleeps.
    if (onPoolThread)
        pool->releaseThread();
    future.waitForFinished();
    // Takes the slot back, so that the pool's count balances when this worker ends.
    if (onPoolThread)
        pool->reserveThread();
    // Pairs with the handOver at the end of the scan task, whose address the caller passes as
    // token.
    takeOver(token);
    // Moves the result out and leaves the future invalid, so each future can be waited for here
    // only once.
    return future.takeResult();
}

} // namespace

AnalyzerController::AnalyzerController(QObject *parent)
    : QObject(parent)
    , m_guard(std::make_shared<ControllerGuard>())
{
    // Workers hold the guard by shared pointer, so it can outlive the controller and still answer
    // that the controller is gone.
    m_guard->controller = this;
}

AnalyzerController::~AnalyzerController()
{
    {
        // The lock covers only the clearing: a worker that is queueing right now finishes first,
        // and later ones see null.
        const std::lock_guard lock(m_guard->mutex);
        m_guard->controller = nullptr;
    }
    // The worker ends on its own once it sees the flag; nothing waits here.
    if (m_cancelFlag)
        m_cancelFlag->store(true);
}

void AnalyzerController::startAnalysis()
{
    // Refuses while a run is busy or a needed path is empty. An old flag met below therefore
    // belongs to a run that has ended or was cancelled and may still be winding down.
    if (!canStartAnalysis())
        return;
    if (m_cancelFlag)
        m_cancelFlag->store(true);
    // A fresh flag for each run; reusing the old one and resetting it to false could revive a
    // cancelled worker.
    m_cancelFlag = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> flag = m_cancelFlag;
    // Makes hand-backs of earlier runs stale. If run 4 is cancelled the counter becomes 5, and the
    // next start takes 6, so a late message marked 4 is ignored.
    const quint64 generation = ++m_generation;

    m_matches.clear();
    m_summary.reset();
    m_scannedNodesA.clear();
    m_scannedNodesB.clear();
    m_treeA.reset();
    m_treeB.reset();
    m_selectedMatchId = QUuid();
    m_selectedNode.reset();
    m_plannedActions.clear();
    m_errorMessage.clear();
    m_progressA = ScanProgress{};
    m_progressB = ScanProgress{};
    invalidateMatchCaches();

    // Set before the first signal, so slots already find the controller busy and a second start is
    // refused.
    m_phase = int(AnalysisPhase::ScanningA);
    m_statusText = QStringLiteral("Starting filesystem metadata crawl...");
    emit phaseChanged();
    emit resultsChanged();
    emit plannedActionsChanged();

    // Aggregate initialization: the values must stay in the order of the fields of
    // AnalysisRequest.
    AnalysisRequest request{m_guard, flag, generation, m_mode, m_folderAPath, m_folderBPath, m_settings,
                            m_includeIntraVolumeDuplicates};
    auto runAnalysisTask = [request = std::move(request)]() mutable { runAnalysis(std::move(request)); };
    // The future is not kept: the run reports through its hand-backs only.
    handOver(flag.get());
    (void)QtConcurrent::run(QThreadPool::globalInstance(), std::move(runAnalysisTask));
}

// Returns at once. The worker notices the flag later, and raising the generation discards whatever
// it still posts, which is why the phase is set to Idle here.
void AnalyzerController::cancelAnalysis()
{
    if (m_cancelFlag)
        m_cancelFlag->store(true);
    ++m_generation;
    m_phase = int(AnalysisPhase::Idle);
    m_statusText.clear();
    emit phaseChanged();
}

void AnalyzerController::dismissError()
{
    m_errorMessage.clear();
    m_phase = int(AnalysisPhase::Idle);
    emit phaseChanged();
}

// Called without a controller object and must not touch one directly: every effect goes through
// postToController. The request is taken by value, so the flag and guard live as long as the run.
void AnalyzerController::runAnalysis(AnalysisRequest request)
{
    takeOver(request.cancelFlag.get());
    platform::raiseCurrentThreadPriority();
    QElapsedTimer clock;
    clock.start();
    auto elapsedSeconds = [&clock] { return double(clock.elapsed()) / 1000.0; };
    const std::atomic<bool> &cancel = *request.cancelFlag;
    const quint64 generation = request.generation;

    // The outer lambda may refer to the request because it runs inside this call; the posted
    // closure runs later and must own copies.
    auto postPhase = [&request, generation](AnalysisPhase phase, const QString &text) {
        postToController(request, [generation, phase, text](AnalyzerController &c) {
            c.applyPhase(generation, int(phase), text);
        });
    };
    auto postProgressA = [&request, generation](const ScanProgress &progress) {
        postToController(request, [generation, progress](AnalyzerController &c) {
            c.applyProgressA(generation, progress);
        });
    };
    auto postProgressB = [&request, generation](const ScanProgress &progress) {
        postToController(request, [generation, progress](AnalyzerController &c) {
            c.applyProgressB(generation, progress);
        });
    };
    auto postFailure = [&request, generation](const QString &message) {
        postToController(request, [generation, message](AnalyzerController &c) {
            c.applyFailure(generation, message);
        });
    };
    // After cancelAnalysis this message carries an outdated generation and is dropped by
    // applyPhase.
    auto postCancelled = [&postPhase] { postPhase(AnalysisPhase::Idle, QString()); };

    if (request.mode == int(AnalysisMode::singleVolume)) {
        postPhase(AnalysisPhase::ScanningA, QStringLiteral("Scanning volume..."));
        ScanResult scan = ScannerEngine::scan(request.folderAPath, request.settings, cancel, postProgressA);
        // Tested before success, so that a cancelled scan is not reported as a failure.
        if (scan.cancelled || cancel.load()) {
            postCancelled();
            return;
        }
        if (!scan.success) {
            postFailure(scan.errorMessage);
            return;
        }
        postPhase(AnalysisPhase::Comparing, QStringLiteral("Finding internal duplicates in volume..."));
        ComparisonResult result = ComparisonEngine(request.settings)
                                      .findInternalDuplicates(scan.nodes, elapsedSeconds(), MatchScope::internalA,
                                                              &cancel);
        if (cancel.load()) {
            postCancelled();
            return;
        }
        // Replaces the time passed in before the comparison: 12 seconds of scanning and 3 of
        // comparing are shown as 15.
        result.summary.durationSeconds = elapsedSeconds();
        // The lists are moved into the closure, which is mutable so that it can move them on into
        // the controller without copying.
        postToController(request, [generation, folders = std::move(scan.nodes),
                                   matches = std::move(result.matches),
                                   summary = result.summary](AnalyzerController &c) mutable {
            c.applySingleResults(generation, std::move(folders), std::move(matches), summary);
        });
        return;
    }

    // With the setting off, the volumes are not looked up at all.
    const bool parallel = request.settings.parallelDistinctVolumes
                          && !platform::isSameVolume(request.folderAPath, request.folderBPath);
    ScanResult scanA;
    ScanResult scanB;
    if (parallel) {
        postPhase(AnalysisPhase::ScanningParallel,
                  QStringLiteral("Distinct physical drives detected \u2014 scanning Source A & Source B in "
                                 "parallel..."));
        // Both tasks read the request of this worker, which waits for both.
        auto scanTask = [&request, &cancel](const QString &root, const ScanProgressCallback &progress) {
            takeOver(&request);
            ScanResult result = ScannerEngine::scan(root, request.settings, cancel, progress);
            handOver(&request);
            return result;
        };
        auto scanSourceATask = [&] { return scanTask(request.folderAPath, postProgressA); };
        auto scanSourceBTask = [&] { return scanTask(request.folderBPath, postProgressB); };
        // Must come before both tasks are queued; each starts with the matching takeOver.
        handOver(&request);
        QFuture<ScanResult> futureA = QtConcurrent::run(QThreadPool::globalInstance(), scanSourceATask);
        QFuture<ScanResult> futureB = QtConcurrent::run(QThreadPool::globalInstance(), scanSourceBTask);
        // Both futures are waited for before any return, since the tasks use the request, flag and
        // lambdas of this frame. Returning after the first alone would leave the second with
        // dangling references.
        scanA = waitForScan(futureA, &request);
        scanB = waitForScan(futureB, &request);
        if (scanA.cancelled) {
            postCancelled();
            return;
        }
    } else {
        postPhase(AnalysisPhase::ScanningA,
                  QStringLiteral("Scanning Source A (same physical drive \u2014 sequential I/O)..."));
        scanA = ScannerEngine::scan(request.folderAPath, request.settings, cancel, postProgressA);
        if (scanA.cancelled) {
            postCancelled();
            return;
        }
        // When A fails, B is not scanned and scanB keeps its defaults; the failure branch below
        // tests A first and so shows A's message.
        if (scanA.success && !cancel.load()) {
            postPhase(AnalysisPhase::ScanningB, QStringLiteral("Scanning Source B..."));
            scanB = ScannerEngine::scan(request.folderBPath, request.settings, cancel, postProgressB);
        }
    }
    if (scanB.cancelled || cancel.load()) {
        postCancelled();
        return;
    }
    if (!scanA.success || !scanB.success) {
        postFailure(!scanA.success ? scanA.errorMessage : scanB.errorMessage);
        return;
    }

    postPhase(AnalysisPhase::Comparing, QStringLiteral("Comparing Source A and Source B..."));
    auto postComparisonStatus = [&postPhase](const QString &text) { postPhase(AnalysisPhase::Comparing, text); };
    ComparisonResult result = ComparisonEngine(request.settings)
                                  .compare(scanA.nodes, scanB.nodes, request.includeIntraVolumeDuplicates,
                                           elapsedSeconds(), postComparisonStatus, &cancel);
    if (cancel.load()) {
        postCancelled();
        return;
    }
    // Set after the comparison, whose own input was the time up to its start.
    result.summary.durationSeconds = elapsedSeconds();
    result.summary.scannedInParallel = parallel;
    postToController(request, [generation, foldersA = std::move(scanA.nodes), foldersB = std::move(scanB.nodes),
                               matches = std::move(result.matches),
                               summary = result.summary](AnalyzerController &c) mutable {
        c.applyDualResults(generation, std::move(foldersA), std::move(foldersB), std::move(matches), summary);
    });
}

// Runs on the controller's thread through the posted closure, as do the other apply methods, so
// the generation is compared and the members are written without a lock.
void AnalyzerController::applyPhase(quint64 generation, int phase, const QString &text)
{
    if (generation != m_generation)
        return;
    m_phase = phase;
    m_statusText = text;
    emit phaseChanged();
}

void AnalyzerController::applyProgressA(quint64 generation, const ScanProgress &progress)
{
    if (generation != m_generation)
        return;
    m_progressA = progress;
    emit progressUpdated();
}

void AnalyzerController::applyProgressB(quint64 generation, const ScanProgress &progress)
{
    if (generation != m_generation)
        return;
    m_progressB = progress;
    emit progressUpdated();
}

void AnalyzerController::applyFailure(quint64 generation, const QString &message)
{
    if (generation != m_generation)
        return;
    m_errorMessage = message;
    m_phase = int(AnalysisPhase::Failed);
    emit phaseChanged();
}

// Stores a finished result without emitting signals; the callers emit once everything is in place.
// The first match becomes the selection, or none if the list is empty.
void AnalyzerController::takeResults(QList<FolderNode> &&foldersA, QList<FolderNode> &&foldersB,
                                     QList<FolderMatch> &&matches, const std::optional<ScanSummary> &summary,
                                     std::optional<HierarchyTrees> trees)
{
    m_scannedNodesA = std::move(foldersA);
    m_scannedNodesB = std::move(foldersB);
    m_matches = std::move(matches);
    m_summary = summary;
    m_selectedMatchId = m_matches.isEmpty() ? QUuid() : m_matches.constFirst().id;
    m_selectedNode.reset();
    invalidateMatchCaches();
    // Ready-made trees are used as they are; otherwise they are built from the lists just stored,
    // so this step has to come last.
    if (trees) {
        m_treeA = std::move(trees->a);
        m_treeB = std::move(trees->b);
    } else {
        rebuildTrees();
    }
}

void AnalyzerController::applyDualResults(quint64 generation, QList<FolderNode> &&foldersA,
                                          QList<FolderNode> &&foldersB, QList<FolderMatch> &&matches,
                                          const ScanSummary &summary)
{
    if (generation != m_generation)
        return;
    takeResults(std::move(foldersA), std::move(foldersB), std::move(matches), summary);
    // Phase and results are set before the first signal, so a slot on any of the three sees the
    // finished state.
    m_phase = int(AnalysisPhase::Ready);
    emit resultsChanged();
    emit selectionChanged();
    emit phaseChanged();
}

void AnalyzerController::applySingleResults(quint64 generation, QList<FolderNode> &&folders,
                                            QList<FolderMatch> &&matches, const ScanSummary &summary)
{
    if (generation != m_generation)
        return;
    takeResults(std::move(folders), {}, std::move(matches), summary);
    // One volume cannot fill two trees, so this layout is replaced before the results are
    // announced.
    if (m_layoutMode == int(ui::LayoutMode::dualTree)) {
        m_layoutMode = int(ui::LayoutMode::singleTree);
        emit layoutChanged();
    }
    m_phase = int(AnalysisPhase::Ready);
    emit resultsChanged();
    emit selectionChanged();
    emit phaseChanged();
}

} // namespace qv
