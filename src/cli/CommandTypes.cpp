/*
 * Gives command results their common shape: the factories set ok, exit code and either data or
 * error together, and toJson then picks the form by ok alone.
 */
#include "cli/CommandTypes.h"

namespace qv::agent {

// There is no default label, so a compiler that checks enum switches can point out a new
// enumerator that has no case here.
QString riskName(CommandRisk risk)
{
    switch (risk) {
    case CommandRisk::write:
        return QStringLiteral("write");
    case CommandRisk::destructive:
        return QStringLiteral("destructive");
    case CommandRisk::read:
        break;
    }
    return QStringLiteral("read");
}

QJsonObject CommandError::toJson() const
{
    QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    if (!hint.isEmpty())
        error.insert(QStringLiteral("hint"), hint);
    return QJsonObject{{QStringLiteral("error"), error}};
}

CommandResult CommandResult::success(const QJsonObject &data)
{
    CommandResult result;
    result.ok = true;
    result.exitCode = 0;
    result.data = data;
    return result;
}

CommandResult CommandResult::failure(int exitCode, const QString &code, const QString &message, const QString &hint)
{
    CommandResult result;
    result.ok = false;
    result.exitCode = exitCode;
    result.error = CommandError{code, message, hint};
    return result;
}

QJsonObject CommandResult::toJson() const
{
    return ok ? data : error.toJson();
}

} // namespace qv::agent
