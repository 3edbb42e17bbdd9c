#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace qv::agent {

class CommandRegistry;

/// {"jsonrpc": "2.0", "id", "result"}.
QJsonObject jsonRpcResult(const QJsonValue &id, const QJsonValue &result);
/// {"jsonrpc": "2.0", "id", "error": {"code", "message"}}; an undefined id
/// is written as null.
QJsonObject jsonRpcError(const QJsonValue &id, int code, const QString &message);

/// JSON-RPC 2.0 over stdin/stdout, one message per line, exposing the
/// registry's commands as tools. Keeps no state between requests.
class McpServer {
public:
    McpServer(CommandRegistry *registry, std::function<void(const QString &)> log);

    McpServer(const McpServer &) = delete;
    McpServer &operator=(const McpServer &) = delete;

    /// Answers stdin line by line until it ends; returns 0.
    int run();

    /// Empty when the line gets no answer (blank line, notification).
    std::optional<QJsonObject> handleLine(const QByteArray &line) const;
    std::optional<QJsonObject> handleRequest(const QJsonObject &request) const;
    QJsonArray toolsList() const;

private:
    QJsonObject callTool(const QJsonValue &id, const QJsonObject &params) const;

    CommandRegistry *m_registry;
    std::function<void(const QString &)> m_log;
};

} // namespace qv::agent
