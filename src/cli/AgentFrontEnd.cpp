/*
 * Takes the command line apart in layers and turns the outcome into JSON on stdout and an exit
 * code. runTopLevel handles the first word, runAgentCommand the word after "agent", and runCommand
 * reads the flags into ExecutionOptions and passes them with the JSON arguments to
 * CommandRegistry::execute. Errors found on the way leave through failWith, which prints the same
 * envelope as a failed command. The codes set here are 0 for success, 1 for unreadable stdin, 2
 * for bad usage or bad JSON and 4 for an unknown name in 'agent schema'; 'agent run' otherwise
 * returns the code of the command's result.
 */
#include "cli/AgentFrontEnd.h"

#include "cli/CommandRegistry.h"
#include "cli/McpServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstdio>

namespace qv::agent {

namespace {

// Goes with exit code 2 wherever it is used; it marks a malformed command line, not a command that
// ran and failed.
const QString invalidUsage = QStringLiteral("INVALID_USAGE");

// CommandRegistry::summaryDocument spells out the same name, version and agent_api_version, so a
// change here has to be made there as well.
QJsonObject versionDocument()
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("quorvel")},
                       {QStringLiteral("version"), QStringLiteral(QV_VERSION)},
                       {QStringLiteral("agent_api_version"), QStringLiteral("1")}};
}

// The server logs to stderr because stdout carries the JSON-RPC responses, one per line; a log
// line among them would break the stream for the client.
int runMcp(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        return failWith(2, invalidUsage, QStringLiteral("'mcp' takes no positional arguments."),
                        QStringLiteral("Run 'quorvel-cli mcp' for stdio JSON-RPC 2.0 transport."));
    }
    McpServer server(&CommandRegistry::instance(), printStderrLine);
    return server.run();
}

// Reads all of stdin. A stream that cannot be opened or read fails alike:
// a half-read payload must not be parsed as if it were the whole.
bool readStandardInput(QByteArray *bytes)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return false;
    *bytes = input.readAll();
    // readAll returns whatever arrived before a failure, so only the error state tells a complete
    // payload from a cut one.
    return input.error() == QFileDevice::NoError;
}

// Reads all flags before touching the JSON, so a wrong flag fails without waiting for stdin. When
// a flag with a value is repeated, the last one wins.
int runCommand(const QString &name, const QStringList &flags)
{
    ExecutionOptions options;
    options.log = printStderrLine;
    // Stays unset when --json is absent, which is different from an empty text: the first means no
    // arguments, the second fails to parse.
    std::optional<QString> jsonText;

    // Branches that take a value advance i themselves. The value is accepted as it stands even if
    // it looks like a flag: '--fields --yes' asks for a field named "--yes" and confirms nothing.
    for (qsizetype i = 0; i < flags.size(); ++i) {
        const QString &flag = flags.at(i);
        // Must be tested before flags.at(++i), which would otherwise read past the end. With three
        // flags and i = 2, 3 < 3 is false.
        const bool hasValue = i + 1 < flags.size();
        if (flag == QLatin1String("--json")) {
            if (!hasValue)
                return failWith(2, invalidUsage, QStringLiteral("--json requires an argument or '-' for stdin."));
            jsonText = flags.at(++i);
        } else if (flag == QLatin1String("--fields")) {
            if (!hasValue)
                return failWith(2, invalidUsage,
                                QStringLiteral("--fields requires a comma-separated list of field names."));
            // "a,,b" gives a and b. A lone "," gives an empty list, which counts as no projection
            // at all.
            options.fields = flags.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (flag == QLatin1String("--limit")) {
            if (!hasValue)
                return failWith(2, invalidUsage, QStringLiteral("--limit requires a positive integer."));
            bool ok = false;
            const int limit = flags.at(++i).toInt(&ok, 10);
            // toInt also fails for numbers beyond the int range. Refusing everything below 1 keeps
            // -1 free to mean "not given" in ExecutionOptions.
            if (!ok || limit < 1)
                return failWith(2, invalidUsage, QStringLiteral("--limit must be a positive integer."));
            options.limit = limit;
        } else if (flag == QLatin1String("--cursor")) {
            if (!hasValue)
                return failWith(2, invalidUsage, QStringLiteral("--cursor requires a value."));
            // Stored unchecked; parsePageRequest is where the text becomes an offset. An empty
            // value counts as not given.
            options.cursor = flags.at(++i);
        } else if (flag == QLatin1String("--dry-run")) {
            options.dryRun = true;
        } else if (flag == QLatin1String("--yes")) {
            options.yes = true;
        } else {
            return failWith(2, invalidUsage, QStringLiteral("Unknown option '%1'.").arg(flag),
                            QStringLiteral("Supported flags: --json, --fields, --limit, --cursor, --dry-run, --yes."));
        }
    }

    // Without --json this stays an empty object, which execute still validates against the
    // command's input schema.
    QJsonObject arguments;
    if (jsonText) {
        QByteArray bytes;
        // A lone "-" is not valid JSON, so it can stand for stdin without hiding a real payload.
        if (*jsonText == QLatin1String("-")) {
            if (!readStandardInput(&bytes))
                return failWith(1, QStringLiteral("STDIN_READ_FAILED"),
                                QStringLiteral("Failed to read JSON arguments from stdin."));
        } else {
            bytes = jsonText->toUtf8();
        }
        const QString hint = QStringLiteral("Pass a JSON object, e.g. --json '{\"path\":\"/Volumes/DriveA\"}'");
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        // Tested before isObject so that the parser's own reason reaches the user. Valid JSON of
        // another kind, such as [1], passes here and fails the next test.
        if (parseError.error != QJsonParseError::NoError)
            return failWith(2, QStringLiteral("INVALID_JSON"),
                            QStringLiteral("Invalid JSON in --json: %1").arg(parseError.errorString()), hint);
        if (!document.isObject())
            return failWith(2, QStringLiteral("INVALID_JSON"), QStringLiteral("--json payload must be a JSON object."),
                            hint);
        arguments = document.object();
    }

    // A failed command is printed to stdout like a successful one; the caller tells them apart by
    // the exit code or the "error" member.
    const CommandResult result = CommandRegistry::instance().execute(name, arguments, options);
    printJson(QJsonDocument(result.toJson()));
    return result.exitCode;
}

} // namespace

QString usageText()
{
    return QStringLiteral("Usage:\n"
                          "  quorvel-cli agent summary\n"
                          "  quorvel-cli agent list\n"
                          "  quorvel-cli agent schema <command>\n"
                          "  quorvel-cli agent run <command> [--json '<args>'|-] [--fields a,b] [--limit N] "
                          "[--cursor C] [--dry-run] [--yes]\n"
                          "  quorvel-cli mcp\n"
                          "  quorvel-cli --version\n");
}

// Usage text goes to stderr, so stdout never carries anything but JSON. A missing subcommand
// therefore gives both: the usage on stderr and a failure envelope on stdout.
int runTopLevel(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        printStderrLine(usageText());
        return failWith(2, invalidUsage, QStringLiteral("Missing subcommand."),
                        QStringLiteral("Run 'quorvel-cli agent summary' to discover capabilities."));
    }
    // first() needs a non-empty list, so the check above has to stay ahead of it.
    const QString &command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        printStderrLine(usageText());
        return 0;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        printJson(QJsonDocument(versionDocument()));
        return 0;
    }
    if (command == QLatin1String("agent"))
        return runAgentCommand(rest);
    if (command == QLatin1String("mcp"))
        return runMcp(rest);
    return failWith(2, invalidUsage, QStringLiteral("Unknown top-level command '%1'.").arg(command),
                    QStringLiteral("Run 'quorvel-cli agent summary' to inspect available commands."));
}

// Lookups for summary, list and schema are answered straight from the registry's descriptors; only
// 'run' executes a handler.
int runAgentCommand(const QStringList &arguments)
{
    const CommandRegistry &registry = CommandRegistry::instance();
    if (arguments.isEmpty()) {
        return failWith(2, invalidUsage, QStringLiteral("Missing 'agent' subcommand."),
                        QStringLiteral("Use: agent summary | list | schema <cmd> | run <cmd> "
                                       "[--json '<args>']"));
    }
    const QString &subcommand = arguments.first();
    const QStringList rest = arguments.mid(1);

    if (subcommand == QLatin1String("summary")) {
        if (!rest.isEmpty())
            return failWith(2, invalidUsage, QStringLiteral("'agent summary' accepts no positional arguments."));
        printJson(QJsonDocument(registry.summaryDocument()));
        return 0;
    }
    if (subcommand == QLatin1String("list")) {
        if (!rest.isEmpty())
            return failWith(2, invalidUsage, QStringLiteral("'agent list' accepts no positional arguments."));
        printJson(QJsonDocument(registry.listCommands()));
        return 0;
    }
    if (subcommand == QLatin1String("schema")) {
        if (rest.size() != 1)
            return failWith(2, invalidUsage, QStringLiteral("'agent schema' requires exactly one command name."),
                            QStringLiteral("Example: quorvel-cli agent schema scan_compare"));
        const std::optional<QJsonObject> schema = registry.commandSchema(rest.first());
        // Uses the same exit code and error code as execute does for an unknown name, so callers
        // can treat both alike.
        if (!schema)
            return failWith(4, QStringLiteral("COMMAND_NOT_FOUND"),
                            QStringLiteral("Unknown command '%1'.").arg(rest.first()),
                            QStringLiteral("Run 'quorvel-cli agent list' to see available commands."));
        printJson(QJsonDocument(*schema));
        return 0;
    }
    if (subcommand == QLatin1String("run")) {
        if (rest.isEmpty())
            return failWith(2, invalidUsage, QStringLiteral("'agent run' requires a command name."),
                            QStringLiteral("Example: quorvel-cli agent run scan_single --json "
                                           "'{\"path\":\"/tmp\"}'"));
        // The name is not checked here. execute looks it up after flags and JSON have been parsed,
        // so for an unknown command with a bad flag the flag is reported.
        return runCommand(rest.first(), rest.mid(1));
    }
    return failWith(2, invalidUsage, QStringLiteral("Unknown agent subcommand '%1'.").arg(subcommand),
                    QStringLiteral("Use: summary | list | schema <cmd> | run <cmd>"));
}

// Compact JSON escapes newlines inside strings, so a document is exactly one line; McpServer
// relies on this to separate its responses. The flush matters when stdout is a pipe, where output
// would otherwise sit in the buffer while the client waits.
void printJson(const QJsonDocument &document)
{
    const QByteArray bytes = document.toJson(QJsonDocument::Compact);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printStderrLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Returns the code so that callers can write 'return failWith(...)'. An empty hint leaves the
// "hint" member out of the envelope.
int failWith(int exitCode, const QString &code, const QString &message, const QString &hint)
{
    printJson(QJsonDocument(CommandResult::failure(exitCode, code, message, hint).toJson()));
    return exitCode;
}

} // namespace qv::agent
