#include "engine/CandidatePairs.h"

#include "engine/CancelFlag.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Caps that keep every stage bounded on trees of hundreds of thousands of
// folders; reaching one is silent.
constexpr qsizetype kExactPartnersPerGroup = 20;
constexpr qsizetype kMaxExactCandidates = 30000;
constexpr qsizetype kMaxNameBucket = 20;
constexpr double kFileCountRatioFactor = 0.3;
constexpr qsizetype kMaxSimilarityCandidates = 25000;
constexpr int kMaxFoldersPerKey = 15;
constexpr qsizetype kMaxVotePairs = 50000;
constexpr double kVoteShareFactor = 0.5;

// Which folders of one key take part: the first `count`, or, with
// `skipCrowded`, none of a key that more than `count` folders hold.
struct KeyLimit {
    qsizetype count;
    bool skipCrowded;
};
constexpr KeyLimit kFingerprintLimit{kExactPartnersPerGroup, false};
constexpr KeyLimit kNameLimit{kMaxNameBucket, true};

// Offered pairs are keyed by the folders' places in the callers' lists,
// which name a folder as surely as its id and cost no lookup.
using FolderPair = std::pair<const FolderNode *, const FolderNode *>;
// Votes are keyed by the two folders' positions in their unmatched lists,
// so that they can be read back in a fixed order.
using VotedPair = quint64;

VotedPair votedPair(int first, int second)
{
    return (quint64(quint32(first)) << 32) | quint32(second);
}

// The two ways of drawing pairs, and all that the stages differ in. Each
// calls `visit(first, second)` for pairs sharing a key until it returns
// false, and `visit(position)` for the firsts that share sampled file keys
// with the second at `second`.

// Folders of A with folders of B: each folder of A meets the folders of B
// that share its key, and comes first in the pair.
struct AcrossTwoLists {
    static constexpr bool putsFewerFilesFirst = false;
    const Folders &firstList;
    const Folders &secondList;
    const std::atomic<bool> *cancel;

    const Folders &firsts() const { return firstList; }
    const Folders &seconds() const { return secondList; }

    template<typename Visit>
    void forEachPairSharingKey(const PositionIndex &ofSeconds, FolderKey keyOf, KeyLimit limit, Visit &&visit) const
    {
        for (const FolderNode *first : firstList) {
            if (isCancelled(cancel))
                return;
            qsizetype taken = 0;
            bool goOn = true;
            ofSeconds.forEachPosition(keyOf(*first), limit.skipCrowded ? int(limit.count) : INT_MAX, [&](int position) {
                if (taken++ == limit.count)
                    return false;
                goOn = visit(first, secondList.at(position));
                return goOn;
            });
            if (!goOn)
                return;
        }
    }

    FileKeyIndex fileKeyIndex() const { return FileKeyIndex(firstList, &secondList); }

    template<typename Visit>
    void forEachFirstSharingFileKeys(const FileKeyIndex &ofFirsts, int second, Visit &&visit) const
    {
        ofFirsts.forEachSharingKeysWith(second, kMaxFoldersPerKey, [&](int position) {
            visit(position);
            return true;
        });
    }
};

// The folders of one list with each other: two folders that share a key
// meet once, the earlier in the list first; similarity pairs put the
// folder with fewer files first.
struct WithinOneList {
    static constexpr bool putsFewerFilesFirst = true;
    const Folders &list;
    const std::atomic<bool> *cancel;

    const Folders &firsts() const { return list; }
    const Folders &seconds() const { return list; }

    template<typename Visit>
    void forEachPairSharingKey(const PositionIndex &ofList, FolderKey, KeyLimit limit, Visit &&visit) const
    {
        ofList.forEachGroup(limit.count, [&](int count, const auto &group) {
            if (isCancelled(cancel))
                return false;
            if (limit.skipCrowded && count > limit.count)
                return true;
            for (qsizetype j = 0; j < group.size(); ++j) {
                for (qsizetype i = j + 1; i < group.size(); ++i) {
                    if (!visit(list.at(group[j]), list.at(group[i])))
                        return false;
                }
            }
            return true;
        });
    }

    FileKeyIndex fileKeyIndex() const { return FileKeyIndex(list, nullptr); }

    template<typename Visit>
    void forEachFirstSharingFileKeys(const FileKeyIndex &ofList, int second, Visit &&visit) const
    {
        ofList.forEachSharingKeysWith(second, kMaxFoldersPerKey, [&](int position) {
            if (position >= second)
                return false;
            visit(position);
            return true;
        });
    }
};

Folders withoutMatched(const Folders &candidates, const QSet<const FolderNode *> &matched)
{
    Folders unmatched;
    unmatched.reserve(candidates.size() - std::min(candidates.size(), matched.size()));
    for (const FolderNode *folder : candidates) {
        if (!matched.contains(folder))
            unmatched.append(folder);
    }
    return unmatched;
}

bool passesFileCountRatio(const FolderNode &x, const FolderNode &y, double threshold)
{
    const int low = std::min(x.totalFilesCount, y.totalFilesCount);
    const int high = std::max(x.totalFilesCount, y.totalFilesCount);
    return high > 0 && double(low) / double(high) >= threshold * kFileCountRatioFactor;
}

// With `fewerFilesFirst`, the folder with fewer files goes first; on equal
// counts the order stays.
CandidatePair orientedPair(const FolderNode *x, const FolderNode *y, bool fewerFilesFirst)
{
    return fewerFilesFirst && y->totalFilesCount < x->totalFilesCount ? CandidatePair{y, x} : CandidatePair{x, y};
}

// Appends `pair` unless the same pair was offered before.
void offerCandidate(const CandidatePair &pair, QSet<FolderPair> &seen, QList<CandidatePair> &candidates)
{
    const FolderPair key{pair.first, pair.second};
    if (seen.contains(key))
        return;
    seen.insert(key);
    candidates.append(pair);
}

// Accepts voted pairs whose shared keys are a large enough share of the
// smaller folder, in the order of the positions (not of the hash), so the
// caps keep the same pairs every run.
void selectVotedPairs(const QHash<VotedPair, int> &votes, const Folders &firsts, const Folders &seconds,
                      double threshold, bool fewerFilesFirst, QSet<FolderPair> &seen, QList<CandidatePair> &candidates)
{
    std::vector<std::pair<VotedPair, int>> ordered;
    ordered.reserve(size_t(votes.size()));
    for (auto it = votes.cbegin(); it != votes.cend(); ++it)
        ordered.emplace_back(it.key(), it.value());
    std::sort(ordered.begin(), ordered.end());
    for (const auto &[key, count] : ordered) {
        if (candidates.size() >= kMaxSimilarityCandidates)
            break;
        const FolderNode *first = firsts.at(qsizetype(key >> 32));
        const FolderNode *second = seconds.at(qsizetype(key & 0xffffffffu));
        const double smaller = double(std::min(first->totalFilesCount, second->totalFilesCount));
        if (smaller <= 0 || double(count) / smaller < threshold * kVoteShareFactor)
            continue;
        offerCandidate(orientedPair(first, second, fewerFilesFirst), seen, candidates);
    }
}

template<typename Form> QList<CandidatePair> exactPairsOf(const Form &form, const OverlapGuard &guard)
{
    QList<CandidatePair> pairs;
    const PositionIndex byFingerprint = indexFolders(form.seconds(), fingerprintKey);
    form.forEachPairSharingKey(byFingerprint, fingerprintKey, kFingerprintLimit,
                               [&](const FolderNode *first, const FolderNode *second) {
                                   if (!guard.overlaps(*first, *second))
                                       pairs.append(CandidatePair{first, second});
                                   return pairs.size() < kMaxExactCandidates;
                               });
    return pairs;
}

// Pairs of one name first, then pairs that sampled file names vote for.
template<typename Form>
QList<CandidatePair> similarPairsOf(const Form &form, const OverlapGuard &guard, double threshold)
{
    const Folders &firsts = form.firsts();
    const Folders &seconds = form.seconds();
    const auto mayPair = [&](const FolderNode &first, const FolderNode &second) {
        return passesFileCountRatio(first, second, threshold) && !guard.overlaps(first, second);
    };
    QList<CandidatePair> pairs;
    QSet<FolderPair> seen;
    {
        const PositionIndex byName = indexFolders(seconds, nameKey);
        form.forEachPairSharingKey(byName, nameKey, kNameLimit, [&](const FolderNode *first, const FolderNode *second) {
            if (mayPair(*first, *second))
                offerCandidate(orientedPair(first, second, Form::putsFewerFilesFirst), seen, pairs);
            return pairs.size() < kMaxSimilarityCandidates;
        });
    }
    {
        const FileKeyIndex byFileKeys = form.fileKeyIndex();
        QHash<VotedPair, int> votes;
        for (int k = 0; k < seconds.size(); ++k) {
            if (isCancelled(form.cancel) || votes.size() >= kMaxVotePairs)
                break;
            const FolderNode *second = seconds.at(k);
            form.forEachFirstSharingFileKeys(byFileKeys, k, [&](int position) {
                if (mayPair(*firsts.at(position), *second))
                    ++votes[votedPair(position, k)];
            });
        }
        selectVotedPairs(votes, firsts, seconds, threshold, Form::putsFewerFilesFirst, seen, pairs);
    }
    return pairs;
}

} // namespace

Folders candidatesOf(const QList<FolderNode> &folders, const AnalyzerSettings &settings, bool skipRoot)
{
    Folders candidates;
    candidates.reserve(folders.size());
    for (const FolderNode &folder : folders) {
        if (skipRoot && folder.relativePathFromRoot.isEmpty())
            continue;
        if (folder.totalFilesCount >= settings.minFilesThreshold
            && folder.totalByteSize >= settings.minSizeBytesThreshold)
            candidates.append(&folder);
    }
    return candidates;
}

CandidateSource::CandidateSource(Folders firsts, Folders seconds, bool oneList, const OverlapGuard &guard,
                                 double threshold, const std::atomic<bool> *cancel)
    : m_firsts(std::move(firsts))
    , m_seconds(std::move(seconds))
    , m_oneList(oneList)
    , m_guard(guard)
    , m_threshold(threshold)
    , m_cancel(cancel)
{
}

CandidateSource CandidateSource::crossVolume(Folders candidatesA, Folders candidatesB, const OverlapGuard &guard,
                                             double threshold, const std::atomic<bool> *cancel)
{
    return CandidateSource(std::move(candidatesA), std::move(candidatesB), false, guard, threshold, cancel);
}

CandidateSource CandidateSource::internal(Folders candidates, const OverlapGuard &guard, double threshold,
                                          const std::atomic<bool> *cancel)
{
    return CandidateSource(std::move(candidates), {}, true, guard, threshold, cancel);
}

QList<CandidatePair> CandidateSource::exactPairs() const
{
    if (m_oneList)
        return exactPairsOf(WithinOneList{m_firsts, m_cancel}, m_guard);
    return exactPairsOf(AcrossTwoLists{m_firsts, m_seconds, m_cancel}, m_guard);
}

QList<CandidatePair> CandidateSource::similarPairs(const MatchedFolders &exactMatched) const
{
    const Folders firsts = withoutMatched(m_firsts, exactMatched.first());
    if (m_oneList)
        return similarPairsOf(WithinOneList{firsts, m_cancel}, m_guard, m_threshold);
    const Folders seconds = withoutMatched(m_seconds, exactMatched.second());
    return similarPairsOf(AcrossTwoLists{firsts, seconds, m_cancel}, m_guard, m_threshold);
}

} // namespace qv
