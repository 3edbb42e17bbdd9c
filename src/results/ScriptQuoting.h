#pragma once

#include <QString>

namespace qv {

/// Puts a backslash before every backslash, double quote, dollar sign and
/// backtick, for the inside of a bash double-quoted string.
QString escapeForBashDoubleQuotes(QString text);

/// The path as one bash word. A path whose bytes are not valid UTF-8 or that
/// holds a control character is spelled byte by byte in ANSI-C quoting, so
/// that bash reaches exactly the bytes the platform layer would, whatever the
/// locale, and a line break stays on one script line.
QString bashWord(const QString &path);

/// The path as a piece of an open double-quoted bash string.
QString bashInQuotes(const QString &path);

/// The text as one bash single-quoted word.
QString bashSingleQuoted(QString text);

/// The text for the inside of a PowerShell single-quoted string.
QString powerShellQuoted(const QString &text);

/// The path for the inside of a PowerShell single-quoted string, with
/// Windows separators.
QString powerShellPath(const QString &path);

/// A folder name for the end of a comment line: line breaks and NUL become
/// spaces.
QString commentName(QString name);

} // namespace qv
