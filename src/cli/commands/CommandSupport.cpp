#include "cli/commands/CommandSupport.h"

#include "cli/Schemas.h"
#include "engine/platform/Platform.h"
#include "results/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace qv::agent {

namespace {

constexpr qint64 maxSessionFileBytes = qint64(1) << 30;

} // namespace

QString absoluteDirectoryPath(const QString &text)
{
    return QDir(text).absolutePath();
}

bool canListDirectory(const QString &path)
{
    // Stop the listing at its first entry: only whether it opens matters.
    std::atomic<bool> stop{false};
    bool sawEntry = false;
    const bool listed = platform::enumerateDirectory(path, false, stop, [&](platform::RawDirEntry &&) {
        sawEntry = true;
        stop = true;
    });
    return listed || sawEntry;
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

std::optional<AnalysisSession> loadSessionArgument(const QString &sessionPath, bool withHints,
                                                   CommandResult *failure)
{
    const QFileInfo info(sessionPath);
    if (!info.exists()) {
        *failure = CommandResult::failure(
            4, QStringLiteral("SESSION_NOT_FOUND"), QStringLiteral("Session file not found: %1").arg(sessionPath),
            withHints ? QStringLiteral("Pass a valid path to an existing .quorvelscan file.") : QString());
        return std::nullopt;
    }
    // The loader reads the whole file into memory: a pipe or a device would
    // hang the command and a file far beyond any session would exhaust memory.
    // A folder is left to the loader, which names the reason.
    QString error;
    std::optional<AnalysisSession> session;
    if (!info.isDir() && !info.isFile())
        error = QStringLiteral("Not a regular file.");
    else if (info.isFile() && info.size() > maxSessionFileBytes)
        error = QStringLiteral("File too large for a session (%1 bytes).").arg(info.size());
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
    *outputPath = QFileInfo(arguments.value(QStringLiteral("output_path")).toString()).absoluteFilePath();
    std::optional<AnalysisSession> session = loadSessionArgument(sessionPath, false, failure);
    if (!session)
        return session;
    // Writing the report over its own session would lose the analysis.
    const QString target = platform::canonicalPath(*outputPath);
    if (!target.isEmpty() && target == platform::canonicalPath(sessionPath)) {
        *failure = CommandResult::failure(
            2, QStringLiteral("UNSAFE_TARGET"), QStringLiteral("Refusing to overwrite the session file: %1").arg(*outputPath));
        return std::nullopt;
    }
    return session;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // The save file would rename its temporary file over a device or a pipe
    // (as root even over /dev/null); only regular files are replaced.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile() && !existing.isDir()) {
        if (error)
            *error = QStringLiteral("Not a regular file.");
        return false;
    }

    // A folder that cannot be made shows up as the open failure below.
    const QString folder = existing.absolutePath();
    if (!folder.isEmpty())
        QDir().mkpath(folder);

    return saveFileAtomically(path, bytes, error);
}

CommandResult finishWrite(QJsonObject data, const QString &outputPath, const QByteArray &bytes,
                          bool dryRun, const QString &failurePrefix)
{
    if (dryRun) {
        data.insert(QStringLiteral("bytes_written"), 0);
        data.insert(QStringLiteral("would_write_bytes"), qint64(bytes.size()));
        return CommandResult::success(data);
    }
    QString error;
    if (!writeFileAtomically(outputPath, bytes, &error))
        return CommandResult::failure(1, QStringLiteral("WRITE_FAILED"), failurePrefix.arg(error));
    data.insert(QStringLiteral("bytes_written"), qint64(bytes.size()));
    return CommandResult::success(data);
}

} // namespace qv::agent
