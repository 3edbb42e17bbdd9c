#pragma once

#include "results/ResultVocabulary.h"

#include <QString>
#include <QStringList>

namespace qv {

/// The lines in which the two forms of a cleanup script differ. The writer
/// chooses the actions, their order, their comment lines and the counts.
class ScriptForm {
public:
    virtual ~ScriptForm() = default;

    /// From the first line to the start of the actions: the title, `counts`
    /// (comment lines) between rules, the shell's settings, a skip counter
    /// when `countsSkips`, and the proof before deletions when `deletes`.
    virtual QStringList header(const QStringList &counts, bool countsSkips, bool deletes, bool ignoresNoise) const = 0;
    /// The lines that open a phase; `title` is a comment line.
    virtual QStringList phaseHeading(const QString &title) const = 0;
    /// Deletes the folder `removed` when the proof shows that `kept` holds it.
    virtual QString deletionCommand(const QString &removed, const QString &kept) const = 0;
    /// Brings the folder `to` up to date from the folder `from`.
    virtual QStringList syncCommands(const QString &from, const QString &to) const = 0;
    /// Says, when the script runs, that `action` was left out while writing
    /// for `reason`, and counts it as skipped.
    virtual QStringList skippedAtWriting(const QString &action, const QString &reason) const = 0;
    /// The last lines: with `countsSkips`, an exit with status 1 when
    /// anything was skipped; then the report of success.
    virtual QStringList ending(bool countsSkips) const = 0;
};

/// The form for `format`: bash for `bashRsync`, PowerShell for any other.
const ScriptForm &scriptFormFor(ScriptFormat format);

/// A comment line of 78 `c`, which sets off the parts of a script.
QString ruleLine(char c);

/// What both forms print for an action left out while writing.
QString skippedAtWritingText(const QString &action, const QString &reason);

/// What both forms print at their end when `count` actions were skipped.
QString skippedTotalText(const QString &count);

} // namespace qv
