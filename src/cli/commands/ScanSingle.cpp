#include "cli/commands/Commands.h"

#include "cli/AgentJson.h"
#include "cli/Schemas.h"
#include "cli/commands/CommandSupport.h"
#include "engine/ComparisonEngine.h"
#include "engine/ScannerEngine.h"
#include "engine/platform/Platform.h"

#include <QElapsedTimer>

#include <atomic>

namespace qv::agent {

namespace {

CommandResult handleScanSingle(const QJsonObject &arguments, const ExecutionOptions &options)
{
    const PageRequest page = parsePageRequest(options);
    if (!page.ok)
        return paginationFailure(page);

    const QString path = absoluteDirectoryPath(arguments.value(QStringLiteral("path")).toString());
    if (!platform::isDirectory(path)) {
        return CommandResult::failure(4, QStringLiteral("PATH_NOT_FOUND"),
                                      QStringLiteral("Directory not found: %1").arg(path),
                                      QStringLiteral("Provide an existing directory path in 'path'."));
    }
    if (!canListDirectory(path)) {
        return CommandResult::failure(1, QStringLiteral("SCAN_FAILED"),
                                      QStringLiteral("Directory cannot be read: %1").arg(path));
    }

    const AnalyzerSettings settings = settingsFromArguments(arguments);
    std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();

    if (options.log)
        options.log(QStringLiteral("Scanning %1").arg(path));
    const ScanResult scan = ScannerEngine::scan(path, settings, cancel, {});
    if (!scan.success) {
        return CommandResult::failure(1, QStringLiteral("SCAN_FAILED"),
                                      scan.errorMessage.isEmpty() ? QStringLiteral("Failed to scan directory.")
                                                                  : scan.errorMessage);
    }

    const double seconds = timer.elapsed() / 1000.0;
    const ComparisonEngine engine(settings);
    const ComparisonResult result =
        engine.findInternalDuplicates(scan.nodes, seconds, MatchScope::internalA, &cancel);

    QJsonObject data{
        {QStringLiteral("mode"), QStringLiteral("singleVolume")},
        {QStringLiteral("path"), path},
        {QStringLiteral("summary"), summaryToJson(result.summary)},
    };
    pageMatches(data, result.matches, page);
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
