#pragma once

#include "results/ScriptForm.h"

namespace qv {

/// The PowerShell form of a cleanup script, with robocopy. It takes Windows
/// drive and UNC paths as well as paths that begin with "/".
class PowerShellScriptForm final : public ScriptForm {
public:
    QStringList header(const QStringList &counts, bool countsSkips, bool deletes, bool ignoresNoise) const override;
    QStringList phaseHeading(const QString &title) const override;
    QString deletionCommand(const QString &removed, const QString &kept) const override;
    QStringList syncCommands(const QString &from, const QString &to) const override;
    QStringList skippedAtWriting(const QString &action, const QString &reason) const override;
    QStringList ending(bool countsSkips) const override;
};

} // namespace qv
