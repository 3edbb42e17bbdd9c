/*
 * Turns the planned actions of a saved session into a shell script; none of them is carried out
 * here. The handler loads the session, optionally fills in decisions for undecided exact
 * duplicates, builds the script text, and passes the bytes and the counts to finishWrite. The
 * script is built in a dry run as well, so the counts reported there come from the same work as
 * those of a real write. The descriptor ties this handler to its argument and result schemas.
 */
#include "cli/commands/Commands.h"

#include "cli/Schemas.h"
#include "cli/commands/CommandSupport.h"
#include "results/ActionScriptWriter.h"
#include "results/SessionFile.h"

#include <QScopeGuard>

namespace qv::agent {

namespace {

CommandResult handlePlanScript(const QJsonObject &arguments, const ExecutionOptions &options)
{
    QString outputPath;
    CommandResult failure;
    // `failure` holds a meaningful result only when no session comes back; `outputPath` is
    // absolute from here on.
    std::optional<AnalysisSession> session = loadSessionForExport(arguments, &outputPath, &failure);
    if (!session)
        return failure;
    // Must stay below the check above, since *session needs a value. Being declared after
    // `session`, the guard runs before the optional is destroyed, on every later return, so
    // nothing returned may refer into the session.
    const auto release = qScopeGuard([&session] { session::releaseInParallel(*session); });

    const QString formatText = arguments.value(QStringLiteral("format")).toString(QStringLiteral("bash_rsync"));
    // Any text but "powershell_robocopy" selects bash, so a third format needs a branch here as
    // well as an entry in the input schema's list.
    const ScriptFormat format =
        formatText == QLatin1String("powershell_robocopy") ? ScriptFormat::powerShellRobocopy : ScriptFormat::bashRsync;

    // A copy, so the automatic choices below go into the script without altering the session's own
    // plannedActions.
    QHash<QUuid, PlannedAction> decisions = session->plannedActions;
    const QString autoDecide =
        arguments.value(QStringLiteral("auto_decide_duplicates")).toString(QStringLiteral("none"));
    if (autoDecide == QLatin1String("keep_a") || autoDecide == QLatin1String("keep_b")) {
        const PlannedAction fallback =
            autoDecide == QLatin1String("keep_a") ? PlannedAction::keepADeleteB : PlannedAction::keepBDeleteA;
        for (const FolderMatch &match : session->matches) {
            // A match without an entry and one stored as noAction both count as undecided. With
            // "keep_a" such an exact duplicate gets keepADeleteB, while one already staged as
            // keepBDeleteA keeps that choice, and matches of other categories are left alone.
            if (match.category == MatchCategory::exactDuplicate
                && decisions.value(match.id, PlannedAction::noAction) == PlannedAction::noAction)
                decisions.insert(match.id, fallback);
        }
    }

    // The counts are those of the script as written: an action it leaves out
    // is neither staged nor reclaimable. The proof before each deletion
    // leaves out what the analysis left out.
    StagedTotals totals;
    // Has to run before `data` is built, because this call fills `totals`. Converting to UTF-8
    // here makes the reported size a count of bytes, not of characters.
    const QByteArray bytes =
        buildActionScript(session->mode, session->matches, decisions, format, &totals, &session->settings).toUtf8();
    const QJsonObject data{
        {QStringLiteral("dry_run"), options.dryRun},
        {QStringLiteral("output_path"), outputPath},
        {QStringLiteral("format"), formatText},
        {QStringLiteral("staged_deletions"), totals.deletions},
        {QStringLiteral("staged_syncs"), totals.synchronizations},
        {QStringLiteral("reclaimable_bytes"), totals.reclaimedBytes},
        {QStringLiteral("skipped_actions"), totals.skippedActions},
    };
    // finishWrite adds "bytes_written" to `data` and puts the reason in place of %1, so the prefix
    // has to keep that marker.
    return finishWrite(data, outputPath, bytes, options.dryRun, QStringLiteral("Failed to write action script: %1"));
}

} // namespace

CommandDescriptor planScriptCommand()
{
    // Unknown names are refused by this schema, so "dry_run" has to be listed even though the
    // handler takes the flag from ExecutionOptions and not from `arguments`.
    const QJsonObject properties{
        {QStringLiteral("session_path"), stringProperty(QStringLiteral("Path to a saved .quorvelscan session file."))},
        {QStringLiteral("output_path"), stringProperty(QStringLiteral("Destination path for the generated script."))},
        {QStringLiteral("format"),
         stringProperty(QStringLiteral("Target shell script format (default bash_rsync)."),
                        {QStringLiteral("bash_rsync"), QStringLiteral("powershell_robocopy")})},
        {QStringLiteral("auto_decide_duplicates"),
         stringProperty(QStringLiteral("Optional default rule for unstaged exact duplicates."),
                        {QStringLiteral("none"), QStringLiteral("keep_a"), QStringLiteral("keep_b")})},
        {QStringLiteral("dry_run"), booleanProperty(QStringLiteral("Preview staged counts without writing any file."))},
    };

    CommandDescriptor descriptor;
    descriptor.name = QStringLiteral("plan_script");
    descriptor.summary =
        QStringLiteral("Generate a reviewable rsync/robocopy cleanup script without executing deletes.");
    descriptor.risk = CommandRisk::write;
    descriptor.inputSchema =
        objectSchema(properties, {QStringLiteral("session_path"), QStringLiteral("output_path")}, false);
    // Each name listed here becomes required, so it must be present in a dry run too; finishWrite
    // then sets "bytes_written" to 0. Its extra "would_write_bytes" is left off the list because a
    // real write does not report it.
    descriptor.outputSchema = typedOutputSchema({{QStringLiteral("dry_run"), QStringLiteral("boolean")},
                                                 {QStringLiteral("output_path"), QStringLiteral("string")},
                                                 {QStringLiteral("format"), QStringLiteral("string")},
                                                 {QStringLiteral("staged_deletions"), QStringLiteral("integer")},
                                                 {QStringLiteral("staged_syncs"), QStringLiteral("integer")},
                                                 {QStringLiteral("reclaimable_bytes"), QStringLiteral("integer")},
                                                 {QStringLiteral("skipped_actions"), QStringLiteral("integer")},
                                                 {QStringLiteral("bytes_written"), QStringLiteral("integer")}});
    descriptor.example = QJsonObject{{QStringLiteral("session_path"), QStringLiteral("/tmp/run.quorvelscan")},
                                     {QStringLiteral("output_path"), QStringLiteral("/tmp/cleanup.sh")},
                                     {QStringLiteral("format"), QStringLiteral("bash_rsync")},
                                     {QStringLiteral("dry_run"), true}};
    descriptor.handler = handlePlanScript;
    return descriptor;
}

} // namespace qv::agent
