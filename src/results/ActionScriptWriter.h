#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/ResultVocabulary.h"
#include "results/ScriptQuoting.h"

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
/// their identity on disk and their place on their file system, which sees
/// bind mounts. The script prints each such skip when it runs.
///
/// At run time each deletion first proves on disk that nothing is lost: the
/// kept folder is still a folder and another one, neither lies inside the
/// other through links or mounts, and the kept folder holds every entry of
/// the deleted one at the same relative path with the same size. When
/// `analyzedWith` says that the analysis ignored hidden and system files,
/// the noise names that the scanner leaves out are left out of that last
/// test; without it every entry counts. A deletion that is not proved is
/// skipped with a message naming why and the first entries concerned. A
/// script that skipped anything, at writing or at run time, ends with the
/// count and exit status 1. Lines are joined with "\n", with no line feed
/// after the last one. `written` (may be null) gets what the script does.
QString buildActionScript(AnalysisMode mode, const QList<FolderMatch> &matches,
                          const QHash<QUuid, PlannedAction> &plannedActions, ScriptFormat format,
                          StagedTotals *written = nullptr, const AnalyzerSettings *analyzedWith = nullptr);

} // namespace qv
