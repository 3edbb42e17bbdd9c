#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QString>
#include <QStringList>

namespace qv {

/// A decision staged on one match. Held per match id; `noAction` means the
/// same as no entry.
enum class PlannedAction : int {
    noAction = 0,
    keepADeleteB = 1,
    keepBDeleteA = 2,
    syncAtoB = 3,
    syncBtoA = 4,
};

enum class AnalysisMode : int {
    dualVolume = 0,
    singleVolume = 1,
};

/// Any value other than `bashRsync` is treated as PowerShell.
enum class ScriptFormat : int {
    bashRsync = 0,
    powerShellRobocopy = 1,
};

/// The texts of every category, in the order of their values.
const QStringList &matchCategoryTexts();

// Texts are compared whole and case-sensitively. An out-of-range value
// writes the fallback text; an unknown text reads as the fallback value:
// category "diverged", scope "crossVolume", status "identical",
// action "noAction", mode "dualVolume".
QString matchCategoryToString(MatchCategory category);
MatchCategory matchCategoryFromString(const QString &text);
QString matchScopeToString(MatchScope scope);
MatchScope matchScopeFromString(const QString &text);
QString fileStatusToString(FileStatus status);
FileStatus fileStatusFromString(const QString &text);
QString plannedActionToString(PlannedAction action);
PlannedAction plannedActionFromString(const QString &text);
QString analysisModeToString(AnalysisMode mode);
AnalysisMode analysisModeFromString(const QString &text);

/// Display label of a category ("Exact Duplicate", "Drive B More
/// Up-to-Date", ...); single-volume mode says "Folder" in place of "Drive".
QString matchTypeLabel(MatchCategory category, AnalysisMode mode);

} // namespace qv
