#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/ResultVocabulary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace qv {

/// The reviewable cleanup script for the staged decisions: bash with rsync
/// for `bashRsync`, PowerShell with robocopy for any other format.
/// Synchronisations come first, deletions second. An action whose paths the
/// script could not name safely (empty, not absolute, the same folder twice,
/// one folder inside the other, or a name the format cannot spell) becomes a
/// comment line saying why it was skipped. Lines are joined with "\n", with
/// no line feed after the last one.
QString buildActionScript(AnalysisMode mode, const QList<FolderMatch> &matches,
                          const QHash<QUuid, PlannedAction> &plannedActions, ScriptFormat format);

/// What the decisions stage, counted whether or not the script can write
/// each action: one deletion per delete decision with the removed folder's
/// size, one synchronisation per sync decision.
struct StagedTotals {
    int deletions = 0;
    int synchronizations = 0;
    qint64 reclaimedBytes = 0;
};
StagedTotals countStagedActions(const QList<FolderMatch> &matches, const QHash<QUuid, PlannedAction> &plannedActions);

/// Puts a backslash before every backslash, double quote, dollar sign and
/// backtick, for the inside of a bash double-quoted string.
QString escapeForBashDoubleQuotes(QString text);

} // namespace qv
