/*
 * Serves the registry's commands as MCP tools over stdin and stdout, one JSON-RPC 2.0 message per
 * line. run reads a line, handleLine parses it, handleRequest checks the envelope and picks the
 * method, and callTool executes a command. An empty optional travels back up when a message gets
 * no answer. Requests are handled one after another and nothing is remembered between them, so
 * tools can be called without a preceding "initialize".
 */
#include "cli/McpServer.h"

#include "cli/AgentFrontEnd.h"
#include "cli/CommandRegistry.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>

namespace qv::agent {

namespace {

// These codes are defined by JSON-RPC 2.0 and report problems with the message itself. A command
// that fails is reported as a normal result with isError true.
constexpr int parseErrorCode = -32700;
constexpr int invalidRequestCode = -32600;
constexpr int methodNotFoundCode = -32601;
constexpr int invalidParamsCode = -32602;

// Used only when the client names no version; otherwise its own version is echoed back.
const QString defaultProtocolVersion = QStringLiteral("2024-11-05");

// One line of stdin without its newline; false at end of input (or on a read
// error) when nothing was read. getc keeps embedded NUL bytes, so such a line
// fails to parse instead of being cut short.
bool readLine(QByteArray *line)
{
    line->clear();
    int c = 0;
    // c is an int so that EOF stays distinct from the byte 0xFF.
    while ((c = std::getc(stdin)) != EOF) {
        if (c == '\n')
            return true;
        line->append(static_cast<char>(c));
    }
    // Delivers a last line that has no newline; the next call then returns false. Blank lines in
    // the middle return true above, so they do not end the loop in run.
    return !line->isEmpty();
}

// A command with risk write gets false for the read-only, destructive and idempotent hints alike.
QJsonObject toolAnnotations(CommandRisk risk)
{
    return QJsonObject{
        {QStringLiteral("readOnlyHint"), risk == CommandRisk::read},
        {QStringLiteral("destructiveHint"), risk == CommandRisk::destructive},
        {QStringLiteral("idempotentHint"), risk == CommandRisk::read},
        {QStringLiteral("openWorldHint"), false},
    };
}

} // namespace

QJsonObject jsonRpcResult(const QJsonValue &id, const QJsonValue &result)
{
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("result"), result}};
}

// Inserting an undefined value would leave "id" out of the object, while an error response must
// carry one, so it becomes null.
QJsonObject jsonRpcError(const QJsonValue &id, int code, const QString &message)
{
    return QJsonObject{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id.isUndefined() ? QJsonValue(QJsonValue::Null) : id},
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}},
    };
}

// The registry must outlive the server; runMcp passes the process-wide instance.
McpServer::McpServer(CommandRegistry *registry, std::function<void(const QString &)> log)
    : m_registry(registry)
    , m_log(std::move(log))
{
}

int McpServer::run()
{
    QByteArray line;
    while (readLine(&line)) {
        if (const std::optional<QJsonObject> response = handleLine(line))
            printJson(QJsonDocument(*response));
    }
    return 0;
}

std::optional<QJsonObject> McpServer::handleLine(const QByteArray &line) const
{
    // Also strips the '\r' left by clients that end lines with CRLF. A blank line gets no
    // response.
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return jsonRpcError(QJsonValue::Null, parseErrorCode,
                            QStringLiteral("Parse error: %1").arg(parseError.errorString()));
    if (!document.isObject())
        return jsonRpcError(QJsonValue::Null, parseErrorCode, QStringLiteral("Parse error: expected a JSON object."));
    return handleRequest(document.object());
}

std::optional<QJsonObject> McpServer::handleRequest(const QJsonObject &request) const
{
    const bool hasId = request.contains(QLatin1String("id"));
    const QJsonValue id = hasId ? request.value(QLatin1String("id")) : QJsonValue(QJsonValue::Null);
    const QJsonValue method = request.value(QLatin1String("method"));
    // Comes before the notification check, so a malformed message without an id is still answered,
    // with a null id.
    if (request.value(QLatin1String("jsonrpc")).toString() != QLatin1String("2.0") || !method.isString())
        return jsonRpcError(id, invalidRequestCode, QStringLiteral("Invalid JSON-RPC 2.0 request."));

    // A message without an id is a notification and must not be answered. Returning before the
    // dispatch also means that a "tools/call" without an id runs nothing. An explicit "id": null
    // counts as having one.
    if (!hasId)
        return std::nullopt;

    const QString name = method.toString();
    // Missing params, or params of another type, become an empty object; "tools/call" then fails
    // on the missing name.
    const QJsonObject params = request.value(QLatin1String("params")).toObject();
    if (name == QLatin1String("initialize")) {
        QString version = params.value(QLatin1String("protocolVersion")).toString();
        if (version.isEmpty())
            version = defaultProtocolVersion;
        return jsonRpcResult(
            id,
            QJsonObject{
                {QStringLiteral("protocolVersion"), version},
                {QStringLiteral("capabilities"),
                 QJsonObject{{QStringLiteral("tools"), QJsonObject{{QStringLiteral("listChanged"), false}}}}},
                {QStringLiteral("serverInfo"), QJsonObject{{QStringLiteral("name"), QStringLiteral("quorvel")},
                                                           {QStringLiteral("version"), QStringLiteral(QV_VERSION)}}},
            });
    }
    if (name == QLatin1String("ping"))
        return jsonRpcResult(id, QJsonObject());
    if (name == QLatin1String("tools/list"))
        return jsonRpcResult(id, QJsonObject{{QStringLiteral("tools"), toolsList()}});
    if (name == QLatin1String("tools/call"))
        return callTool(id, params);
    return jsonRpcError(id, methodNotFoundCode, QStringLiteral("Method not found: %1").arg(name));
}

QJsonObject McpServer::callTool(const QJsonValue &id, const QJsonObject &params) const
{
    const QString name = params.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        return jsonRpcError(id, invalidParamsCode, QStringLiteral("Missing required param 'name'."));
    // Reports an unknown tool as a protocol error. Left to execute, it would come back as a tool
    // result with COMMAND_NOT_FOUND.
    if (!m_registry->find(name))
        return jsonRpcError(id, invalidParamsCode, QStringLiteral("Unknown tool '%1'.").arg(name));
    const QJsonValue argumentsValue = params.value(QLatin1String("arguments"));
    // Absent and null both mean no arguments. Other types are refused because toObject below would
    // silently turn them into an empty object.
    if (!argumentsValue.isUndefined() && !argumentsValue.isNull() && !argumentsValue.isObject())
        return jsonRpcError(id, invalidParamsCode, QStringLiteral("Param 'arguments' must be an object."));

    // Only the log is set, so dry run and confirmation can come only from "dry_run" and "yes" in
    // the arguments, which execute merges. A destructive tool called with neither is refused.
    ExecutionOptions options;
    options.log = m_log;
    const CommandResult result = m_registry->execute(name, argumentsValue.toObject(), options);
    const QJsonObject envelope = result.toJson();
    // The same document is repeated as text for clients that do not read structuredContent.
    const QString text = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));

    QJsonObject answer{
        {QStringLiteral("content"),
         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}},
        {QStringLiteral("isError"), !result.ok},
    };
    // structuredContent goes with the outputSchema listed for the tool, so the error envelope is
    // left out of it and appears only in the text.
    if (result.ok)
        answer.insert(QStringLiteral("structuredContent"), envelope);
    return jsonRpcResult(id, answer);
}

// Names are listed exactly as callTool looks them up, in the registry's order.
QJsonArray McpServer::toolsList() const
{
    QJsonArray tools;
    for (const CommandDescriptor &descriptor : m_registry->commands()) {
        tools.append(QJsonObject{
            {QStringLiteral("name"), descriptor.name},
            {QStringLiteral("description"), descriptor.summary},
            {QStringLiteral("inputSchema"), descriptor.inputSchema},
            {QStringLiteral("outputSchema"), descriptor.outputSchema},
            {QStringLiteral("annotations"), toolAnnotations(descriptor.risk)},
        });
    }
    return tools;
}

} // namespace qv::agent
