#include "engine/ScannerEngine.h"

#include "engine/Fingerprint.h"
#include "engine/platform/Platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <vector>

namespace qv {

namespace {

constexpr int kParallelLevelSize = 64;
constexpr qint64 kProgressIntervalMs = 100;

const QLatin1StringView kNoiseNames[] = {
    QLatin1StringView(".ds_store"),       QLatin1StringView("thumbs.db"),
    QLatin1StringView("desktop.ini"),     QLatin1StringView(".spotlight-v100"),
    QLatin1StringView(".trashes"),        QLatin1StringView(".fseventsd"),
    QLatin1StringView(".temporaryitems"), QLatin1StringView("$recycle.bin"),
    QLatin1StringView("system volume information"),
};

// Same answer as isNoiseFileName(name.toLower()), without lower-casing (and
// allocating) for the common case of a plain ASCII name.
bool isNoiseName(const QString &name)
{
    if (name.startsWith(QLatin1StringView("._")))
        return true;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80)
            return isNoiseFileName(name.toLower());
    }
    for (const QLatin1StringView noise : kNoiseNames) {
        if (noise.size() == name.size() && name.compare(noise, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One folder of the walk. Children are kept as indices into the walk's
// record list, so the level phase reads them without looking up paths.
struct FolderRecord {
    QString name;
    QString relativePath;
    QString absolutePath;
    QList<FileItem> files;
    QList<int> subfolders;
    int depth = 0;
    // Set when the folder could not be listed (or not completely): its
    // fingerprint is then built from this id, so it matches nothing.
    QUuid unlistedId;
    int totalFiles = 0;
    qint64 totalBytes = 0;
    QString fingerprint;
};

struct LevelOut {
    int record = -1;
    QString relativePath;
    int fileCount = 0;
    qint64 byteSize = 0;
    QString fingerprint;
};

LevelOut computeLevelOut(const std::vector<FolderRecord> &records, int index)
{
    const FolderRecord &folder = records[size_t(index)];
    LevelOut out;
    out.record = index;
    out.relativePath = folder.relativePath;
    out.fileCount = int(folder.files.size());
    for (const FileItem &file : folder.files)
        out.byteSize += file.size;

    QList<QPair<QString, QString>> subfolders;
    subfolders.reserve(folder.subfolders.size());
    for (const int child : folder.subfolders) {
        const FolderRecord &sub = records[size_t(child)];
        out.fileCount += sub.totalFiles;
        out.byteSize += sub.totalBytes;
        subfolders.append({sub.name, sub.fingerprint.isEmpty() ? QStringLiteral("empty-folder")
                                                               : sub.fingerprint});
    }
    out.fingerprint = folder.unlistedId.isNull()
                          ? computeStructuralFingerprint(folder.files, subfolders)
                          : QStringLiteral("unlisted:") + folder.unlistedId.toString(QUuid::WithoutBraces);
    return out;
}

void enterLevelOut(std::vector<FolderRecord> &records, LevelOut &&out)
{
    FolderRecord &folder = records[size_t(out.record)];
    folder.totalFiles = out.fileCount;
    folder.totalBytes = out.byteSize;
    folder.fingerprint = std::move(out.fingerprint);
}

ScanResult cancelledResult()
{
    ScanResult result;
    result.cancelled = true;
    return result;
}

} // namespace

bool isNoiseFileName(const QString &lowerName)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const QLatin1StringView noise : kNoiseNames)
            set.insert(noise.toString());
        return set;
    }();
    return lowerName.startsWith(QLatin1StringView("._")) || names.contains(lowerName);
}

ScanResult ScannerEngine::scan(const QString &rootPath, const AnalyzerSettings &settings,
                               const std::atomic<bool> &cancel, const ScanProgressCallback &progress)
{
    platform::raiseCurrentThreadPriority();

    ScanResult result;
    if (!platform::isDirectory(rootPath)) {
        result.errorMessage = QStringLiteral("Selected path is not a valid directory: %1").arg(rootPath);
        return result;
    }

    QString rootAbsolute = QDir::cleanPath(QFileInfo(rootPath).absoluteFilePath());
    if (rootAbsolute.size() > 1 && rootAbsolute.endsWith(QLatin1Char('/')))
        rootAbsolute.chop(1);
    const QString rootDisplayName = QFileInfo(rootPath).fileName();
    const bool skipHidden = settings.ignoreHiddenAndSystemFiles;

    std::vector<FolderRecord> records;
    records.reserve(1024);
    records.push_back(FolderRecord{});
    records.back().absolutePath = rootAbsolute;

    std::vector<int> stack;
    stack.reserve(256);
    stack.push_back(0);

    int fileCount = 0;
    qint64 byteCount = 0;
    qint64 lastReportMs = 0;
    int maxDepth = 0;
    QElapsedTimer clock;
    clock.start();

    auto report = [&](const QString &message, int folders) {
        ScanProgress update;
        update.message = message;
        update.filesScanned = fileCount;
        update.bytesScanned = byteCount;
        update.foldersScanned = folders;
        update.elapsedSeconds = double(clock.elapsed()) / 1000.0;
        progress(update);
    };

    int current = 0;
    const platform::DirEntryVisitor visitor = [&](platform::RawDirEntry &&entry) {
        if (entry.isReparsePoint)
            return;
        if (skipHidden && isNoiseName(entry.name))
            return;

        if (!entry.isDir || entry.treatAsFile) {
            FileItem item;
            item.name = std::move(entry.name);
            item.relativePath = item.name;
            item.size = entry.size;
            if (entry.modifiedMsecs)
                item.modificationDate = QDateTime::fromMSecsSinceEpoch(*entry.modifiedMsecs, Qt::UTC);
            ++fileCount;
            byteCount += item.size;
            records[size_t(current)].files.append(std::move(item));
            if (progress) {
                const qint64 now = clock.elapsed();
                if (now - lastReportMs >= kProgressIntervalMs) {
                    lastReportMs = now;
                    report(current == 0 ? rootDisplayName : records[size_t(current)].relativePath,
                           int(records.size()));
                }
            }
            return;
        }

        FolderRecord child;
        const FolderRecord &parent = records[size_t(current)];
        child.relativePath = parent.relativePath.isEmpty()
                                 ? entry.name
                                 : parent.relativePath + QLatin1Char('/') + entry.name;
        child.name = std::move(entry.name);
        child.absolutePath = std::move(entry.fullPath);
        child.depth = parent.depth + 1;
        maxDepth = qMax(maxDepth, child.depth);
        const int index = int(records.size());
        records[size_t(current)].subfolders.append(index);
        records.push_back(std::move(child));
        stack.push_back(index);
    };

    while (!stack.empty()) {
        if (cancel.load())
            return cancelledResult();
        current = stack.back();
        stack.pop_back();
        // A copy: the visitor grows the record list while the path is in use.
        const QString path = records[size_t(current)].absolutePath;
        const bool listed = platform::enumerateDirectory(path, skipHidden, cancel, visitor);
        if (!listed && !cancel.load())
            records[size_t(current)].unlistedId = QUuid::createUuid();
    }

    if (cancel.load())
        return cancelledResult();
    if (progress)
        report(QStringLiteral("Computing hardware-accelerated structural fingerprints..."), int(records.size()));

    std::vector<QList<int>> levels(size_t(maxDepth) + 1);
    for (size_t i = 0; i < records.size(); ++i)
        levels[size_t(records[i].depth)].append(int(i));

    for (int depth = maxDepth; depth >= 0; --depth) {
        if (cancel.load())
            return cancelledResult();
        const QList<int> &level = levels[size_t(depth)];
        if (level.isEmpty())
            continue;
        if (level.size() < kParallelLevelSize) {
            for (const int index : level)
                enterLevelOut(records, computeLevelOut(records, index));
            continue;
        }
        // A scan may itself run as a pool task; while it waits, its thread
        // is handed back to the pool so the level can never starve.
        QThreadPool *pool = QThreadPool::globalInstance();
        const bool onPoolThread = pool->contains(QThread::currentThread());
        const std::vector<FolderRecord> &readOnly = records;
        QFuture<QList<LevelOut>> future = QtConcurrent::mappedReduced<QList<LevelOut>>(
            pool, level, [&readOnly](int index) { return computeLevelOut(readOnly, index); },
            [](QList<LevelOut> &list, const LevelOut &out) { list.append(out); },
            QtConcurrent::OrderedReduce);
        if (onPoolThread)
            pool->releaseThread();
        QList<LevelOut> outs = future.result();
        if (onPoolThread)
            pool->reserveThread();
        for (LevelOut &out : outs)
            enterLevelOut(records, std::move(out));
    }

    result.nodes.reserve(qsizetype(records.size()));
    for (FolderRecord &record : records) {
        FolderNode node;
        if (!record.unlistedId.isNull())
            node.id = record.unlistedId;
        if (record.relativePath.isEmpty()) {
            node.name = QFileInfo(record.absolutePath).fileName();
            if (node.name.isEmpty())
                node.name = record.absolutePath;
        } else {
            node.name = record.name;
        }
        node.path = std::move(record.absolutePath);
        node.relativePathFromRoot = std::move(record.relativePath);
        node.totalFilesCount = record.totalFiles;
        node.totalByteSize = record.totalBytes;
        node.subfolderCount = int(record.subfolders.size());
        node.structuralFingerprint = record.fingerprint.isEmpty() ? QStringLiteral("empty-folder")
                                                                  : std::move(record.fingerprint);
        node.descendantFiles.reserve(record.files.size());
        for (FileItem &file : record.files) {
            const QString key = file.name;
            node.descendantFiles.insert(key, std::move(file));
        }
        record.files.clear();
        result.nodes.append(std::move(node));
    }

    if (progress)
        report(QStringLiteral("Indexing complete"), int(result.nodes.size()));
    result.success = true;
    return result;
}

} // namespace qv
