#include "desktop/ui/ScriptedPlan.h"

#include "desktop/AnalyzerController.h"
#include "results/ActionScriptWriter.h"

namespace qv::ui {

ScriptedPlan scriptedPlan(const AnalyzerController &controller, ScriptFormat format, QString *script)
{
    StagedTotals totals;
    QString text = controller.actionScript(int(format), &totals);
    if (script)
        *script = std::move(text);
    ScriptedPlan plan;
    plan.deletions = totals.deletions;
    plan.syncs = totals.synchronizations;
    plan.bytesToReclaim = totals.reclaimedBytes;
    plan.skipped = totals.skippedActions;
    plan.staged = totals.deletions + totals.synchronizations + totals.skippedActions;
    return plan;
}

} // namespace qv::ui
