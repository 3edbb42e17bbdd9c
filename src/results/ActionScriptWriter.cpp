/*
 * Turns the staged decisions into the text of one cleanup script. A single pass over the matches
 * settles whether a staged action becomes commands or a skip, and gathers lines and totals in a
 * ScriptParts. The header is made only after that pass, because its counts and its helper code
 * depend on the totals. ScriptForm supplies the wording for the chosen shell, while pairSkipReason
 * and WrittenDeletions judge the locations that one FolderLocator finds for the whole script.
 */
#include "results/ActionScriptWriter.h"

#include "engine/platform/Platform.h"
#include "engine/types/ByteSums.h"
#include "results/FolderLocator.h"
#include "results/ScriptForm.h"
#include "results/ScriptSafetyChecks.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace qv {

namespace {

// Two lists filled side by side, so that matches may come in any mix while the synchronisations
// still all stand before the deletions in the script.
struct ScriptParts {
    QStringList syncLines;
    QStringList deletionLines;
    StagedTotals totals;
};

// The full stop is added here, so a reason is passed without one.
QString skippedComment(const QString &reason)
{
    return QStringLiteral("# Skipped: %1.").arg(reason);
}

/// Writes a deletion whose paths are known to be safe now; the proof of the
/// header decides at run time.
void addDeletion(ScriptParts &parts, const FolderNode &removed, const FolderNode &kept, const ScriptForm &form)
{
    parts.deletionLines << form.deletionCommand(removed.path, kept.path) << QString();
    ++parts.totals.deletions;
    parts.totals.reclaimedBytes = addBytes(parts.totals.reclaimedBytes, removed.totalByteSize);
}

// Like addDeletion, this expects the action's heading line to be in the list already; the empty
// string at the end becomes a blank line when the lines are joined.
void addSync(ScriptParts &parts, const FolderNode &from, const FolderNode &to, const ScriptForm &form)
{
    parts.syncLines << form.syncCommands(from.path, to.path) << QString();
    ++parts.totals.synchronizations;
}

/// An action left out while writing, said again when the script runs, where
/// it counts as skipped. `action` is the start of its comment line.
void addSkipped(ScriptParts &parts, QStringList &lines, const QString &action, const QString &reason,
                const ScriptForm &form)
{
    // The caller has written the heading, so a skipped action shows its heading, then the reason,
    // then the commands that report it. Its bytes are not added to the reclaimed total.
    lines << skippedComment(reason) << form.skippedAtWriting(action, reason) << QString();
    ++parts.totals.skippedActions;
}

} // namespace

QString buildActionScript(AnalysisMode mode, const QList<FolderMatch> &matches,
                          const QHash<QUuid, PlannedAction> &plannedActions, ScriptFormat format, StagedTotals *written,
                          const AnalyzerSettings *analyzedWith)
{
    // Paths of any format other than bashRsync are located by the Windows rules.
    const bool bash = format == ScriptFormat::bashRsync;
    const ScriptForm &form = scriptFormFor(format);
    ScriptParts parts;
    WrittenDeletions deletions;
    FolderLocator locator(bash);
    for (const FolderMatch &match : matches) {
        // A match without an entry counts as noAction and leaves no trace in the script or its
        // totals.
        const PlannedAction action = plannedActions.value(match.id, PlannedAction::noAction);
        if (action == PlannedAction::noAction)
            continue;
        const FolderNode &a = match.folderA;
        const FolderNode &b = match.folderB;
        const FolderLocation atA = locator.locate(a.path);
        const FolderLocation atB = locator.locate(b.path);
        // This reason rests on the pair alone and holds for both kinds of action; a deletion is
        // also tested against earlier deletions below.
        std::optional<QString> reason = pairSkipReason(a, b, atA, atB, bash);
        switch (action) {
        case PlannedAction::keepADeleteB:
        case PlannedAction::keepBDeleteA: {
            const bool keepA = action == PlannedAction::keepADeleteB;
            const FolderNode &removed = keepA ? b : a;
            const FolderNode &kept = keepA ? a : b;
            // The same text serves the heading and, for a skipped action, the message printed at
            // run time, so the folder name goes through commentName first.
            const QString what = (keepA ? QStringLiteral("Keep A, Delete redundant B: ")
                                        : QStringLiteral("Keep B, Delete redundant A: "))
                                 + commentName(removed.name);
            parts.deletionLines << QStringLiteral("# %1 (reclaims %2)").arg(what, removed.formattedTotalSize());
            const FolderLocation &removedAt = keepA ? atB : atA;
            const FolderLocation &keptAt = keepA ? atA : atB;
            const QLatin1String removedSide(keepA ? "B" : "A");
            const QLatin1String keptSide(keepA ? "A" : "B");
            // Asked only when the pair itself gave no reason, so the first reason found is the one
            // reported.
            if (!reason)
                reason = deletions.conflict(removedAt, removedSide, keptAt, keptSide);
            if (reason) {
                addSkipped(parts, parts.deletionLines, what, *reason, form);
            } else {
                addDeletion(parts, removed, kept, form);
                // Only a deletion written as commands is recorded: a skipped one removes nothing
                // and must not block later ones. The order of the matches therefore decides. After
                // "keep X, delete Y", a later "keep Y, delete X" is skipped.
                deletions.add(removedAt, keptAt);
            }
            break;
        }
        case PlannedAction::syncAtoB:
        case PlannedAction::syncBtoA: {
            const bool fromA = action == PlannedAction::syncAtoB;
            const FolderNode &from = fromA ? a : b;
            const FolderNode &to = fromA ? b : a;
            const QString what = (fromA ? QStringLiteral("Update B from A: ") : QStringLiteral("Update A from B: "))
                                 + commentName(from.name);
            // The count is of files that only the source side has, so it changes sides with the
            // direction.
            parts.syncLines << QStringLiteral("# %1 (%2 unique files)")
                                   .arg(what,
                                        QString::number(fromA ? match.onlyInAFilesCount : match.onlyInBFilesCount));
            if (reason)
                addSkipped(parts, parts.syncLines, what, *reason, form);
            else
                addSync(parts, from, to, form);
            break;
        }
        case PlannedAction::noAction:
            break;
        }
    }

    // The header counts what the script will do, and what it leaves out.
    const StagedTotals &totals = parts.totals;
    const bool deletes = totals.deletions > 0;
    // A deletion can still fail its proof at run time, so one deletion is enough to need the
    // counter. A script of three synchronisations with nothing skipped gets neither the counter
    // nor the test at its end.
    const bool countsSkips = deletes || totals.skippedActions > 0;
    // Without settings this is false, and the proof then counts every entry.
    const bool ignoresNoise = analyzedWith && analyzedWith->ignoreHiddenAndSystemFiles;
    const QString generated = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString modeText = mode == AnalysisMode::singleVolume ? QStringLiteral("Single Volume Duplicate Cleanup")
                                                                : QStringLiteral("Dual Drive Synchronization");
    QStringList counts = {
        QStringLiteral("# Generated on: %1").arg(generated),
        QStringLiteral("# Mode: %1").arg(modeText),
        QStringLiteral("# Staged Deletions: %1").arg(totals.deletions),
        QStringLiteral("# Staged Synchronizations: %1").arg(totals.synchronizations),
        QStringLiteral("# Estimated Space Reclaimed: %1").arg(platform::formatByteSize(totals.reclaimedBytes)),
    };
    if (totals.skippedActions > 0)
        counts << QStringLiteral("# Skipped at Writing: %1").arg(totals.skippedActions);

    QStringList lines = form.header(counts, countsSkips, deletes, ignoresNoise);
    // Tested on the lines, not on the totals: a phase whose actions were all skipped still gets
    // its heading and its messages.
    if (!parts.syncLines.isEmpty())
        lines << form.phaseHeading(QStringLiteral("# PHASE 1: SYNCHRONIZATION OPERATIONS")) << parts.syncLines;
    if (!parts.deletionLines.isEmpty())
        lines << form.phaseHeading(QStringLiteral("# PHASE 2: REDUNDANT CLEANUP OPERATIONS")) << parts.deletionLines;
    // An action skipped, at writing or at run time, must not end in a report
    // of success.
    lines << form.ending(countsSkips);
    if (written)
        *written = totals;
    return lines.join(QLatin1Char('\n'));
}

} // namespace qv
