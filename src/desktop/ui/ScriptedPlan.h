#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/ResultVocabulary.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

/// What the cleanup script of one format performs for the decisions staged
/// in the controller, counted as the script's own header counts them, so
/// that a summary shown with or before a script never disagrees with it.
struct ScriptedPlan {
    int deletions = 0;
    int syncs = 0;
    qint64 bytesToReclaim = 0;
    /// Decisions the script leaves out (as comments saying why).
    int skipped = 0;
    /// Decisions staged on matches of the analysis, written or skipped.
    int staged = 0;
};

/// `script` (may be null) gets the script whose counts these are.
ScriptedPlan scriptedPlan(const AnalyzerController &controller, ScriptFormat format, QString *script = nullptr);

/// The same from copies of what the controller holds (its mode, matches and
/// staged actions), so that it can run on any thread.
ScriptedPlan scriptedPlanOf(AnalysisMode mode, const QList<FolderMatch> &matches,
                            const QHash<QUuid, int> &plannedActions, ScriptFormat format);

} // namespace qv::ui
