#include "desktop/ui/ScriptedPlan.h"

#include "desktop/AnalyzerController.h"
#include "results/ActionScriptWriter.h"

namespace qv::ui {

ScriptedPlan scriptedPlan(const AnalyzerController &controller, ScriptFormat format)
{
    Q_UNUSED(format);
    QHash<QUuid, PlannedAction> decisions;
    int staged = 0;
    for (const FolderMatch &match : controller.matches()) {
        const int action = static_cast<int>(controller.plannedAction(match.id));
        if (action < static_cast<int>(PlannedAction::keepADeleteB)
            || action > static_cast<int>(PlannedAction::syncBtoA))
            continue;
        decisions.insert(match.id, static_cast<PlannedAction>(action));
        ++staged;
    }
    const StagedTotals totals = countStagedActions(controller.matches(), decisions);
    ScriptedPlan plan;
    plan.deletions = totals.deletions;
    plan.syncs = totals.synchronizations;
    plan.bytesToReclaim = totals.reclaimedBytes;
    plan.staged = staged;
    plan.skipped = staged - totals.deletions - totals.synchronizations;
    return plan;
}

} // namespace qv::ui
