#include "engine/PairEvaluation.h"

#include "engine/CancelFlag.h"
#include "engine/DirectoryEntries.h"
#include "engine/FileSample.h"
#include "engine/Fingerprint.h"
#include "engine/FolderSubtrees.h"
#include "engine/RelativePaths.h"
#include "engine/platform/Platform.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr qsizetype kListedSample = 100;
// Below this many files a load is quicker done than handed to a thread.
constexpr qsizetype kCostlyLoadFiles = 256;

// "directory/name" as the three texts it joins.
struct JoinedPath {
    QStringView parts[3];
    int count = 0;

    explicit JoinedPath(const LoadedFile &file)
    {
        if (!file.directory.isEmpty()) {
            parts[count++] = file.directory;
            parts[count++] = u"/";
        }
        parts[count++] = file.name();
    }
};

// The two paths compared as the joined texts would be (UTF-16 code units,
// case-sensitive), without joining them.
int comparePaths(const LoadedFile &x, const LoadedFile &y)
{
    if (x.directory == y.directory)
        return x.name().compare(y.name());
    const JoinedPath px(x);
    const JoinedPath py(y);
    int ix = 0;
    int iy = 0;
    qsizetype ox = 0;
    qsizetype oy = 0;
    for (;;) {
        while (ix < px.count && ox == px.parts[ix].size()) {
            ++ix;
            ox = 0;
        }
        while (iy < py.count && oy == py.parts[iy].size()) {
            ++iy;
            oy = 0;
        }
        const bool endX = ix == px.count;
        const bool endY = iy == py.count;
        if (endX || endY)
            return endX == endY ? 0 : (endX ? -1 : 1);
        const qsizetype n = std::min(px.parts[ix].size() - ox, py.parts[iy].size() - oy);
        if (const int c = px.parts[ix].mid(ox, n).compare(py.parts[iy].mid(oy, n)); c != 0)
            return c;
        ox += n;
        oy += n;
    }
}

int compareRanked(const LoadedFile &x, const LoadedFile &y)
{
    if (x.rank != y.rank)
        return x.rank < y.rank ? -1 : 1;
    return comparePaths(x, y);
}

bool rankOrder(const LoadedFile &x, const LoadedFile &y)
{
    return compareRanked(x, y) < 0;
}

// The files offered, or the `limit` of lowest rank among them, in rank order.
class RankedFiles {
public:
    /// `expected` is the number of files that will be offered.
    RankedFiles(int limit, qsizetype expected)
        : m_heap(limit > 0 && expected > limit)
        , m_limit(m_heap ? limit : expected)
    {
        m_files.reserve(m_limit);
    }

    void offer(const LoadedFile &file)
    {
        if (!m_heap) {
            m_files.append(file);
            return;
        }
        if (m_files.size() < m_limit) {
            m_files.append(file);
            std::push_heap(m_files.begin(), m_files.end(), rankOrder);
            return;
        }
        // The heap's front is the highest rank kept.
        m_cut = true;
        if (!rankOrder(file, m_files.front()))
            return;
        std::pop_heap(m_files.begin(), m_files.end(), rankOrder);
        m_files.back() = file;
        std::push_heap(m_files.begin(), m_files.end(), rankOrder);
    }

    void finish(LoadedFiles &loaded)
    {
        if (m_heap)
            std::sort_heap(m_files.begin(), m_files.end(), rankOrder);
        else
            std::sort(m_files.begin(), m_files.end(), rankOrder);
        loaded.cutShort = m_cut;
        if (m_cut)
            loaded.rankBound = m_files.back().rank;
        loaded.files = std::move(m_files);
    }

private:
    const bool m_heap;
    const qsizetype m_limit;
    bool m_cut = false;
    QList<LoadedFile> m_files;
};

void offerTable(RankedFiles &ranked, const FileTable &table, QStringView directory)
{
    const FileKeyRanker ranker(directory);
    for (qsizetype row = 0; row < table.size(); ++row)
        ranked.offer(LoadedFile{ranker.rankOf(table.keyAt(row)), directory, &table, row});
}

struct WalkState {
    bool ignoreNoise = true;
    int limit = 0;
    bool cutShort = false;
    QList<FileTable::Entry> result;
    std::atomic<bool> stop{false};
    std::vector<std::pair<QString, QString>> stack; // (relative path, absolute path)
};

void visitLoadedEntry(WalkState &walk, const QString &listedRelativePath, platform::RawDirEntry &&entry)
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
    QString rel = listedRelativePath.isEmpty() ? entry.name : listedRelativePath + QLatin1Char('/') + entry.name;
    if (isFile) {
        FileItem item = fileItemFromEntry(std::move(entry), rel);
        walk.result.append(FileTable::Entry{std::move(rel), std::move(item)});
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

// The file-by-file comparison of two loaded sets.
struct Tally {
    struct Shared {
        const LoadedFile *a;
        const LoadedFile *b;
        bool identical;
    };
    std::vector<Shared> shared;
    std::vector<const LoadedFile *> onlyA;
    std::vector<const LoadedFile *> onlyB;
    int common = 0;
    int modified = 0;
    qint64 commonBytes = 0;
    qint64 onlyInABytes = 0;
    qint64 onlyInBBytes = 0;

    int onlyInA() const { return int(onlyA.size()); }
    int onlyInB() const { return int(onlyB.size()); }
    double score() const
    {
        const double compared = double(shared.size() + onlyA.size() + onlyB.size());
        return compared > 0 ? double(common) / compared : 0.0;
    }
};

// What the capped lists sort by and hold, for each kind of item.
const LoadedFile &fileOf(const LoadedFile &file)
{
    return file;
}

const LoadedFile &fileOf(const Tally::Shared &shared)
{
    return *shared.a;
}

FileItem entryOf(const LoadedFile &file)
{
    return file.item();
}

FileComparison entryOf(const Tally::Shared &shared)
{
    return FileComparison{shared.a->path(), shared.a->item(), shared.b->item(),
                          shared.identical ? FileStatus::identical : FileStatus::modified};
}

// The first `count` of `items` in path order, sorted: the capped lists show
// the same files every run, whatever order the sets were filled in. Only the
// entries kept are made.
template<typename T> auto firstByPath(std::vector<const T *> &items, qsizetype count)
{
    const auto byPath = [](const T *x, const T *y) { return comparePaths(fileOf(*x), fileOf(*y)) < 0; };
    const qsizetype kept = std::min<qsizetype>(count, qsizetype(items.size()));
    std::partial_sort(items.begin(), items.begin() + kept, items.end(), byPath);
    QList<std::decay_t<decltype(entryOf(*items.front()))>> list;
    list.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        list.append(entryOf(*items[size_t(i)]));
    return list;
}

// The files of a set that take part: when a sample was cut by rank, each
// side is compared on the files ranked at most the lower of the bounds,
// which both sides hold whole. A sample cut otherwise is taken as it is.
qsizetype comparedCount(const LoadedFiles &files, const LoadedFiles &x, const LoadedFiles &y)
{
    quint64 bound = std::numeric_limits<quint64>::max();
    for (const LoadedFiles *side : {&x, &y}) {
        if (!side->cutShort)
            continue;
        if (!side->rankBound)
            return files.files.size();
        bound = std::min(bound, *side->rankBound);
    }
    const auto end = std::upper_bound(files.files.cbegin(), files.files.cend(), bound,
                                      [](quint64 rank, const LoadedFile &file) { return rank < file.rank; });
    return end - files.files.cbegin();
}

// Both sets are in rank order, so one pass pairs the paths they share.
Tally tallyBySize(const LoadedFiles &x, const LoadedFiles &y)
{
    const qsizetype countA = comparedCount(x, x, y);
    const qsizetype countB = comparedCount(y, x, y);
    const LoadedFile *a = x.files.constData();
    const LoadedFile *b = y.files.constData();
    Tally tally;
    tally.shared.reserve(size_t(std::min(countA, countB)));
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < countA || j < countB) {
        const int order = i == countA ? 1 : j == countB ? -1 : compareRanked(a[i], b[j]);
        if (order < 0) {
            tally.onlyA.push_back(&a[i]);
            tally.onlyInABytes = addBytes(tally.onlyInABytes, a[i].size());
            ++i;
            continue;
        }
        if (order > 0) {
            tally.onlyB.push_back(&b[j]);
            tally.onlyInBBytes = addBytes(tally.onlyInBBytes, b[j].size());
            ++j;
            continue;
        }
        const bool identical = a[i].size() == b[j].size();
        if (identical) {
            ++tally.common;
            tally.commonBytes = addBytes(tally.commonBytes, a[i].size());
        } else {
            ++tally.modified;
        }
        tally.shared.push_back({&a[i], &b[j], identical});
        ++i;
        ++j;
    }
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
        Tally tally = tallyBySize(x, y);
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
            const QString path = s.a->path();
            const std::optional<QString> hashA = computeSampleHash(joinPath(m_a.path, path), s.a->size());
            const std::optional<QString> hashB = computeSampleHash(joinPath(m_b.path, path), s.b->size());
            // A file that cannot be read for sampling keeps its size verdict.
            if (hashA && hashB && *hashA != *hashB) {
                s.identical = false;
                --tally.common;
                tally.commonBytes -= s.a->size();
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
void listFiles(FolderMatch &match, Tally &tally)
{
    std::vector<const Tally::Shared *> same;
    std::vector<const Tally::Shared *> changed;
    for (const Tally::Shared &s : tally.shared)
        (s.identical ? same : changed).push_back(&s);
    match.identicalFiles = firstByPath(same, kListedSample);
    match.modifiedFiles = firstByPath(changed, kListedSample);
    match.filesOnlyInA = firstByPath(tally.onlyA, kListedSample);
    match.filesOnlyInB = firstByPath(tally.onlyB, kListedSample);
}

MatchCategory categoryOf(const Tally &tally, bool bothComplete)
{
    // Part of a tree that could not be listed was never compared, so nothing
    // can be said to be held on both sides.
    if (!bothComplete)
        return MatchCategory::diverged;
    if (tally.modified > 0 || (tally.onlyInA() > 0 && tally.onlyInB() > 0))
        return MatchCategory::diverged;
    if (tally.onlyInB() > 0)
        return MatchCategory::sourceBIsSuperset;
    if (tally.onlyInA() > 0)
        return MatchCategory::sourceAIsSuperset;
    return MatchCategory::exactDuplicate;
}

FolderMatch matchFromTally(const FolderNode &a, const FolderNode &b, MatchScope scope, Tally &tally, bool bothComplete)
{
    FolderMatch match = newMatch(a, b, scope);
    match.commonFilesCount = tally.common;
    match.commonByteSize = tally.commonBytes;
    match.modifiedFilesCount = tally.modified;
    match.onlyInAFilesCount = tally.onlyInA();
    match.onlyInAByteSize = tally.onlyInABytes;
    match.onlyInBFilesCount = tally.onlyInB();
    match.onlyInBByteSize = tally.onlyInBBytes;
    match.category = categoryOf(tally, bothComplete);
    match.similarityScore = tally.score();
    listFiles(match, tally);
    return match;
}

using NamedCounts = QVarLengthArray<std::pair<QStringView, qsizetype>, 16>;

// The names of the folders right below `folder`, in order, with the files
// below each (a name met twice counts once, with the files of both).
NamedCounts childrenByName(const FolderSubtrees &list, const FolderNode &folder)
{
    NamedCounts children;
    list.forEachChild(folder, [&](const FolderNode &child) {
        const QString &path = child.relativePathFromRoot;
        children.append({QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1), list.filesBelow(child)});
    });
    std::sort(children.begin(), children.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    qsizetype kept = 0;
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (kept > 0 && children[kept - 1].first == children[i].first)
            children[kept - 1].second += children[i].second;
        else
            children[kept++] = children[i];
    }
    children.resize(kept);
    return children;
}

// The most files two covered folders can hold at the same paths below
// them: a path's first name is in both, so it is a file of both folders'
// own or lies below two subfolders of one name, which share at most the
// smaller one's files.
qsizetype mostShared(const FolderSubtrees &listA, const FolderNode &a, const FolderSubtrees &listB, const FolderNode &b)
{
    qsizetype shared = 0;
    const QList<FileTable::Row> &rowsA = a.descendantFiles.rows();
    const QList<FileTable::Row> &rowsB = b.descendantFiles.rows();
    for (qsizetype i = 0, j = 0; i < rowsA.size() && j < rowsB.size();) {
        const int order = QStringView(rowsA.at(i).name).compare(QStringView(rowsB.at(j).name));
        shared += order == 0 ? 1 : 0;
        i += order <= 0 ? 1 : 0;
        j += order >= 0 ? 1 : 0;
    }
    if (a.subfolderCount == 0 || b.subfolderCount == 0)
        return shared;
    const NamedCounts childrenA = childrenByName(listA, a);
    const NamedCounts childrenB = childrenByName(listB, b);
    for (qsizetype i = 0, j = 0; i < childrenA.size() && j < childrenB.size();) {
        const int order = childrenA[i].first.compare(childrenB[j].first);
        if (order == 0)
            shared += std::min(childrenA[i].second, childrenB[j].second);
        i += order <= 0 ? 1 : 0;
        j += order >= 0 ? 1 : 0;
    }
    return shared;
}

// The folder's own recorded files, beyond `limit` those of lowest rank.
LoadedFiles loadDirectFiles(const FolderNode &folder, int limit)
{
    LoadedFiles loaded;
    RankedFiles ranked(limit, folder.descendantFiles.size());
    offerTable(ranked, folder.descendantFiles, {});
    ranked.finish(loaded);
    return loaded;
}

} // namespace

QString LoadedFile::path() const
{
    if (directory.isEmpty())
        return name().toString();
    QString joined;
    joined.reserve(directory.size() + 1 + name().size());
    joined.append(directory).append(QLatin1Char('/')).append(name());
    return joined;
}

FileItem LoadedFile::item() const
{
    FileItem file = table->fileAt(row);
    // A folder's own files keep their records as they are.
    if (!directory.isEmpty())
        file.relativePath = path();
    return file;
}

LoadedFiles loadFilesIfNeeded(const AnalyzerSettings &settings, const FolderNode &folder, int limit,
                              const std::atomic<bool> *cancel)
{
    // The scan could not list this folder: its record holds nothing of it.
    const bool unlisted = folder.structuralFingerprint.startsWith(unlistedFingerprintPrefix);
    if (folder.subfolderCount != 0 && !folder.path.isEmpty() && platform::pathExists(folder.path)) {
        LoadedFiles loaded;
        loaded.complete = !unlisted;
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
            const bool listed = platform::enumerateDirectory(absolutePath, settings.ignoreHiddenAndSystemFiles, stop,
                                                             [&walk, &relativePath](platform::RawDirEntry &&entry) {
                                                                 visitLoadedEntry(walk, relativePath, std::move(entry));
                                                             });
            // A listing cut short by the file limit or the cancel flag is not a failure.
            if (!listed && !stop.load(std::memory_order_relaxed))
                loaded.complete = false;
        }
        loaded.cancelled = &stop != &walk.stop && stop.load(std::memory_order_relaxed);
        // Keyed by relative path; the files kept are the first the walk met.
        auto table = std::make_shared<const FileTable>(FileTable::fromEntries(std::move(walk.result)));
        RankedFiles ranked(0, table->size());
        offerTable(ranked, *table, {});
        ranked.finish(loaded);
        loaded.cutShort = walk.cutShort;
        loaded.walked = std::move(table);
        return loaded;
    }

    LoadedFiles loaded = loadDirectFiles(folder, limit);
    // Deeper files exist but cannot be reached: the record shows only part of the folder.
    loaded.complete = !unlisted && folder.subfolderCount == 0;
    return loaded;
}

LoadedFiles loadRecordedFiles(const FolderSubtrees &subtrees, const FolderNode &folder, int limit)
{
    LoadedFiles loaded;
    RankedFiles ranked(limit, subtrees.filesBelow(folder));
    subtrees.forEachBelow(folder, [&ranked](const FolderNode &sub, QStringView directory) {
        offerTable(ranked, sub.descendantFiles, directory);
    });
    ranked.finish(loaded);
    loaded.complete = !subtrees.holdsUnlisted(folder);
    return loaded;
}

FolderFiles::FolderFiles(const AnalyzerSettings &settings, QList<const FolderSubtrees *> lists)
    : m_settings(settings)
    , m_lists(std::move(lists))
{
}

const FolderSubtrees *FolderFiles::listCovering(const FolderNode &folder) const
{
    for (const FolderSubtrees *list : m_lists) {
        if (list->covers(folder))
            return list;
    }
    return nullptr;
}

LoadedFiles FolderFiles::load(const FolderNode &folder, int limit, const std::atomic<bool> *cancel) const
{
    if (const FolderSubtrees *list = listCovering(folder))
        return loadRecordedFiles(*list, folder, limit);
    // Records missing below the folder (a list made by hand, or cut down):
    // judged as the disk shows it, or on what the record holds.
    return loadFilesIfNeeded(m_settings, folder, limit, cancel);
}

bool FolderFiles::isCostly(const FolderNode &folder) const
{
    if (const FolderSubtrees *list = listCovering(folder))
        return list->filesBelow(folder) > kCostlyLoadFiles;
    return folder.subfolderCount != 0 || folder.descendantFiles.size() > kCostlyLoadFiles;
}

bool FolderFiles::mayReachThreshold(const FolderNode &a, const FolderNode &b) const
{
    const FolderSubtrees *listA = listCovering(a);
    const FolderSubtrees *listB = listCovering(b);
    if (!listA || !listB)
        return true;
    const qsizetype filesA = listA->filesBelow(a);
    const qsizetype filesB = listB->filesBelow(b);
    const qsizetype most = std::max(filesA, filesB);
    // Compared as the score is: the most it can be, divided the same way.
    if (most == 0 || m_settings.similarityThreshold > double(std::min(filesA, filesB)) / double(most))
        return false;
    const qsizetype shared = mostShared(*listA, a, *listB, b);
    return !(m_settings.similarityThreshold > double(shared) / double(filesA + filesB - shared));
}

FolderMatch exactMatchFrom(const FolderNode &a, const FolderNode &b, MatchScope scope, const LoadedFiles &files)
{
    FolderMatch match = newMatch(a, b, scope);
    std::vector<const LoadedFile *> items;
    items.reserve(size_t(files.files.size()));
    for (const LoadedFile &file : files.files)
        items.push_back(&file);
    // Braced members are initialised in order: the copies come before the move.
    for (FileItem &item : firstByPath(items, kExactListedFiles))
        match.identicalFiles.append(FileComparison{item.relativePath, item, std::move(item), FileStatus::identical});
    match.category = MatchCategory::exactDuplicate;
    match.similarityScore = 1.0;
    match.commonFilesCount = a.totalFilesCount;
    match.commonByteSize = a.totalByteSize;
    return match;
}

std::optional<FolderMatch> evaluateLoaded(const AnalyzerSettings &settings, const FolderNode &a, const FolderNode &b,
                                          MatchScope scope, const LoadedFiles &loadedA, const LoadedFiles &loadedB,
                                          const CompleteListing &completeListing, const std::atomic<bool> *cancel)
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
    return matchFromTally(a, b, scope, *tally, usedA->complete && usedB->complete);
}

FolderMatch makeExactMatchOnDisk(const AnalyzerSettings &settings, const FolderNode &a, const FolderNode &b,
                                 MatchScope scope)
{
    return exactMatchFrom(a, b, scope, loadFilesIfNeeded(settings, a, kExactListedFiles));
}

std::optional<FolderMatch> evaluatePairOnDisk(const AnalyzerSettings &settings, const FolderNode &a,
                                              const FolderNode &b, MatchScope scope, const std::atomic<bool> *cancel)
{
    const auto completeListing = [&](const FolderNode &folder) {
        return loadFilesIfNeeded(settings, folder, 0, cancel);
    };
    return evaluateLoaded(settings, a, b, scope, loadFilesIfNeeded(settings, a, kEvaluatedFileLimit),
                          loadFilesIfNeeded(settings, b, kEvaluatedFileLimit), completeListing, cancel);
}

} // namespace qv
