#include "cli/commands/Commands.h"

#include "cli/Schemas.h"

// Stand-ins for the built-in commands that do not exist yet, so that the
// front ends build and run. Each is removed when its real command lands.
namespace qv::agent {

namespace {

CommandDescriptor pendingCommand(const QString &name)
{
    CommandDescriptor descriptor;
    descriptor.name = name;
    descriptor.summary = QStringLiteral("Not available yet.");
    descriptor.inputSchema = objectSchema({}, {}, true);
    descriptor.outputSchema = objectSchema({}, {}, true);
    descriptor.handler = [name](const QJsonObject &, const ExecutionOptions &) {
        return CommandResult::failure(1, QStringLiteral("NOT_AVAILABLE"),
                                      QStringLiteral("Command '%1' is not available yet.").arg(name));
    };
    return descriptor;
}

} // namespace

CommandDescriptor scanSingleCommand() { return pendingCommand(QStringLiteral("scan_single")); }
CommandDescriptor scanCompareCommand() { return pendingCommand(QStringLiteral("scan_compare")); }

} // namespace qv::agent
