#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// The `quorvel-cli` command line: one compact JSON document per invocation on
// stdout, human-readable lines on stderr.
namespace qv::agent {

/// The usage text, ending with a newline.
QString usageText();

/// The whole program after the QCoreApplication exists; `arguments` exclude
/// the program path. Returns the process exit code.
int runTopLevel(const QStringList &arguments);

/// `arguments` are those after the word "agent".
int runAgentCommand(const QStringList &arguments);

/// Compact UTF-8 JSON (members in ascending key order), a newline, flushed.
void printJson(const QJsonDocument &document);
/// UTF-8 text, a newline, flushed, on stderr.
void printStderrLine(const QString &text);
/// Prints the failure envelope and returns `exitCode`.
int failWith(int exitCode, const QString &code, const QString &message, const QString &hint = QString());

} // namespace qv::agent
