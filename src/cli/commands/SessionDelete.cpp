/*
 * Deletes one saved session file, or reports what a deletion would free. The handler passes a
 * fixed series of gates: the file name suffix, then the kind of the path on disk, then the dry-run
 * switch, and only after these the removal. Each refusal has its own exit code and error name, and
 * both successful outcomes share one base object with different fields added.
 */
#include "cli/commands/Commands.h"

#include "cli/Schemas.h"
#include "cli/commands/CommandSupport.h"
#include "engine/platform/Platform.h"

namespace qv::agent {

namespace {

CommandResult handleSessionDelete(const QJsonObject &arguments, const ExecutionOptions &options)
{
    // A missing or non-string argument becomes an empty string, which lacks the suffix and is
    // refused below as UNSAFE_TARGET.
    const QString sessionPath = arguments.value(QStringLiteral("session_path")).toString();
    // Judged on the text alone, before anything on disk is looked at.
    if (!sessionPath.endsWith(QLatin1String(".quorvelscan"), Qt::CaseInsensitive)) {
        return CommandResult::failure(2, QStringLiteral("UNSAFE_TARGET"),
                                      QStringLiteral("Refusing to delete non-session file: %1").arg(sessionPath),
                                      QStringLiteral("session_delete only accepts .quorvelscan files."));
    }
    const platform::PathStatus info = platform::pathStatus(sessionPath);
    // A missing path and a directory named like a session get the same answer here.
    if (info.kind != platform::PathKind::regularFile) {
        return CommandResult::failure(4, QStringLiteral("SESSION_NOT_FOUND"),
                                      QStringLiteral("Session file not found: %1").arg(sessionPath));
    }

    // Read before the removal, since the file cannot be asked for its size afterwards.
    const qint64 size = info.size;
    // Used for reporting only; the removal below works on the path as given.
    const QString absolutePath = platform::absolutePath(sessionPath);
    QJsonObject data{
        {QStringLiteral("dry_run"), options.dryRun},
        {QStringLiteral("session_path"), absolutePath},
    };
    // For a 2048-byte file a dry run reports freed_bytes 0 and would_free_bytes 2048; a real
    // deletion reports freed_bytes 2048 and omits the would_ fields.
    if (options.dryRun) {
        data.insert(QStringLiteral("deleted"), false);
        data.insert(QStringLiteral("would_delete"), true);
        data.insert(QStringLiteral("freed_bytes"), 0);
        data.insert(QStringLiteral("would_free_bytes"), size);
        return CommandResult::success(data);
    }
    // The name that was examined above is the one removed: the cleaned
    // absolute form could lead elsewhere through a link and "..".
    if (!platform::removeFile(sessionPath)) {
        return CommandResult::failure(1, QStringLiteral("DELETE_FAILED"),
                                      QStringLiteral("Failed to remove session file: %1").arg(absolutePath));
    }
    data.insert(QStringLiteral("deleted"), true);
    data.insert(QStringLiteral("freed_bytes"), size);
    return CommandResult::success(data);
}

} // namespace

CommandDescriptor sessionDeleteCommand()
{
    const QJsonObject properties{
        {QStringLiteral("session_path"),
         stringProperty(QStringLiteral("Path to a .quorvelscan session file to delete."))},
        {QStringLiteral("dry_run"), booleanProperty(QStringLiteral("Preview deletion without removing the file."))},
        {QStringLiteral("yes"),
         booleanProperty(QStringLiteral("Explicit confirmation required for destructive delete."))},
    };

    CommandDescriptor descriptor;
    descriptor.name = QStringLiteral("session_delete");
    descriptor.summary =
        QStringLiteral("Delete a saved .quorvelscan session file (requires --yes; supports --dry-run).");
    descriptor.risk = CommandRisk::destructive;
    descriptor.inputSchema = objectSchema(properties, {QStringLiteral("session_path")}, false);
    // These four fields are present in both successful outcomes; would_delete and would_free_bytes
    // appear in a dry run only, so they are not listed.
    descriptor.outputSchema = typedOutputSchema({{QStringLiteral("dry_run"), QStringLiteral("boolean")},
                                                 {QStringLiteral("deleted"), QStringLiteral("boolean")},
                                                 {QStringLiteral("session_path"), QStringLiteral("string")},
                                                 {QStringLiteral("freed_bytes"), QStringLiteral("integer")}});
    descriptor.example = QJsonObject{{QStringLiteral("session_path"), QStringLiteral("/tmp/old.quorvelscan")},
                                     {QStringLiteral("dry_run"), true}};
    descriptor.handler = handleSessionDelete;
    return descriptor;
}

} // namespace qv::agent
