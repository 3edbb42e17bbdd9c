#include "desktop/ui/ScriptedPlan.h"

#include "desktop/AnalyzerController.h"
#include "results/ActionScriptWriter.h"

namespace qv::ui {

ScriptedPlan scriptedPlan(const AnalyzerController &controller, ScriptFormat format)
{
    StagedTotals totals;
    controller.actionScript(int(format), &totals);
    ScriptedPlan plan;
    plan.deletions = totals.deletions;
    plan.syncs = totals.synchronizations;
    plan.bytesToReclaim = totals.reclaimedBytes;
    plan.skipped = totals.skippedActions;
    plan.staged = totals.deletions + totals.synchronizations + totals.skippedActions;
    return plan;
}

} // namespace qv::ui
