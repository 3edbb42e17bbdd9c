#include "results/ActionScriptWriter.h"

#include "engine/DirectoryEntries.h"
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
// the folders above it (links resolved), which also sees a link, and by its
// place on its file system, which also sees a bind mount of a folder below
// another. These only add to the path tests: `rm -rf` crosses mount points,
// so a path inside another is inside it whatever the disks say.
struct Location {
    QString path;
    std::optional<platform::FileIdentity> identity;
    QList<platform::FileIdentity> parentIdentities;
    /// The device and the path from its file system's root, as one text.
    std::optional<QString> place;
};

/// Finds where the folders of one script lie. Matches share folders, and
/// their folders share the folders above them: each path is looked up on
/// disk once, and the mount table is read once.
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
            const QString resolved = platform::canonicalPath(path);
            QString folder = resolved;
            for (qsizetype cut = folder.lastIndexOf(QLatin1Char('/')); cut >= 0;
                 cut = folder.lastIndexOf(QLatin1Char('/'))) {
                folder = cut == 0 ? QStringLiteral("/") : folder.left(cut);
                if (const auto above = identity(folder))
                    location.parentIdentities.append(*above);
                if (cut == 0)
                    break;
            }
            if (!m_mounts)
                m_mounts.emplace();
            if (const auto place = m_mounts->placeOf(resolved))
                location.place = place->device + QLatin1Char(' ') + place->path;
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
    std::optional<platform::MountTable> m_mounts;
    QHash<QString, Location> m_locations;
    QHash<QString, std::optional<platform::FileIdentity>> m_identities;
};

bool sameFolderOnDisk(const Location &a, const Location &b)
{
    return (a.identity && a.identity == b.identity) || (a.place && a.place == b.place);
}

bool insideOnDisk(const Location &inner, const Location &outer)
{
    return (outer.identity && inner.parentIdentities.contains(*outer.identity))
           || (inner.place && outer.place && liesInside(*inner.place, *outer.place));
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
            || (removed.identity && m_aboveIdentities.count(*removed.identity) > 0)
            || (removed.place && m_abovePlaces.contains(*removed.place)))
            return QStringLiteral("folder %1 is, or holds, a folder that an earlier deletion keeps").arg(removedSide);
        bool keptIsDeleted = m_deletedPaths.contains(kept.path)
                             || (kept.identity && m_deletedIdentities.count(*kept.identity) > 0);
        for (const QString &above : pathsAbove(kept.path))
            keptIsDeleted = keptIsDeleted || m_deletedPaths.contains(above);
        for (const platform::FileIdentity &above : kept.parentIdentities)
            keptIsDeleted = keptIsDeleted || m_deletedIdentities.count(above) > 0;
        if (kept.place) {
            keptIsDeleted = keptIsDeleted || m_deletedPlaces.contains(*kept.place);
            for (const QString &above : pathsAbove(*kept.place))
                keptIsDeleted = keptIsDeleted || m_deletedPlaces.contains(above);
        }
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
        if (removed.place)
            m_deletedPlaces.insert(*removed.place);
        // Everything that is or holds the kept folder must stay.
        m_abovePaths.insert(kept.path);
        for (const QString &above : pathsAbove(kept.path))
            m_abovePaths.insert(above);
        if (kept.identity)
            m_aboveIdentities.insert(*kept.identity);
        m_aboveIdentities.insert(kept.parentIdentities.cbegin(), kept.parentIdentities.cend());
        if (kept.place) {
            m_abovePlaces.insert(*kept.place);
            for (const QString &above : pathsAbove(*kept.place))
                m_abovePlaces.insert(above);
        }
    }

private:
    QSet<QString> m_deletedPaths;
    std::set<platform::FileIdentity> m_deletedIdentities;
    QSet<QString> m_deletedPlaces;
    QSet<QString> m_abovePaths;
    std::set<platform::FileIdentity> m_aboveIdentities;
    QSet<QString> m_abovePlaces;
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

/// The text for the inside of a PowerShell single-quoted string.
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
    return powerShellQuoted(text);
}

const QString kSkippedTotalText = QStringLiteral("Skipped %1 staged action(s); see the messages above.");
const QString kSkippedAtWritingText = QStringLiteral("--> Skipped at writing: %1 (%2)");

const QString kBashDone = QStringLiteral("echo \"All staged actions completed successfully!\"");
const QString kPowerShellDone = QStringLiteral("Write-Host 'All staged actions completed successfully!'");

// Why the proof before a deletion skips it, in both forms; %1 is the kept
// folder. The texts that end in ":" are followed by the first entries
// concerned.
const QString kRemovedMissing = QStringLiteral("it is missing, a link or not a folder");
const QString kKeptMissing = QStringLiteral("the folder to keep, %1, is missing or not a folder");
const QString kKeptSame = QStringLiteral("the folder to keep, %1, is that same folder");
const QString kKeptInside = QStringLiteral("the folder to keep, %1, lies inside it");
const QString kInsideKept = QStringLiteral("it lies inside the folder to keep, %1");
const QString kNotCompared = QStringLiteral("it could not be compared with the folder to keep, %1");
const QString kShownInBoth =
    QStringLiteral("it and the folder to keep, %1, show one folder in both (a bind mount), for example:");
const QString kKeptLacks = QStringLiteral("the folder to keep, %1, lacks these entries or holds them with another size:");
const QString kHoldsLinks = QStringLiteral("it holds links or junctions, which Remove-Item may follow:");

/// rsync patterns for the noise names, which the scanner matches in any
/// letter case: each letter becomes a bracket of its ASCII cases, and a
/// character outside ASCII that stands for a letter gets a pattern of its
/// own, since rsync matches bytes.
QStringList noisePatterns()
{
    QStringList patterns{QString(noiseNamePrefix) + QLatin1Char('*')};
    for (const QLatin1StringView name : noiseFileNames()) {
        QStringList spelled{QString()};
        for (const QChar c : name) {
            QString ascii;
            QList<QChar> others;
            for (const QChar spelling : noiseNameSpellings(c)) {
                if (spelling.unicode() < 0x80)
                    ascii += spelling;
                else
                    others.append(spelling);
            }
            QStringList choices;
            if (ascii.size() > 1)
                choices << QLatin1Char('[') + ascii + QLatin1Char(']');
            else if (QStringLiteral("*?[\\").contains(ascii))
                choices << QLatin1Char('\\') + ascii;
            else
                choices << ascii;
            for (const QChar other : others)
                choices << QString(other);
            QStringList longer;
            for (const QString &start : std::as_const(spelled)) {
                for (const QString &choice : std::as_const(choices))
                    longer << start + choice;
            }
            spelled = longer;
        }
        patterns << spelled;
    }
    return patterns;
}

QString bashSingleQuoted(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

/// The header's functions of the bash form. The deletion is proved by
/// what the shell sees just before it: the script may run much later, with
/// other drives attached and the kept folder changed.
QStringList bashProof(bool ignoresNoise)
{
    const auto skip = [](const QString &reason) {
        return QStringLiteral("        skip_deletion \"$target\" \"%1\"").arg(reason);
    };
    const auto skipWithKept = [&skip](const QString &reason) { return skip(reason.arg(QStringLiteral("$keep"))); };
    QStringList lines;
    if (ignoresNoise) {
        lines << QStringLiteral("# Names that the analysis left out (system clutter), left out of the proof too.")
              << QStringLiteral("noise_excludes=(");
        for (const QString &pattern : noisePatterns())
            lines << QStringLiteral("    --exclude=") + bashSingleQuoted(pattern);
        lines << QStringLiteral(")") << QString();
    }
    lines << QStringLiteral(R"sh(# Counts a deletion as skipped and says why.
skip_deletion() {
    echo "--> Skipped deleting $1: $2"
    skipped=$((skipped + 1))
}

# Prints the first five lines of $1, indented, and how many more there are.
show_first() {
    local rest="$1" shown=0 total
    total=$(printf '%s\n' "$1" | wc -l)
    while [ "$shown" -lt 5 ] && [ "$shown" -lt "$total" ]; do
        echo "    ${rest%%$'\n'*}"
        rest=${rest#*$'\n'}
        shown=$((shown + 1))
    done
    if [ "$total" -gt "$shown" ]; then
        echo "    ... and $((total - shown)) more"
    fi
}

# Sets the variable $1 to the path of folder $2 with every link resolved; the
# dot keeps a name that ends in a line feed whole.
physical_path() {
    local path
    path=$(cd -P -- "$2" && pwd -P && echo .) || return 1
    printf -v "$1" '%s' "${path%?.}"
}

# True when folder $2 is one of the folders above the resolved path $1.
lies_inside() {
    local folder="$1"
    while [ "$folder" != / ]; do
        folder=${folder%/*}
        folder=${folder:-/}
        if [ "$folder" -ef "$2" ]; then
            return 0
        fi
    done
    return 1
}

# Device and inode of folder $1 and of every folder below it, sorted.
folder_ids() {
    find "$1" -type d -printf '%D:%i\n' | LC_ALL=C sort -u
}

# The first folder, from folder $1 down, whose device and inode is a line of $2.
first_of() {
    find "$1" -type d -printf '%D:%i %p\n' |
        awk 'NR == FNR { ids[$0]; next } $1 in ids { print substr($0, length($1) + 2); exit }' \
            <(printf '%s\n' "$2") - || true
}

# Deletes folder $1, which the analysis found redundant with folder $2, only
# when the disk shows now that nothing is lost: $2 is another folder, neither
# lies inside the other through links or mounts, and $2 holds every entry of
# $1 at the same relative path with the same size.
delete_redundant() {
    local target="$1" keep="$2" target_real keep_real target_ids keep_ids shared listing
    if [ -L "$target" ] || ! [ -d "$target" ]; then)sh").split(QLatin1Char('\n'))
          << skip(kRemovedMissing) << QStringLiteral(R"sh(    elif ! [ -d "$keep" ]; then)sh") << skipWithKept(kKeptMissing)
          << QStringLiteral(R"sh(    elif [ "$keep" -ef "$target" ]; then)sh") << skipWithKept(kKeptSame)
          << QStringLiteral(R"sh(    elif ! physical_path target_real "$target" || ! physical_path keep_real "$keep"; then)sh")
          << skipWithKept(kNotCompared)
          << QStringLiteral(R"sh(    elif lies_inside "$keep_real" "$target"; then)sh") << skipWithKept(kKeptInside)
          << QStringLiteral(R"sh(    elif lies_inside "$target_real" "$keep"; then)sh") << skipWithKept(kInsideKept)
          << QStringLiteral(R"sh(    elif ! target_ids=$(folder_ids "$target_real") || ! keep_ids=$(folder_ids "$keep_real") ||
        ! shared=$(LC_ALL=C comm -12 <(printf '%s\n' "$target_ids") <(printf '%s\n' "$keep_ids")); then)sh")
                 .split(QLatin1Char('\n'))
          << skipWithKept(kNotCompared) << QStringLiteral(R"sh(    elif [ -n "$shared" ]; then)sh")
          << skipWithKept(kShownInBoth)
          << QStringLiteral(R"sh(        show_first "$(first_of "$target_real" "$shared")")sh")
          << QStringLiteral("    elif ! listing=$(rsync -rln --size-only --specials --devices ")
                 + (ignoresNoise ? QStringLiteral("\"${noise_excludes[@]}\" ") : QString())
                 + QStringLiteral("--out-format='%n' \"$target_real/\" \"$keep_real/\"); then")
          << skipWithKept(kNotCompared) << QStringLiteral(R"sh(    elif [ -n "$listing" ]; then)sh")
          << skipWithKept(kKeptLacks)
          << QStringLiteral(R"sh(        show_first "$listing"
    else
        echo "--> Deleting duplicate: $target"
        rm -rf -- "$target"
    fi
})sh").split(QLatin1Char('\n'))
          << QString();
    return lines;
}

/// The header's functions of the PowerShell form, the same proof with
/// robocopy's list-only mode.
QStringList powerShellProof(bool ignoresNoise)
{
    const auto skip = [](const QString &reason, const QString &entries = QString()) {
        return QStringLiteral("        Skip-QuorvelDeletion $Remove \"%1\"%2; return")
            .arg(QString(reason).replace(QStringLiteral("%1"), QStringLiteral("$Keep")), entries);
    };
    QStringList lines;
    // PowerShell has no test for one folder reached by two paths; the fully
    // resolved target of a link or junction (PowerShell 7) comes closest.
    lines << QStringLiteral(R"sh(function Get-QuorvelFolderKey([string]$Path) {
    $item = Get-Item -LiteralPath $Path -Force -ErrorAction SilentlyContinue
    if (-not $item) { return $null }
    $key = $item.FullName
    if ($item.ResolvedTarget) { $key = [string]$item.ResolvedTarget }
    return $key.TrimEnd('\').ToLowerInvariant()
}
)sh").split(QLatin1Char('\n'));
    if (ignoresNoise) {
        QStringList names{QString(noiseNamePrefix) + QLatin1Char('*')};
        for (const QLatin1StringView name : noiseFileNames())
            names << QString(name);
        for (QString &name : names)
            name = QLatin1Char('\'') + powerShellQuoted(name) + QLatin1Char('\'');
        lines << QStringLiteral("# Names that the analysis left out (system clutter), left out of the proof too.")
              << QStringLiteral("$QuorvelNoise = @(%1)").arg(names.join(QStringLiteral(", ")));
    } else {
        lines << QStringLiteral("$QuorvelNoise = @()");
    }
    lines << QStringLiteral(R"sh(
# Counts a deletion as skipped and says why, with the first entries concerned.
function Skip-QuorvelDeletion([string]$Path, [string]$Reason, [string[]]$Entries = @()) {
    Write-Host "--> Skipped deleting ${Path}: $Reason"
    foreach ($entry in ($Entries | Select-Object -First 5)) { Write-Host "    $entry" }
    if ($Entries.Count -gt 5) { Write-Host "    ... and $($Entries.Count - 5) more" }
    $script:skipped++
}

# True when the folder $Inner lies inside the folder $Outer, links resolved.
function Test-QuorvelInside([string]$Inner, [string]$Outer) {
    $outerKey = Get-QuorvelFolderKey $Outer
    $folder = Get-QuorvelFolderKey $Inner
    while ($folder) {
        $folder = [System.IO.Path]::GetDirectoryName($folder)
        if ($folder -and (Get-QuorvelFolderKey $folder) -eq $outerKey) { return $true }
    }
    return $false
}

# True when a part of the relative path is a noise name.
function Test-QuorvelNoise([string]$RelativePath) {
    foreach ($part in $RelativePath.Split('\')) {
        foreach ($name in $QuorvelNoise) { if ($part -like $name) { return $true } }
    }
    return $false
}

# Deletes the folder $Remove, which the analysis found redundant with the
# folder $Keep, only when the disk shows now that nothing is lost: $Keep is
# another folder, neither lies inside the other, $Remove holds no link or
# junction, and $Keep holds every folder and file of $Remove at the same
# relative path with the same size and time (robocopy compares both).
function Remove-QuorvelRedundant([string]$Remove, [string]$Keep) {
    $item = Get-Item -LiteralPath $Remove -Force -ErrorAction SilentlyContinue
    if (-not $item -or -not $item.PSIsContainer -or $item.LinkType) {)sh").split(QLatin1Char('\n'))
          << skip(kRemovedMissing) << QStringLiteral("    }")
          << QStringLiteral("    if (-not (Test-Path -LiteralPath $Keep -PathType Container)) {") << skip(kKeptMissing)
          << QStringLiteral("    }")
          << QStringLiteral("    if ((Get-QuorvelFolderKey $Keep) -eq (Get-QuorvelFolderKey $Remove)) {")
          << skip(kKeptSame) << QStringLiteral("    }")
          << QStringLiteral("    if (Test-QuorvelInside $Keep $Remove) {") << skip(kKeptInside)
          << QStringLiteral("    }") << QStringLiteral("    if (Test-QuorvelInside $Remove $Keep) {")
          << skip(kInsideKept) << QStringLiteral("    }")
          << QStringLiteral(R"sh(    try {
        $entries = @(Get-ChildItem -LiteralPath $Remove -Recurse -Force -ErrorAction Stop)
    } catch {)sh").split(QLatin1Char('\n'))
          << skip(kNotCompared) << QStringLiteral("    }")
          << QStringLiteral("    $links = @($entries | Where-Object { $_.LinkType } | ForEach-Object { $_.FullName })")
          << QStringLiteral("    if ($links.Count -gt 0) {") << skip(kHoldsLinks, QStringLiteral(" $links"))
          << QStringLiteral(R"sh(    }
    $root = $item.FullName.TrimEnd('\').Length + 1
    $missing = @($entries | Where-Object { $_.PSIsContainer } | ForEach-Object { $_.FullName.Substring($root) } |
        Where-Object { -not (Test-QuorvelNoise $_) -and -not (Test-Path -LiteralPath (Join-Path $Keep $_) -PathType Container) })
    $exclude = @()
    if ($QuorvelNoise.Count -gt 0) { $exclude = @('/XF') + $QuorvelNoise + @('/XD') + $QuorvelNoise }
    $listing = @(robocopy $Remove $Keep /L /E /XX /NDL /NJH /NJS /NP /NS /FP /R:0 /W:0 @exclude |
        ForEach-Object { $_.Trim() } | Where-Object { $_ })
    if ($LASTEXITCODE -ge 8) {)sh").split(QLatin1Char('\n'))
          << skip(kNotCompared) << QStringLiteral("    }") << QStringLiteral("    $missing += $listing")
          << QStringLiteral("    if ($missing.Count -gt 0) {") << skip(kKeptLacks, QStringLiteral(" $missing"))
          << QStringLiteral(R"sh(    }
    Write-Host "--> Deleting duplicate: $Remove"
    Remove-Item -LiteralPath $Remove -Recurse -Force
}
)sh").split(QLatin1Char('\n'));
    return lines;
}

struct ScriptParts {
    QStringList syncLines;
    QStringList deletionLines;
    StagedTotals totals;
};

QString skippedComment(const QString &reason)
{
    return QStringLiteral("# Skipped: %1.").arg(reason);
}

/// Writes a deletion whose paths are known to be safe now; the proof of the
/// header decides at run time.
void addDeletion(ScriptParts &parts, const FolderNode &removed, const FolderNode &kept, bool bash)
{
    if (bash) {
        parts.deletionLines << QStringLiteral("delete_redundant ") + bashWord(removed.path) + QLatin1Char(' ')
                                   + bashWord(kept.path);
    } else {
        parts.deletionLines << QStringLiteral("Remove-QuorvelRedundant '%1' '%2'")
                                   .arg(powerShellPath(removed.path), powerShellPath(kept.path));
    }
    parts.deletionLines << QString();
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

/// An action left out while writing, said again when the script runs, where
/// it counts as skipped. `action` is the start of its comment line.
void addSkipped(ScriptParts &parts, QStringList &lines, const QString &action, const QString &reason, bool bash)
{
    lines << skippedComment(reason);
    if (bash) {
        lines << QStringLiteral("echo \"") + kSkippedAtWritingText.arg(bashInQuotes(action), reason) + QLatin1Char('"')
              << QStringLiteral("skipped=$((skipped + 1))");
    } else {
        lines << QStringLiteral("Write-Host '") + kSkippedAtWritingText.arg(powerShellQuoted(action), reason)
                     + QLatin1Char('\'')
              << QStringLiteral("$skipped++");
    }
    lines << QString();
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
                          StagedTotals *written, const AnalyzerSettings *analyzedWith)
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
            const QString what = (keepA ? QStringLiteral("Keep A, Delete redundant B: ")
                                        : QStringLiteral("Keep B, Delete redundant A: "))
                                 + commentName(removed.name);
            parts.deletionLines << QStringLiteral("# %1 (reclaims %2)").arg(what, removed.formattedTotalSize());
            const Location &removedAt = keepA ? atB : atA;
            const Location &keptAt = keepA ? atA : atB;
            const QLatin1String removedSide(keepA ? "B" : "A");
            const QLatin1String keptSide(keepA ? "A" : "B");
            if (!reason)
                reason = deletions.conflict(removedAt, removedSide, keptAt, keptSide);
            if (reason) {
                addSkipped(parts, parts.deletionLines, what, *reason, bash);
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
            const QString what =
                (fromA ? QStringLiteral("Update B from A: ") : QStringLiteral("Update A from B: ")) + commentName(from.name);
            parts.syncLines << QStringLiteral("# %1 (%2 unique files)")
                                   .arg(what, QString::number(fromA ? match.onlyInAFilesCount : match.onlyInBFilesCount));
            if (reason)
                addSkipped(parts, parts.syncLines, what, *reason, bash);
            else
                addSync(parts, from, to, bash);
            break;
        }
        case PlannedAction::noAction:
            break;
        }
    }

    // The header counts what the script will do, and what it leaves out.
    const StagedTotals &totals = parts.totals;
    const bool deletes = totals.deletions > 0;
    const bool countsSkips = deletes || totals.skippedActions > 0;
    const bool ignoresNoise = analyzedWith && analyzedWith->ignoreHiddenAndSystemFiles;
    const QString generated = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString modeText = mode == AnalysisMode::singleVolume ? QStringLiteral("Single Volume Duplicate Cleanup")
                                                                : QStringLiteral("Dual Drive Synchronization");
    QStringList counts = {
        QStringLiteral("# Generated on: %1").arg(generated),
        QStringLiteral("# Mode: %1").arg(modeText),
        QStringLiteral("# Staged Deletions: %1").arg(totals.deletions),
        QStringLiteral("# Staged Synchronizations: %1").arg(totals.synchronizations),
        QStringLiteral("# Estimated Space Reclaimed: %1").arg(platform::formatByteSize(totals.reclaimedBytes)),
    };
    if (totals.skippedActions > 0)
        counts << QStringLiteral("# Skipped at Writing: %1").arg(totals.skippedActions);

    QStringList lines;
    if (bash) {
        lines << QStringLiteral("#!/usr/bin/env bash") << kEquals << QStringLiteral("# Quorvel Staged Actions Plan")
              << counts << kEquals << QString() << QStringLiteral("set -euo pipefail");
        if (countsSkips)
            lines << QStringLiteral("skipped=0");
        lines << QString();
        if (deletes)
            lines << bashProof(ignoresNoise);
        lines << QStringLiteral("echo \"Starting execution of Quorvel staged actions...\"") << QString();
    } else {
        lines << kEquals << QStringLiteral("# Quorvel Staged Actions Plan (PowerShell)") << counts << kEquals
              << QString() << QStringLiteral("$ErrorActionPreference = 'Stop'");
        if (countsSkips)
            lines << QStringLiteral("$skipped = 0");
        if (deletes)
            lines << powerShellProof(ignoresNoise);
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
    // An action skipped, at writing or at run time, must not end in a report
    // of success.
    if (countsSkips) {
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
