#pragma once

#include "cli/CommandTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace qv::agent {

/// The process-wide list of built-in commands and the one way to run them.
/// Filled once at construction; read-only afterwards.
class CommandRegistry {
public:
    /// Built, with the built-in commands, on first use.
    static CommandRegistry &instance();

    CommandRegistry(const CommandRegistry &) = delete;
    CommandRegistry &operator=(const CommandRegistry &) = delete;

    /// Exact, case-sensitive name match; null when there is none.
    const CommandDescriptor *find(const QString &name) const;
    /// In registration order.
    const QList<CommandDescriptor> &commands() const;

    /// [{"name", "summary", "risk"}] in registration order.
    QJsonArray listCommands() const;
    /// {"name", "summary", "risk", "input_schema", "output_schema",
    /// "example"}; empty for an unknown name.
    std::optional<QJsonObject> commandSchema(const QString &name) const;
    /// The self-description printed by `agent summary`.
    QJsonObject summaryDocument() const;

    /// Looks the command up, validates the arguments, merges true "dry_run" and
    /// "yes" arguments into the options, refuses a destructive command without
    /// confirmation, runs the handler and projects the requested fields of a
    /// successful result.
    CommandResult execute(const QString &name, const QJsonObject &arguments, const ExecutionOptions &options) const;

private:
    CommandRegistry();
    void registerDefaultCommands();

    QList<CommandDescriptor> m_commands;
};

} // namespace qv::agent
