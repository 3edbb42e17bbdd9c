#include "engine/ComparisonEngine.h"

#include "engine/Fingerprint.h"
#include "engine/ScannerEngine.h"
#include "engine/platform/Platform.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr qsizetype kListedSample = 100;

struct WalkState {
    bool ignoreNoise = true;
    int limit = 0;
    QHash<QString, FileItem> result;
    std::atomic<bool> stop{false};
    std::vector<std::pair<QString, QString>> stack; // (relative path, absolute path)
};

void visitLoadedEntry(WalkState &walk, const QString &listedRelativePath,
                      platform::RawDirEntry &&entry)
{
    if (entry.isReparsePoint)
        return;
    if (walk.ignoreNoise && isNoiseFileName(entry.name))
        return;
    QString rel = listedRelativePath.isEmpty() ? entry.name
                                               : listedRelativePath + QLatin1Char('/') + entry.name;
    if (!entry.isDir || entry.treatAsFile) {
        walk.result.insert(rel, fileItemFromEntry(std::move(entry), rel));
        if (walk.limit > 0 && walk.result.size() >= walk.limit)
            walk.stop.store(true, std::memory_order_relaxed);
        return;
    }
    walk.stack.emplace_back(std::move(rel), std::move(entry.fullPath));
}

template<typename T>
void sortByRelativePath(QList<T> &list)
{
    std::sort(list.begin(), list.end(),
              [](const T &x, const T &y) { return x.relativePath < y.relativePath; });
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

} // namespace

ComparisonEngine::LoadedFiles ComparisonEngine::loadFilesIfNeeded(const FolderNode &folder,
                                                                   int limit) const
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
        walk.stack.emplace_back(QString(), folder.path);
        while (!walk.stack.empty() && !walk.stop.load(std::memory_order_relaxed)) {
            const QString relativePath = std::move(walk.stack.back().first);
            const QString absolutePath = std::move(walk.stack.back().second);
            walk.stack.pop_back();
            const bool listed = platform::enumerateDirectory(
                absolutePath, settings.ignoreHiddenAndSystemFiles, walk.stop,
                [&walk, &relativePath](platform::RawDirEntry &&entry) {
                    visitLoadedEntry(walk, relativePath, std::move(entry));
                });
            // A listing cut short by the file limit is not a failure.
            if (!listed && !walk.stop.load(std::memory_order_relaxed))
                loaded.complete = false;
        }
        loaded.files = std::move(walk.result);
        return loaded;
    }

    if (limit > 0 && folder.descendantFiles.size() > limit) {
        loaded.files.reserve(limit);
        for (auto it = folder.descendantFiles.cbegin();
             it != folder.descendantFiles.cend() && loaded.files.size() < limit; ++it)
            loaded.files.insert(it.key(), it.value());
    } else {
        loaded.files = folder.descendantFiles;
    }
    return loaded;
}

FolderMatch ComparisonEngine::makeExactMatch(const FolderNode &a, const FolderNode &b,
                                             MatchScope scope) const
{
    return exactMatchFrom(a, b, scope, loadFilesIfNeeded(a, exactListedFiles).files);
}

FolderMatch ComparisonEngine::exactMatchFrom(const FolderNode &a, const FolderNode &b,
                                             MatchScope scope,
                                             const QHash<QString, FileItem> &files) const
{
    FolderMatch match = newMatch(a, b, scope);
    match.identicalFiles.reserve(files.size());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        match.identicalFiles.append(FileComparison{it.key(), it.value(), it.value(), FileStatus::identical});
    sortByRelativePath(match.identicalFiles);
    match.category = MatchCategory::exactDuplicate;
    match.similarityScore = 1.0;
    match.commonFilesCount = a.totalFilesCount;
    match.commonByteSize = a.totalByteSize;
    return match;
}

std::optional<FolderMatch> ComparisonEngine::evaluatePair(const FolderNode &a, const FolderNode &b,
                                                          MatchScope scope) const
{
    return evaluateLoaded(a, b, scope, loadFilesIfNeeded(a, evaluatedFileLimit),
                          loadFilesIfNeeded(b, evaluatedFileLimit));
}

std::optional<FolderMatch> ComparisonEngine::evaluateLoaded(const FolderNode &a, const FolderNode &b,
                                                            MatchScope scope,
                                                            const LoadedFiles &loadedA,
                                                            const LoadedFiles &loadedB) const
{
    const QHash<QString, FileItem> &filesA = loadedA.files;
    const QHash<QString, FileItem> &filesB = loadedB.files;
    if (filesA.isEmpty() && filesB.isEmpty())
        return std::nullopt;

    // Count first, from A's side: most pairs fall below the threshold and
    // need neither the union of paths, nor sample copies, nor a match.
    const bool hashSamples = settings.enableSampleHashing && !a.path.isEmpty() && !b.path.isEmpty();
    struct Shared {
        const QString *path;
        const FileItem *a;
        const FileItem *b;
        bool identical;
    };
    std::vector<Shared> shared;
    shared.reserve(size_t(std::min(filesA.size(), filesB.size())));
    int common = 0;
    int modified = 0;
    int onlyInA = 0;
    qint64 commonBytes = 0;
    qint64 onlyInABytes = 0;
    qint64 sharedBytesB = 0;
    for (auto it = filesA.cbegin(); it != filesA.cend(); ++it) {
        const auto inB = filesB.constFind(it.key());
        if (inB == filesB.cend()) {
            ++onlyInA;
            onlyInABytes += it->size;
            continue;
        }
        const bool identical = it->size == inB->size;
        sharedBytesB += inB->size;
        if (identical) {
            ++common;
            commonBytes += it->size;
        } else {
            ++modified;
        }
        shared.push_back({&it.key(), &*it, &*inB, identical});
    }
    const int onlyInB = int(filesB.size() - qsizetype(shared.size()));
    const double compared = double(filesA.size() + onlyInB);
    // Sampling only ever turns files of equal size into modified ones, so a
    // pair below the threshold on sizes alone reads no file at all.
    if (settings.similarityThreshold > double(common) / compared)
        return std::nullopt;
    if (hashSamples) {
        for (Shared &s : shared) {
            if (!s.identical)
                continue;
            const std::optional<QString> hashA = computeSampleHash(joinPath(a.path, *s.path), s.a->size);
            const std::optional<QString> hashB = computeSampleHash(joinPath(b.path, *s.path), s.b->size);
            // A file that cannot be read for sampling keeps its size verdict.
            if (hashA && hashB && *hashA != *hashB) {
                s.identical = false;
                --common;
                commonBytes -= s.a->size;
                ++modified;
            }
        }
    }
    const double score = double(common) / compared;
    if (settings.similarityThreshold > score)
        return std::nullopt;

    FolderMatch match = newMatch(a, b, scope);
    match.commonFilesCount = common;
    match.commonByteSize = commonBytes;
    match.modifiedFilesCount = modified;
    match.onlyInAFilesCount = onlyInA;
    match.onlyInAByteSize = onlyInABytes;
    match.onlyInBFilesCount = onlyInB;
    qint64 bytesB = 0;
    for (const FileItem &file : filesB)
        bytesB += file.size;
    match.onlyInBByteSize = bytesB - sharedBytesB;
    for (const Shared &s : shared) {
        QList<FileComparison> &list = s.identical ? match.identicalFiles : match.modifiedFiles;
        if (list.size() < kListedSample)
            list.append(FileComparison{*s.path, *s.a, *s.b,
                                       s.identical ? FileStatus::identical : FileStatus::modified});
    }
    for (auto it = filesA.cbegin(); it != filesA.cend() && match.filesOnlyInA.size() < kListedSample; ++it) {
        if (!filesB.contains(it.key()))
            match.filesOnlyInA.append(*it);
    }
    for (auto it = filesB.cbegin(); it != filesB.cend() && match.filesOnlyInB.size() < kListedSample; ++it) {
        if (!filesA.contains(it.key()))
            match.filesOnlyInB.append(*it);
    }

    if (modified > 0 || (onlyInA > 0 && onlyInB > 0))
        match.category = MatchCategory::diverged;
    else if (onlyInB > 0)
        match.category = MatchCategory::sourceBIsSuperset;
    else if (onlyInA > 0)
        match.category = MatchCategory::sourceAIsSuperset;
    else
        match.category = MatchCategory::exactDuplicate;
    // Part of a tree that could not be listed was never compared, so nothing
    // can be said to be held on both sides.
    if (!loadedA.complete || !loadedB.complete)
        match.category = MatchCategory::diverged;

    sortByRelativePath(match.identicalFiles);
    sortByRelativePath(match.modifiedFiles);
    sortByRelativePath(match.filesOnlyInA);
    sortByRelativePath(match.filesOnlyInB);
    match.similarityScore = score;
    return match;
}

} // namespace qv
