#include "results/ScriptQuoting.h"

#include "engine/platform/Platform.h"
#include "results/DrivePaths.h"

#include <QDir>

namespace qv {

namespace {

bool hasControlCharacter(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// ANSI-C quoting spells every byte: bash reaches exactly the bytes the
// platform layer would, whatever the locale, and a line break stays on one
// script line.
QString ansiCQuoted(const QString &path)
{
    QString out = QStringLiteral("$'");
    for (const char byte : platform::encodeFileName(path)) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == '\\' || value == '\'') {
            out += QLatin1Char('\\');
            out += QLatin1Char(byte);
        } else if (value < 0x20 || value >= 0x7f) {
            out += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
        } else {
            out += QLatin1Char(byte);
        }
    }
    out += QLatin1Char('\'');
    return out;
}

bool needsAnsiC(const QString &path)
{
    return platform::containsUndecodableBytes(path) || hasControlCharacter(path);
}

} // namespace

QString escapeForBashDoubleQuotes(QString text)
{
    // Backslashes first, so the ones added below are not doubled again.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    text.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return text;
}

QString bashWord(const QString &path)
{
    if (needsAnsiC(path))
        return ansiCQuoted(path);
    return QLatin1Char('"') + escapeForBashDoubleQuotes(path) + QLatin1Char('"');
}

QString bashInQuotes(const QString &path)
{
    if (needsAnsiC(path))
        return QLatin1Char('"') + ansiCQuoted(path) + QLatin1Char('"');
    return escapeForBashDoubleQuotes(path);
}

QString bashSingleQuoted(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString powerShellQuoted(const QString &text)
{
    // PowerShell also takes the typographic single quotes as quotes.
    QString quoted;
    quoted.reserve(text.size());
    for (const QChar c : text) {
        quoted += c;
        if (c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B))
            quoted += c;
    }
    return quoted;
}

QString powerShellPath(const QString &path)
{
    QString text = path;
    if (hasDrivePrefix(path) || isUncPath(path)) {
        // "C:" alone is the current folder of drive C, not its root.
        if (isDriveLetterAndColon(path))
            text += QLatin1Char('\\');
        text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    } else {
        text = QDir::toNativeSeparators(text);
    }
    return powerShellQuoted(text);
}

QString commentName(QString name)
{
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A script file holds no NUL byte: shells drop or stop at it.
    name.replace(QChar(0), QLatin1Char(' '));
    return name;
}

} // namespace qv
