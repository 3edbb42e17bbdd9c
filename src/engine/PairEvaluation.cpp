#include "engine/PairEvaluation.h"

#include "engine/CancelFlag.h"
#include "engine/ComparisonEngine.h"
#include "engine/DirectoryEntries.h"
#include "engine/FileSample.h"
#include "engine/Fingerprint.h"
#include "engine/platform/Platform.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr qsizetype kListedSample = 100;

struct WalkState {
    bool ignoreNoise = true;
    int limit = 0;
    bool cutShort = false;
    QHash<QString, FileItem> result;
    std::atomic<bool> stop{false};
    std::vector<std::pair<QString, QString>> stack; // (relative path, absolute path)
};

void visitLoadedEntry(WalkState &walk, const QString &listedRelativePath,
                      platform::RawDirEntry &&entry)
{
    if (isSkippedEntry(entry, walk.ignoreNoise))
        return;
    const bool isFile = isFileEntry(entry);
    // A file beyond the limit ends the walk and tells that it was cut short.
    if (isFile && walk.limit > 0 && walk.result.size() >= walk.limit) {
        walk.cutShort = true;
        walk.stop.store(true, std::memory_order_relaxed);
        return;
    }
    QString rel = listedRelativePath.isEmpty() ? entry.name
                                               : listedRelativePath + QLatin1Char('/') + entry.name;
    if (isFile) {
        walk.result.insert(rel, fileItemFromEntry(std::move(entry), rel));
        return;
    }
    walk.stack.emplace_back(std::move(rel), std::move(entry.fullPath));
}

// A match of copies of the two folders. Copied from a blank one, so that
// only the match's own id is drawn fresh, not two ids that are overwritten.
FolderMatch newMatch(const FolderNode &a, const FolderNode &b, MatchScope scope)
{
    static const FolderMatch blank;
    FolderMatch match = blank;
    match.id = QUuid::createUuid();
    match.folderA = a;
    match.folderB = b;
    match.scope = scope;
    return match;
}

QString joinPath(const QString &folder, const QString &relative)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + relative
                                             : folder + QLatin1Char('/') + relative;
}

// The file-by-file comparison of two loaded sets.
struct Tally {
    struct Shared {
        const QString *path;
        const FileItem *a;
        const FileItem *b;
        bool identical;
    };
    std::vector<Shared> shared;
    int common = 0;
    int modified = 0;
    int onlyInA = 0;
    int onlyInB = 0;
    qint64 commonBytes = 0;
    qint64 onlyInABytes = 0;
    double compared = 0;

    double score() const { return compared > 0 ? double(common) / compared : 0.0; }
};

// What the capped lists sort by and hold, for each kind of item.
const QString &pathOf(const FileItem &item)
{
    return item.relativePath;
}

const QString &pathOf(const Tally::Shared &shared)
{
    return *shared.path;
}

const FileItem &entryOf(const FileItem &item)
{
    return item;
}

FileComparison entryOf(const Tally::Shared &shared)
{
    return FileComparison{*shared.path, *shared.a, *shared.b,
                          shared.identical ? FileStatus::identical : FileStatus::modified};
}

// The first `count` of `items` in path order, sorted: the capped lists show
// the same files every run, whatever order the sets were filled in. Only the
// entries kept are made.
template<typename T>
auto firstByPath(std::vector<const T *> &items, qsizetype count)
{
    const auto byPath = [](const T *x, const T *y) { return pathOf(*x) < pathOf(*y); };
    const qsizetype kept = std::min<qsizetype>(count, qsizetype(items.size()));
    std::partial_sort(items.begin(), items.begin() + kept, items.end(), byPath);
    QList<std::decay_t<decltype(entryOf(*items.front()))>> list;
    list.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        list.append(entryOf(*items[size_t(i)]));
    return list;
}

// Counts from A's side first: most pairs fall below the threshold and need
// neither the union of paths, nor sample copies, nor a match.
Tally tallyBySize(const QHash<QString, FileItem> &filesA, const QHash<QString, FileItem> &filesB)
{
    Tally tally;
    tally.shared.reserve(size_t(std::min(filesA.size(), filesB.size())));
    for (auto it = filesA.cbegin(); it != filesA.cend(); ++it) {
        const auto inB = filesB.constFind(it.key());
        if (inB == filesB.cend()) {
            ++tally.onlyInA;
            tally.onlyInABytes = addBytes(tally.onlyInABytes, it->size);
            continue;
        }
        const bool identical = it->size == inB->size;
        if (identical) {
            ++tally.common;
            tally.commonBytes = addBytes(tally.commonBytes, it->size);
        } else {
            ++tally.modified;
        }
        tally.shared.push_back({&it.key(), &*it, &*inB, identical});
    }
    tally.onlyInB = int(filesB.size() - qsizetype(tally.shared.size()));
    tally.compared = double(filesA.size() + tally.onlyInB);
    return tally;
}

// Sampling only ever turns files of equal size into modified ones, so a
// pair below the threshold on sizes alone reads no file at all.
class PairJudge {
public:
    PairJudge(const AnalyzerSettings &settings, const FolderNode &a, const FolderNode &b,
              const std::atomic<bool> *cancel)
        : m_a(a)
        , m_b(b)
        , m_threshold(settings.similarityThreshold)
        , m_hashSamples(settings.enableSampleHashing && !a.path.isEmpty() && !b.path.isEmpty())
        , m_cancel(cancel)
    {
    }

    /// The tally of x (of a) and y (of b), or nothing below the threshold.
    /// `pollCancel`: only the complete comparison gives way to the cancel flag.
    std::optional<Tally> operator()(const LoadedFiles &x, const LoadedFiles &y, bool pollCancel) const
    {
        Tally tally = tallyBySize(x.files, y.files);
        if (m_threshold > tally.score())
            return std::nullopt;
        if (m_hashSamples && !compareSampleHashes(tally, pollCancel))
            return std::nullopt;
        if (m_threshold > tally.score())
            return std::nullopt;
        return tally;
    }

private:
    // False when cancelled.
    bool compareSampleHashes(Tally &tally, bool pollCancel) const
    {
        for (Tally::Shared &s : tally.shared) {
            if (!s.identical)
                continue;
            if (pollCancel && isCancelled(m_cancel))
                return false;
            const std::optional<QString> hashA = computeSampleHash(joinPath(m_a.path, *s.path), s.a->size);
            const std::optional<QString> hashB = computeSampleHash(joinPath(m_b.path, *s.path), s.b->size);
            // A file that cannot be read for sampling keeps its size verdict.
            if (hashA && hashB && *hashA != *hashB) {
                s.identical = false;
                --tally.common;
                tally.commonBytes -= s.a->size;
                ++tally.modified;
            }
        }
        return true;
    }

    const FolderNode &m_a;
    const FolderNode &m_b;
    const double m_threshold;
    const bool m_hashSamples;
    const std::atomic<bool> *m_cancel;
};

// The first of each kind by path.
void listSharedFiles(FolderMatch &match, const Tally &tally)
{
    std::vector<const Tally::Shared *> same;
    std::vector<const Tally::Shared *> changed;
    for (const Tally::Shared &s : tally.shared)
        (s.identical ? same : changed).push_back(&s);
    match.identicalFiles = firstByPath(same, kListedSample);
    match.modifiedFiles = firstByPath(changed, kListedSample);
}

// The tally counted the files of each side that the other lacks: the search
// for them ends once all are found.
void listOneSidedFiles(FolderMatch &match, const Tally &tally, const QHash<QString, FileItem> &filesA,
                       const QHash<QString, FileItem> &filesB)
{
    std::vector<const FileItem *> onlyA;
    for (auto it = filesA.cbegin(); it != filesA.cend() && qsizetype(onlyA.size()) < tally.onlyInA; ++it) {
        if (!filesB.contains(it.key()))
            onlyA.push_back(&*it);
    }
    std::vector<const FileItem *> onlyB;
    for (auto it = filesB.cbegin(); it != filesB.cend() && qsizetype(onlyB.size()) < tally.onlyInB; ++it) {
        if (!filesA.contains(it.key())) {
            onlyB.push_back(&*it);
            match.onlyInBByteSize = addBytes(match.onlyInBByteSize, it->size);
        }
    }
    match.filesOnlyInA = firstByPath(onlyA, kListedSample);
    match.filesOnlyInB = firstByPath(onlyB, kListedSample);
}

MatchCategory categoryOf(const Tally &tally, bool bothComplete)
{
    // Part of a tree that could not be listed was never compared, so nothing
    // can be said to be held on both sides.
    if (!bothComplete)
        return MatchCategory::diverged;
    if (tally.modified > 0 || (tally.onlyInA > 0 && tally.onlyInB > 0))
        return MatchCategory::diverged;
    if (tally.onlyInB > 0)
        return MatchCategory::sourceBIsSuperset;
    if (tally.onlyInA > 0)
        return MatchCategory::sourceAIsSuperset;
    return MatchCategory::exactDuplicate;
}

FolderMatch matchFromTally(const FolderNode &a, const FolderNode &b, MatchScope scope, const Tally &tally,
                           const LoadedFiles &usedA, const LoadedFiles &usedB)
{
    FolderMatch match = newMatch(a, b, scope);
    match.commonFilesCount = tally.common;
    match.commonByteSize = tally.commonBytes;
    match.modifiedFilesCount = tally.modified;
    match.onlyInAFilesCount = tally.onlyInA;
    match.onlyInAByteSize = tally.onlyInABytes;
    match.onlyInBFilesCount = tally.onlyInB;
    listSharedFiles(match, tally);
    listOneSidedFiles(match, tally, usedA.files, usedB.files);
    match.category = categoryOf(tally, usedA.complete && usedB.complete);
    match.similarityScore = tally.score();
    return match;
}

} // namespace

LoadedFiles loadFilesIfNeeded(const AnalyzerSettings &settings, const FolderNode &folder, int limit,
                              const std::atomic<bool> *cancel)
{
    LoadedFiles loaded;
    // The scan could not list this folder: its record holds nothing of it.
    loaded.complete = !folder.structuralFingerprint.startsWith(unlistedFingerprintPrefix);
    if (folder.subfolderCount != 0 && !folder.path.isEmpty() && platform::pathExists(folder.path)) {
        WalkState walk;
        walk.ignoreNoise = settings.ignoreHiddenAndSystemFiles;
        walk.limit = limit;
        if (limit > 0)
            walk.result.reserve(limit);
        // A walk without a limit stops for the comparison's cancel flag instead.
        const std::atomic<bool> &stop = limit <= 0 && cancel ? *cancel : walk.stop;
        walk.stack.emplace_back(QString(), folder.path);
        while (!walk.stack.empty() && !stop.load(std::memory_order_relaxed)) {
            const QString relativePath = std::move(walk.stack.back().first);
            const QString absolutePath = std::move(walk.stack.back().second);
            walk.stack.pop_back();
            const bool listed = platform::enumerateDirectory(
                absolutePath, settings.ignoreHiddenAndSystemFiles, stop,
                [&walk, &relativePath](platform::RawDirEntry &&entry) {
                    visitLoadedEntry(walk, relativePath, std::move(entry));
                });
            // A listing cut short by the file limit or the cancel flag is not a failure.
            if (!listed && !stop.load(std::memory_order_relaxed))
                loaded.complete = false;
        }
        loaded.cancelled = &stop != &walk.stop && stop.load(std::memory_order_relaxed);
        loaded.cutShort = walk.cutShort;
        loaded.files = std::move(walk.result);
        return loaded;
    }

    // Deeper files exist but cannot be reached: the record shows only part of the folder.
    if (folder.subfolderCount != 0)
        loaded.complete = false;
    if (limit > 0 && folder.descendantFiles.size() > limit) {
        loaded.cutShort = true;
        loaded.files.reserve(limit);
        for (const QString *key : lowestRankedKeys(folder.descendantFiles, limit))
            loaded.files.insert(*key, folder.descendantFiles.value(*key));
    } else {
        loaded.files.reserve(folder.descendantFiles.size());
        for (auto it = folder.descendantFiles.cbegin(); it != folder.descendantFiles.cend(); ++it)
            loaded.files.insert(it.key(), it.value());
    }
    return loaded;
}

FolderMatch exactMatchFrom(const FolderNode &a, const FolderNode &b, MatchScope scope,
                           const QHash<QString, FileItem> &files)
{
    FolderMatch match = newMatch(a, b, scope);
    std::vector<const FileItem *> items;
    items.reserve(size_t(files.size()));
    for (const FileItem &item : files)
        items.push_back(&item);
    for (const FileItem &item : firstByPath(items, kExactListedFiles))
        match.identicalFiles.append(FileComparison{item.relativePath, item, item, FileStatus::identical});
    match.category = MatchCategory::exactDuplicate;
    match.similarityScore = 1.0;
    match.commonFilesCount = a.totalFilesCount;
    match.commonByteSize = a.totalByteSize;
    return match;
}

std::optional<FolderMatch> evaluateLoaded(const AnalyzerSettings &settings, const FolderNode &a,
                                          const FolderNode &b, MatchScope scope, const LoadedFiles &loadedA,
                                          const LoadedFiles &loadedB, const CompleteListing &completeListing,
                                          const std::atomic<bool> *cancel)
{
    if (loadedA.files.isEmpty() && loadedB.files.isEmpty())
        return std::nullopt;
    const PairJudge judge(settings, a, b, cancel);
    std::optional<Tally> tally = judge(loadedA, loadedB, false);
    if (!tally)
        return std::nullopt;
    // A sample says nothing of the files it left out: a pair that looks
    // alike on its samples is decided on both folders' complete listings.
    LoadedFiles wholeA;
    LoadedFiles wholeB;
    const LoadedFiles *usedA = &loadedA;
    const LoadedFiles *usedB = &loadedB;
    if (loadedA.cutShort || loadedB.cutShort) {
        if (loadedA.cutShort) {
            wholeA = completeListing(a);
            usedA = &wholeA;
        }
        if (loadedB.cutShort && !wholeA.cancelled) {
            wholeB = completeListing(b);
            usedB = &wholeB;
        }
        if (wholeA.cancelled || wholeB.cancelled || isCancelled(cancel))
            return std::nullopt;
        tally = judge(*usedA, *usedB, true);
        if (!tally || isCancelled(cancel))
            return std::nullopt;
    }
    return matchFromTally(a, b, scope, *tally, *usedA, *usedB);
}

FolderMatch ComparisonEngine::makeExactMatch(const FolderNode &a, const FolderNode &b,
                                             MatchScope scope) const
{
    return exactMatchFrom(a, b, scope, loadFilesIfNeeded(settings, a, kExactListedFiles).files);
}

std::optional<FolderMatch> ComparisonEngine::evaluatePair(const FolderNode &a, const FolderNode &b,
                                                          MatchScope scope,
                                                          const std::atomic<bool> *cancel) const
{
    const auto completeListing = [&](const FolderNode &folder) {
        return loadFilesIfNeeded(settings, folder, 0, cancel);
    };
    return evaluateLoaded(settings, a, b, scope, loadFilesIfNeeded(settings, a, kEvaluatedFileLimit),
                          loadFilesIfNeeded(settings, b, kEvaluatedFileLimit), completeListing, cancel);
}

} // namespace qv
