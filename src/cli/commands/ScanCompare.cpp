/*
 * Compares two folder trees for the command line and answers in JSON. The descriptor function at
 * the end publishes the name, schemas, example and handler; the handler turns the JSON arguments
 * into an engine request, waits for the run and builds the reply from its comparison. Paging and
 * analysis errors return early through their own helpers, so the reply object is built for
 * successful runs only.
 */
#include "cli/commands/Commands.h"

#include "cli/AgentJson.h"
#include "cli/Schemas.h"
#include "cli/commands/CommandSupport.h"
#include "engine/AnalysisRun.h"
#include "results/ResultVocabulary.h"

#include <atomic>

namespace qv::agent {

namespace {

CommandResult handleScanCompare(const QJsonObject &arguments, const ExecutionOptions &options)
{
    // Checked before any scanning, so a bad page request does not cost a full crawl of both roots.
    const PageRequest page = parsePageRequest(options);
    if (!page.ok)
        return paginationFailure(page);

    AnalysisRunRequest request;
    request.folderAPath = absoluteDirectoryPath(arguments.value(QStringLiteral("path_a")).toString());
    request.folderBPath = absoluteDirectoryPath(arguments.value(QStringLiteral("path_b")).toString());
    request.settings = settingsFromArguments(arguments);
    // An absent or non-boolean value counts as false, the default the schema text states.
    request.includeIntraVolumeDuplicates = arguments.value(QStringLiteral("include_intra_volume")).toBool(false);
    AnalysisRunCallbacks callbacks;
    if (options.log) {
        // Capturing options by reference is sound because the callback object lives in this frame.
        // Steps other than these two log nothing.
        callbacks.step = [&options](AnalysisStep step) {
            if (step == AnalysisStep::scanningInParallel)
                options.log(QStringLiteral("Scanning A and B in parallel (distinct volumes)"));
            else if (step == AnalysisStep::scanningASequentially)
                options.log(QStringLiteral("Scanning A then B sequentially (same physical volume)"));
        };
    }
    // Being const, the flag can never be raised: this command runs to success or failure, so no
    // cancelled outcome is handled below.
    const std::atomic<bool> cancel{false};
    const AnalysisRunResult run = performAnalysisRun(request, cancel, callbacks);
    if (run.failure != AnalysisFailure::none) {
        return analysisFailure(
            run, QStringLiteral("Verify '%1' exists and is a directory.")
                     .arg(run.failedRoot == AnalysisRoot::a ? QStringLiteral("path_a") : QStringLiteral("path_b")));
    }

    // The paths are echoed in the absolute form given to the engine, not as typed.
    QJsonObject data{
        {QStringLiteral("mode"), analysisModeToString(AnalysisMode::dualVolume)},
        {QStringLiteral("path_a"), request.folderAPath},
        {QStringLiteral("path_b"), request.folderBPath},
        {QStringLiteral("same_physical_volume"), run.sameVolume},
        {QStringLiteral("used_parallel_scan"), run.scannedInParallel},
        {QStringLiteral("summary"), summaryToJson(run.comparison.summary)},
    };
    // The page limits the matches alone; the summary above comes from the whole comparison.
    pageMatches(data, run.comparison.matches, page);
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
    descriptor.inputSchema = objectSchema(properties, {QStringLiteral("path_a"), QStringLiteral("path_b")}, false);
    descriptor.outputSchema = scanOutputSchema();
    descriptor.example = QJsonObject{{QStringLiteral("path_a"), QStringLiteral("/Volumes/DriveA")},
                                     {QStringLiteral("path_b"), QStringLiteral("/Volumes/DriveB")}};
    descriptor.handler = handleScanCompare;
    return descriptor;
}

} // namespace qv::agent
