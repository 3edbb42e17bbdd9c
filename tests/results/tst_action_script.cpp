/*
 * Checks the bash and PowerShell scripts that buildActionScript writes for planned folder
 * deletions and syncs, by comparing them as text; the scripts are not run here. The helpers at the
 * top make folder pairs with known sizes and counts, script() joins them with one action per pair
 * and masks the time of writing, and the header, proof, phase and ending pieces are put together
 * into the expected script. A change in the writer's wording or blank lines therefore has to be
 * made in these pieces too. A pair refused at writing is expected to leave a reason in the script,
 * raise its skip counter and end it with status 1. The later tests use temporary folders, links
 * and bind mounts, since there the paths alone don't show that two folders are one.
 */
#include "results/ActionScriptWriter.h"

#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <unistd.h>

using namespace qv;

namespace {

// Rule line above and below the script header in both forms. kDash frames the phase titles in bash
// only, which lets placeholdersInNames find the first action by looking for it.
const QString kEq = QStringLiteral("# ==============================================================================");
const QString kDash =
    QStringLiteral("# ------------------------------------------------------------------------------");

// Sets just the fields that the script text depends on. The folder need not exist on disk: most
// tests use made-up paths, which are then judged by their text.
FolderNode folder(const QString &name, const QString &path, qint64 bytes)
{
    FolderNode node;
    node.name = name;
    node.path = path;
    node.totalByteSize = bytes;
    return node;
}

// The numbers differ on purpose between the sides, so that a mix-up shows in the text: deleting A
// reclaims 1.0 KiB and deleting B 2.0 KiB, while a sync from A reports 3 unique files and one from
// B 5. The id is left as FolderMatch sets it; tests with several pairs need these ids to differ,
// because the plan is keyed by id.
FolderMatch match(const QString &pathA, const QString &pathB, const QString &nameA = QStringLiteral("Photos"),
                  const QString &nameB = QStringLiteral("Photos"))
{
    FolderMatch m;
    m.folderA = folder(nameA, pathA, 1024);
    m.folderB = folder(nameB, pathB, 2048);
    m.onlyInAFilesCount = 3;
    m.onlyInBFilesCount = 5;
    return m;
}

// The "Generated on" line is the only one that changes from run to run.
QString stableText(const QString &script)
{
    // Anchored at both ends, so a time with fractions, an offset instead of Z or trailing text is
    // not accepted. Being static, it is compiled once and not for every script.
    static const QRegularExpression generated(
        QStringLiteral("^# Generated on: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    QStringList lines = script.split(QLatin1Char('\n'));
    // The bash form starts with the "#!" line, which moves the time line from index 2 (rule,
    // title, time) to index 3.
    const qsizetype index = script.startsWith(QLatin1String("#!")) ? 3 : 2;
    // The marker equals no expected script, so a time line that is absent, misplaced or badly
    // formed fails the comparison instead of being hidden. The size test comes first because at()
    // must not go past the end.
    if (lines.size() <= index || !generated.match(lines.at(index)).hasMatch())
        return QStringLiteral("<no Generated line>");
    lines[index] = QStringLiteral("# Generated on: <now>");
    return lines.join(QLatin1Char('\n'));
}

// The two lists run in parallel: actions.at(i) belongs to matches.at(i), so actions must be at
// least as long as matches. Tests that need a pair without an entry, or an entry without a pair,
// call buildActionScript themselves.
QString script(ScriptFormat format, const QList<FolderMatch> &matches, const QList<PlannedAction> &actions,
               AnalysisMode mode = AnalysisMode::dualVolume, StagedTotals *totals = nullptr)
{
    // Keyed by the match id as the writer expects it. The hash has no order of its own, so the
    // order of actions in the script can come only from the list of matches.
    QHash<QUuid, PlannedAction> planned;
    for (int i = 0; i < matches.size(); ++i)
        planned.insert(matches.at(i).id, actions.at(i));
    return stableText(buildActionScript(mode, matches, planned, format, totals));
}

// The proof that each form runs before every deletion, defined once in its
// header; the bash form without the noise names.
const QString kBashProof = QStringLiteral(R"sh(# Counts a deletion as skipped and says why.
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
    if [ -L "$target" ] || ! [ -d "$target" ]; then
        skip_deletion "$target" "it is missing, a link or not a folder"
    elif ! [ -d "$keep" ]; then
        skip_deletion "$target" "the folder to keep, $keep, is missing or not a folder"
    elif [ "$keep" -ef "$target" ]; then
        skip_deletion "$target" "the folder to keep, $keep, is that same folder"
    elif ! physical_path target_real "$target" || ! physical_path keep_real "$keep"; then
        skip_deletion "$target" "it could not be compared with the folder to keep, $keep"
    elif lies_inside "$keep_real" "$target"; then
        skip_deletion "$target" "the folder to keep, $keep, lies inside it"
    elif lies_inside "$target_real" "$keep"; then
        skip_deletion "$target" "it lies inside the folder to keep, $keep"
    elif ! target_ids=$(folder_ids "$target_real") || ! keep_ids=$(folder_ids "$keep_real") ||
        ! shared=$(LC_ALL=C comm -12 <(printf '%s\n' "$target_ids") <(printf '%s\n' "$keep_ids")); then
        skip_deletion "$target" "it could not be compared with the folder to keep, $keep"
    elif [ -n "$shared" ]; then
        skip_deletion "$target" "it and the folder to keep, $keep, show one folder in both (a bind mount), for example:"
        show_first "$(first_of "$target_real" "$shared")"
    elif ! listing=$(rsync -rln --size-only --specials --devices --out-format='%n' "$target_real/" "$keep_real/"); then
        skip_deletion "$target" "it could not be compared with the folder to keep, $keep"
    elif [ -n "$listing" ]; then
        skip_deletion "$target" "the folder to keep, $keep, lacks these entries or holds them with another size:"
        show_first "$listing"
    else
        echo "--> Deleting duplicate: $target"
        rm -rf -- "$target"
    fi
}

)sh");

// Each letter is given in both cases because rsync compares exclude patterns case by case;
// .DS_Store and .ds_store both fit the second pattern. The single quotes keep bash from expanding
// the stars, and the dollar sign of the recycle bin name. The array has to stand before the call
// of delete_redundant, which reads it under "set -u".
const QString kBashNoiseExcludes =
    QStringLiteral(R"sh(# Names that the analysis left out (system clutter), left out of the proof too.
noise_excludes=(
    --exclude='._*'
    --exclude='.[dD][sS]_[sS][tT][oO][rR][eE]'
    --exclude='[tT][hH][uU][mM][bB][sS].[dD][bB]'
    --exclude='[dD][eE][sS][kK][tT][oO][pP].[iI][nN][iI]'
    --exclude='[dD][eE][sS]K[tT][oO][pP].[iI][nN][iI]'
    --exclude='.[sS][pP][oO][tT][lL][iI][gG][hH][tT]-[vV]100'
    --exclude='.[tT][rR][aA][sS][hH][eE][sS]'
    --exclude='.[fF][sS][eE][vV][eE][nN][tT][sS][dD]'
    --exclude='.[tT][eE][mM][pP][oO][rR][aA][rR][yY][iI][tT][eE][mM][sS]'
    --exclude='$[rR][eE][cC][yY][cC][lL][eE].[bB][iI][nN]'
    --exclude='[sS][yY][sS][tT][eE][mM] [vV][oO][lL][uU][mM][eE] [iI][nN][fF][oO][rR][mM][aA][tT][iI][oO][nN]'
)

)sh");

/// The bash proof; with the noise names left out when the analysis left
/// them out.
QString bashProof(bool noise)
{
    // Without noise names the rsync call has no exclude options, so a hidden file found only in
    // the folder to delete is listed as lacking and stops the deletion.
    if (!noise)
        return kBashProof;
    // Puts the array expansion into the one rsync call by replacing its options. The copy is
    // needed since replace() changes the string it is called on and kBashProof is const. If the
    // rsync options in kBashProof change, the text searched for here must change with them:
    // replace() does nothing when it finds no match.
    return kBashNoiseExcludes
           + QString(kBashProof)
                 .replace(QStringLiteral("--specials --devices --out-format"),
                          QStringLiteral("--specials --devices \"${noise_excludes[@]}\" --out-format"));
}

const QString kPsProof = QStringLiteral(R"sh(function Get-QuorvelFolderKey([string]$Path) {
    $item = Get-Item -LiteralPath $Path -Force -ErrorAction SilentlyContinue
    if (-not $item) { return $null }
    $key = $item.FullName
    if ($item.ResolvedTarget) { $key = [string]$item.ResolvedTarget }
    return $key.TrimEnd('\').ToLowerInvariant()
}

$QuorvelNoise = @()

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
    if (-not $item -or -not $item.PSIsContainer -or $item.LinkType) {
        Skip-QuorvelDeletion $Remove "it is missing, a link or not a folder"; return
    }
    if (-not (Test-Path -LiteralPath $Keep -PathType Container)) {
        Skip-QuorvelDeletion $Remove "the folder to keep, $Keep, is missing or not a folder"; return
    }
    if ((Get-QuorvelFolderKey $Keep) -eq (Get-QuorvelFolderKey $Remove)) {
        Skip-QuorvelDeletion $Remove "the folder to keep, $Keep, is that same folder"; return
    }
    if (Test-QuorvelInside $Keep $Remove) {
        Skip-QuorvelDeletion $Remove "the folder to keep, $Keep, lies inside it"; return
    }
    if (Test-QuorvelInside $Remove $Keep) {
        Skip-QuorvelDeletion $Remove "it lies inside the folder to keep, $Keep"; return
    }
    try {
        $entries = @(Get-ChildItem -LiteralPath $Remove -Recurse -Force -ErrorAction Stop)
    } catch {
        Skip-QuorvelDeletion $Remove "it could not be compared with the folder to keep, $Keep"; return
    }
    $links = @($entries | Where-Object { $_.LinkType } | ForEach-Object { $_.FullName })
    if ($links.Count -gt 0) {
        Skip-QuorvelDeletion $Remove "it holds links or junctions, which Remove-Item may follow:" $links; return
    }
    $root = $item.FullName.TrimEnd('\').Length + 1
    $missing = @($entries | Where-Object { $_.PSIsContainer } | ForEach-Object { $_.FullName.Substring($root) } |
        Where-Object { -not (Test-QuorvelNoise $_) -and -not (Test-Path -LiteralPath (Join-Path $Keep $_) -PathType Container) })
    $exclude = @()
    if ($QuorvelNoise.Count -gt 0) { $exclude = @('/XF') + $QuorvelNoise + @('/XD') + $QuorvelNoise }
    $listing = @(robocopy $Remove $Keep /L /E /XX /NDL /NJH /NJS /NP /NS /FP /R:0 /W:0 @exclude |
        ForEach-Object { $_.Trim() } | Where-Object { $_ })
    if ($LASTEXITCODE -ge 8) {
        Skip-QuorvelDeletion $Remove "it could not be compared with the folder to keep, $Keep"; return
    }
    $missing += $listing
    if ($missing.Count -gt 0) {
        Skip-QuorvelDeletion $Remove "the folder to keep, $Keep, lacks these entries or holds them with another size:" $missing; return
    }
    Write-Host "--> Deleting duplicate: $Remove"
    Remove-Item -LiteralPath $Remove -Recurse -Force
}

)sh");

// Counterpart of bashProof. Lower-case names are enough here, because PowerShell's -like ignores
// case, whereas the bash form has to spell out both cases of each letter.
QString psProof(bool noise)
{
    if (!noise)
        return kPsProof;
    // Swaps the line with the empty array for a comment and the filled array; the functions stay
    // the same, as they read $QuorvelNoise when called. The line feed belongs to the text searched
    // for, so that the replacement ends its own line. Single quotes keep '$recycle.bin' from being
    // read as a variable.
    return QString(kPsProof).replace(
        QStringLiteral("$QuorvelNoise = @()\n"),
        QStringLiteral("# Names that the analysis left out (system clutter), left out of the proof too.\n"
                       "$QuorvelNoise = @('._*', '.ds_store', 'thumbs.db', 'desktop.ini', '.spotlight-v100', "
                       "'.trashes', '.fseventsd', '.temporaryitems', '$recycle.bin', 'system volume information')\n"));
}

// With at least one deletion written, each form defines its proof; with a
// deletion or an action skipped at writing, it counts skips and ends with
// their count instead of success.
QString bashHeader(int deletions, int syncs, const QString &reclaimed,
                   const QString &mode = QStringLiteral("Dual Drive Synchronization"), int skipped = 0,
                   bool noise = false)
{
    // The order matters beyond the comparison itself: stableText expects the time line at index 3,
    // after the "#!" line, the rule and the title.
    QStringList lines{QStringLiteral("#!/usr/bin/env bash"),
                      kEq,
                      QStringLiteral("# Quorvel Staged Actions Plan"),
                      QStringLiteral("# Generated on: <now>"),
                      QStringLiteral("# Mode: ") + mode,
                      QStringLiteral("# Staged Deletions: %1").arg(deletions),
                      QStringLiteral("# Staged Synchronizations: %1").arg(syncs),
                      QStringLiteral("# Estimated Space Reclaimed: ") + reclaimed};
    // Written only when something was skipped, so a plan without skips has no "Skipped at Writing:
    // 0" line. The line lies after the time line and doesn't move it.
    if (skipped > 0)
        lines << QStringLiteral("# Skipped at Writing: %1").arg(skipped);
    lines << kEq << QString() << QStringLiteral("set -euo pipefail");
    // The counter must exist before the proof or a skipped action adds to it, and before the
    // ending reads it: under "set -u" reading an unset variable ends the script. A plan with syncs
    // alone has no counter and takes the plain ending.
    if (deletions > 0 || skipped > 0)
        lines << QStringLiteral("skipped=0");
    QString text = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    // The proof depends on deletions that were really written. With 0 deletions and 1 skipped
    // action the script has the counter but no delete_redundant, as nothing would call it.
    if (deletions > 0)
        text += bashProof(noise);
    return text + QStringLiteral("echo \"Starting execution of Quorvel staged actions...\"\n\n");
}

// Takes the same arguments as bashHeader, but the text has no "#!" line, names PowerShell in its
// title and sets $ErrorActionPreference where bash has "set -euo pipefail".
QString psHeader(int deletions, int syncs, const QString &reclaimed,
                 const QString &mode = QStringLiteral("Dual Drive Synchronization"), int skipped = 0,
                 bool noise = false)
{
    QStringList lines{kEq,
                      QStringLiteral("# Quorvel Staged Actions Plan (PowerShell)"),
                      QStringLiteral("# Generated on: <now>"),
                      QStringLiteral("# Mode: ") + mode,
                      QStringLiteral("# Staged Deletions: %1").arg(deletions),
                      QStringLiteral("# Staged Synchronizations: %1").arg(syncs),
                      QStringLiteral("# Estimated Space Reclaimed: ") + reclaimed};
    // As in bash, the line appears for a count above zero only, and such a count also brings in
    // the $skipped counter below even when no deletion was written.
    if (skipped > 0)
        lines << QStringLiteral("# Skipped at Writing: %1").arg(skipped);
    lines << kEq << QString() << QStringLiteral("$ErrorActionPreference = 'Stop'");
    if (deletions > 0 || skipped > 0)
        lines << QStringLiteral("$skipped = 0");
    // One line feed, where the bash header has two: the proof, or the Write-Host line, follows
    // with no blank line between.
    QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (deletions > 0)
        text += psProof(noise);
    return text + QStringLiteral("Write-Host 'Starting execution of Quorvel staged actions...'\n\n");
}

/// One deletion as written, with its paths as bash words or as PowerShell's
/// text inside single quotes.
QString bashDeletion(const QString &comment, const QString &removedWord, const QString &keptWord)
{
    // The folder to remove comes first and the one to keep second, in the order in which
    // delete_redundant reads $1 and $2. Swapped words would name the wrong folder for deletion.
    // Both must arrive as finished bash words, with their quotes, so that a test can pass "..."
    // for one and $'...' for the other.
    return comment + QStringLiteral("\ndelete_redundant ") + removedWord + QLatin1Char(' ') + keptWord
           + QStringLiteral("\n\n");
}

// Adds double quotes but escapes nothing, so a path with a quote, dollar sign, backtick or
// backslash has to be passed already escaped, as bashPathWithSpecialCharacters does.
QString bashDeletionOf(const QString &comment, const QString &removed, const QString &kept)
{
    return bashDeletion(comment, QLatin1Char('"') + removed + QLatin1Char('"'),
                        QLatin1Char('"') + kept + QLatin1Char('"'));
}

// Adds the single quotes only. Separators and doubled quotes are up to the caller, which keeps the
// expected spelling visible in the test. The order is again remove first, keep second.
QString psDeletion(const QString &comment, const QString &removed, const QString &kept)
{
    return comment + QStringLiteral("\nRemove-QuorvelRedundant '") + removed + QStringLiteral("' '") + kept
           + QStringLiteral("'\n\n");
}

/// An action skipped at writing: its comment, the reason, and what the
/// script says and counts when it runs. `comment` is the action's comment
/// line; what is said is its start, before the size or count, unless
/// `said` spells it otherwise.
QString skippedAtWriting(bool bash, const QString &comment, const QString &reason, const QString &said = {})
{
    // Cuts off the leading "# " and the bracket at the end: "# Keep A, Delete redundant B: B
    // (reclaims 2.0 KiB)" has its last " (" at index 31, so 29 characters from index 2 are taken,
    // "Keep A, Delete redundant B: B". Searching from the end keeps a name whole that holds " ("
    // itself.
    const QString what = said.isEmpty() ? comment.mid(2, comment.lastIndexOf(QStringLiteral(" (")) - 2) : said;
    // arg() applies to the bracketed message alone, so a %1 in the comment stays as it is. Passing
    // both values in one call matters as well: with two calls, a %2 inside the name would be
    // replaced by the reason.
    return comment + QStringLiteral("\n# Skipped: ") + reason + QStringLiteral(".\n")
           + (bash ? QStringLiteral("echo \"--> Skipped at writing: %1 (%2)\"\nskipped=$((skipped + 1))\n\n")
                   : QStringLiteral("Write-Host '--> Skipped at writing: %1 (%2)'\n$skipped++\n\n"))
                 .arg(what, reason);
}

// The script ends here without a line feed, and noDecisions checks that. With no counter in the
// script, this line stands alone as its ending.
const QString kBashDone = QStringLiteral("echo \"All staged actions completed successfully!\"");
const QString kPsDone = QStringLiteral("Write-Host 'All staged actions completed successfully!'");
// The test of the counter has to come before the success line, so that a run with skips prints
// their number and leaves with status 1. It is used when a deletion was written, which may be
// skipped at run time, or when an action was already skipped at writing.
const QString kBashDeletionsDone =
    QStringLiteral("if [ \"$skipped\" -gt 0 ]; then\n"
                   "    echo \"Skipped $skipped staged action(s); see the messages above.\"\n"
                   "    exit 1\n"
                   "fi\n")
    + kBashDone;
// The same ending for PowerShell. The expected text holds $skipped inside double quotes, where
// PowerShell fills in the number; the success line uses single quotes.
const QString kPsDeletionsDone =
    QStringLiteral("if ($skipped -gt 0) {\n"
                   "    Write-Host \"Skipped $skipped staged action(s); see the messages above.\"\n"
                   "    exit 1\n"
                   "}\n")
    + kPsDone;
// The title is written once, before the first action of its phase. It also appears when the
// phase's actions were all skipped at writing, as unsafePairsAreSkipped expects.
const QString kBashPhase1 =
    kDash + QStringLiteral("\n# PHASE 1: SYNCHRONIZATION OPERATIONS\n") + kDash + QLatin1Char('\n');
const QString kBashPhase2 =
    kDash + QStringLiteral("\n# PHASE 2: REDUNDANT CLEANUP OPERATIONS\n") + kDash + QLatin1Char('\n');
const QString kPsPhase1 = QStringLiteral("# PHASE 1: SYNCHRONIZATION OPERATIONS\n");
const QString kPsPhase2 = QStringLiteral("# PHASE 2: REDUNDANT CLEANUP OPERATIONS\n");
// Robocopy reports success with codes below 8 too, such as 1 when files were copied, so a test for
// nonzero would stop a good sync. The throw ends the script before later syncs or deletions run.
const QString kRobocopyCheck =
    QStringLiteral("if ($LASTEXITCODE -ge 8) { throw \"Robocopy failed with code $LASTEXITCODE\" }\n");

} // namespace

// Qt Test calls the private slots in the order of declaration. A slot named like a test with _data
// added fills the table of rows first, and the test then runs once for each row, reading its
// values with QFETCH.
class TestActionScript : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test function, so the locale is settled before any size such as
    // "2.0 KiB" is turned into text.
    void initTestCase() { qv::test::pinLocale(); }

    void noDecisions_data();
    void noDecisions();
    void eachDecision_data();
    void eachDecision();
    void proofLeavesOutWhatTheAnalysisLeftOut_data();
    void proofLeavesOutWhatTheAnalysisLeftOut();
    void syncsComeBeforeDeletions();
    void singleVolumeMode();
    void escapeForBash_data();
    void escapeForBash();
    void bashPathWithSpecialCharacters();
    void powerShellQuotes();
    void placeholdersInNames_data();
    void placeholdersInNames();
    void lineBreaksInNames();
    void undecodableNames();
    void unsafePairsAreSkipped_data();
    void unsafePairsAreSkipped();
    void windowsPathsInPowerShell_data();
    void windowsPathsInPowerShell();
    void deletionsJudgedInScriptOrder_data();
    void deletionsJudgedInScriptOrder();
    void foldersComparedOnDisk_data();
    void foldersComparedOnDisk();
    void bindMountIsOneFolder();
    void reclaimedBytesSaturate();
};

// The format travels as an int so that a row can hold a number other than those of the two forms.
// With nothing staged the expected script is just header and ending: no counter, proof or phase
// title.
void TestActionScript::noDecisions_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bash") << 0 << bashHeader(0, 0, QStringLiteral("0 bytes")) + kBashDone;
    QTest::newRow("powershell") << 1 << psHeader(0, 0, QStringLiteral("0 bytes")) + kPsDone;
    // Any way of testing for PowerShell by its own number would fail this row: 7 has to give the
    // same text as 1, so PowerShell is what remains when the format isn't bash.
    QTest::newRow("other format is powershell") << 7 << psHeader(0, 0, QStringLiteral("0 bytes")) + kPsDone;
}

void TestActionScript::noDecisions()
{
    QFETCH(int, format);
    QFETCH(QString, expected);
    // Two pairs are needed here: one gets an explicit noAction, the other has no entry in the plan
    // at all.
    const FolderMatch staged = match(QStringLiteral("/a/Photos"), QStringLiteral("/b/Photos"));
    const FolderMatch other = match(QStringLiteral("/a/X"), QStringLiteral("/b/X"));
    // An explicit noAction, no entry, and an entry for no match: all write nothing.
    QHash<QUuid, PlannedAction> planned{{staged.id, PlannedAction::noAction},
                                        {QUuid::createUuid(), PlannedAction::keepADeleteB}};
    // Calls the writer directly, because script() would give each pair an entry and could not add
    // one under an unknown id.
    const QString text = stableText(
        buildActionScript(AnalysisMode::dualVolume, {staged, other}, planned, static_cast<ScriptFormat>(format)));
    QCOMPARE(text, expected);
    // stableText splits and joins at line feeds, which keeps one at the end if the writer puts it
    // there, so the check is still meaningful after masking.
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
}

// One row for each decision in each form. The folders are named PhotosA and PhotosB to show whose
// name goes into the comment: a deletion names the folder that is removed, a sync the folder that
// is read.
void TestActionScript::eachDecision_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("expected");

    // Deleting B frees the size of B, 2048 bytes, so both the header and the comment say 2.0 KiB.
    // The command names B first, as the folder to remove.
    QTest::newRow("bash keepADeleteB")
        << 0 << int(PlannedAction::keepADeleteB)
        << bashHeader(1, 0, QStringLiteral("2.0 KiB")) + kBashPhase2
               + bashDeletionOf(QStringLiteral("# Keep A, Delete redundant B: PhotosB (reclaims 2.0 KiB)"),
                                QStringLiteral("/mnt/b/Photos"), QStringLiteral("/mnt/a/Photos"))
               + kBashDeletionsDone;
    QTest::newRow("bash keepBDeleteA")
        << 0 << int(PlannedAction::keepBDeleteA)
        << bashHeader(1, 0, QStringLiteral("1.0 KiB")) + kBashPhase2
               + bashDeletionOf(QStringLiteral("# Keep B, Delete redundant A: PhotosA (reclaims 1.0 KiB)"),
                                QStringLiteral("/mnt/a/Photos"), QStringLiteral("/mnt/b/Photos"))
               + kBashDeletionsDone;
    // Both paths end in a slash. For rsync the slash on the source means the folder's content;
    // without it the files would land in /mnt/b/Photos/Photos. A sync frees nothing, hence 0
    // bytes, and as no deletion is written there is neither counter nor proof.
    QTest::newRow("bash syncAtoB") << 0 << int(PlannedAction::syncAtoB)
                                   << bashHeader(0, 1, QStringLiteral("0 bytes")) + kBashPhase1
                                          + QStringLiteral(
                                              "# Update B from A: PhotosA (3 unique files)\n"
                                              "echo \"--> Syncing: /mnt/a/Photos -> /mnt/b/Photos\"\n"
                                              "rsync -avh --update \"/mnt/a/Photos/\" \"/mnt/b/Photos/\"\n\n")
                                          + kBashDone;
    // The direction is turned round in the comment, the echo and the command together, and the
    // count is now that of B, 5.
    QTest::newRow("bash syncBtoA") << 0 << int(PlannedAction::syncBtoA)
                                   << bashHeader(0, 1, QStringLiteral("0 bytes")) + kBashPhase1
                                          + QStringLiteral(
                                              "# Update A from B: PhotosB (5 unique files)\n"
                                              "echo \"--> Syncing: /mnt/b/Photos -> /mnt/a/Photos\"\n"
                                              "rsync -avh --update \"/mnt/b/Photos/\" \"/mnt/a/Photos/\"\n\n")
                                          + kBashDone;
    QTest::newRow("powershell keepADeleteB")
        << 1 << int(PlannedAction::keepADeleteB)
        << psHeader(1, 0, QStringLiteral("2.0 KiB")) + kPsPhase2
               + psDeletion(QStringLiteral("# Keep A, Delete redundant B: PhotosB (reclaims 2.0 KiB)"),
                            QStringLiteral("/mnt/b/Photos"), QStringLiteral("/mnt/a/Photos"))
               + kPsDeletionsDone;
    QTest::newRow("powershell keepBDeleteA")
        << 1 << int(PlannedAction::keepBDeleteA)
        << psHeader(1, 0, QStringLiteral("1.0 KiB")) + kPsPhase2
               + psDeletion(QStringLiteral("# Keep B, Delete redundant A: PhotosA (reclaims 1.0 KiB)"),
                            QStringLiteral("/mnt/a/Photos"), QStringLiteral("/mnt/b/Photos"))
               + kPsDeletionsDone;
    // Robocopy copies the content of the source folder without a trailing slash. The paths keep
    // their forward slashes, as they are not Windows paths. The exit code check follows right
    // after the command, before another program can overwrite $LASTEXITCODE.
    QTest::newRow("powershell syncAtoB")
        << 1 << int(PlannedAction::syncAtoB)
        << psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1
               + QStringLiteral("# Update B from A: PhotosA (3 unique files)\n"
                                "Write-Host '--> Syncing: /mnt/a/Photos -> /mnt/b/Photos'\n"
                                "robocopy '/mnt/a/Photos' '/mnt/b/Photos' /E /XO /COPY:DAT /R:2 /W:2 /MT\n")
               + kRobocopyCheck + QLatin1Char('\n') + kPsDone;
    QTest::newRow("powershell syncBtoA")
        << 1 << int(PlannedAction::syncBtoA)
        << psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1
               + QStringLiteral("# Update A from B: PhotosB (5 unique files)\n"
                                "Write-Host '--> Syncing: /mnt/b/Photos -> /mnt/a/Photos'\n"
                                "robocopy '/mnt/b/Photos' '/mnt/a/Photos' /E /XO /COPY:DAT /R:2 /W:2 /MT\n")
               + kRobocopyCheck + QLatin1Char('\n') + kPsDone;
}

void TestActionScript::eachDecision()
{
    QFETCH(int, format);
    QFETCH(int, action);
    QFETCH(QString, expected);
    // One pair serves all rows, so the texts differ through the format and the action alone.
    FolderMatch m = match(QStringLiteral("/mnt/a/Photos"), QStringLiteral("/mnt/b/Photos"), QStringLiteral("PhotosA"),
                          QStringLiteral("PhotosB"));
    // The decision alone chooses the lines, whatever the category.
    m.category = MatchCategory::diverged;
    // The comparison covers the entire script and not just the action, so a stray phase title,
    // counter or proof fails the row as well.
    QCOMPARE(script(static_cast<ScriptFormat>(format), {m}, {static_cast<PlannedAction>(action)}), expected);
}

void TestActionScript::proofLeavesOutWhatTheAnalysisLeftOut_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("settings"); // -1 unknown, 0 hidden files counted, 1 ignored
    QTest::addColumn<bool>("noise");
    for (const int format : {0, 1}) {
        const char *form = format == 0 ? "bash" : "powershell";
        // When the settings are not known, the full proof is expected, as if hidden files had been
        // counted. That is the stricter choice: a difference in a clutter file then prevents a
        // deletion.
        QTest::addRow("%s, analysis unknown", form) << format << -1 << false;
        QTest::addRow("%s, hidden files counted", form) << format << 0 << false;
        QTest::addRow("%s, hidden files ignored", form) << format << 1 << true;
    }
}

void TestActionScript::proofLeavesOutWhatTheAnalysisLeftOut()
{
    QFETCH(int, format);
    QFETCH(int, settings);
    QFETCH(bool, noise);
    const bool bash = format == 0;
    const FolderMatch m = match(QStringLiteral("/mnt/a/Photos"), QStringLiteral("/mnt/b/Photos"));
    AnalyzerSettings analysis;
    // For settings -1 this gives false, but the value isn't used: the call below passes a null
    // pointer instead of the settings.
    analysis.ignoreHiddenAndSystemFiles = settings == 1;
    // The null pointer before the settings stands for the totals, which this test doesn't ask for.
    // A null pointer for the settings means that the analysis is unknown.
    const QString text =
        stableText(buildActionScript(AnalysisMode::dualVolume, {m}, {{m.id, PlannedAction::keepADeleteB}},
                                     static_cast<ScriptFormat>(format), nullptr, settings < 0 ? nullptr : &analysis));
    const QString comment = QStringLiteral("# Keep A, Delete redundant B: Photos (reclaims 2.0 KiB)");
    const QString mode = QStringLiteral("Dual Drive Synchronization");
    // Noise affects the proof inside the header and nothing else; the phase, the deletion and the
    // ending must stay the same for the three settings.
    QCOMPARE(text, bash
                       ? bashHeader(1, 0, QStringLiteral("2.0 KiB"), mode, 0, noise) + kBashPhase2
                             + bashDeletionOf(comment, QStringLiteral("/mnt/b/Photos"), QStringLiteral("/mnt/a/Photos"))
                             + kBashDeletionsDone
                       : psHeader(1, 0, QStringLiteral("2.0 KiB"), mode, 0, noise) + kPsPhase2
                             + psDeletion(comment, QStringLiteral("/mnt/b/Photos"), QStringLiteral("/mnt/a/Photos"))
                             + kPsDeletionsDone);
}

// The actions are given as deletion, sync, deletion. Were they written in that order, a failed
// sync could leave a script that had already deleted something; with the syncs first, "set -e"
// stops it before phase 2.
void TestActionScript::syncsComeBeforeDeletions()
{
    const FolderMatch first =
        match(QStringLiteral("/a/One"), QStringLiteral("/b/One"), QStringLiteral("One"), QStringLiteral("OneB"));
    const FolderMatch second =
        match(QStringLiteral("/a/Two"), QStringLiteral("/b/Two"), QStringLiteral("Two"), QStringLiteral("TwoB"));
    const FolderMatch third = match(QStringLiteral("/a/Three"), QStringLiteral("/b/Three"), QStringLiteral("Three"),
                                    QStringLiteral("ThreeB"));
    // The sync of the second pair moves to the front, while the two deletions keep their order,
    // One before Three. The header adds up what is freed, 2.0 KiB for OneB and 1.0 KiB for Three,
    // to 3.0 KiB.
    const QString expected = bashHeader(2, 1, QStringLiteral("3.0 KiB")) + kBashPhase1
                             + QStringLiteral("# Update A from B: TwoB (5 unique files)\n"
                                              "echo \"--> Syncing: /b/Two -> /a/Two\"\n"
                                              "rsync -avh --update \"/b/Two/\" \"/a/Two/\"\n\n")
                             + kBashPhase2
                             + bashDeletionOf(QStringLiteral("# Keep A, Delete redundant B: OneB (reclaims 2.0 KiB)"),
                                              QStringLiteral("/b/One"), QStringLiteral("/a/One"))
                             + bashDeletionOf(QStringLiteral("# Keep B, Delete redundant A: Three (reclaims 1.0 KiB)"),
                                              QStringLiteral("/a/Three"), QStringLiteral("/b/Three"))
                             + kBashDeletionsDone;
    QCOMPARE(script(ScriptFormat::bashRsync, {first, second, third},
                    {PlannedAction::keepADeleteB, PlannedAction::syncBtoA, PlannedAction::keepBDeleteA}),
             expected);
}

// The mode changes the "Mode:" line of the header and nothing else; proof, phase and deletion are
// those of the dual drive form.
void TestActionScript::singleVolumeMode()
{
    const FolderMatch m = match(QStringLiteral("/v/a"), QStringLiteral("/v/b"));
    const QString expected =
        psHeader(1, 0, QStringLiteral("2.0 KiB"), QStringLiteral("Single Volume Duplicate Cleanup")) + kPsPhase2
        + psDeletion(QStringLiteral("# Keep A, Delete redundant B: Photos (reclaims 2.0 KiB)"), QStringLiteral("/v/b"),
                     QStringLiteral("/v/a"))
        + kPsDeletionsDone;
    QCOMPARE(script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::keepADeleteB}, AnalysisMode::singleVolume),
             expected);
}

// Inside double quotes bash still gives a meaning to the double quote, dollar sign, backtick and
// backslash. The other characters, a space or a single quote among them, must come through
// unchanged, since a backslash before them would become part of the path.
void TestActionScript::escapeForBash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("/mnt/a b") << QStringLiteral("/mnt/a b");
    QTest::newRow("double quote") << QStringLiteral("a\"b") << QStringLiteral("a\\\"b");
    QTest::newRow("dollar") << QStringLiteral("$HOME") << QStringLiteral("\\$HOME");
    QTest::newRow("backtick") << QStringLiteral("`id`") << QStringLiteral("\\`id\\`");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\\\b");
    // Shows that added backslashes are not escaped again. The two characters \" become \\\", four
    // in all. Escaping the quote first and the backslashes afterwards would give four backslashes
    // and a bare quote, which closes the string early.
    QTest::newRow("backslash before quote") << QStringLiteral("\\\"") << QStringLiteral("\\\\\\\"");
    QTest::newRow("backslash before dollar") << QStringLiteral("\\$x") << QStringLiteral("\\\\\\$x");
    QTest::newRow("single quote untouched") << QStringLiteral("it's") << QStringLiteral("it's");
}

void TestActionScript::escapeForBash()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(escapeForBashDoubleQuotes(text), expected);
}

// Puts the special characters together in a path to be deleted. Unescaped, bash would replace
// $USER and run id while reading the word, and the command would name another folder. The
// backslash in C:\dir is an ordinary character of a file name here and has to be doubled, not
// turned into a slash.
void TestActionScript::bashPathWithSpecialCharacters()
{
    const FolderMatch m = match(QStringLiteral("/mnt/a/x"), QStringLiteral("/mnt/b/Say \"hi\" $USER `id` C:\\dir"),
                                QStringLiteral("x"), QStringLiteral("Say"));
    const QString expected =
        bashHeader(1, 0, QStringLiteral("2.0 KiB")) + kBashPhase2
        + bashDeletionOf(QStringLiteral("# Keep A, Delete redundant B: Say (reclaims 2.0 KiB)"),
                         QStringLiteral("/mnt/b/Say \\\"hi\\\" \\$USER \\`id\\` C:\\\\dir"), QStringLiteral("/mnt/a/x"))
        + kBashDeletionsDone;
    QCOMPARE(script(ScriptFormat::bashRsync, {m}, {PlannedAction::keepADeleteB}), expected);
}

// PowerShell accepts the curly single quotes U+2018 to U+201B as string delimiters like the plain
// one. Each of them must therefore be doubled inside '...', or the path would end at the first and
// the rest be read as code.
void TestActionScript::powerShellQuotes()
{
    const QString quoted = QStringLiteral("D:/Backup/Bob's \u2018left\u2019 \u201Alow\u201B");
    const FolderMatch m = match(QStringLiteral("C:/Data/Bob"), quoted, QStringLiteral("Bob"), QStringLiteral("Bob's"));
    // Two changes at once: the forward slashes of a drive path become backslashes, and the five
    // quotes are doubled as the same character each, not as a plain quote. The comment line of the
    // script keeps the name "Bob's" as it is, since nothing there needs quoting.
    const QString doubled =
        QStringLiteral("D:\\Backup\\Bob''s \u2018\u2018left\u2019\u2019 \u201A\u201Alow\u201B\u201B");
    const QString expected = psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1
                             + QStringLiteral("# Update A from B: Bob's (5 unique files)\n")
                             + QStringLiteral("Write-Host '--> Syncing: ") + doubled
                             + QStringLiteral(" -> C:\\Data\\Bob'\nrobocopy '") + doubled
                             + QStringLiteral("' 'C:\\Data\\Bob' /E /XO /COPY:DAT /R:2 /W:2 /MT\n") + kRobocopyCheck
                             + QLatin1Char('\n') + kPsDone;
    QCOMPARE(script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::syncBtoA}), expected);
}

// A folder name may hold %1 or %2, which QString::arg takes for places to fill in. If the writer
// filled its text in several steps, a later value could land inside the name.
void TestActionScript::placeholdersInNames_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("comment");
    QTest::newRow("deletion") << int(PlannedAction::keepBDeleteA)
                              << QStringLiteral("# Keep B, Delete redundant A: 100%1 %2 done (reclaims 1.0 KiB)");
    QTest::newRow("sync") << int(PlannedAction::syncAtoB)
                          << QStringLiteral("# Update B from A: 100%1 %2 done (3 unique files)");
}

void TestActionScript::placeholdersInNames()
{
    QFETCH(int, action);
    QFETCH(QString, comment);
    const FolderMatch m = match(QStringLiteral("/a/100%1 %2 done"), QStringLiteral("/b/x"),
                                QStringLiteral("100%1 %2 done"), QStringLiteral("x"));
    const QStringList lines =
        script(ScriptFormat::bashRsync, {m}, {static_cast<PlannedAction>(action)}).split(QLatin1Char('\n'));
    // The first kDash stands above the phase title and the second below it, so the line after the
    // second is the comment of the action. Finding it this way doesn't depend on the length of the
    // header, which differs between a deletion, with its proof, and a sync.
    const qsizetype at = lines.indexOf(kDash, lines.indexOf(kDash) + 1) + 1;
    QCOMPARE(lines.at(at), comment);
    // The line below the comment is the delete_redundant call for a deletion and the echo for a
    // sync; in both, the path has to show the percent signs unchanged.
    QVERIFY(lines.at(at + 1).contains(QStringLiteral("/a/100%1 %2 done")));
}

void TestActionScript::lineBreaksInNames()
{
    // The comment keeps one line; the path is spelled byte for byte so the
    // command keeps one line too.
    const QString name = QStringLiteral("two\nlines\r\nhere");
    // The line feed, the carriage return and the second line feed each become one space in the
    // comment, hence "two lines  here" with two spaces. A line feed left in the comment would turn
    // the rest of the name into a command.
    const FolderMatch m = match(QStringLiteral("/a/keep"), QStringLiteral("/b/") + name, QStringLiteral("keep"), name);
    const QString bash = script(ScriptFormat::bashRsync, {m}, {PlannedAction::keepADeleteB});
    // Within one command the words may be quoted differently: the path with line breaks needs
    // $'...', where \x0a and \x0d stand for the bytes, while the plain path to keep stays in
    // double quotes.
    QCOMPARE(bash,
             bashHeader(1, 0, QStringLiteral("2.0 KiB")) + kBashPhase2
                 + bashDeletion(QStringLiteral("# Keep A, Delete redundant B: two lines  here (reclaims 2.0 KiB)"),
                                QStringLiteral("$'/b/two\\x0alines\\x0d\\x0ahere'"), QStringLiteral("\"/a/keep\""))
                 + kBashDeletionsDone);
    const QString ps = script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::keepADeleteB});
    // The line feeds at both ends of the text searched for prove that the comment fills exactly
    // one line in this form too.
    QVERIFY(ps.contains(QStringLiteral("\n# Keep A, Delete redundant B: two lines  here (reclaims 2.0 KiB)\n")));
}

void TestActionScript::undecodableNames()
{
    // The length 13 counts the bytes: caf and the byte e9 are 4, then a space, it's, a space, the
    // backslash, a space and the byte ff. Neither e9 before a space nor ff is valid UTF-8. The
    // quote and the backslash are there because they need escaping in $'...' as well.
    const QString bad = platform::decodeFileName(QByteArray("caf\xe9 it's \\ \xff", 13));
    // Confirms the condition that the test rests on. If the name decoded as ordinary text, the
    // checks below would say nothing about undecodable bytes.
    QVERIFY(platform::containsUndecodableBytes(bad));
    const FolderMatch m = match(QStringLiteral("/a/") + bad, QStringLiteral("/b/ok"), bad, QStringLiteral("ok"));

    // In the echo, three pieces without spaces between them form one word: double quotes, then
    // $'...' for the bytes, then double quotes again. The slash for rsync goes inside the $'...'.
    // Both texts are split into lines so that a failure points to the differing line.
    QCOMPARE(script(ScriptFormat::bashRsync, {m}, {PlannedAction::syncAtoB}).split('\n'),
             (bashHeader(0, 1, QStringLiteral("0 bytes")) + kBashPhase1 + QStringLiteral("# Update B from A: ") + bad
              + QStringLiteral(" (3 unique files)\n"
                               "echo \"--> Syncing: \"$'/a/caf\\xe9 it\\'s \\\\ \\xff'\" -> /b/ok\"\n"
                               "rsync -avh --update $'/a/caf\\xe9 it\\'s \\\\ \\xff/' \"/b/ok/\"\n\n")
              + kBashDone)
                 .split('\n'));
    // In the PowerShell script the path can't be given byte for byte, so the sync is skipped:
    // header counts of 0 and 0, one skip, and the phase title still written. The spoken text is
    // passed separately because the name stands inside single quotes there and needs its own quote
    // doubled, unlike in the comment.
    QCOMPARE(script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::syncAtoB}),
             psHeader(0, 0, QStringLiteral("0 bytes"), QStringLiteral("Dual Drive Synchronization"), 1) + kPsPhase1
                 + skippedAtWriting(false,
                                    QStringLiteral("# Update B from A: ") + bad + QStringLiteral(" (3 unique files)"),
                                    QStringLiteral("the path of folder A is not valid UTF-8 and cannot be written "
                                                   "exactly here"),
                                    QStringLiteral("Update B from A: ") + QString(bad).replace("'", "''"))
                 + kPsDeletionsDone);

    // A lone surrogate that no file name decodes to has no exact bytes.
    const FolderMatch lone = match(QStringLiteral("/a/x"), QStringLiteral("/b/") + QChar(0xD800));
    QVERIFY(script(ScriptFormat::bashRsync, {lone}, {PlannedAction::keepADeleteB})
                .contains(QStringLiteral("\n# Skipped: the path of folder B is not valid UTF-8 and cannot be "
                                         "written exactly here.\necho \"--> Skipped at writing: ")));
}

// Rows of pairs that must be neither deleted nor synced, with the reason the script gives. The
// same path may be refused in one form and accepted in the other, as what counts as absolute or
// equal depends on the system the script is meant for.
void TestActionScript::unsafePairsAreSkipped_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("pathA");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<QString>("reason");

    QTest::newRow("bash empty B") << 0 << "/a/x"
                                  << ""
                                  << "folder B has an empty path";
    QTest::newRow("bash empty A") << 0 << ""
                                  << "/b/x"
                                  << "folder A has an empty path";
    QTest::newRow("bash relative B") << 0 << "/a/x"
                                     << "b/x"
                                     << "the path of folder B is not absolute";
    QTest::newRow("bash relative A") << 0 << "./a"
                                     << "/b/x"
                                     << "the path of folder A is not absolute";
    // A drive path is absolute for PowerShell but not for bash, where C:/b would be looked up
    // below the current folder.
    QTest::newRow("bash drive path") << 0 << "/a/x"
                                     << "C:/b"
                                     << "the path of folder B is not absolute";
    QTest::newRow("bash same") << 0 << "/data/x"
                               << "/data/x"
                               << "folders A and B are the same path";
    // The paths are compared after cleaning: /data/y/../x/ loses the step through y and the final
    // slash and becomes /data/x.
    QTest::newRow("bash same after cleaning") << 0 << "/data/x"
                                              << "/data/y/../x/"
                                              << "folders A and B are the same path";
    QTest::newRow("bash B inside A") << 0 << "/data"
                                     << "/data/x"
                                     << "folder B lies inside folder A";
    QTest::newRow("bash A inside B") << 0 << "/data/x/y"
                                     << "/data/x"
                                     << "folder A lies inside folder B";
    // The root already ends in a slash. A test for the start of the path that simply added one
    // would look for "//" and not see that /data lies inside.
    QTest::newRow("bash inside root") << 0 << "/"
                                      << "/data"
                                      << "folder B lies inside folder A";
    // The shell would cut the path at the NUL and delete /b/keep.
    const QString nul(QChar(0));
    QTest::newRow("bash NUL in B") << 0 << "/a/x"
                                   << "/b/keep" + nul + "/dup"
                                   << "the path of folder B holds a NUL character";
    // A NUL at the very end is refused too, although cutting the path there would leave a
    // proper-looking /a/x.
    QTest::newRow("bash NUL at the end of A") << 0 << "/a/x" + nul << "/b/x"
                                              << "the path of folder A holds a NUL character";
    QTest::newRow("ps NUL in A") << 1 << "C:/keep" + nul + "/dup"
                                 << "D:/b"
                                 << "the path of folder A holds a NUL character";
    QTest::newRow("ps empty B") << 1 << "C:/a"
                                << ""
                                << "folder B has an empty path";
    QTest::newRow("ps relative") << 1 << "Backup\\x"
                                 << "C:/b"
                                 << "the path of folder A is not absolute";
    // "C:x" has a drive but no separator after it, so Windows takes it from the current folder of
    // drive C, which depends on where the script is started.
    QTest::newRow("ps drive relative") << 1 << "C:x"
                                       << "D:/b"
                                       << "the path of folder A is not absolute";
    // The opposite case: the path starts at a root, but the drive is whichever is current at run
    // time.
    QTest::newRow("ps rooted without drive") << 1 << "C:/a"
                                             << "\\b"
                                             << "the path of folder B is not absolute";
    // Both letter case and separators differ, and for Windows the two still name one folder.
    QTest::newRow("ps same ignoring case") << 1 << "C:/Data"
                                           << "c:\\data"
                                           << "folders A and B are the same path";
    // "C:" alone is read as the root of the drive, unlike "C:x" above, so C:/Data lies inside it.
    QTest::newRow("ps B inside drive root") << 1 << "C:"
                                            << "C:/Data"
                                            << "folder B lies inside folder A";
    // Network paths are accepted with either kind of slash; both must be brought to one spelling
    // before the nesting can be seen.
    QTest::newRow("ps A inside B") << 1 << "\\\\srv\\share\\x"
                                   << "//srv/share"
                                   << "folder A lies inside folder B";
}

void TestActionScript::unsafePairsAreSkipped()
{
    QFETCH(int, format);
    QFETCH(QString, pathA);
    QFETCH(QString, pathB);
    QFETCH(QString, reason);
    const bool bash = format == 0;
    // One-letter names keep the expected comments short and leave the reason as the part that
    // varies between rows.
    const FolderMatch m = match(pathA, pathB, QStringLiteral("A"), QStringLiteral("B"));
    const QString mode = QStringLiteral("Dual Drive Synchronization");

    // A skipped action is neither counted as staged nor reclaimed; the
    // script says it was skipped and ends with exit status 1.
    StagedTotals totals;
    const QString deletion = script(static_cast<ScriptFormat>(format), {m}, {PlannedAction::keepADeleteB},
                                    AnalysisMode::dualVolume, &totals);
    // The comment still says what the deletion would have freed, 2.0 KiB, while the header reports
    // 0 bytes. The phase title, the counter and the ending with status 1 are present although no
    // command was written.
    QCOMPARE(deletion,
             (bash ? bashHeader(0, 0, QStringLiteral("0 bytes"), mode, 1) + kBashPhase2
                   : psHeader(0, 0, QStringLiteral("0 bytes"), mode, 1) + kPsPhase2)
                 + skippedAtWriting(bash, QStringLiteral("# Keep A, Delete redundant B: B (reclaims 2.0 KiB)"), reason)
                 + (bash ? kBashDeletionsDone : kPsDeletionsDone));
    // The caller learns of the skip through the totals as well and need not search the script for
    // it.
    QCOMPARE(totals.skippedActions, 1);

    // The same pair must be refused for a sync, with the same reason. Copying into a folder inside
    // the source, or from a relative path, is no better defined than deleting.
    const QString sync = script(static_cast<ScriptFormat>(format), {m}, {PlannedAction::syncBtoA});
    QCOMPARE(sync, (bash ? bashHeader(0, 0, QStringLiteral("0 bytes"), mode, 1) + kBashPhase1
                         : psHeader(0, 0, QStringLiteral("0 bytes"), mode, 1) + kPsPhase1)
                       + skippedAtWriting(bash, QStringLiteral("# Update A from B: B (5 unique files)"), reason)
                       + (bash ? kBashDeletionsDone : kPsDeletionsDone));
}

// Accepted pairs and the exact robocopy line for them. Each path is converted by itself, so one
// pair can mix a Unix path, left as it is, with a drive path.
void TestActionScript::windowsPathsInPowerShell_data()
{
    QTest::addColumn<QString>("pathA");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<QString>("robocopy");
    // "C:" has to gain a backslash; the bare name would mean the current folder of that drive.
    QTest::newRow("drive root and folder") << "C:"
                                           << "D:/Backup"
                                           << "robocopy 'C:\\' 'D:\\Backup' /E /XO /COPY:DAT /R:2 /W:2 /MT";
    QTest::newRow("unc") << "\\\\srv\\share\\a"
                         << "//srv/other/b"
                         << "robocopy '\\\\srv\\share\\a' '\\\\srv\\other\\b' /E /XO /COPY:DAT /R:2 /W:2 /MT";
    QTest::newRow("other system") << "/mnt/a"
                                  << "D:\\b"
                                  << "robocopy '/mnt/a' 'D:\\b' /E /XO /COPY:DAT /R:2 /W:2 /MT";
    // Comparing without case must still take the drive into account: C:\Data and D:\data are two
    // folders, so the sync is written, with the case as given.
    QTest::newRow("case differs, not same") << "C:/Data"
                                            << "D:/data"
                                            << "robocopy 'C:\\Data' 'D:\\data' /E /XO /COPY:DAT /R:2 /W:2 /MT";
}

void TestActionScript::windowsPathsInPowerShell()
{
    QFETCH(QString, pathA);
    QFETCH(QString, pathB);
    QFETCH(QString, robocopy);
    const FolderMatch m = match(pathA, pathB);
    const QStringList lines =
        script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::syncAtoB}).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(15), robocopy);

    // Deleting a drive root names the root, never the current folder of that drive.
    const FolderMatch reversed = match(pathB, pathA);
    // The pair is turned round and B deleted, so the folder removed is the row's pathA, the same
    // path that is the source of the robocopy line.
    const QStringList deletion =
        script(ScriptFormat::powerShellRobocopy, {reversed}, {PlannedAction::keepADeleteB}).split(QLatin1Char('\n'));
    // Splitting at the single quotes gives "robocopy " as part 0, the first path as part 1, a
    // space as part 2 and the second path as part 3. This works because the paths in the rows hold
    // no quotes.
    const QString target = robocopy.section(QLatin1Char('\''), 1, 1);
    const QString kept = robocopy.section(QLatin1Char('\''), 3, 3);
    QVERIFY(deletion.contains(QStringLiteral("Remove-QuorvelRedundant '%1' '%2'").arg(target, kept)));
}

namespace {

/// A deletion of the table below: "A|B|keepA" or "A|B|keepB".
FolderMatch deletionMatch(const QString &row, PlannedAction *action)
{
    // A path in a row must not hold the separator "|", and the third part is always needed:
    // anything other than keepA counts as keepB.
    const QStringList parts = row.split(QLatin1Char('|'));
    *action = parts.at(2) == QLatin1String("keepA") ? PlannedAction::keepADeleteB : PlannedAction::keepBDeleteA;
    // The match has the default sizes, on which the 2048 and 1024 bytes in expectedDeletions rely.
    return match(parts.at(0), parts.at(1));
}

/// The whole script for deletions in this order, each written or skipped
/// with its reason; the paths need no escaping.
QString expectedDeletions(bool bash, const QStringList &rows, const QStringList &reasons)
{
    // Builds the body first and counts along the way, since the header in front of it needs the
    // numbers of written and skipped deletions and the sum of bytes.
    QString body;
    int written = 0;
    int skipped = 0;
    qint64 bytes = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList parts = rows.at(i).split(QLatin1Char('|'));
        const bool keepA = parts.at(2) == QLatin1String("keepA");
        const QString comment = keepA ? QStringLiteral("# Keep A, Delete redundant B: Photos (reclaims 2.0 KiB)")
                                      : QStringLiteral("# Keep B, Delete redundant A: Photos (reclaims 1.0 KiB)");
        const QString removed = keepA ? parts.at(1) : parts.at(0);
        const QString kept = keepA ? parts.at(0) : parts.at(1);
        // An empty reason means that the deletion is written. A skipped one adds its message and a
        // count but no bytes, and the loop goes on with the next row.
        if (!reasons.at(i).isEmpty()) {
            body += skippedAtWriting(bash, comment, reasons.at(i));
            ++skipped;
            continue;
        }
        ++written;
        // Follows the sizes set by match(): B has 2048 bytes and A 1024. Two deletions of B, for
        // example, make 4096 bytes in the header.
        bytes += keepA ? 2048 : 1024;
        // PowerShell rows may be written with forward slashes for easy reading; the script is
        // expected to hold backslashes. Their letter case is left alone, so c:\old\sub stays in
        // lower case.
        body += bash ? bashDeletionOf(comment, removed, QDir::toNativeSeparators(kept))
                     : psDeletion(comment, QString(removed).replace(QLatin1Char('/'), QLatin1Char('\\')),
                                  QString(kept).replace(QLatin1Char('/'), QLatin1Char('\\')));
    }
    const QString reclaimed = platform::formatByteSize(bytes);
    // A single skipped deletion is enough to need the ending that tests the counter, even if
    // nothing was written.
    const QString done =
        written + skipped > 0 ? (bash ? kBashDeletionsDone : kPsDeletionsDone) : (bash ? kBashDone : kPsDone);
    const QString mode = QStringLiteral("Dual Drive Synchronization");
    return (bash ? bashHeader(written, 0, reclaimed, mode, skipped) + kBashPhase2
                 : psHeader(written, 0, reclaimed, mode, skipped) + kPsPhase2)
           + body + done;
}

// Keeps the rows in their order, because a deletion is judged by those before it. The other
// helper, expectedDeletions, walks through the same rows to say what must come out.
QString deletionScript(int format, const QStringList &rows, StagedTotals *totals = nullptr)
{
    QList<FolderMatch> matches;
    QList<PlannedAction> actions;
    for (const QString &row : rows) {
        // Has no value until deletionMatch sets it, which it does for each row before the action
        // is added.
        PlannedAction action;
        matches << deletionMatch(row, &action);
        actions << action;
    }
    return script(static_cast<ScriptFormat>(format), matches, actions, AnalysisMode::dualVolume, totals);
}

// Refuses a deletion that would remove the copy an earlier one relied on; carried out, both copies
// would be gone. %1 is the letter of the folder that would be deleted.
const QString kHoldsKept = QStringLiteral("folder %1 is, or holds, a folder that an earlier deletion keeps");
// The other direction: the folder that this deletion counts on as the remaining copy is gone by
// the time it runs. Here %1 is the letter of the folder to keep.
const QString kInsideDeleted =
    QStringLiteral("folder %1 is, or lies inside, a folder that an earlier deletion deletes");

} // namespace

void TestActionScript::deletionsJudgedInScriptOrder_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("reasons");

    // Both rules apply to the second row: it would delete /d/x, which the first keeps, and keep
    // /d/y, which the first deletes. The reason expected is that of the folder to be deleted.
    QTest::newRow("opposite decisions on one pair")
        << 0 << QStringList{"/d/x|/d/y|keepA", "/d/x|/d/y|keepB"} << QStringList{"", kHoldsKept.arg("A")};
    QTest::newRow("both orientations of one pair")
        << 0 << QStringList{"/d/x|/d/y|keepA", "/d/y|/d/x|keepA"} << QStringList{"", kHoldsKept.arg("B")};
    // /d/a itself is kept by nobody, but it holds /d/a/sub, which the first deletion leaves as the
    // remaining copy.
    QTest::newRow("deletion would take a kept folder with it")
        << 0 << QStringList{"/d/a/sub|/e/sub|keepA", "/f|/d/a|keepA"} << QStringList{"", kHoldsKept.arg("B")};
    QTest::newRow("kept folder already deleted")
        << 0 << QStringList{"/x|/y|keepA", "/z|/y|keepB"} << QStringList{"", kInsideDeleted.arg("B")};
    QTest::newRow("kept folder inside a deleted one")
        << 0 << QStringList{"/x|/y|keepA", "/y/sub|/z|keepA"} << QStringList{"", kInsideDeleted.arg("A")};
    // The first row is refused because /p/q lies inside /p. It deletes nothing, so it must not
    // protect /p/q either, and the second row may delete that folder.
    QTest::newRow("a skipped deletion protects nothing")
        << 0 << QStringList{"/p/q|/p|keepA", "/r|/p/q|keepA"} << QStringList{"folder A lies inside folder B", ""};
    // Nothing more is lost, as /y/sub is not a folder that anyone keeps. When the script runs
    // after the first deletion succeeded, delete_redundant finds /y/sub missing and counts it as
    // skipped.
    QTest::newRow("deleting inside a deleted folder is harmless")
        << 0 << QStringList{"/x|/y|keepA", "/z|/y/sub|keepA"} << QStringList{"", ""};
    // /d/ab starts with the text /d/a but doesn't lie inside it. The comparison has to respect the
    // borders between path parts.
    QTest::newRow("siblings sharing a name prefix")
        << 0 << QStringList{"/d/ab|/e/ab|keepA", "/f|/d/a|keepA"} << QStringList{"", ""};
    // The first row deletes /b, so the second can't keep it and is skipped. As /c is therefore not
    // deleted, the third row may rely on it. Judging the rows by the plan instead of by what was
    // written would refuse the third as well.
    QTest::newRow("three in a chain") << 0 << QStringList{"/a|/b|keepA", "/b|/c|keepA", "/c|/d|keepA"}
                                      << QStringList{"", kInsideDeleted.arg("A"), ""};
    // C:/Old and c:\old\sub must be seen as a folder and one inside it, although case and
    // separators differ.
    QTest::newRow("powershell ignores case and separators")
        << 1 << QStringList{"D:/Keep|C:/Old|keepA", "E:/x|c:\\old\\sub|keepB"}
        << QStringList{"", kInsideDeleted.arg("B")};
}

void TestActionScript::deletionsJudgedInScriptOrder()
{
    QFETCH(int, format);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, reasons);
    StagedTotals totals;
    QCOMPARE(deletionScript(format, rows, &totals), expectedDeletions(format == 0, rows, reasons));
    // count(QString()) counts the empty reasons, since a null string equals an empty one. For the
    // chain of three that gives 3 - 2 = 1 skipped and 2 deletions.
    QCOMPARE(totals.skippedActions, int(reasons.size() - reasons.count(QString())));
    QCOMPARE(totals.deletions, int(reasons.count(QString())));
    QCOMPARE(totals.synchronizations, 0);
}

void TestActionScript::foldersComparedOnDisk_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("reasons");
    // "link" leads to "real"; the paths differ, the folders do not.
    QTest::newRow("one folder through a link")
        << QStringList{"real|link|keepA"} << QStringList{"folders A and B are the same folder on disk"};
    // link/sub is real/sub, so B lies inside A although neither path begins with the other.
    QTest::newRow("B inside A through a link")
        << QStringList{"real|link/sub|keepA"} << QStringList{"folder B lies inside folder A"};
    // Here the inner folder is the one to be deleted, and the pair is still refused: nesting rules
    // out a deletion whichever side is kept.
    QTest::newRow("A inside B through a link")
        << QStringList{"link/sub|real|keepB"} << QStringList{"folder A lies inside folder B"};
    // The second row deletes "link", which is the folder real, and real/sub below it is kept by
    // the first row.
    QTest::newRow("deletion takes a kept folder through a link")
        << QStringList{"real/sub|other|keepA", "x|link|keepA"} << QStringList{"", kHoldsKept.arg("B")};
    // The same folders in the other order: real goes first, under the name link, so real/sub can
    // no longer serve as the copy to keep.
    QTest::newRow("kept folder deleted through a link")
        << QStringList{"x|link|keepA", "real/sub|other|keepA"} << QStringList{"", kInsideDeleted.arg("A")};
    // Guards against refusing too much: folders that exist and are not connected must still give a
    // written deletion.
    QTest::newRow("distinct folders") << QStringList{"real|other|keepA"} << QStringList{""};
}

void TestActionScript::foldersComparedOnDisk()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, reasons);
    QTemporaryDir dir;
    // The rows need folders that exist, because a link can be followed only on disk. With made-up
    // paths these pairs would look unrelated.
    QVERIFY(test::makeTree(dir.path(), {"real/sub/f=1", "other/f=1", "x/f=1"}));
    // The target "real" is relative and so is resolved from the folder that holds the link, inside
    // the temporary folder. The return value 0 is checked, as without the link the rows would test
    // nothing.
    QCOMPARE(::symlink("real", QFile::encodeName(dir.filePath("link")).constData()), 0);
    QStringList absolute;
    for (const QString &row : rows) {
        QStringList parts = row.split(QLatin1Char('|'));
        // Only the two paths get the temporary folder put in front; the third part, the decision,
        // stays. Left relative, the paths would be refused as not absolute before the disk is
        // looked at.
        parts[0] = dir.filePath(parts.at(0));
        parts[1] = dir.filePath(parts.at(1));
        absolute << parts.join(QLatin1Char('|'));
    }
    QCOMPARE(deletionScript(0, absolute), expectedDeletions(true, absolute, reasons));
}

void TestActionScript::bindMountIsOneFolder()
{
    // A bind mount has its own path and the very same folder: only its
    // identity on disk tells.
    QTemporaryDir dir;
    QVERIFY(test::makeTree(dir.path(), {"real/sub/f=1", "bind/", "x/f=1", "y/f=1"}));
    const QString bind = dir.filePath("bind");
    // Mounting needs root and may be refused even then, for example in a container, so the test is
    // skipped instead of failing. The user is checked first, and without root no mount is tried.
    if (::geteuid() != 0 || test::runProcess("mount", {"--bind", dir.filePath("real"), bind}).exitCode != 0)
        QSKIP("cannot make a bind mount here");
    // Declared after dir, so it runs before dir is destroyed, also when a check below returns
    // early. With the mount still in place, removing the temporary folder would go through it into
    // real.
    const auto unmount = qScopeGuard([&] { test::runProcess("umount", {bind}); });
    // Makes sure that the mount shows the same identity as its source; the expected reasons below
    // depend on it.
    QVERIFY(platform::fileIdentity(bind) == platform::fileIdentity(dir.filePath("real")));

    // The first pair is one folder under two paths. In the second, bind/sub is real/sub and so
    // lies inside real. No link is involved, so resolving links can't reveal either.
    const QStringList rows{dir.filePath("real") + "|" + bind + "|keepA",
                           dir.filePath("real") + "|" + bind + "/sub|keepA"};
    for (const QString &row : rows) {
        const QString reason = row.endsWith("/sub|keepA") ? "folder B lies inside folder A"
                                                          : "folders A and B are the same folder on disk";
        QCOMPARE(deletionScript(0, {row}), expectedDeletions(true, {row}, {reason}));
    }
    // Keeping the mount and deleting its source is caught at write time too.
    const QStringList pair{dir.filePath("x") + "|" + bind + "|keepB",
                           dir.filePath("y") + "|" + dir.filePath("real") + "|keepA"};
    // The first row keeps the mount and deletes x; the second would delete real, which is the kept
    // folder itself under its other path.
    QCOMPARE(deletionScript(0, pair), expectedDeletions(true, pair, {"", kHoldsKept.arg("B")}));

    // A bind mount of a folder below another shares no folder above it with
    // that one: only their places on the file system tell. The mount table
    // spells the space in the mount point's name with an escape.
    const QString inner = dir.filePath("in ner");
    QVERIFY(QDir().mkpath(inner));
    // The first mount worked, so this one is expected to work too and a failure counts as a
    // failure, not as a reason to skip.
    QCOMPARE(test::runProcess("mount", {"--bind", dir.filePath("real/sub"), inner}).exitCode, 0);
    // Guards run in reverse order of declaration: this mount is taken off first, then the one on
    // bind, and the temporary folder is removed last.
    const auto unmountInner = qScopeGuard([&] { test::runProcess("umount", {inner}); });
    const QString real = dir.filePath("real");
    // Each entry is a whole plan with its reasons. The first two show that the nesting is found
    // whichever side is kept, the third has the sides swapped, and the last two need the place of
    // inner below real to be compared with folders from an earlier deletion.
    const struct {
        QStringList rows;
        QStringList reasons;
    } nested[] = {
        {{real + "|" + inner + "|keepB"}, {"folder B lies inside folder A"}},
        {{real + "|" + inner + "|keepA"}, {"folder B lies inside folder A"}},
        {{inner + "|" + real + "|keepA"}, {"folder A lies inside folder B"}},
        {{real + "/sub|" + inner + "|keepA"}, {"folders A and B are the same folder on disk"}},
        {{inner + "|" + dir.filePath("x") + "|keepA", real + "|" + dir.filePath("y") + "|keepB"},
         {"", kHoldsKept.arg("A")}},
        {{real + "|" + dir.filePath("y") + "|keepB", inner + "|" + dir.filePath("x") + "|keepA"},
         {"", kInsideDeleted.arg("A")}},
    };
    for (const auto &row : nested) {
        StagedTotals totals;
        QCOMPARE(deletionScript(0, row.rows, &totals), expectedDeletions(true, row.rows, row.reasons));
        // Each plan has exactly one refused row; in the plans of two rows that is the second,
        // while the first is written.
        QCOMPARE(totals.skippedActions, 1);
    }
}

void TestActionScript::reclaimedBytesSaturate()
{
    // Sizes from a session file may be anything up to the 64-bit maximum.
    const qint64 huge = std::numeric_limits<qint64>::max() - 10;
    FolderMatch first = match(QStringLiteral("/a/1"), QStringLiteral("/b/1"));
    FolderMatch second = match(QStringLiteral("/a/2"), QStringLiteral("/b/2"));
    // The huge size goes to the side that is deleted, B in the first pair and A in the second,
    // since the kept side doesn't count towards the space freed.
    first.folderB.totalByteSize = huge;
    second.folderA.totalByteSize = huge;
    StagedTotals totals;
    const QString text =
        buildActionScript(AnalysisMode::dualVolume, {first, second},
                          {{first.id, PlannedAction::keepADeleteB}, {second.id, PlannedAction::keepBDeleteA}},
                          ScriptFormat::bashRsync, &totals);
    // Twice the maximum less 10 doesn't fit into 64 bits, and signed overflow is undefined in C++.
    // The sum is expected to stop at the maximum instead of turning negative.
    QCOMPARE(totals.reclaimedBytes, std::numeric_limits<qint64>::max());
    // Reaching the limit of the sum must not drop a deletion: both are still written and counted.
    QCOMPARE(totals.deletions, 2);
    // The maximum, 2^63 - 1 bytes, is one byte short of 8 EiB and rounds to 8.0. A single size of
    // 10 bytes less rounds to the same text in the comment checked next.
    QVERIFY(text.contains(QStringLiteral("\n# Estimated Space Reclaimed: 8.0 EiB\n")));
    QVERIFY(text.contains(QStringLiteral("\n# Keep A, Delete redundant B: Photos (reclaims 8.0 EiB)\n")));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestActionScript)
#include "tst_action_script.moc"
