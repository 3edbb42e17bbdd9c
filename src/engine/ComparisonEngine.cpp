#include "engine/ComparisonEngine.h"

#include "engine/CancelFlag.h"
#include "engine/CandidatePairs.h"
#include "engine/FolderIdentities.h"
#include "engine/LoadedFilesMemo.h"
#include "engine/OverlapGuard.h"
#include "engine/PairEvaluation.h"
#include "engine/RelativePaths.h"

#include <algorithm>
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
        return pairPathOrder(x.pair, y.pair);
    });
    for (qsizetype i = 0; i < pairs.size(); ++i)
        pairs[i] = keyed[size_t(i)].pair;
}

bool similarityPairOrder(const CandidatePair &x, const CandidatePair &y)
{
    const qint64 filesX = qint64(x.first->totalFilesCount) + x.second->totalFilesCount;
    const qint64 filesY = qint64(y.first->totalFilesCount) + y.second->totalFilesCount;
    if (filesX != filesY)
        return filesX > filesY;
    return pairPathOrder(x, y);
}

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

void sortMatches(QList<FolderMatch> &matches)
{
    std::sort(matches.begin(), matches.end(), matchOrder);
}

// Folder count, and the file and byte totals of the list's root.
void describeSide(const QList<FolderNode> &folders, int &foldersScanned, int &filesScanned,
                  qint64 &bytesScanned)
{
    foldersScanned = int(folders.size());
    for (const FolderNode &folder : folders) {
        if (folder.relativePathFromRoot.isEmpty()) {
            filesScanned = folder.totalFilesCount;
            bytesScanned = folder.totalByteSize;
            return;
        }
    }
}

void addMatchTotals(ScanSummary &summary, const QList<FolderMatch> &matches)
{
    for (const FolderMatch &match : matches) {
        switch (match.category) {
        case MatchCategory::exactDuplicate:
            ++summary.exactDuplicatesCount;
            summary.potentialReclaimableBytes = addBytes(summary.potentialReclaimableBytes, match.folderB.totalByteSize);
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

void recordPartners(MatchedPartners &partners, const CandidatePair &pair, bool bothDirections)
{
    partners[pair.first->relativePathFromRoot].insert(pair.second->relativePathFromRoot);
    if (bothDirections)
        partners[pair.second->relativePathFromRoot].insert(pair.first->relativePathFromRoot);
}

bool isCovered(const CandidatePair &pair, const MatchedPartners &partners, bool eitherDirection)
{
    const QString &relFirst = pair.first->relativePathFromRoot;
    const QString &relSecond = pair.second->relativePathFromRoot;
    return ComparisonEngine::isCoveredByMatchedAncestor(relFirst, relSecond, partners)
           || (eitherDirection
               && ComparisonEngine::isCoveredByMatchedAncestor(relSecond, relFirst, partners));
}

} // namespace

// The matches, partners and walks of one stage call. The cross-volume form
// has one matched set per side and records partners from A to B; the
// internal form passes its one set for both sides and records both ways.
class ComparisonEngine::StageRun {
public:
    StageRun(const ComparisonEngine &engine, MatchScope scope, OverlapGuard &guard,
             const std::atomic<bool> *cancel)
        : m_engine(engine)
        , m_scope(scope)
        , m_internal(scope != MatchScope::crossVolume)
        , m_guard(guard)
        , m_cancel(cancel)
    {
    }

    QList<FolderMatch> matches;
    MatchedPartners partners;

    // Shallowest pairs first, so a matched tree covers the pairs below it.
    void walkExact(QList<CandidatePair> &pairs, QSet<const FolderNode *> &matchedFirst,
                   QSet<const FolderNode *> &matchedSecond)
    {
        sortExactPairs(pairs);
        LoadedFilesMemo memo(m_engine.settings, kExactListedFiles);
        for (const CandidatePair &pair : pairs)
            memo.expectUse(pair.first);
        const auto isWanted = [&](const CandidatePair &pair) {
            return !(matchedFirst.contains(pair.first) && matchedSecond.contains(pair.second))
                   && !isCovered(pair, partners, m_internal) && !m_guard.excludes(*pair.first, *pair.second);
        };
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (isCancelled(m_cancel))
                break;
            memo.loadAhead(pairs, i, [&](const CandidatePair &pair, Folders &folders) {
                if (isWanted(pair))
                    folders << pair.first;
            });
            const CandidatePair &pair = pairs[i];
            if (isWanted(pair)) {
                matches.append(exactMatchFrom(*pair.first, *pair.second, m_scope,
                                                       memo.load(pair.first).files));
                matchedFirst.insert(pair.first);
                matchedSecond.insert(pair.second);
                recordPartners(partners, pair, m_internal);
                m_guard.recordReported(*pair.first, *pair.second);
            }
            memo.release(pair.first);
        }
    }

    // Largest pairs first; a folder takes part in one similarity match at most.
    // Internal pairs come with the folder of fewer files first.
    void walkSimilar(QList<CandidatePair> &pairs, QSet<const FolderNode *> &matchedFirst,
                     QSet<const FolderNode *> &matchedSecond)
    {
        std::sort(pairs.begin(), pairs.end(), similarityPairOrder);
        LoadedFilesMemo memo(m_engine.settings, kEvaluatedFileLimit);
        for (const CandidatePair &pair : pairs) {
            memo.expectUse(pair.first);
            memo.expectUse(pair.second);
        }
        const auto isWanted = [&](const CandidatePair &pair) {
            return !matchedFirst.contains(pair.first) && !matchedSecond.contains(pair.second)
                   && !isCovered(pair, partners, m_internal) && !m_guard.excludes(*pair.first, *pair.second);
        };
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
                const auto completeListing = [&](const FolderNode &folder) {
                    return memo.loadComplete(&folder, m_cancel);
                };
                std::optional<FolderMatch> match =
                    evaluateLoaded(m_engine.settings, *pair.first, *pair.second, m_scope, memo.load(pair.first),
                                            memo.load(pair.second), completeListing, m_cancel);
                if (match) {
                    matches.append(std::move(*match));
                    matchedFirst.insert(pair.first);
                    matchedSecond.insert(pair.second);
                    recordPartners(partners, pair, m_internal);
                    m_guard.recordReported(*pair.first, *pair.second);
                    memo.forget(pair.first);
                    memo.forget(pair.second);
                }
            }
            memo.release(pair.first);
            memo.release(pair.second);
        }
    }

    /// The matches in result order with the summary's duration and match
    /// totals; the caller adds the sides and the stage's match count.
    ComparisonResult finish(double durationSeconds)
    {
        ComparisonResult result;
        result.matches = std::move(matches);
        sortMatches(result.matches);
        result.summary.durationSeconds = durationSeconds;
        addMatchTotals(result.summary, result.matches);
        return result;
    }

private:
    const ComparisonEngine &m_engine;
    const MatchScope m_scope;
    const bool m_internal;
    OverlapGuard &m_guard;
    const std::atomic<bool> *m_cancel;
};

ComparisonEngine::ComparisonEngine(const AnalyzerSettings &settings)
    : settings(settings)
{
}

bool ComparisonEngine::isCoveredByMatchedAncestor(const QString &relA, const QString &relB,
                                                  const MatchedPartners &matchedPartners)
{
    if (matchedPartners.isEmpty())
        return false;
    const auto own = matchedPartners.constFind(relA);
    if (own != matchedPartners.cend() && own->contains(relB))
        return true;

    // Does relB sit below one of `partners` exactly as relA's tail `suffix`
    // sits below the ancestor they were matched with?
    const auto partnerHasSameTail = [&relB](const QSet<QString> &partners, QStringView suffix) {
        if (relB.size() > suffix.size() && relB.endsWith(suffix)
            && relB.at(relB.size() - suffix.size() - 1) == QLatin1Char('/'))
            return partners.contains(relB.left(relB.size() - suffix.size() - 1));
        return relB == suffix && partners.contains(QString());
    };

    for (qsizetype cut = relA.lastIndexOf(QLatin1Char('/')); cut > 0;
         cut = relA.lastIndexOf(QLatin1Char('/'), cut - 1)) {
        const auto ancestor = matchedPartners.constFind(relA.left(cut));
        if (ancestor != matchedPartners.cend()
            && partnerHasSameTail(*ancestor, QStringView(relA).mid(cut + 1)))
            return true;
    }
    if (!relA.isEmpty()) {
        const auto root = matchedPartners.constFind(QString());
        if (root != matchedPartners.cend() && partnerHasSameTail(*root, relA))
            return true;
    }
    return false;
}

ComparisonResult ComparisonEngine::compare(const QList<FolderNode> &foldersA,
                                           const QList<FolderNode> &foldersB,
                                           bool includeIntraVolumeDuplicates,
                                           double durationSeconds, const StatusCallback &status,
                                           const std::atomic<bool> *cancel) const
{
    const FolderIdentities identitiesA(foldersA);
    const FolderIdentities identitiesB(foldersB);
    if (status)
        status(QStringLiteral("Comparing Source A and Source B..."));
    ComparisonResult cross =
        crossVolumeStage(foldersA, foldersB, identitiesA, identitiesB, durationSeconds, cancel);
    if (!includeIntraVolumeDuplicates || isCancelled(cancel))
        return cross;

    if (status)
        status(QStringLiteral("Finding internal duplicates in Source A..."));
    ComparisonResult internalA =
        internalStage(foldersA, identitiesA, durationSeconds, MatchScope::internalA, cancel);
    if (isCancelled(cancel))
        return cross;

    if (status)
        status(QStringLiteral("Finding internal duplicates in Source B..."));
    ComparisonResult internalB =
        internalStage(foldersB, identitiesB, durationSeconds, MatchScope::internalB, cancel);

    // Overlapping sources meet one pair of directories in more than one
    // stage; it is reported (and counted) once: across the volumes if
    // there, else inside A.
    keepFirstOfEachDirectoryPair({&cross.matches, &internalA.matches, &internalB.matches},
                                 identitiesA.known() || identitiesB.known());

    ComparisonResult merged;
    merged.summary = cross.summary;
    ScanSummary &summary = merged.summary;
    addMatchTotals(summary, internalA.matches);
    addMatchTotals(summary, internalB.matches);
    summary.internalAMatchesCount = int(internalA.matches.size());
    summary.internalBMatchesCount = int(internalB.matches.size());

    merged.matches.reserve(cross.matches.size() + internalA.matches.size() + internalB.matches.size());
    for (QList<FolderMatch> *part : {&cross.matches, &internalA.matches, &internalB.matches}) {
        for (FolderMatch &match : *part)
            merged.matches.append(std::move(match));
    }
    sortMatches(merged.matches);
    return merged;
}

ComparisonResult ComparisonEngine::findCrossVolumeMatches(const QList<FolderNode> &foldersA,
                                                          const QList<FolderNode> &foldersB,
                                                          double durationSeconds,
                                                          const std::atomic<bool> *cancel) const
{
    const FolderIdentities identitiesA(foldersA);
    const FolderIdentities identitiesB(foldersB);
    return crossVolumeStage(foldersA, foldersB, identitiesA, identitiesB, durationSeconds, cancel);
}

ComparisonResult ComparisonEngine::crossVolumeStage(const QList<FolderNode> &foldersA,
                                                    const QList<FolderNode> &foldersB,
                                                    const FolderIdentities &identitiesA,
                                                    const FolderIdentities &identitiesB,
                                                    double durationSeconds,
                                                    const std::atomic<bool> *cancel) const
{
    OverlapGuard overlap(foldersA, identitiesA, foldersB, identitiesB);
    const CandidateSource candidates =
        CandidateSource::crossVolume(candidatesOf(foldersA, settings, false), candidatesOf(foldersB, settings, false),
                                     overlap, settings.similarityThreshold, cancel);
    StageRun run(*this, MatchScope::crossVolume, overlap, cancel);

    QList<CandidatePair> exactPairs = candidates.exactPairs();
    MatchedFolders exactMatched(false);
    run.walkExact(exactPairs, exactMatched.first(), exactMatched.second());

    QList<CandidatePair> similarPairs = candidates.similarPairs(exactMatched);
    MatchedFolders similarMatched(false);
    run.walkSimilar(similarPairs, similarMatched.first(), similarMatched.second());

    ComparisonResult result = run.finish(durationSeconds);
    ScanSummary &summary = result.summary;
    describeSide(foldersA, summary.foldersScannedA, summary.filesScannedA, summary.bytesScannedA);
    describeSide(foldersB, summary.foldersScannedB, summary.filesScannedB, summary.bytesScannedB);
    summary.crossVolumeMatchesCount = int(result.matches.size());
    return result;
}

ComparisonResult ComparisonEngine::findInternalDuplicates(const QList<FolderNode> &folders,
                                                          double durationSeconds, MatchScope scope,
                                                          const std::atomic<bool> *cancel) const
{
    const FolderIdentities identities(folders);
    return internalStage(folders, identities, durationSeconds, scope, cancel);
}

ComparisonResult ComparisonEngine::internalStage(const QList<FolderNode> &folders,
                                                 const FolderIdentities &identities, double durationSeconds,
                                                 MatchScope scope, const std::atomic<bool> *cancel) const
{
    OverlapGuard overlap(identities);
    const CandidateSource candidates =
        CandidateSource::internal(candidatesOf(folders, settings, true), overlap, settings.similarityThreshold, cancel);
    StageRun run(*this, scope, overlap, cancel);

    QList<CandidatePair> exactPairs = candidates.exactPairs();
    MatchedFolders exactMatched(true);
    run.walkExact(exactPairs, exactMatched.first(), exactMatched.second());

    QList<CandidatePair> similarPairs = candidates.similarPairs(exactMatched);
    MatchedFolders similarMatched(true);
    run.walkSimilar(similarPairs, similarMatched.first(), similarMatched.second());

    ComparisonResult result = run.finish(durationSeconds);
    ScanSummary &summary = result.summary;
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

} // namespace qv
