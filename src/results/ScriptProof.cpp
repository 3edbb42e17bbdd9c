/*
 * Produces the shell functions that a cleanup script calls to delete a folder, as lines of bash or
 * of PowerShell text. Both versions go through a chain of checks when the script runs and delete
 * only at its end; a failed check leads to a skip with a reason and a count. The reasons are
 * shared constants, so both shells explain a skip in the same words. When the analysis ignored
 * noise names, the same names are left out of the comparison. The functions have to be defined in
 * the script before the first deletion.
 */
#include "results/ScriptProof.h"

#include "engine/DirectoryEntries.h"
#include "results/ScriptQuoting.h"

namespace qv {

namespace {

// Why the proof before a deletion skips it, in both forms; %1 is the kept
// folder. The texts that end in ":" are followed by the first entries
// concerned.
const QString kRemovedMissing = QStringLiteral("it is missing, a link or not a folder");
// The marker is filled with the name of the shell variable, not with a path, so the shell puts in
// the actual folder when it prints the reason.
const QString kKeptMissing = QStringLiteral("the folder to keep, %1, is missing or not a folder");
const QString kKeptSame = QStringLiteral("the folder to keep, %1, is that same folder");
// Deleting the outer folder would take the kept one with it.
const QString kKeptInside = QStringLiteral("the folder to keep, %1, lies inside it");
// Here the deletion would remove a part of the folder that is to be kept.
const QString kInsideKept = QStringLiteral("it lies inside the folder to keep, %1");
// Used when a check itself fails, for instance on an unreadable folder: no answer counts as a
// reason to skip.
const QString kNotCompared = QStringLiteral("it could not be compared with the folder to keep, %1");
// Used by the bash form alone. A folder mounted in two places has two paths but one content, so
// deleting it under one path empties the other as well.
const QString kShownInBoth =
    QStringLiteral("it and the folder to keep, %1, show one folder in both (a bind mount), for example:");
const QString kKeptLacks =
    QStringLiteral("the folder to keep, %1, lacks these entries or holds them with another size:");
// Used by the PowerShell form alone, which skips a folder with links in it altogether; the bash
// form compares links as entries.
const QString kHoldsLinks = QStringLiteral("it holds links or junctions, which Remove-Item may follow:");

/// rsync patterns for the noise names, which the scanner matches in any
/// letter case: each letter becomes a bracket of its ASCII cases, and a
/// character outside ASCII that stands for a letter gets a pattern of its
/// own, since rsync matches bytes.
QStringList noisePatterns()
{
    // The prefix is used as it stands, followed by a wildcard for the rest of the name.
    QStringList patterns{QString(noiseNamePrefix) + QLatin1Char('*')};
    for (const QLatin1StringView name : noiseFileNames()) {
        // Starts with one empty spelling, because each step below extends the spellings found so
        // far; with an empty list nothing would ever be added.
        QStringList spelled{QString()};
        for (const QChar c : name) {
            QString ascii;
            QList<QChar> others;
            // Sorts the spellings of one character by whether they are a single byte. If they are
            // s, S and the long s (ſ), the first two are collected in `ascii` and the last goes to
            // `others`.
            for (const QChar spelling : noiseNameSpellings(c)) {
                if (spelling.unicode() < 0x80)
                    ascii += spelling;
                else
                    others.append(spelling);
            }
            // The ways to write this one character in a pattern. Several ASCII spellings share a
            // bracket, as in [sS]; a lone wildcard character or backslash gets a backslash so that
            // rsync takes it literally; anything else stands for itself.
            QStringList choices;
            if (ascii.size() > 1)
                choices << QLatin1Char('[') + ascii + QLatin1Char(']');
            else if (QStringLiteral("*?[\\").contains(ascii))
                choices << QLatin1Char('\\') + ascii;
            else
                choices << ascii;
            // A character outside ASCII takes several bytes, which a bracket would match one at a
            // time, so it becomes a choice of its own.
            for (const QChar other : others)
                choices << QString(other);
            // Combines each beginning with each choice. Two characters with two choices each give
            // 2 x 2 = 4 patterns, so the number multiplies with every character that has a
            // spelling outside ASCII; a bracket alone adds none.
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

} // namespace

// The deletion is proved by what the shell sees just before it: the script
// may run much later, with other drives attached and the kept folder changed.
QStringList bashProof(bool ignoresNoise)
{
    // The reason stands in double quotes so that bash expands $keep in it. The indent is that of a
    // branch in the if chain of delete_redundant, where these lines are placed.
    const auto skip = [](const QString &reason) {
        return QStringLiteral("        skip_deletion \"$target\" \"%1\"").arg(reason);
    };
    // Fills %1 with $keep. A reason without the marker goes to `skip` directly.
    const auto skipWithKept = [&skip](const QString &reason) { return skip(reason.arg(QStringLiteral("$keep"))); };
    QStringList lines;
    // Without noise names the array is not defined at all, and the rsync line further down leaves
    // out its use under the same condition; the two have to change together.
    if (ignoresNoise) {
        lines << QStringLiteral("# Names that the analysis left out (system clutter), left out of the proof too.")
              << QStringLiteral("noise_excludes=(");
        // Quoted so that bash hands the stars and brackets to rsync and does not expand them as
        // file names.
        for (const QString &pattern : noisePatterns())
            lines << QStringLiteral("    --exclude=") + bashSingleQuoted(pattern);
        lines << QStringLiteral(")") << QString();
    }
    // The chain runs from simple tests to the full comparison, and later steps build on earlier
    // ones: both folders must exist before their links are resolved, and lies_inside needs the
    // resolved path. For /data/a/b it tests /data/a, /data and /, each by identity (-ef) and not
    // by name. Shared device and inode numbers reveal mounts that no path shows. Last, rsync runs
    // dry (-n) and lists what it would have to copy: a file of 10 bytes kept with 12 is listed,
    // and any listed entry blocks the deletion. Only an empty list reaches rm.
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
    if [ -L "$target" ] || ! [ -d "$target" ]; then)sh")
                 .split(QLatin1Char('\n'))
          << skip(kRemovedMissing) << QStringLiteral(R"sh(    elif ! [ -d "$keep" ]; then)sh")
          << skipWithKept(kKeptMissing) << QStringLiteral(R"sh(    elif [ "$keep" -ef "$target" ]; then)sh")
          << skipWithKept(kKeptSame)
          << QStringLiteral(
                 R"sh(    elif ! physical_path target_real "$target" || ! physical_path keep_real "$keep"; then)sh")
          << skipWithKept(kNotCompared) << QStringLiteral(R"sh(    elif lies_inside "$keep_real" "$target"; then)sh")
          << skipWithKept(kKeptInside) << QStringLiteral(R"sh(    elif lies_inside "$target_real" "$keep"; then)sh")
          << skipWithKept(kInsideKept)
          << QStringLiteral(
                 R"sh(    elif ! target_ids=$(folder_ids "$target_real") || ! keep_ids=$(folder_ids "$keep_real") ||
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
})sh")
                 .split(QLatin1Char('\n'))
          << QString();
    // The functions add to the variable `skipped` of the script around them and do not start it
    // themselves. The empty line at the end separates them from what follows.
    return lines;
}

// Follows the same plan as bashProof, but as separate tests that each leave the function early. It
// differs in what it compares: robocopy looks at time as well as size, and any link inside the
// folder stops the deletion.
QStringList powerShellProof(bool ignoresNoise)
{
    // Makes the body of one failed test: report, count, return. The marker is filled by replace
    // and not by arg, so a reason without %1 passes through unchanged. `entries` is an extra
    // argument in PowerShell text, such as " $links", whose first five items are printed. The
    // reason is in double quotes, so $Keep is expanded when the script runs.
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
)sh")
                 .split(QLatin1Char('\n'));
    if (ignoresNoise) {
        // The names are used without brackets for letter case, since -like and robocopy both
        // ignore case; the star after the prefix works as a wildcard in both.
        QStringList names{QString(noiseNamePrefix) + QLatin1Char('*')};
        for (const QLatin1StringView name : noiseFileNames())
            names << QString(name);
        // Turns each name into a PowerShell literal in single quotes, in which nothing is
        // expanded. The reference in the loop is needed, as the names are changed in place.
        for (QString &name : names)
            name = QLatin1Char('\'') + powerShellQuoted(name) + QLatin1Char('\'');
        lines << QStringLiteral("# Names that the analysis left out (system clutter), left out of the proof too.")
              << QStringLiteral("$QuorvelNoise = @(%1)").arg(names.join(QStringLiteral(", ")));
    } else {
        // Defined even when empty, because Test-QuorvelNoise loops over it and the robocopy step
        // asks for its Count.
        lines << QStringLiteral("$QuorvelNoise = @()");
    }
    // The listing stops at the first error, so an unreadable subfolder leads to a skip and not to
    // a shorter list. Folders are checked with Test-Path because /NDL keeps them out of robocopy's
    // output; robocopy then covers the files, with /L to list without copying and /XX to ignore
    // what only $Keep has. $root cuts full paths to relative ones: for C:\Data it is 7 + 1 = 8, so
    // C:\Data\x\y becomes x\y. Both results are joined in $missing, and a single entry in it
    // prevents Remove-Item.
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
    if (-not $item -or -not $item.PSIsContainer -or $item.LinkType) {)sh")
                 .split(QLatin1Char('\n'))
          << skip(kRemovedMissing) << QStringLiteral("    }")
          << QStringLiteral("    if (-not (Test-Path -LiteralPath $Keep -PathType Container)) {") << skip(kKeptMissing)
          << QStringLiteral("    }")
          << QStringLiteral("    if ((Get-QuorvelFolderKey $Keep) -eq (Get-QuorvelFolderKey $Remove)) {")
          << skip(kKeptSame) << QStringLiteral("    }") << QStringLiteral("    if (Test-QuorvelInside $Keep $Remove) {")
          << skip(kKeptInside) << QStringLiteral("    }")
          << QStringLiteral("    if (Test-QuorvelInside $Remove $Keep) {") << skip(kInsideKept)
          << QStringLiteral("    }")
          << QStringLiteral(R"sh(    try {
        $entries = @(Get-ChildItem -LiteralPath $Remove -Recurse -Force -ErrorAction Stop)
    } catch {)sh")
                 .split(QLatin1Char('\n'))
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
    if ($LASTEXITCODE -ge 8) {)sh")
                 .split(QLatin1Char('\n'))
          << skip(kNotCompared) << QStringLiteral("    }") << QStringLiteral("    $missing += $listing")
          << QStringLiteral("    if ($missing.Count -gt 0) {") << skip(kKeptLacks, QStringLiteral(" $missing"))
          << QStringLiteral(R"sh(    }
    Write-Host "--> Deleting duplicate: $Remove"
    Remove-Item -LiteralPath $Remove -Recurse -Force
}
)sh")
                 .split(QLatin1Char('\n'));
    // The last text ends in a line feed, so its split leaves an empty line after the function; the
    // bash form adds that line explicitly.
    return lines;
}

} // namespace qv
