/*
 * Reads a saved session and reports its header data, summary and one page of matches without
 * scanning again. The handler loads the file, narrows the matches to an optional category, then
 * pages what is left. Paging and loading errors return before any of the reply is built.
 */
#include "cli/commands/Commands.h"

#include "cli/AgentJson.h"
#include "cli/Schemas.h"
#include "cli/commands/CommandSupport.h"
#include "engine/platform/Platform.h"
#include "results/ResultVocabulary.h"
#include "results/SessionFile.h"

#include <QScopeGuard>

namespace qv::agent {

namespace {

CommandResult handleSessionInspect(const QJsonObject &arguments, const ExecutionOptions &options)
{
    const PageRequest page = parsePageRequest(options);
    if (!page.ok)
        return paginationFailure(page);

    const QString sessionPath = arguments.value(QStringLiteral("session_path")).toString();
    CommandResult failure;
    // The loader reports through two channels: an empty optional means that failure holds the
    // reply to return.
    std::optional<AnalysisSession> session = loadSessionArgument(sessionPath, true, &failure);
    if (!session)
        return failure;
    // Declared after session and before kept, so on return kept goes first, then this guard
    // releases the contents, and the emptied session is destroyed last.
    const auto release = qScopeGuard([&session] { session::releaseInParallel(*session); });

    const QString category = arguments.value(QStringLiteral("category")).toString();
    QList<FolderMatch> kept;
    if (category.isEmpty()) {
        // QList shares its data implicitly, so this copies no matches.
        kept = session->matches;
    } else {
        const MatchCategory wanted = matchCategoryFromString(category);
        for (const FolderMatch &match : session->matches) {
            if (match.category == wanted)
                kept.append(match);
        }
    }

    // A session stored without a summary reports a default one. The creation time is converted to
    // UTC, so the text does not depend on the local time zone.
    QJsonObject data{
        {QStringLiteral("session_path"), platform::absolutePath(sessionPath)},
        {QStringLiteral("version"), session->version},
        {QStringLiteral("created_at"), session->createdAt.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("mode"), analysisModeToString(session->mode)},
        {QStringLiteral("folder_a"), session->folderAPath},
        {QStringLiteral("folder_b"), session->folderBPath},
        {QStringLiteral("planned_actions_count"), qint64(session->plannedActions.size())},
        {QStringLiteral("summary"), summaryToJson(session->summary.value_or(ScanSummary()))},
    };
    // Filtering came first, so the page counts within the category: with 3 of 10 matches kept, it
    // selects from those 3. The summary still covers the whole session.
    pageMatches(data, kept, page);
    return CommandResult::success(data);
}

} // namespace

CommandDescriptor sessionInspectCommand()
{
    const QJsonObject properties{
        {QStringLiteral("session_path"), stringProperty(QStringLiteral("Path to a saved .quorvelscan JSON file."))},
        {QStringLiteral("category"), stringProperty(QStringLiteral("Optional category filter."), matchCategoryTexts())},
    };

    CommandDescriptor descriptor;
    descriptor.name = QStringLiteral("session_inspect");
    descriptor.summary = QStringLiteral("Summarize matches from a saved .quorvelscan session without re-scanning.");
    descriptor.risk = CommandRisk::read;
    descriptor.inputSchema = objectSchema(properties, {QStringLiteral("session_path")}, false);
    descriptor.outputSchema = scanOutputSchema();
    descriptor.example = QJsonObject{{QStringLiteral("session_path"), QStringLiteral("/tmp/run.quorvelscan")}};
    descriptor.handler = handleSessionInspect;
    return descriptor;
}

} // namespace qv::agent
