/*
 * Looks for duplicate folders below one root and answers in JSON. The handler fills only the first
 * root of the engine request, waits for the run and then shapes the summary and one page of
 * matches, while the descriptor function ties it to its name and schemas. A paging error ends the
 * command before the scan and an analysis error before the reply is built.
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

CommandResult handleScanSingle(const QJsonObject &arguments, const ExecutionOptions &options)
{
    const PageRequest page = parsePageRequest(options);
    if (!page.ok)
        return paginationFailure(page);

    AnalysisRunRequest request;
    // Selects the one-root analysis; folderBPath is left unset.
    request.singleVolume = true;
    request.folderAPath = absoluteDirectoryPath(arguments.value(QStringLiteral("path")).toString());
    request.settings = settingsFromArguments(arguments);
    // An alias into the request, used by the log line and the reply, so request must stay in scope
    // and its path unchanged until the reply is built.
    const QString &path = request.folderAPath;
    AnalysisRunCallbacks callbacks;
    if (options.log) {
        callbacks.step = [&](AnalysisStep step) {
            if (step == AnalysisStep::scanningVolume)
                options.log(QStringLiteral("Scanning %1").arg(path));
        };
    }
    // The engine call needs a flag, but this one is const and stays false.
    const std::atomic<bool> cancel{false};
    const AnalysisRunResult run = performAnalysisRun(request, cancel, callbacks);
    if (run.failure != AnalysisFailure::none)
        return analysisFailure(run, QStringLiteral("Provide an existing directory path in 'path'."));

    QJsonObject data{
        {QStringLiteral("mode"), analysisModeToString(AnalysisMode::singleVolume)},
        {QStringLiteral("path"), path},
        {QStringLiteral("summary"), summaryToJson(run.comparison.summary)},
    };
    // Paging comes last, so the summary still describes all results.
    pageMatches(data, run.comparison.matches, page);
    return CommandResult::success(data);
}

} // namespace

CommandDescriptor scanSingleCommand()
{
    QJsonObject properties = commonScanProperties();
    properties.insert(QStringLiteral("path"),
                      stringProperty(QStringLiteral("Absolute or relative directory path to scan.")));

    CommandDescriptor descriptor;
    descriptor.name = QStringLiteral("scan_single");
    descriptor.summary = QStringLiteral("Find duplicate folder trees inside a single volume or directory.");
    descriptor.risk = CommandRisk::read;
    descriptor.inputSchema = objectSchema(properties, {QStringLiteral("path")}, false);
    descriptor.outputSchema = scanOutputSchema();
    descriptor.example = QJsonObject{{QStringLiteral("path"), QStringLiteral("/Volumes/BackupA")}};
    descriptor.handler = handleScanSingle;
    return descriptor;
}

} // namespace qv::agent
