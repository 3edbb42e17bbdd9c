/*
 * Turns the candidate pairs of one comparison stage into a sorted list of folder matches with
 * summary totals. The two stage functions build an overlap guard and a candidate source, then give
 * both to a StageRun, which walks the exact pairs first and the similar pairs after them.
 * Recording a match updates the matched sets, the partner map and the guard, and later pairs are
 * tested against these, so the walking order decides the outcome. The comparators therefore fall
 * back on folder paths, which gives tied pairs a fixed order. Cancellation ends a walk early and
 * keeps the matches recorded so far.
 */
#include "engine/StageRun.h"

#include "engine/CancelFlag.h"
#include "engine/LoadedFilesMemo.h"
#include "engine/PairEvaluation.h"
#include "engine/RelativePaths.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

namespace {

// The fixed order that breaks every tie: by path, then by the place below
// the root (records that never had a path).
int compareFolders(const FolderNode &x, const FolderNode &y)
{
    if (const int byPath = x.path.compare(y.path); byPath != 0)
        return byPath;
    return x.relativePathFromRoot.compare(y.relativePathFromRoot);
}

// Ties broken by the two folders' paths.
bool pairPathOrder(const CandidatePair &x, const CandidatePair &y)
{
    if (const int first = compareFolders(*x.first, *y.first); first != 0)
        return first < 0;
    return compareFolders(*x.second, *y.second) < 0;
}

// Shallower first, among them more files first, then by paths. The depth
// of each first folder is counted once, not in every comparison.
void sortExactPairs(QList<CandidatePair> &pairs)
{
    struct Keyed {
        int depth;
        int files;
        CandidatePair pair;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(pairs.size()));
    for (const CandidatePair &pair : pairs)
        keyed.push_back({depthOf(pair.first->relativePathFromRoot), pair.first->totalFilesCount, pair});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &x, const Keyed &y) {
        if (x.depth != y.depth)
            return x.depth < y.depth;
        if (x.files != y.files)
            return x.files > y.files;
        // std::sort does not keep equal elements in their old order, so ties must be settled here
        // for the walk to be repeatable. A pair at depth 1 with 5 files still comes before one at
        // depth 2 with 900, as files count only within a depth.
        return pairPathOrder(x.pair, y.pair);
    });
    for (qsizetype i = 0; i < pairs.size(); ++i)
        pairs[i] = keyed[size_t(i)].pair;
}

bool similarityPairOrder(const CandidatePair &x, const CandidatePair &y)
{
    // Widened before adding: two folders of 1,500,000,000 files each give 3,000,000,000, which an
    // int cannot hold.
    const qint64 filesX = qint64(x.first->totalFilesCount) + x.second->totalFilesCount;
    const qint64 filesY = qint64(y.first->totalFilesCount) + y.second->totalFilesCount;
    if (filesX != filesY)
        return filesX > filesY;
    return pairPathOrder(x, y);
}

// The three named categories sort by their enum values, so reordering the enum reorders the
// results. They precede the rest, which share place 3, only while those values stay below 3.
int categoryPlace(MatchCategory category)
{
    switch (category) {
    case MatchCategory::exactDuplicate:
    case MatchCategory::sourceBIsSuperset:
    case MatchCategory::sourceAIsSuperset:
        return int(category);
    default:
        return 3;
    }
}

// Category place first, then the larger combined size, then the paths of A and of B. The scope
// comes last and separates matches of the same two folders found in different scopes.
bool matchOrder(const FolderMatch &x, const FolderMatch &y)
{
    const int placeX = categoryPlace(x.category);
    const int placeY = categoryPlace(y.category);
    if (placeX != placeY)
        return placeX < placeY;
    const qint64 sizeX = addBytes(x.folderA.totalByteSize, x.folderB.totalByteSize);
    const qint64 sizeY = addBytes(y.folderA.totalByteSize, y.folderB.totalByteSize);
    if (sizeX != sizeY)
        return sizeX > sizeY;
    if (const int a = compareFolders(x.folderA, y.folderA); a != 0)
        return a < 0;
    if (const int b = compareFolders(x.folderB, y.folderB); b != 0)
        return b < 0;
    return int(x.scope) < int(y.scope);
}

// Folder count, and the file and byte totals of the list's root.
void describeSide(const QList<FolderNode> &folders, int &foldersScanned, int &filesScanned, qint64 &bytesScanned)
{
    // The root's totals already include its whole subtree, so adding up the folders would count
    // files repeatedly: a root of 10 files, 4 of them in a subfolder, gives 10 and not 14. A list
    // without a root sets only the folder count and leaves the other two values as they were.
    foldersScanned = int(folders.size());
    for (const FolderNode &folder : folders) {
        if (folder.relativePathFromRoot.isEmpty()) {
            filesScanned = folder.totalFilesCount;
            bytesScanned = folder.totalByteSize;
            return;
        }
    }
}

} // namespace

// Every scope but crossVolume draws both folders of a pair from one list. The flag then makes
// partners be stored and looked up in both directions.
StageRun::StageRun(const FolderFiles &files, MatchScope scope, OverlapGuard &guard, const std::atomic<bool> *cancel)
    : m_files(files)
    , m_settings(files.settings())
    , m_scope(scope)
    , m_oneList(scope != MatchScope::crossVolume)
    , m_guard(guard)
    , m_cancel(cancel)
{
}

// The exact walk must finish first, because the similar candidates are chosen with the folders it
// matched. Partners and guard carry over between the walks, so an exact match can also rule out
// similar pairs. The matches are moved out at the end, which makes a StageRun good for one run.
ComparisonResult StageRun::run(const CandidateSource &candidates, double durationSeconds)
{
    QList<CandidatePair> exactPairs = candidates.exactPairs();
    MatchedFolders exactMatched(m_oneList);
    walkExact(exactPairs, exactMatched);

    QList<CandidatePair> similarPairs = candidates.similarPairs(exactMatched);
    MatchedFolders similarMatched(m_oneList);
    walkSimilar(similarPairs, similarMatched);

    ComparisonResult result;
    result.matches = std::move(m_matches);
    sortMatches(result.matches);
    result.summary.durationSeconds = durationSeconds;
    addMatchTotals(result.summary, result.matches);
    return result;
}

// Shallowest pairs first, so a matched tree covers the pairs below it.
void StageRun::walkExact(QList<CandidatePair> &pairs, MatchedFolders &matched)
{
    sortExactPairs(pairs);
    LoadedFilesMemo memo(m_files, kExactListedFiles);
    for (const CandidatePair &pair : pairs)
        memo.expectUse(pair.first);
    // A pair is dropped only when both of its folders are matched already. With A1, A2 identical
    // to B1, B2, the pairs A1-B1, A1-B2 and A2-B1 each bring in a new folder, while A2-B2 adds
    // nothing.
    const auto isWanted = [&](const CandidatePair &pair) {
        return !(matched.first().contains(pair.first) && matched.second().contains(pair.second)) && !isRuledOut(pair);
    };
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (isCancelled(m_cancel))
            break;
        // Later pairs are judged here by the matches made so far, so each pair is tested again at
        // its own turn below.
        memo.loadAhead(pairs, i, [&](const CandidatePair &pair, Folders &folders) {
            if (isWanted(pair))
                folders << pair.first;
        });
        const CandidatePair &pair = pairs[i];
        if (isWanted(pair))
            record(exactMatchFrom(*pair.first, *pair.second, m_scope, memo.load(pair.first)), pair, matched);
        // Runs for skipped pairs too, since a use was announced for every pair before the loop.
        memo.release(pair.first);
    }
}

// Largest pairs first; a folder takes part in one similarity match at most.
void StageRun::walkSimilar(QList<CandidatePair> &pairs, MatchedFolders &matched)
{
    std::sort(pairs.begin(), pairs.end(), similarityPairOrder);
    LoadedFilesMemo memo(m_files, kEvaluatedFileLimit);
    for (const CandidatePair &pair : pairs) {
        memo.expectUse(pair.first);
        memo.expectUse(pair.second);
    }
    // A pair that cannot reach the threshold is not loaded at all.
    const auto isWanted = [&](const CandidatePair &pair) {
        // One matched folder is enough to drop the pair, unlike in walkExact, where both must be
        // matched.
        return !matched.first().contains(pair.first) && !matched.second().contains(pair.second)
               && m_files.mayReachThreshold(*pair.first, *pair.second) && !isRuledOut(pair);
    };
    const auto completeListing = [&](const FolderNode &folder) { return memo.loadComplete(&folder, m_cancel); };
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (isCancelled(m_cancel))
            break;
        // Pairs that a match made before their turn rules out waste their loads; that is all.
        memo.loadAhead(pairs, i, [&](const CandidatePair &pair, Folders &folders) {
            if (isWanted(pair))
                folders << pair.first << pair.second;
        });
        const CandidatePair &pair = pairs[i];
        if (isWanted(pair)) {
            std::optional<FolderMatch> match =
                evaluateLoaded(m_settings, *pair.first, *pair.second, m_scope, memo.load(pair.first),
                               memo.load(pair.second), completeListing, m_cancel);
            // Without a match nothing is recorded, and both folders stay free for later pairs.
            if (match) {
                record(std::move(*match), pair, matched);
                // Both folders now count as matched, so no later pair of this walk needs their
                // listings.
                memo.forget(pair.first);
                memo.forget(pair.second);
            }
        }
        // Balances the two uses announced for this pair, whether or not it was evaluated.
        memo.release(pair.first);
        memo.release(pair.second);
    }
}

// Covered by a matched pair of ancestors, or kept apart by the guard.
bool StageRun::isRuledOut(const CandidatePair &pair) const
{
    // Once "photos" is matched with "backup", the pair "photos/2020" and "backup/2020" is covered
    // and not reported again. Within one list either folder may stand first, so the swapped pair
    // is looked up as well.
    const QString &relFirst = pair.first->relativePathFromRoot;
    const QString &relSecond = pair.second->relativePathFromRoot;
    return isCoveredByMatchedAncestor(relFirst, relSecond, m_partners)
           || (m_oneList && isCoveredByMatchedAncestor(relSecond, relFirst, m_partners))
           || m_guard.excludes(*pair.first, *pair.second);
}

// All of this state has to be updated before the next pair is tested, since the walks' tests read
// it. The reverse partner link is stored only within one list: across two lists the same relative
// path can name a folder on each side, and a reverse link would mix them up.
void StageRun::record(FolderMatch &&match, const CandidatePair &pair, MatchedFolders &matched)
{
    m_matches.append(std::move(match));
    matched.first().insert(pair.first);
    matched.second().insert(pair.second);
    m_partners[pair.first->relativePathFromRoot].insert(pair.second->relativePathFromRoot);
    if (m_oneList)
        m_partners[pair.second->relativePathFromRoot].insert(pair.first->relativePathFromRoot);
    m_guard.recordReported(*pair.first, *pair.second);
}

// The same guard serves candidate selection and the run, so what the run records is held in the
// object the candidates were built with. Folder, file and byte counts are filled in afterwards, on
// top of the totals by category from the run.
ComparisonResult crossVolumeStage(const FolderFiles &files, const QList<FolderNode> &foldersA,
                                  const FolderIdentities &identitiesA, const QList<FolderNode> &foldersB,
                                  const FolderIdentities &identitiesB, double durationSeconds,
                                  const std::atomic<bool> *cancel)
{
    const AnalyzerSettings &settings = files.settings();
    OverlapGuard guard(foldersA, identitiesA, foldersB, identitiesB);
    const CandidateSource candidates =
        CandidateSource::crossVolume(candidatesOf(foldersA, settings, false), candidatesOf(foldersB, settings, false),
                                     guard, settings.similarityThreshold, cancel);
    ComparisonResult result = StageRun(files, MatchScope::crossVolume, guard, cancel).run(candidates, durationSeconds);
    ScanSummary &summary = result.summary;
    describeSide(foldersA, summary.foldersScannedA, summary.filesScannedA, summary.bytesScannedA);
    describeSide(foldersB, summary.foldersScannedB, summary.filesScannedB, summary.bytesScannedB);
    summary.crossVolumeMatchesCount = int(result.matches.size());
    return result;
}

ComparisonResult internalStage(const FolderFiles &files, const QList<FolderNode> &folders,
                               const FolderIdentities &identities, double durationSeconds, MatchScope scope,
                               const std::atomic<bool> *cancel)
{
    const AnalyzerSettings &settings = files.settings();
    OverlapGuard guard(identities);
    const CandidateSource candidates =
        CandidateSource::internal(candidatesOf(folders, settings, true), guard, settings.similarityThreshold, cancel);
    ComparisonResult result = StageRun(files, scope, guard, cancel).run(candidates, durationSeconds);
    ScanSummary &summary = result.summary;
    // Scopes other than internalB fill the A fields. The match count below is set for internalA
    // and internalB alone, so another scope leaves both counts untouched.
    if (scope == MatchScope::internalB)
        describeSide(folders, summary.foldersScannedB, summary.filesScannedB, summary.bytesScannedB);
    else
        describeSide(folders, summary.foldersScannedA, summary.filesScannedA, summary.bytesScannedA);
    if (scope == MatchScope::internalA)
        summary.internalAMatchesCount = int(result.matches.size());
    else if (scope == MatchScope::internalB)
        summary.internalBMatchesCount = int(result.matches.size());
    return result;
}

void sortMatches(QList<FolderMatch> &matches)
{
    std::sort(matches.begin(), matches.end(), matchOrder);
}

// Adds to what the summary already holds, so passing the same matches twice counts them twice. An
// exact match contributes all of folder B, a superset match only the common bytes, and a diverged
// one none: an exact match of 500 bytes and a superset match with 200 in common give 700.
void addMatchTotals(ScanSummary &summary, const QList<FolderMatch> &matches)
{
    for (const FolderMatch &match : matches) {
        switch (match.category) {
        case MatchCategory::exactDuplicate:
            ++summary.exactDuplicatesCount;
            summary.potentialReclaimableBytes =
                addBytes(summary.potentialReclaimableBytes, match.folderB.totalByteSize);
            break;
        case MatchCategory::sourceBIsSuperset:
            ++summary.sourceBSupersetCount;
            summary.potentialReclaimableBytes = addBytes(summary.potentialReclaimableBytes, match.commonByteSize);
            break;
        case MatchCategory::sourceAIsSuperset:
            ++summary.sourceASupersetCount;
            summary.potentialReclaimableBytes = addBytes(summary.potentialReclaimableBytes, match.commonByteSize);
            break;
        case MatchCategory::diverged:
            ++summary.divergedCount;
            break;
        }
    }
}

} // namespace qv
