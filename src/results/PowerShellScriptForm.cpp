/*
 * Builds the PowerShell lines of a cleanup script as text; nothing is run here. The caller puts
 * the pieces together in order: header first, then the phases with their commands, then the
 * ending. The deletion command calls a function that the header defines only when `deletes` is
 * set, and the skip counter that the header starts is read again in the ending. The methods hold
 * no state, so `countsSkips` has to be the same in both calls.
 */
#include "results/PowerShellScriptForm.h"

#include "results/ScriptProof.h"
#include "results/ScriptQuoting.h"

namespace qv {

QStringList PowerShellScriptForm::header(const QStringList &counts, bool countsSkips, bool deletes,
                                         bool ignoresNoise) const
{
    QStringList lines{ruleLine('='), QStringLiteral("# Quorvel Staged Actions Plan (PowerShell)")};
    lines << counts << ruleLine('=') << QString() << QStringLiteral("$ErrorActionPreference = 'Stop'");
    if (countsSkips)
        lines << QStringLiteral("$skipped = 0");
    // The proof defines Remove-QuorvelRedundant, which every line from deletionCommand calls, so
    // it has to stand before the actions.
    if (deletes)
        lines << powerShellProof(ignoresNoise);
    lines << QStringLiteral("Write-Host 'Starting execution of Quorvel staged actions...'") << QString();
    return lines;
}

QStringList PowerShellScriptForm::phaseHeading(const QString &title) const
{
    return {title};
}

QString PowerShellScriptForm::deletionCommand(const QString &removed, const QString &kept) const
{
    // Both paths go into one arg call, which fills the markers in a single pass, so a "%2" within
    // the first path stays as it is.
    return QStringLiteral("Remove-QuorvelRedundant '%1' '%2'").arg(powerShellPath(removed), powerShellPath(kept));
}

QStringList PowerShellScriptForm::syncCommands(const QString &from, const QString &to) const
{
    const QString source = powerShellPath(from);
    const QString target = powerShellPath(to);
    // 'Stop' does not react to the exit code of a program such as robocopy, hence the check of its
    // own. Robocopy reports success in codes below 8 (1 means files were copied), so 3 goes on and
    // 8 throws.
    return {QStringLiteral("Write-Host '--> Syncing: ") + source + QStringLiteral(" -> ") + target + QLatin1Char('\''),
            QStringLiteral("robocopy '") + source + QStringLiteral("' '") + target
                + QStringLiteral("' /E /XO /COPY:DAT /R:2 /W:2 /MT"),
            QStringLiteral("if ($LASTEXITCODE -ge 8) { throw \"Robocopy failed with code $LASTEXITCODE\" }")};
}

QStringList PowerShellScriptForm::skippedAtWriting(const QString &action, const QString &reason) const
{
    // The action stands between single quotes in the script, so its own quotes are escaped first.
    return {QStringLiteral("Write-Host '") + skippedAtWritingText(powerShellQuoted(action), reason) + QLatin1Char('\''),
            QStringLiteral("$skipped++")};
}

QStringList PowerShellScriptForm::ending(bool countsSkips) const
{
    QStringList lines;
    // The total stands in double quotes so that PowerShell puts in the value of $skipped at run
    // time. The exit comes before the success line, which a run with skips therefore does not
    // print.
    if (countsSkips) {
        lines << QStringLiteral("if ($skipped -gt 0) {")
              << QStringLiteral("    Write-Host \"") + skippedTotalText(QStringLiteral("$skipped")) + QLatin1Char('"')
              << QStringLiteral("    exit 1") << QStringLiteral("}");
    }
    lines << QStringLiteral("Write-Host 'All staged actions completed successfully!'");
    return lines;
}

} // namespace qv
