#include "cli/commands/CommandSupport.h"

#include "cli/Schemas.h"
#include "engine/platform/Platform.h"

namespace qv::agent {

QString absoluteDirectoryPath(const QString &text)
{
    return platform::absolutePath(text.isEmpty() ? QStringLiteral(".") : text);
}

CommandResult analysisFailure(const AnalysisRunResult &run, const QString &notFoundHint)
{
    if (run.failure == AnalysisFailure::rootNotFound)
        return CommandResult::failure(4, QStringLiteral("PATH_NOT_FOUND"), run.errorMessage, notFoundHint);
    return CommandResult::failure(1, QStringLiteral("SCAN_FAILED"), run.errorMessage);
}

QJsonObject typedOutputSchema(const QList<QPair<QString, QString>> &properties)
{
    QJsonObject schemaProperties;
    QStringList required;
    for (const auto &[name, type] : properties) {
        schemaProperties.insert(name, QJsonObject{{QStringLiteral("type"), type}});
        required.append(name);
    }
    return objectSchema(schemaProperties, required, true);
}

CommandResult paginationFailure(const PageRequest &page)
{
    return CommandResult::failure(2, QStringLiteral("INVALID_PAGINATION"), page.error,
                                  QStringLiteral("Use positive --limit and non-negative integer --cursor."));
}

std::optional<AnalysisSession> loadSessionArgument(const QString &sessionPath, bool withHints, CommandResult *failure)
{
    const platform::PathStatus info = platform::pathStatus(sessionPath);
    if (info.kind == platform::PathKind::missing) {
        *failure = CommandResult::failure(
            4, QStringLiteral("SESSION_NOT_FOUND"), QStringLiteral("Session file not found: %1").arg(sessionPath),
            withHints ? QStringLiteral("Pass a valid path to an existing .quorvelscan file.") : QString());
        return std::nullopt;
    }
    // A pipe or a device would hang the command. A folder, and a file
    // beyond the size of any session, are left to the loader, which names
    // the reason.
    QString error;
    std::optional<AnalysisSession> session;
    if (info.kind == platform::PathKind::other)
        error = platform::notRegularFileReason();
    else
        session = AnalysisSession::loadFromFile(sessionPath, &error);
    if (!session) {
        *failure = CommandResult::failure(
            2, QStringLiteral("INVALID_SESSION"), QStringLiteral("Could not parse session file: %1").arg(error),
            withHints ? QStringLiteral("Verify the file is a valid Quorvel JSON session.") : QString());
    }
    return session;
}

std::optional<AnalysisSession> loadSessionForExport(const QJsonObject &arguments, QString *outputPath,
                                                    CommandResult *failure)
{
    const QString sessionPath = arguments.value(QStringLiteral("session_path")).toString();
    *outputPath = platform::absolutePath(arguments.value(QStringLiteral("output_path")).toString());
    std::optional<AnalysisSession> session = loadSessionArgument(sessionPath, false, failure);
    if (!session)
        return session;
    // The system would write to the part before the NUL: another file.
    if (outputPath->contains(QChar(0))) {
        *failure = CommandResult::failure(
            2, QStringLiteral("UNSAFE_TARGET"),
            QStringLiteral("Refusing to write to a path holding a NUL character: %1").arg(*outputPath));
        return std::nullopt;
    }
    // Writing the report over its own session would lose the analysis.
    const QString target = platform::canonicalPath(*outputPath);
    if (!target.isEmpty() && target == platform::canonicalPath(sessionPath)) {
        *failure =
            CommandResult::failure(2, QStringLiteral("UNSAFE_TARGET"),
                                   QStringLiteral("Refusing to overwrite the session file: %1").arg(*outputPath));
        return std::nullopt;
    }
    return session;
}

CommandResult finishWrite(QJsonObject data, const QString &outputPath, const QByteArray &bytes, bool dryRun,
                          const QString &failurePrefix)
{
    if (dryRun) {
        data.insert(QStringLiteral("bytes_written"), 0);
        data.insert(QStringLiteral("would_write_bytes"), qint64(bytes.size()));
        return CommandResult::success(data);
    }
    const auto writeFailed = [&failurePrefix](const QString &reason) {
        return CommandResult::failure(1, QStringLiteral("WRITE_FAILED"), failurePrefix.arg(reason));
    };
    // Only a regular file is replaced (renaming over a device or a pipe
    // would take its name, as root even /dev/null's); a target refused
    // anyway gets no folder made for it.
    if (platform::pathStatus(outputPath).kind == platform::PathKind::other)
        return writeFailed(platform::notRegularFileReason());
    // A folder that cannot be made shows up as the write failure below.
    const QString absolute = platform::absolutePath(outputPath);
    const qsizetype cut = absolute.lastIndexOf(QLatin1Char('/'));
    if (cut > 0)
        platform::makeDirectories(absolute.left(cut));
    QString error;
    if (!platform::replaceFile(outputPath, bytes, &error))
        return writeFailed(error);
    data.insert(QStringLiteral("bytes_written"), qint64(bytes.size()));
    return CommandResult::success(data);
}

} // namespace qv::agent
