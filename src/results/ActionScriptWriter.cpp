#include "results/ActionScriptWriter.h"

#include "engine/platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <optional>

namespace qv {

namespace {

const QString kEquals = QStringLiteral("# ") + QString(78, QLatin1Char('='));
const QString kDashes = QStringLiteral("# ") + QString(78, QLatin1Char('-'));

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

bool isDriveRoot(const QString &path)
{
    return path.size() == 2 && path.at(0).isLetter() && path.at(0).unicode() < 0x80
           && path.at(1) == QLatin1Char(':');
}

// "C:", "C:\..." or "C:/..."
bool hasDrivePrefix(const QString &path)
{
    return isDriveRoot(path.left(2)) && (path.size() == 2 || isSeparator(path.at(2)));
}

bool isUncPath(const QString &path)
{
    return path.size() >= 2 && isSeparator(path.at(0)) && isSeparator(path.at(1));
}

// The bash form runs on systems whose paths begin with "/"; the PowerShell
// form also takes Windows drive and UNC paths.
bool isAbsoluteFor(const QString &path, bool bash)
{
    if (path.startsWith(QLatin1Char('/')))
        return true;
    return !bash && (hasDrivePrefix(path) || isUncPath(path));
}

bool hasControlCharacter(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// True when the bytes the platform layer would hand to the system decode
// back to the very same text; anything else would reach another folder.
bool spellsExactBytes(const QString &path)
{
    return platform::decodeFileName(platform::encodeFileName(path)) == path;
}

// A form of the path for comparing two folders of one script: lexically
// cleaned, and for the Windows form case-insensitive with one separator.
QString comparablePath(const QString &path, bool bash)
{
    QString text = path;
    if (!bash)
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text = QDir::cleanPath(text);
    if (!bash) {
        if (isDriveRoot(text))
            text += QLatin1Char('/');
        text = text.toCaseFolded();
    }
    return text;
}

bool liesInside(const QString &child, const QString &parent)
{
    const QString prefix = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    return child.startsWith(prefix);
}

/// Why the action on this pair must not be written as commands, or nothing.
std::optional<QString> skipReason(const FolderNode &a, const FolderNode &b, bool bash)
{
    const struct {
        const FolderNode &node;
        QLatin1String side;
    } sides[] = {{a, QLatin1String("A")}, {b, QLatin1String("B")}};

    for (const auto &side : sides) {
        if (side.node.path.isEmpty())
            return QStringLiteral("folder %1 has an empty path").arg(side.side);
    }
    for (const auto &side : sides) {
        if (!isAbsoluteFor(side.node.path, bash))
            return QStringLiteral("the path of folder %1 is not absolute").arg(side.side);
    }
    for (const auto &side : sides) {
        // PowerShell reads its script as text, so it cannot reach such bytes.
        const QString &path = side.node.path;
        const bool writable = bash ? spellsExactBytes(path)
                                   : path.isValidUtf16() && !platform::containsUndecodableBytes(path);
        if (!writable)
            return QStringLiteral("the path of folder %1 is not valid UTF-8 and cannot be written exactly here")
                .arg(side.side);
    }
    const QString pathA = comparablePath(a.path, bash);
    const QString pathB = comparablePath(b.path, bash);
    if (pathA == pathB)
        return QStringLiteral("folders A and B are the same path");
    if (liesInside(pathB, pathA))
        return QStringLiteral("folder B lies inside folder A");
    if (liesInside(pathA, pathB))
        return QStringLiteral("folder A lies inside folder B");
    return std::nullopt;
}

QString commentName(QString name)
{
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name;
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

/// The path as one bash word.
QString bashWord(const QString &path)
{
    if (needsAnsiC(path))
        return ansiCQuoted(path);
    return QLatin1Char('"') + escapeForBashDoubleQuotes(path) + QLatin1Char('"');
}

/// The path as a piece of an open double-quoted bash string.
QString bashInQuotes(const QString &path)
{
    if (needsAnsiC(path))
        return QLatin1Char('"') + ansiCQuoted(path) + QLatin1Char('"');
    return escapeForBashDoubleQuotes(path);
}

/// The path for the inside of a PowerShell single-quoted string.
QString powerShellPath(const QString &path)
{
    QString text = path;
    if (hasDrivePrefix(path) || isUncPath(path)) {
        // "C:" alone is the current folder of drive C, not its root.
        if (isDriveRoot(path))
            text += QLatin1Char('\\');
        text.replace(QLatin1Char('/'), QLatin1Char('\\'));
    } else {
        text = QDir::toNativeSeparators(text);
    }
    // PowerShell also takes the typographic single quotes as quotes.
    QString quoted;
    quoted.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        quoted += c;
        if (c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B))
            quoted += c;
    }
    return quoted;
}

struct ScriptParts {
    QStringList syncLines;
    QStringList deletionLines;
};

void addDeletion(ScriptParts &parts, const FolderNode &removed, const QString &comment,
                 const std::optional<QString> &reason, bool bash)
{
    QStringList &lines = parts.deletionLines;
    lines << comment.arg(commentName(removed.name), removed.formattedTotalSize());
    if (reason) {
        lines << QStringLiteral("# Skipped: %1.").arg(*reason) << QString();
        return;
    }
    if (bash) {
        lines << QStringLiteral("echo \"--> Deleting duplicate: ") + bashInQuotes(removed.path) + QLatin1Char('"')
              << QStringLiteral("rm -rf ") + bashWord(removed.path);
    } else {
        const QString path = powerShellPath(removed.path);
        lines << QStringLiteral("Write-Host '--> Deleting duplicate: ") + path + QLatin1Char('\'')
              << QStringLiteral("Remove-Item -LiteralPath '") + path + QStringLiteral("' -Recurse -Force");
    }
    lines << QString();
}

void addSync(ScriptParts &parts, const FolderNode &from, const FolderNode &to, int uniqueFiles,
             const QString &comment, const std::optional<QString> &reason, bool bash)
{
    QStringList &lines = parts.syncLines;
    lines << comment.arg(commentName(from.name), QString::number(uniqueFiles));
    if (reason) {
        lines << QStringLiteral("# Skipped: %1.").arg(*reason) << QString();
        return;
    }
    if (bash) {
        lines << QStringLiteral("echo \"--> Syncing: ") + bashInQuotes(from.path) + QStringLiteral(" -> ")
                     + bashInQuotes(to.path) + QLatin1Char('"')
              << QStringLiteral("rsync -avh --update ") + bashWord(from.path + QLatin1Char('/')) + QLatin1Char(' ')
                     + bashWord(to.path + QLatin1Char('/'));
    } else {
        const QString source = powerShellPath(from.path);
        const QString target = powerShellPath(to.path);
        lines << QStringLiteral("Write-Host '--> Syncing: ") + source + QStringLiteral(" -> ") + target
                     + QLatin1Char('\'')
              << QStringLiteral("robocopy '") + source + QStringLiteral("' '") + target
                     + QStringLiteral("' /E /XO /COPY:DAT /R:2 /W:2 /MT")
              << QStringLiteral("if ($LASTEXITCODE -ge 8) { throw \"Robocopy failed with code $LASTEXITCODE\" }");
    }
    lines << QString();
}

} // namespace

StagedTotals countStagedActions(const QList<FolderMatch> &matches, const QHash<QUuid, PlannedAction> &plannedActions)
{
    StagedTotals totals;
    for (const FolderMatch &match : matches) {
        switch (plannedActions.value(match.id, PlannedAction::noAction)) {
        case PlannedAction::keepADeleteB:
            ++totals.deletions;
            totals.reclaimedBytes += match.folderB.totalByteSize;
            break;
        case PlannedAction::keepBDeleteA:
            ++totals.deletions;
            totals.reclaimedBytes += match.folderA.totalByteSize;
            break;
        case PlannedAction::syncAtoB:
        case PlannedAction::syncBtoA:
            ++totals.synchronizations;
            break;
        case PlannedAction::noAction:
            break;
        }
    }
    return totals;
}

QString escapeForBashDoubleQuotes(QString text)
{
    // Backslashes first, so the ones added below are not doubled again.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    text.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return text;
}

QString buildActionScript(AnalysisMode mode, const QList<FolderMatch> &matches,
                          const QHash<QUuid, PlannedAction> &plannedActions, ScriptFormat format)
{
    const bool bash = format == ScriptFormat::bashRsync;
    ScriptParts parts;
    for (const FolderMatch &match : matches) {
        const PlannedAction action = plannedActions.value(match.id, PlannedAction::noAction);
        if (action == PlannedAction::noAction)
            continue;
        const FolderNode &a = match.folderA;
        const FolderNode &b = match.folderB;
        const std::optional<QString> reason = skipReason(a, b, bash);
        switch (action) {
        case PlannedAction::keepADeleteB:
            addDeletion(parts, b, QStringLiteral("# Keep A, Delete redundant B: %1 (reclaims %2)"), reason, bash);
            break;
        case PlannedAction::keepBDeleteA:
            addDeletion(parts, a, QStringLiteral("# Keep B, Delete redundant A: %1 (reclaims %2)"), reason, bash);
            break;
        case PlannedAction::syncAtoB:
            addSync(parts, a, b, match.onlyInAFilesCount, QStringLiteral("# Update B from A: %1 (%2 unique files)"),
                    reason, bash);
            break;
        case PlannedAction::syncBtoA:
            addSync(parts, b, a, match.onlyInBFilesCount, QStringLiteral("# Update A from B: %1 (%2 unique files)"),
                    reason, bash);
            break;
        case PlannedAction::noAction:
            break;
        }
    }

    // The header counts what was staged, skipped or not.
    const StagedTotals totals = countStagedActions(matches, plannedActions);
    const QString generated = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString modeText = mode == AnalysisMode::singleVolume ? QStringLiteral("Single Volume Duplicate Cleanup")
                                                                : QStringLiteral("Dual Drive Synchronization");
    const QStringList counts = {
        QStringLiteral("# Generated on: %1").arg(generated),
        QStringLiteral("# Mode: %1").arg(modeText),
        QStringLiteral("# Staged Deletions: %1").arg(totals.deletions),
        QStringLiteral("# Staged Synchronizations: %1").arg(totals.synchronizations),
        QStringLiteral("# Estimated Space Reclaimed: %1").arg(platform::formatByteSize(totals.reclaimedBytes)),
    };

    QStringList lines;
    if (bash) {
        lines << QStringLiteral("#!/usr/bin/env bash") << kEquals << QStringLiteral("# Quorvel Staged Actions Plan")
              << counts << kEquals << QString() << QStringLiteral("set -euo pipefail") << QString()
              << QStringLiteral("echo \"Starting execution of Quorvel staged actions...\"") << QString();
    } else {
        lines << kEquals << QStringLiteral("# Quorvel Staged Actions Plan (PowerShell)") << counts << kEquals
              << QString() << QStringLiteral("$ErrorActionPreference = 'Stop'")
              << QStringLiteral("Write-Host 'Starting execution of Quorvel staged actions...'") << QString();
    }

    if (!parts.syncLines.isEmpty()) {
        if (bash)
            lines << kDashes << QStringLiteral("# PHASE 1: SYNCHRONIZATION OPERATIONS") << kDashes;
        else
            lines << QStringLiteral("# PHASE 1: SYNCHRONIZATION OPERATIONS");
        lines << parts.syncLines;
    }
    if (!parts.deletionLines.isEmpty()) {
        if (bash)
            lines << kDashes << QStringLiteral("# PHASE 2: REDUNDANT CLEANUP OPERATIONS") << kDashes;
        else
            lines << QStringLiteral("# PHASE 2: REDUNDANT CLEANUP OPERATIONS");
        lines << parts.deletionLines;
    }
    lines << (bash ? QStringLiteral("echo \"All staged actions completed successfully!\"")
                   : QStringLiteral("Write-Host 'All staged actions completed successfully!'"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace qv
