/*
 * Works out what a cleanup script would do by running the script writer and copying the totals it
 * reports, either through the controller or from plain copies of its data. Both ways end in
 * `planOf`, so they count alike.
 */
#include "desktop/ui/ScriptedPlan.h"

#include "desktop/AnalyzerController.h"
#include "results/ActionScriptWriter.h"

namespace qv::ui {

namespace {

ScriptedPlan planOf(const StagedTotals &totals)
{
    ScriptedPlan plan;
    plan.deletions = totals.deletions;
    plan.syncs = totals.synchronizations;
    plan.bytesToReclaim = totals.reclaimedBytes;
    plan.skipped = totals.skippedActions;
    // Skipped decisions count as staged too: 3 deletions, 2 syncs and 1 skipped give 6.
    plan.staged = totals.deletions + totals.synchronizations + totals.skippedActions;
    return plan;
}

} // namespace

ScriptedPlan scriptedPlan(const AnalyzerController &controller, ScriptFormat format, QString *script)
{
    StagedTotals totals;
    QString text = controller.actionScript(int(format), &totals);
    if (script)
        *script = std::move(text);
    return planOf(totals);
}

ScriptedPlan scriptedPlanOf(AnalysisMode mode, const QList<FolderMatch> &matches,
                            const QHash<QUuid, int> &plannedActions, ScriptFormat format)
{
    // The writer takes enum values, while the staged actions arrive as ints.
    QHash<QUuid, PlannedAction> actions;
    actions.reserve(plannedActions.size());
    for (auto it = plannedActions.cbegin(); it != plannedActions.cend(); ++it)
        actions.insert(it.key(), static_cast<PlannedAction>(it.value()));
    StagedTotals totals;
    // Only the totals are wanted; the script text is dropped.
    buildActionScript(mode, matches, actions, format, &totals);
    return planOf(totals);
}

} // namespace qv::ui
