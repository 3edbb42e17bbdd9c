/*
 * Spells the parts of a cleanup script in bash. The parts work together through the shell variable
 * "skipped": header() sets it, skippedAtWriting() adds to it and ending() tests it. The same
 * countsSkips must therefore go to header() and ending().
 */
#include "results/BashScriptForm.h"

#include "results/ScriptProof.h"
#include "results/ScriptQuoting.h"

namespace qv {

QStringList BashScriptForm::header(const QStringList &counts, bool countsSkips, bool deletes, bool ignoresNoise) const
{
    QStringList lines{QStringLiteral("#!/usr/bin/env bash"), ruleLine('='),
                      QStringLiteral("# Quorvel Staged Actions Plan")};
    // With these options a failing rsync ends the script before any later deletion, and reading an
    // unset variable is an error, so "skipped" must be set before it is used.
    lines << counts << ruleLine('=') << QString() << QStringLiteral("set -euo pipefail");
    if (countsSkips)
        lines << QStringLiteral("skipped=0");
    lines << QString();
    if (deletes)
        lines << bashProof(ignoresNoise);
    lines << QStringLiteral("echo \"Starting execution of Quorvel staged actions...\"") << QString();
    return lines;
}

QStringList BashScriptForm::phaseHeading(const QString &title) const
{
    return {ruleLine('-'), title, ruleLine('-')};
}

QString BashScriptForm::deletionCommand(const QString &removed, const QString &kept) const
{
    // The order matters: the folder to remove comes first, the kept one second.
    return QStringLiteral("delete_redundant ") + bashWord(removed) + QLatin1Char(' ') + bashWord(kept);
}

QStringList BashScriptForm::syncCommands(const QString &from, const QString &to) const
{
    // The slash after the source makes rsync copy what the folder holds: "/a/Photos/" fills
    // "/b/Photos/", where "/a/Photos" would make "/b/Photos/Photos".
    return {QStringLiteral("echo \"--> Syncing: ") + bashInQuotes(from) + QStringLiteral(" -> ") + bashInQuotes(to)
                + QLatin1Char('"'),
            QStringLiteral("rsync -avh --update ") + bashWord(from + QLatin1Char('/')) + QLatin1Char(' ')
                + bashWord(to + QLatin1Char('/'))};
}

QStringList BashScriptForm::skippedAtWriting(const QString &action, const QString &reason) const
{
    // An assignment ends with status 0, whereas ((skipped++)) on a count of 0 would give 1 and
    // stop the script.
    return {QStringLiteral("echo \"") + skippedAtWritingText(bashInQuotes(action), reason) + QLatin1Char('"'),
            QStringLiteral("skipped=$((skipped + 1))")};
}

QStringList BashScriptForm::ending(bool countsSkips) const
{
    QStringList lines;
    if (countsSkips) {
        lines << QStringLiteral("if [ \"$skipped\" -gt 0 ]; then")
              << QStringLiteral("    echo \"") + skippedTotalText(QStringLiteral("$skipped")) + QLatin1Char('"')
              << QStringLiteral("    exit 1") << QStringLiteral("fi");
    }
    lines << QStringLiteral("echo \"All staged actions completed successfully!\"");
    return lines;
}

} // namespace qv
