#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/ResultVocabulary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace qv {

/// What a cleanup script does: the actions written as commands (a deletion
/// with the removed folder's size, summed without overflow), and the staged
/// actions written as "# Skipped" comments instead.
struct StagedTotals {
    int deletions = 0;
    int synchronizations = 0;
    qint64 reclaimedBytes = 0;
    int skippedActions = 0;
};

/// The reviewable cleanup script for the staged decisions: bash with rsync
/// for `bashRsync`, PowerShell with robocopy for any other format.
/// Synchronisations come first, deletions second. An action is written as a
/// comment saying why it was skipped instead of as commands when the script
/// could not name its paths safely (empty, holding NUL, not absolute, the
/// same folder twice, one folder inside the other, or a name the format
/// cannot spell), and a deletion also when it would delete a folder that an
/// earlier deletion keeps or keep one that an earlier deletion deletes.
/// Folders that exist while the script is written are also compared by
/// their identity on disk. At run time each deletion first checks that its
/// kept folder is still a folder and not the one to delete, and skips it
/// otherwise; the script then ends with the count of skipped deletions and
/// exit status 1. Lines are joined with "\n", with no line feed after the
/// last one. `written` (may be null) gets what the script does.
QString buildActionScript(AnalysisMode mode, const QList<FolderMatch> &matches,
                          const QHash<QUuid, PlannedAction> &plannedActions, ScriptFormat format,
                          StagedTotals *written = nullptr);

/// Puts a backslash before every backslash, double quote, dollar sign and
/// backtick, for the inside of a bash double-quoted string.
QString escapeForBashDoubleQuotes(QString text);

} // namespace qv
