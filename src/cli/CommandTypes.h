#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::agent {

enum class CommandRisk : int {
    read = 0,
    write = 1,
    destructive = 2,
};

/// "read", "write" or "destructive"; any other value reads as "read".
QString riskName(CommandRisk risk);

struct ExecutionOptions {
    bool dryRun = false;
    bool yes = false;
    QStringList fields;
    /// -1: not given.
    int limit = -1;
    /// Empty: not given.
    QString cursor;
    /// Human-readable progress lines; may be empty.
    std::function<void(const QString &)> log;
};

struct CommandError {
    QString code;
    QString message;
    QString hint;

    /// {"error": {"code", "message", "hint" only when not empty}}.
    QJsonObject toJson() const;
};

/// Built only through the two factories, so `ok` always agrees with
/// `exitCode`, `data` and `error`.
struct CommandResult {
    bool ok = false;
    int exitCode = 0;
    QJsonObject data;
    CommandError error;

    static CommandResult success(const QJsonObject &data);
    static CommandResult failure(int exitCode, const QString &code, const QString &message,
                                 const QString &hint = QString());

    /// The data object itself on success, the error envelope on failure.
    QJsonObject toJson() const;
};

using CommandHandler = std::function<CommandResult(const QJsonObject &arguments, const ExecutionOptions &options)>;

struct CommandDescriptor {
    QString name;
    QString summary;
    CommandRisk risk = CommandRisk::read;
    QJsonObject inputSchema;
    QJsonObject outputSchema;
    QJsonObject example;
    CommandHandler handler;
};

} // namespace qv::agent
