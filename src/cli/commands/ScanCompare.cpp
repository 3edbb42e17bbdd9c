#include "cli/commands/Commands.h"

#include "cli/AgentJson.h"
#include "cli/Schemas.h"
#include "cli/commands/CommandSupport.h"
#include "engine/ComparisonEngine.h"
#include "engine/ScannerEngine.h"
#include "engine/platform/Platform.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>

namespace qv::agent {

namespace {

/// One of the two pool tasks of a parallel scan. The references point into
/// the handler's frame, which waits for both tasks before it returns.
ScanResult runScanTask(const QString &path, const AnalyzerSettings &settings,
                       const std::atomic<bool> &cancel)
{
    return ScannerEngine::scan(path, settings, cancel, {});
}

CommandResult sourceFailure(const QString &source, const QString &path, const QString &argument)
{
    return CommandResult::failure(4, QStringLiteral("PATH_NOT_FOUND"),
                                  QStringLiteral("Source %1 directory not found: %2").arg(source, path),
                                  QStringLiteral("Verify '%1' exists and is a directory.").arg(argument));
}

CommandResult unreadableFailure(const QString &source, const QString &path)
{
    return CommandResult::failure(1, QStringLiteral("SCAN_FAILED"),
                                  QStringLiteral("Source %1 directory cannot be read: %2").arg(source, path));
}

CommandResult scanFailure(const ScanResult &scan, const QString &source)
{
    return CommandResult::failure(1, QStringLiteral("SCAN_FAILED"),
                                  scan.errorMessage.isEmpty()
                                      ? QStringLiteral("Failed to scan Source %1.").arg(source)
                                      : scan.errorMessage);
}

CommandResult handleScanCompare(const QJsonObject &arguments, const ExecutionOptions &options)
{
    const PageRequest page = parsePageRequest(options);
    if (!page.ok)
        return paginationFailure(page);

    const QString pathA = absoluteDirectoryPath(arguments.value(QStringLiteral("path_a")).toString());
    const QString pathB = absoluteDirectoryPath(arguments.value(QStringLiteral("path_b")).toString());
    if (!platform::isDirectory(pathA))
        return sourceFailure(QStringLiteral("A"), pathA, QStringLiteral("path_a"));
    if (!platform::isDirectory(pathB))
        return sourceFailure(QStringLiteral("B"), pathB, QStringLiteral("path_b"));
    if (!canListDirectory(pathA))
        return unreadableFailure(QStringLiteral("A"), pathA);
    if (!canListDirectory(pathB))
        return unreadableFailure(QStringLiteral("B"), pathB);

    const AnalyzerSettings settings = settingsFromArguments(arguments);
    const bool includeInternal = arguments.value(QStringLiteral("include_intra_volume")).toBool(false);
    const bool sameVolume = platform::isSameVolume(pathA, pathB);
    const bool parallel = settings.parallelDistinctVolumes && !sameVolume;

    std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    ScanResult scanA;
    ScanResult scanB;

    if (parallel) {
        if (options.log)
            options.log(QStringLiteral("Scanning A and B in parallel (distinct volumes)"));
        QThreadPool *pool = QThreadPool::globalInstance();
        QFuture<ScanResult> futureA =
            QtConcurrent::run(pool, runScanTask, std::cref(pathA), std::cref(settings), std::cref(cancel));
        QFuture<ScanResult> futureB =
            QtConcurrent::run(pool, runScanTask, std::cref(pathB), std::cref(settings), std::cref(cancel));
        scanA = futureA.takeResult();
        scanB = futureB.takeResult();
    } else {
        if (options.log)
            options.log(QStringLiteral("Scanning A then B sequentially (same physical volume)"));
        scanA = ScannerEngine::scan(pathA, settings, cancel, {});
        if (scanA.success)
            scanB = ScannerEngine::scan(pathB, settings, cancel, {});
    }

    if (!scanA.success)
        return scanFailure(scanA, QStringLiteral("A"));
    if (!scanB.success)
        return scanFailure(scanB, QStringLiteral("B"));

    const double seconds = timer.elapsed() / 1000.0;
    const ComparisonEngine engine(settings);
    const ComparisonResult result =
        includeInternal ? engine.compare(scanA.nodes, scanB.nodes, true, seconds, {}, &cancel)
                        : engine.findCrossVolumeMatches(scanA.nodes, scanB.nodes, seconds, &cancel);

    QJsonObject data{
        {QStringLiteral("mode"), QStringLiteral("dualVolume")},
        {QStringLiteral("path_a"), pathA},
        {QStringLiteral("path_b"), pathB},
        {QStringLiteral("same_physical_volume"), sameVolume},
        {QStringLiteral("used_parallel_scan"), parallel},
        {QStringLiteral("summary"), summaryToJson(result.summary)},
    };
    pageMatches(data, result.matches, page);
    return CommandResult::success(data);
}

} // namespace

CommandDescriptor scanCompareCommand()
{
    QJsonObject properties = commonScanProperties();
    properties.insert(QStringLiteral("path_a"),
                      stringProperty(QStringLiteral("First backup folder or drive path (Source A).")));
    properties.insert(QStringLiteral("path_b"),
                      stringProperty(QStringLiteral("Second backup folder or drive path (Source B).")));
    properties.insert(QStringLiteral("include_intra_volume"),
                      booleanProperty(QStringLiteral("Also detect duplicates within A and within B (default false).")));

    CommandDescriptor descriptor;
    descriptor.name = QStringLiteral("scan_compare");
    descriptor.summary =
        QStringLiteral("Compare two backup folders or drives for duplicates, supersets, and divergence.");
    descriptor.risk = CommandRisk::read;
    descriptor.inputSchema =
        objectSchema(properties, {QStringLiteral("path_a"), QStringLiteral("path_b")}, false);
    descriptor.outputSchema = scanOutputSchema();
    descriptor.example = QJsonObject{{QStringLiteral("path_a"), QStringLiteral("/Volumes/DriveA")},
                                     {QStringLiteral("path_b"), QStringLiteral("/Volumes/DriveB")}};
    descriptor.handler = handleScanCompare;
    return descriptor;
}

} // namespace qv::agent
