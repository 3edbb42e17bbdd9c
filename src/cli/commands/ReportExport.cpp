/*
 * Renders a saved session as a Markdown report and writes it to the output path, or just measures
 * it in a dry run. The handler depends on loadSessionForExport for the checked session and
 * absolute path, and on finishWrite for the write and the byte count. The descriptor publishes the
 * matching schemas and points to the handler.
 */
#include "cli/commands/Commands.h"

#include "cli/Schemas.h"
#include "cli/commands/CommandSupport.h"
#include "results/MarkdownReport.h"
#include "results/SessionFile.h"

#include <QScopeGuard>

namespace qv::agent {

namespace {

CommandResult handleReportExport(const QJsonObject &arguments, const ExecutionOptions &options)
{
    QString outputPath;
    CommandResult failure;
    std::optional<AnalysisSession> session = loadSessionForExport(arguments, &outputPath, &failure);
    if (!session)
        return failure;
    // Releases the session's contents on every return below, while `session` itself still exists;
    // `bytes` and `data` therefore have to own what they hold.
    const auto release = qScopeGuard([&session] { session::releaseInParallel(*session); });

    // A session without a summary is still reported, with a default-constructed ScanSummary in its
    // place.
    const QByteArray bytes = buildMarkdownReport(session->mode, session->folderAPath, session->folderBPath,
                                                 session->summary.value_or(ScanSummary()), session->matches)
                                 .toUtf8();
    // "matches_count" is the number of matches in the session, taken without looking at the report
    // text.
    const QJsonObject data{
        {QStringLiteral("dry_run"), options.dryRun},
        {QStringLiteral("output_path"), outputPath},
        {QStringLiteral("matches_count"), qint64(session->matches.size())},
    };
    return finishWrite(data, outputPath, bytes, options.dryRun, QStringLiteral("Failed to write report: %1"));
}

} // namespace

CommandDescriptor reportExportCommand()
{
    const QJsonObject properties{
        {QStringLiteral("session_path"), stringProperty(QStringLiteral("Path to a saved .quorvelscan session file."))},
        {QStringLiteral("output_path"),
         stringProperty(QStringLiteral("Destination path for the Markdown report (.md)."))},
        {QStringLiteral("dry_run"), booleanProperty(QStringLiteral("Preview without writing any file."))},
    };

    CommandDescriptor descriptor;
    descriptor.name = QStringLiteral("report_export");
    descriptor.summary = QStringLiteral("Write a Markdown analysis report from a saved session (supports --dry-run).");
    descriptor.risk = CommandRisk::write;
    descriptor.inputSchema =
        objectSchema(properties, {QStringLiteral("session_path"), QStringLiteral("output_path")}, false);
    // "bytes_written" is required here although the handler does not set it: finishWrite inserts
    // it on both successful paths, as 0 in a dry run.
    descriptor.outputSchema = typedOutputSchema({{QStringLiteral("dry_run"), QStringLiteral("boolean")},
                                                 {QStringLiteral("output_path"), QStringLiteral("string")},
                                                 {QStringLiteral("matches_count"), QStringLiteral("integer")},
                                                 {QStringLiteral("bytes_written"), QStringLiteral("integer")}});
    descriptor.example = QJsonObject{{QStringLiteral("session_path"), QStringLiteral("/tmp/run.quorvelscan")},
                                     {QStringLiteral("output_path"), QStringLiteral("/tmp/report.md")},
                                     {QStringLiteral("dry_run"), true}};
    descriptor.handler = handleReportExport;
    return descriptor;
}

} // namespace qv::agent
