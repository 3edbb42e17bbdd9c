/*
 * Holds the built-in commands and runs them for both the command line and the MCP server, so
 * lookup, validation, confirmation and projection follow the same rules for both. The list is
 * filled in the constructor and only read afterwards, which keeps the pointers handed out by find
 * valid. The listing and schema methods read the same descriptors that execute uses.
 */
#include "cli/CommandRegistry.h"

#include "cli/AgentJson.h"
#include "cli/Schemas.h"
#include "cli/commands/Commands.h"

namespace qv::agent {

// A function-local static is built on the first call, and C++ guarantees that this happens once
// even if several threads call at the same time.
CommandRegistry &CommandRegistry::instance()
{
    static CommandRegistry registry;
    return registry;
}

CommandRegistry::CommandRegistry()
{
    registerDefaultCommands();
}

void CommandRegistry::registerDefaultCommands()
{
    // A command becomes visible to the listings, to execute and to the MCP tool list by being
    // added here.
    m_commands = {
        scanSingleCommand(),   scanCompareCommand(), sessionInspectCommand(),
        reportExportCommand(), planScriptCommand(),  sessionDeleteCommand(),
    };
}

// Scans the list in order, so of two equal names the first would win. The loop variable must stay
// a reference: the address of a copy would dangle after the return.
const CommandDescriptor *CommandRegistry::find(const QString &name) const
{
    for (const CommandDescriptor &descriptor : m_commands) {
        if (descriptor.name == name)
            return &descriptor;
    }
    return nullptr;
}

const QList<CommandDescriptor> &CommandRegistry::commands() const
{
    return m_commands;
}

QJsonArray CommandRegistry::listCommands() const
{
    QJsonArray list;
    for (const CommandDescriptor &descriptor : m_commands) {
        list.append(QJsonObject{{QStringLiteral("name"), descriptor.name},
                                {QStringLiteral("summary"), descriptor.summary},
                                {QStringLiteral("risk"), riskName(descriptor.risk)}});
    }
    return list;
}

std::optional<QJsonObject> CommandRegistry::commandSchema(const QString &name) const
{
    const CommandDescriptor *descriptor = find(name);
    if (!descriptor)
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("name"), descriptor->name},
        {QStringLiteral("summary"), descriptor->summary},
        {QStringLiteral("risk"), riskName(descriptor->risk)},
        {QStringLiteral("input_schema"), descriptor->inputSchema},
        {QStringLiteral("output_schema"), descriptor->outputSchema},
        {QStringLiteral("example"), descriptor->example},
    };
}

QJsonObject CommandRegistry::summaryDocument() const
{
    QJsonArray names;
    for (const CommandDescriptor &descriptor : m_commands)
        names.append(descriptor.name);
    return QJsonObject{
        {QStringLiteral("name"), QStringLiteral("quorvel")},
        {QStringLiteral("version"), QStringLiteral(QV_VERSION)},
        {QStringLiteral("agent_api_version"), QStringLiteral("1")},
        {QStringLiteral("purpose"),
         QStringLiteral("Compare backup folders and external drives to find duplicate directory "
                        "trees, supersets, and diverged folders.")},
        {QStringLiteral("commands"), names},
        {QStringLiteral("docs"), QStringLiteral("quorvel-cli agent list | schema <cmd> | run <cmd> --json '{}'")},
    };
}

CommandResult CommandRegistry::execute(const QString &name, const QJsonObject &arguments,
                                       const ExecutionOptions &options) const
{
    const CommandDescriptor *descriptor = find(name);
    if (!descriptor) {
        return CommandResult::failure(4, QStringLiteral("COMMAND_NOT_FOUND"),
                                      QStringLiteral("Unknown command '%1'.").arg(name),
                                      QStringLiteral("Run 'quorvel-cli agent list' to see available commands."));
    }

    // An empty text means the arguments are valid. This runs before any argument is read, so the
    // steps below and the handler see only arguments that passed the schema.
    const QString problem = validateArguments(descriptor->inputSchema, arguments);
    if (!problem.isEmpty()) {
        return CommandResult::failure(
            2, QStringLiteral("INVALID_ARGUMENTS"), problem,
            QStringLiteral("Run 'quorvel-cli agent schema %1' to inspect required arguments.").arg(name));
    }

    // Arguments can only switch confirmation on: "yes": false never cancels --yes.
    ExecutionOptions merged = options;
    // Only the JSON boolean true matches; the string "true", the number 1 and a missing member do
    // not.
    if (arguments.value(QLatin1String("dry_run")) == QJsonValue(true))
        merged.dryRun = true;
    if (arguments.value(QLatin1String("yes")) == QJsonValue(true))
        merged.yes = true;

    // The last gate before the handler. A dry run passes it without confirmation, so the handler
    // of a destructive command must itself honour dryRun. Commands with risk write are not stopped
    // here.
    if (descriptor->risk == CommandRisk::destructive && !merged.dryRun && !merged.yes) {
        return CommandResult::failure(
            5, QStringLiteral("CONFIRMATION_REQUIRED"),
            QStringLiteral("Command '%1' is destructive and requires explicit confirmation.").arg(name),
            QStringLiteral("Re-run with --yes (or \"yes\":true) to confirm, or pass --dry-run to "
                           "preview."));
    }

    CommandResult result = descriptor->handler(arguments, merged);
    // A failure has no data to reduce, and its envelope must keep its code and message whatever
    // fields were asked for.
    if (result.ok && !merged.fields.isEmpty())
        result.data = projectFields(result.data, merged.fields);
    return result;
}

} // namespace qv::agent
