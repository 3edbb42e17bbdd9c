#include "results/ActionScriptWriter.h"

#include "engine/platform/Platform.h"
#include "results/DrivePaths.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtNumeric>

#include <limits>
#include <optional>
#include <set>

namespace qv {

namespace {

const QString kEquals = QStringLiteral("# ") + QString(78, QLatin1Char('='));
const QString kDashes = QStringLiteral("# ") + QString(78, QLatin1Char('-'));

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// "C:", "C:\..." or "C:/..."
bool hasDrivePrefix(const QString &path)
{
    return isDriveLetterAndColon(QStringView(path).left(2)) && (path.size() == 2 || isSeparator(path.at(2)));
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
        if (isDriveLetterAndColon(text))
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

// Where a folder lies, for telling whether two folders of one script are one
// folder or one inside the other: by its path as written, and, when it
// exists while the script is written, by its identity on disk and those of
// the folders above it (links resolved), which also sees a bind mount or a
// link. Identities only add to the path tests: `rm -rf` crosses mount
// points, so a path inside another is inside it whatever the disks say.
struct Location {
    QString path;
    std::optional<platform::FileIdentity> identity;
    QList<platform::FileIdentity> parentIdentities;
};

/// Finds where the folders of one script lie. Matches share folders, and
/// their folders share the folders above them: each path is looked up on
/// disk once.
class Locator {
public:
    explicit Locator(bool bash)
        : m_bash(bash)
    {
    }

    Location locate(const QString &path)
    {
        const auto known = m_locations.constFind(path);
        if (known != m_locations.cend())
            return *known;
        Location location;
        location.path = comparablePath(path, m_bash);
        // Only paths of this system name anything here.
        if (path.startsWith(QLatin1Char('/')))
            location.identity = identity(path);
        if (location.identity) {
            QString folder = platform::canonicalPath(path);
            for (qsizetype cut = folder.lastIndexOf(QLatin1Char('/')); cut >= 0;
                 cut = folder.lastIndexOf(QLatin1Char('/'))) {
                folder = cut == 0 ? QStringLiteral("/") : folder.left(cut);
                if (const auto above = identity(folder))
                    location.parentIdentities.append(*above);
                if (cut == 0)
                    break;
            }
        }
        m_locations.insert(path, location);
        return location;
    }

private:
    std::optional<platform::FileIdentity> identity(const QString &path)
    {
        auto known = m_identities.constFind(path);
        if (known == m_identities.cend())
            known = m_identities.insert(path, platform::fileIdentity(path));
        return *known;
    }

    bool m_bash;
    QHash<QString, Location> m_locations;
    QHash<QString, std::optional<platform::FileIdentity>> m_identities;
};

bool sameFolderOnDisk(const Location &a, const Location &b)
{
    return a.identity && a.identity == b.identity;
}

bool insideOnDisk(const Location &inner, const Location &outer)
{
    return outer.identity && inner.parentIdentities.contains(*outer.identity);
}

/// Every path that the path tests count as holding `path`.
QStringList pathsAbove(const QString &path)
{
    QStringList above;
    for (qsizetype i = path.indexOf(QLatin1Char('/')); i >= 0; i = path.indexOf(QLatin1Char('/'), i + 1)) {
        if (i > 0)
            above << path.left(i);
        if (i + 1 < path.size())
            above << path.left(i + 1);
    }
    return above;
}

bool holdsNul(const QString &text)
{
    return text.contains(QChar(0));
}

/// Why the action on this pair must not be written as commands, or nothing.
std::optional<QString> skipReason(const FolderNode &a, const FolderNode &b, const Location &atA,
                                  const Location &atB, bool bash)
{
    const struct {
        const FolderNode &node;
        QLatin1String side;
    } sides[] = {{a, QLatin1String("A")}, {b, QLatin1String("B")}};

    for (const auto &side : sides) {
        if (side.node.path.isEmpty())
            return QStringLiteral("folder %1 has an empty path").arg(side.side);
    }
    // The shell would cut the path at the NUL and reach another folder.
    for (const auto &side : sides) {
        if (holdsNul(side.node.path))
            return QStringLiteral("the path of folder %1 holds a NUL character").arg(side.side);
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
    if (atA.path == atB.path)
        return QStringLiteral("folders A and B are the same path");
    if (liesInside(atB.path, atA.path))
        return QStringLiteral("folder B lies inside folder A");
    if (liesInside(atA.path, atB.path))
        return QStringLiteral("folder A lies inside folder B");
    if (sameFolderOnDisk(atA, atB))
        return QStringLiteral("folders A and B are the same folder on disk");
    if (insideOnDisk(atB, atA))
        return QStringLiteral("folder B lies inside folder A");
    if (insideOnDisk(atA, atB))
        return QStringLiteral("folder A lies inside folder B");
    return std::nullopt;
}

/// The deletions already written as commands, in script order. A later
/// deletion must neither take a folder that one of them keeps nor keep a
/// folder that one of them deletes: that could delete the last copy.
class WrittenDeletions {
public:
    /// Why deleting `removed` while keeping `kept` would undo an earlier
    /// deletion's safety, or nothing.
    std::optional<QString> conflict(const Location &removed, QLatin1String removedSide, const Location &kept,
                                    QLatin1String keptSide) const
    {
        if (m_abovePaths.contains(removed.path)
            || (removed.identity && m_aboveIdentities.count(*removed.identity) > 0))
            return QStringLiteral("folder %1 is, or holds, a folder that an earlier deletion keeps").arg(removedSide);
        bool keptIsDeleted = m_deletedPaths.contains(kept.path)
                             || (kept.identity && m_deletedIdentities.count(*kept.identity) > 0);
        for (const QString &above : pathsAbove(kept.path))
            keptIsDeleted = keptIsDeleted || m_deletedPaths.contains(above);
        for (const platform::FileIdentity &above : kept.parentIdentities)
            keptIsDeleted = keptIsDeleted || m_deletedIdentities.count(above) > 0;
        if (keptIsDeleted)
            return QStringLiteral("folder %1 is, or lies inside, a folder that an earlier deletion deletes")
                .arg(keptSide);
        return std::nullopt;
    }

    void add(const Location &removed, const Location &kept)
    {
        m_deletedPaths.insert(removed.path);
        if (removed.identity)
            m_deletedIdentities.insert(*removed.identity);
        // Everything that is or holds the kept folder must stay.
        m_abovePaths.insert(kept.path);
        for (const QString &above : pathsAbove(kept.path))
            m_abovePaths.insert(above);
        if (kept.identity)
            m_aboveIdentities.insert(*kept.identity);
        m_aboveIdentities.insert(kept.parentIdentities.cbegin(), kept.parentIdentities.cend());
    }

private:
    QSet<QString> m_deletedPaths;
    std::set<platform::FileIdentity> m_deletedIdentities;
    QSet<QString> m_abovePaths;
    std::set<platform::FileIdentity> m_aboveIdentities;
};

qint64 addSaturating(qint64 total, qint64 bytes)
{
    qint64 sum = 0;
    if (qAddOverflow(total, bytes, &sum))
        return bytes > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QString commentName(QString name)
{
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A script file holds no NUL byte: shells drop or stop at it.
    name.replace(QChar(0), QLatin1Char(' '));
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
        if (isDriveLetterAndColon(path))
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

// The texts that both forms print at run time, each defined once.
const QString kKeptMissingText =
    QStringLiteral("--> Skipped deleting %1: the folder to keep, %2, is missing or is that same folder");
const QString kSkippedTotalText = QStringLiteral("Skipped %1 staged action(s); see the messages above.");

const QString kBashDone = QStringLiteral("echo \"All staged actions completed successfully!\"");
const QString kPowerShellDone = QStringLiteral("Write-Host 'All staged actions completed successfully!'");

// PowerShell has no test for one folder reached by two paths; the fully
// resolved target of a link or junction (PowerShell 7) comes closest.
const QStringList kPowerShellFolderKey = {
    QStringLiteral("function Get-QuorvelFolderKey([string]$Path) {"),
    QStringLiteral("    $item = Get-Item -LiteralPath $Path -Force -ErrorAction SilentlyContinue"),
    QStringLiteral("    if (-not $item) { return $null }"),
    QStringLiteral("    $key = $item.FullName"),
    QStringLiteral("    if ($item.ResolvedTarget) { $key = [string]$item.ResolvedTarget }"),
    QStringLiteral("    return $key.TrimEnd('\\').ToLowerInvariant()"),
    QStringLiteral("}"),
};

struct ScriptParts {
    QStringList syncLines;
    QStringList deletionLines;
    StagedTotals totals;
};

QString skippedComment(const QString &reason)
{
    return QStringLiteral("# Skipped: %1.").arg(reason);
}

/// Writes a deletion whose paths are known to be safe now. At run time it
/// deletes only while the kept folder is still a folder and not the one to
/// delete: the script may run much later, with other drives attached.
void addDeletion(ScriptParts &parts, const FolderNode &removed, const FolderNode &kept, bool bash)
{
    QStringList &lines = parts.deletionLines;
    if (bash) {
        const QString target = bashWord(removed.path);
        const QString keep = bashWord(kept.path);
        lines << QStringLiteral("if [ -d %1 ] && ! [ %1 -ef %2 ]; then").arg(keep, target)
              << QStringLiteral("    echo \"--> Deleting duplicate: ") + bashInQuotes(removed.path) + QLatin1Char('"')
              << QStringLiteral("    rm -rf ") + target << QStringLiteral("else")
              << QStringLiteral("    echo \"") + kKeptMissingText.arg(bashInQuotes(removed.path), bashInQuotes(kept.path))
                     + QLatin1Char('"')
              << QStringLiteral("    skipped=$((skipped + 1))") << QStringLiteral("fi");
    } else {
        const QString target = powerShellPath(removed.path);
        const QString keep = powerShellPath(kept.path);
        lines << QStringLiteral("if ((Test-Path -LiteralPath '%1' -PathType Container) -and "
                                "((Get-QuorvelFolderKey '%1') -ne (Get-QuorvelFolderKey '%2'))) {")
                     .arg(keep, target)
              << QStringLiteral("    Write-Host '--> Deleting duplicate: ") + target + QLatin1Char('\'')
              << QStringLiteral("    Remove-Item -LiteralPath '") + target + QStringLiteral("' -Recurse -Force")
              << QStringLiteral("} else {")
              << QStringLiteral("    Write-Host '") + kKeptMissingText.arg(target, keep) + QLatin1Char('\'')
              << QStringLiteral("    $skipped++") << QStringLiteral("}");
    }
    lines << QString();
    ++parts.totals.deletions;
    parts.totals.reclaimedBytes = addSaturating(parts.totals.reclaimedBytes, removed.totalByteSize);
}

void addSync(ScriptParts &parts, const FolderNode &from, const FolderNode &to, bool bash)
{
    QStringList &lines = parts.syncLines;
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
    ++parts.totals.synchronizations;
}

void addSkipped(ScriptParts &parts, QStringList &lines, const QString &reason)
{
    lines << skippedComment(reason) << QString();
    ++parts.totals.skippedActions;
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

QString buildActionScript(AnalysisMode mode, const QList<FolderMatch> &matches,
                          const QHash<QUuid, PlannedAction> &plannedActions, ScriptFormat format,
                          StagedTotals *written)
{
    const bool bash = format == ScriptFormat::bashRsync;
    ScriptParts parts;
    WrittenDeletions deletions;
    Locator locator(bash);
    for (const FolderMatch &match : matches) {
        const PlannedAction action = plannedActions.value(match.id, PlannedAction::noAction);
        if (action == PlannedAction::noAction)
            continue;
        const FolderNode &a = match.folderA;
        const FolderNode &b = match.folderB;
        const Location atA = locator.locate(a.path);
        const Location atB = locator.locate(b.path);
        std::optional<QString> reason = skipReason(a, b, atA, atB, bash);
        switch (action) {
        case PlannedAction::keepADeleteB:
        case PlannedAction::keepBDeleteA: {
            const bool keepA = action == PlannedAction::keepADeleteB;
            const FolderNode &removed = keepA ? b : a;
            const FolderNode &kept = keepA ? a : b;
            const QString comment = keepA ? QStringLiteral("# Keep A, Delete redundant B: %1 (reclaims %2)")
                                          : QStringLiteral("# Keep B, Delete redundant A: %1 (reclaims %2)");
            parts.deletionLines << comment.arg(commentName(removed.name), removed.formattedTotalSize());
            const Location &removedAt = keepA ? atB : atA;
            const Location &keptAt = keepA ? atA : atB;
            const QLatin1String removedSide(keepA ? "B" : "A");
            const QLatin1String keptSide(keepA ? "A" : "B");
            if (!reason)
                reason = deletions.conflict(removedAt, removedSide, keptAt, keptSide);
            if (reason) {
                addSkipped(parts, parts.deletionLines, *reason);
            } else {
                addDeletion(parts, removed, kept, bash);
                deletions.add(removedAt, keptAt);
            }
            break;
        }
        case PlannedAction::syncAtoB:
        case PlannedAction::syncBtoA: {
            const bool fromA = action == PlannedAction::syncAtoB;
            const FolderNode &from = fromA ? a : b;
            const FolderNode &to = fromA ? b : a;
            const QString comment = fromA ? QStringLiteral("# Update B from A: %1 (%2 unique files)")
                                          : QStringLiteral("# Update A from B: %1 (%2 unique files)");
            parts.syncLines << comment.arg(commentName(from.name),
                                           QString::number(fromA ? match.onlyInAFilesCount : match.onlyInBFilesCount));
            if (reason)
                addSkipped(parts, parts.syncLines, *reason);
            else
                addSync(parts, from, to, bash);
            break;
        }
        case PlannedAction::noAction:
            break;
        }
    }

    // The header counts what the script will do, not what was left out.
    const StagedTotals &totals = parts.totals;
    const bool deletes = totals.deletions > 0;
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
              << counts << kEquals << QString() << QStringLiteral("set -euo pipefail");
        if (deletes)
            lines << QStringLiteral("skipped=0");
        lines << QString() << QStringLiteral("echo \"Starting execution of Quorvel staged actions...\"") << QString();
    } else {
        lines << kEquals << QStringLiteral("# Quorvel Staged Actions Plan (PowerShell)") << counts << kEquals
              << QString() << QStringLiteral("$ErrorActionPreference = 'Stop'");
        if (deletes)
            lines << QStringLiteral("$skipped = 0") << kPowerShellFolderKey;
        lines << QStringLiteral("Write-Host 'Starting execution of Quorvel staged actions...'") << QString();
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
    // A deletion skipped at run time must not end in a report of success.
    if (deletes) {
        if (bash) {
            lines << QStringLiteral("if [ \"$skipped\" -gt 0 ]; then")
                  << QStringLiteral("    echo \"") + kSkippedTotalText.arg(QStringLiteral("$skipped")) + QLatin1Char('"')
                  << QStringLiteral("    exit 1") << QStringLiteral("fi");
        } else {
            lines << QStringLiteral("if ($skipped -gt 0) {")
                  << QStringLiteral("    Write-Host \"") + kSkippedTotalText.arg(QStringLiteral("$skipped"))
                         + QLatin1Char('"')
                  << QStringLiteral("    exit 1") << QStringLiteral("}");
        }
    }
    lines << (bash ? kBashDone : kPowerShellDone);
    if (written)
        *written = totals;
    return lines.join(QLatin1Char('\n'));
}

} // namespace qv
