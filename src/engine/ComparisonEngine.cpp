/*
 * Runs the comparison stages and joins their results into one ordered list with one summary. Each
 * entry point that takes whole lists first builds lookups over them (disk identities, subtrees,
 * file access) and passes these to a stage function, which does the pairing. The merged comparison
 * goes cross-volume, then inside A, then inside B; that order also decides which stage keeps a
 * pair met twice. The single-pair methods build no lookups and pass the two folders and the
 * settings straight on.
 */
#include "engine/ComparisonEngine.h"

#include "engine/CancelFlag.h"
#include "engine/FolderIdentities.h"
#include "engine/FolderSubtrees.h"
#include "engine/OverlapGuard.h"
#include "engine/PairEvaluation.h"
#include "engine/StageRun.h"

#include <utility>

namespace qv {

ComparisonResult ComparisonEngine::compare(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                                           bool includeIntraVolumeDuplicates, double durationSeconds,
                                           const StatusCallback &status, const std::atomic<bool> *cancel) const
{
    // What each folder is on disk, and where the records below it are, is
    // read once for all three stages.
    const FolderIdentities identitiesA(foldersA);
    // FolderIdentities keeps a pointer to the list it was built from, so both lists must stay in
    // place until the last stage is done.
    const FolderIdentities identitiesB(foldersB);
    const FolderSubtrees subtreesA(foldersA);
    const FolderSubtrees subtreesB(foldersB);
    // Holds the addresses of the two subtree lookups, so it is declared after them and destroyed
    // before them.
    const FolderFiles files(settings, {&subtreesA, &subtreesB});
    if (status)
        status(QStringLiteral("Comparing Source A and Source B..."));
    ComparisonResult cross =
        crossVolumeStage(files, foldersA, identitiesA, foldersB, identitiesB, durationSeconds, cancel);
    // Without the internal stages there is nothing to merge, so the cross-volume result goes back
    // as the stage made it.
    if (!includeIntraVolumeDuplicates || isCancelled(cancel))
        return cross;

    if (status)
        status(QStringLiteral("Finding internal duplicates in Source A..."));
    ComparisonResult internalA =
        internalStage(files, foldersA, identitiesA, durationSeconds, MatchScope::internalA, cancel);
    // A cancel noticed here gives the cross-volume result alone; the matches in internalA are not
    // merged.
    if (isCancelled(cancel))
        return cross;

    if (status)
        status(QStringLiteral("Finding internal duplicates in Source B..."));
    // No cancel check follows this stage: if it ends early, what it returned is still merged
    // below.
    ComparisonResult internalB =
        internalStage(files, foldersB, identitiesB, durationSeconds, MatchScope::internalB, cancel);

    // Overlapping sources meet one pair of directories in more than one
    // stage; it is reported (and counted) once: across the volumes if
    // there, else inside A. Identities tell more than paths only where some
    // directory is reached by two paths; elsewhere the matches' folders are
    // not looked at on disk again.
    const bool byIdentity =
        identitiesA.hasAliases() || identitiesB.hasAliases() || identitiesA.sharesDirectoriesWith(identitiesB);
    // The order of the lists is their priority. This has to run before the totals and counts below
    // are taken, or a pair dropped from a later list would still be counted there.
    keepFirstOfEachDirectoryPair({&cross.matches, &internalA.matches, &internalB.matches}, byIdentity);

    ComparisonResult merged;
    // The summary starts from the cross-volume figures, and the internal matches are added on top.
    merged.summary = cross.summary;
    ScanSummary &summary = merged.summary;
    addMatchTotals(summary, internalA.matches);
    addMatchTotals(summary, internalB.matches);
    // Counts are read from the thinned lists: if A's stage made 3 matches and one of them was
    // already reported across the volumes, this is 2.
    summary.internalAMatchesCount = int(internalA.matches.size());
    summary.internalBMatchesCount = int(internalB.matches.size());

    merged.matches.reserve(cross.matches.size() + internalA.matches.size() + internalB.matches.size());
    // Matches are moved, not copied, so the three part lists must not be read for their contents
    // after this loop.
    for (QList<FolderMatch> *part : {&cross.matches, &internalA.matches, &internalB.matches}) {
        for (FolderMatch &match : *part)
            merged.matches.append(std::move(match));
    }
    // The parts were appended stage after stage, so the joined list needs ordering as a whole.
    sortMatches(merged.matches);
    return merged;
}

ComparisonResult ComparisonEngine::findCrossVolumeMatches(const QList<FolderNode> &foldersA,
                                                          const QList<FolderNode> &foldersB, double durationSeconds,
                                                          const std::atomic<bool> *cancel) const
{
    // The same lookups as in the merged comparison, but they serve this one stage and are gone
    // when it returns.
    const FolderIdentities identitiesA(foldersA);
    const FolderIdentities identitiesB(foldersB);
    const FolderSubtrees subtreesA(foldersA);
    const FolderSubtrees subtreesB(foldersB);
    const FolderFiles files(settings, {&subtreesA, &subtreesB});
    return crossVolumeStage(files, foldersA, identitiesA, foldersB, identitiesB, durationSeconds, cancel);
}

ComparisonResult ComparisonEngine::findInternalDuplicates(const QList<FolderNode> &folders, double durationSeconds,
                                                          MatchScope scope, const std::atomic<bool> *cancel) const
{
    // One list plays both sides here, so a single set of lookups is enough.
    const FolderIdentities identities(folders);
    const FolderSubtrees subtrees(folders);
    const FolderFiles files(settings, {&subtrees});
    return internalStage(files, folders, identities, durationSeconds, scope, cancel);
}

bool ComparisonEngine::isCoveredByMatchedAncestor(const QString &relA, const QString &relB,
                                                  const MatchedPartners &matchedPartners)
{
    // The qv:: is needed: the bare name would find this member first, and it would call itself
    // without end.
    return qv::isCoveredByMatchedAncestor(relA, relB, matchedPartners);
}

FolderMatch ComparisonEngine::makeExactMatch(const FolderNode &a, const FolderNode &b, MatchScope scope) const
{
    return makeExactMatchOnDisk(settings, a, b, scope);
}

std::optional<FolderMatch> ComparisonEngine::evaluatePair(const FolderNode &a, const FolderNode &b, MatchScope scope,
                                                          const std::atomic<bool> *cancel) const
{
    return evaluatePairOnDisk(settings, a, b, scope, cancel);
}

} // namespace qv
