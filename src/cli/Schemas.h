#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The small JSON schema dialect of the command arguments and results, and the
// checker that understands exactly that dialect.
namespace qv::agent {

/// {"type": "object", "properties", "required" (always present, list order),
/// "additionalProperties"}.
QJsonObject objectSchema(const QJsonObject &properties, const QStringList &required, bool additionalProperties);

QJsonObject booleanProperty(const QString &description);
QJsonObject integerProperty(const QString &description, int minimum);
QJsonObject numberProperty(const QString &description, double minimum, double maximum);
/// "enum" is written only when `allowedValues` is not empty.
QJsonObject stringProperty(const QString &description, const QStringList &allowedValues = {});

/// The five option properties shared by the scan commands: "min_files",
/// "min_size_bytes", "similarity_threshold", "ignore_hidden", "sample_hashing".
QJsonObject commonScanProperties();

/// The result schema shared by the commands that return a page of matches.
QJsonObject scanOutputSchema();

/// Empty when `arguments` satisfy `schema`; otherwise the message of the first
/// rule broken (required names first, then members in key order).
QString validateArguments(const QJsonObject &schema, const QJsonObject &arguments);

} // namespace qv::agent
