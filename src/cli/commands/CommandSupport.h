#pragma once

#include "cli/AgentJson.h"
#include "cli/CommandTypes.h"
#include "engine/AnalysisRun.h"
#include "results/AnalysisSession.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Pieces shared by the built-in commands.
namespace qv::agent {

/// The cleaned absolute form of a directory argument ('/' separators, no "."
/// or ".." parts); a relative text is resolved against the current directory
/// (its name kept byte for byte) and an empty text is the current directory.
QString absoluteDirectoryPath(const QString &text);

/// The failure of a scan command's run: "PATH_NOT_FOUND" with
/// `notFoundHint` for a root that is not a directory, else "SCAN_FAILED".
CommandResult analysisFailure(const AnalysisRunResult &run, const QString &notFoundHint);

/// The output schema of a writing command: one {"type": ...} property per
/// (name, type) pair, all required in the order given, further members
/// allowed (the dry-run keys).
QJsonObject typedOutputSchema(const QList<QPair<QString, QString>> &properties);

/// The "INVALID_PAGINATION" failure of a request whose `ok` is false.
CommandResult paginationFailure(const PageRequest &page);

/// Loads the session at `sessionPath` (used as passed). On failure `failure`
/// gets "SESSION_NOT_FOUND" or "INVALID_SESSION" (also for a pipe, a device
/// or a file over AnalysisSession::maxFileBytes, which are never read);
/// `withHints` adds the hints that `session_inspect` gives.
std::optional<AnalysisSession> loadSessionArgument(const QString &sessionPath, bool withHints, CommandResult *failure);

/// The start of a command that writes a file from a session: reads
/// "session_path" (used as passed) and "output_path" (made absolute into
/// `outputPath`), loads the session, and refuses with "UNSAFE_TARGET" an
/// output that is the session file itself, under any spelling or through a
/// symbolic link, and an output path holding NUL, which would name another
/// file. On failure `failure` gets the result to return.
std::optional<AnalysisSession> loadSessionForExport(const QJsonObject &arguments, QString *outputPath,
                                                    CommandResult *failure);

/// Ends a writing command: a dry run reports "would_write_bytes" and writes
/// nothing; otherwise the bytes replace `outputPath` whole or not at all
/// (platform::replaceFile), missing parent folders made first, and are
/// counted in "bytes_written". A device, pipe or socket at `outputPath` is
/// refused. A failed write gives "WRITE_FAILED" with `failurePrefix` before
/// the reason, and an earlier file at `outputPath` is left as it was.
CommandResult finishWrite(QJsonObject data, const QString &outputPath, const QByteArray &bytes, bool dryRun,
                          const QString &failurePrefix);

} // namespace qv::agent
