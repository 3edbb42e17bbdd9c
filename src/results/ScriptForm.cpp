/*
 * Chooses the script form for a format and holds the wording that both forms share, so that their
 * messages stay alike.
 */
#include "results/ScriptForm.h"

#include "results/BashScriptForm.h"
#include "results/PowerShellScriptForm.h"

namespace qv {

const ScriptForm &scriptFormFor(ScriptFormat format)
{
    // The forms carry no data, so one constant object of each serves all callers and outlives
    // them.
    static const BashScriptForm bash;
    static const PowerShellScriptForm powerShell;
    if (format == ScriptFormat::bashRsync)
        return bash;
    return powerShell;
}

QString ruleLine(char c)
{
    return QStringLiteral("# ") + QString(78, QLatin1Char(c));
}

QString skippedAtWritingText(const QString &action, const QString &reason)
{
    // Filled in one pass, so a "%2" within the action's text is not taken for a marker.
    return QStringLiteral("--> Skipped at writing: %1 (%2)").arg(action, reason);
}

QString skippedTotalText(const QString &count)
{
    return QStringLiteral("Skipped %1 staged action(s); see the messages above.").arg(count);
}

} // namespace qv
