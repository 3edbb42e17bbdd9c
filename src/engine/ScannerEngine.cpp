#include "engine/ScannerEngine.h"

#include "engine/DirectoryEntries.h"
#include "engine/Fingerprint.h"
#include "engine/PoolWait.h"
#include "engine/platform/Platform.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {

namespace {

constexpr int kParallelLevelSize = 64;
// A level of a few large folders is hashed on the pool too: the files are
// the work, not the folders.
constexpr qsizetype kParallelLevelFiles = 4096;
constexpr qint64 kProgressIntervalMs = 100;

// One folder of the walk. Children are kept as indices into the walk's
// record list, so the level phase reads them without looking up paths.
struct FolderRecord {
    QString name;
    QString relativePath;
    QString absolutePath;
    // Sorted by name as soon as the folder is listed, on the thread that listed it.
    FileTable files;
    QList<int> subfolders;
    int depth = 0;
    // Set when the folder could not be listed (or not completely): its
    // fingerprint is then built from this id, so it matches nothing.
    QUuid unlistedId;
    int totalFiles = 0;
    qint64 totalBytes = 0;
    QString fingerprint;
    // Walk only: children in listing order, and the final index.
    std::vector<FolderRecord *> children;
    int index = -1;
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
    for (const FileTable::Row &file : folder.files.rows())
        out.byteSize += file.size;

    QList<QPair<QString, QString>> subfolders;
    subfolders.reserve(folder.subfolders.size());
    for (const int child : folder.subfolders) {
        const FolderRecord &sub = records[size_t(child)];
        out.fileCount += sub.totalFiles;
        out.byteSize += sub.totalBytes;
        subfolders.append({sub.name, sub.fingerprint});
    }
    out.fingerprint = folder.unlistedId.isNull()
                          ? structuralFingerprintOfTable(folder.files, subfolders)
                          : unlistedFingerprintPrefix + folder.unlistedId.toString(QUuid::WithoutBraces);
    return out;
}

void enterLevelOut(std::vector<FolderRecord> &records, LevelOut &&out)
{
    FolderRecord &folder = records[size_t(out.record)];
    folder.totalFiles = out.fileCount;
    folder.totalBytes = out.byteSize;
    folder.fingerprint = std::move(out.fingerprint);
}

ScanProgress makeProgress(const QString &message, int files, qint64 bytes, int folders, const QElapsedTimer &clock)
{
    ScanProgress update;
    update.message = message;
    update.filesScanned = files;
    update.bytesScanned = bytes;
    update.foldersScanned = folders;
    update.elapsedSeconds = double(clock.elapsed()) / 1000.0;
    return update;
}

int walkThreadCount()
{
    return int(qBound(1u, std::thread::hardware_concurrency(), 8u));
}

// Lists the tree on a few threads of its own: the scan may itself run as a
// pool task, so borrowing pool threads here could starve. The calling thread
// lists too and is the only one that reports progress. Records live in a
// deque so the pointers listers hold stay valid while others append.
class TreeWalk {
public:
    TreeWalk(const QString &rootAbsolute, const QString &rootDisplayName, bool skipHidden,
             const std::atomic<bool> &cancel, const ScanProgressCallback &progress, const QElapsedTimer &clock)
        : m_rootDisplayName(rootDisplayName)
        , m_skipHidden(skipHidden)
        , m_cancel(cancel)
        , m_progress(progress)
        , m_clock(clock)
    {
        m_records.emplace_back();
        m_records.back().absolutePath = rootAbsolute;
        m_queue.push_back(&m_records.back());
        m_foldersFound = 1;
    }

    void run(int threadCount)
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(size_t(threadCount - 1));
        for (int i = 1; i < threadCount; ++i) {
            helpers.emplace_back([this] {
                platform::raiseCurrentThreadPriority();
                work(false);
            });
        }
        work(true);
    }

    int fileCount() const { return m_files.load(); }
    qint64 byteCount() const { return m_bytes.load(); }

    /// The records depth first, each folder's subfolders in name order, so
    /// that the order depends neither on thread timing nor on the order
    /// the file system lists entries in. A folder's subfolders are one run
    /// of the list, placed when the folder is taken off a stack that the
    /// run is then pushed on (FolderSubtrees reads the tree back from it).
    std::vector<FolderRecord> takeRecords(int &maxDepth)
    {
        std::vector<FolderRecord *> order;
        order.reserve(m_records.size());
        std::vector<FolderRecord *> stack{&m_records.front()};
        order.push_back(&m_records.front());
        while (!stack.empty()) {
            FolderRecord *folder = stack.back();
            stack.pop_back();
            std::sort(folder->children.begin(), folder->children.end(),
                      [](const FolderRecord *x, const FolderRecord *y) { return x->name < y->name; });
            for (FolderRecord *child : folder->children) {
                order.push_back(child);
                stack.push_back(child);
            }
        }
        for (size_t i = 0; i < order.size(); ++i)
            order[i]->index = int(i);

        maxDepth = 0;
        std::vector<FolderRecord> records;
        records.reserve(order.size());
        for (FolderRecord *folder : order) {
            folder->subfolders.reserve(qsizetype(folder->children.size()));
            for (const FolderRecord *child : folder->children)
                folder->subfolders.append(child->index);
            folder->children.clear();
            maxDepth = qMax(maxDepth, folder->depth);
            records.push_back(std::move(*folder));
        }
        return records;
    }

private:
    void work(bool caller)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!m_done && (m_cancel.load() || (m_queue.empty() && m_busy == 0))) {
                m_done = true;
                m_wake.notify_all();
            }
            if (m_done)
                return;
            if (m_queue.empty()) {
                if (!caller) {
                    m_wake.wait(lock);
                    continue;
                }
                // Cancellation raised elsewhere wakes nobody, so the caller
                // also looks again after each interval.
                m_wake.wait_for(lock, std::chrono::milliseconds(kProgressIntervalMs));
                if (m_progress && reportDue()) {
                    const QString message = folderMessage(m_recent);
                    lock.unlock();
                    report(message, 0, 0, 0);
                    lock.lock();
                }
                continue;
            }
            FolderRecord *folder = m_queue.back();
            m_queue.pop_back();
            ++m_busy;
            lock.unlock();

            std::vector<FolderRecord> children = list(*folder, caller);

            lock.lock();
            --m_busy;
            m_recent = folder;
            m_foldersFound += int(children.size());
            folder->children.reserve(children.size());
            for (FolderRecord &child : children) {
                m_records.push_back(std::move(child));
                folder->children.push_back(&m_records.back());
                m_queue.push_back(&m_records.back());
                m_wake.notify_one();
            }
        }
    }

    // Fills the folder's files and returns its subfolders; nothing shared is
    // touched but the counters.
    std::vector<FolderRecord> list(FolderRecord &folder, bool caller)
    {
        std::vector<FolderRecord> children;
        QList<FileTable::Row> rows;
        int files = 0;
        qint64 bytes = 0;
        const platform::DirEntryVisitor visitor = [&](platform::RawDirEntry &&entry) {
            if (isSkippedEntry(entry, m_skipHidden))
                return;

            if (isFileEntry(entry)) {
                ++files;
                bytes += entry.size;
                rows.append(fileRowFromEntry(std::move(entry)));
                if (caller && m_progress && reportDue())
                    report(folderMessage(&folder), files, bytes, int(children.size()));
                return;
            }

            FolderRecord child;
            child.relativePath =
                folder.relativePath.isEmpty() ? entry.name : folder.relativePath + QLatin1Char('/') + entry.name;
            child.name = std::move(entry.name);
            child.absolutePath = std::move(entry.fullPath);
            child.depth = folder.depth + 1;
            children.push_back(std::move(child));
        };
        const bool listed = platform::enumerateDirectory(folder.absolutePath, m_skipHidden, m_cancel, visitor);
        if (!listed && !m_cancel.load())
            folder.unlistedId = QUuid::createUuid();
        folder.files = FileTable::fromRows(std::move(rows));
        m_files += files;
        m_bytes += bytes;
        return children;
    }

    // Only the calling thread reports, so the report clock needs no lock.
    bool reportDue()
    {
        const qint64 now = m_clock.elapsed();
        if (now - m_lastReportMs < kProgressIntervalMs)
            return false;
        m_lastReportMs = now;
        return true;
    }

    QString folderMessage(const FolderRecord *folder) const
    {
        return !folder || folder->relativePath.isEmpty() ? m_rootDisplayName : folder->relativePath;
    }

    // `pending*` count what the caller has listed but not yet added.
    void report(const QString &message, int pendingFiles, qint64 pendingBytes, int pendingFolders)
    {
        m_progress(makeProgress(message, m_files.load() + pendingFiles, m_bytes.load() + pendingBytes,
                                m_foldersFound.load() + pendingFolders, m_clock));
    }

    const QString m_rootDisplayName;
    const bool m_skipHidden;
    const std::atomic<bool> &m_cancel;
    const ScanProgressCallback &m_progress;
    const QElapsedTimer &m_clock;
    qint64 m_lastReportMs = 0;

    std::atomic<int> m_files{0};
    std::atomic<qint64> m_bytes{0};
    std::atomic<int> m_foldersFound{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex.
    std::deque<FolderRecord> m_records;
    std::vector<FolderRecord *> m_queue;
    const FolderRecord *m_recent = nullptr;
    int m_busy = 0;
    bool m_done = false;
};

ScanResult cancelledResult()
{
    ScanResult result;
    result.cancelled = true;
    return result;
}

} // namespace

ScanResult ScannerEngine::scan(const QString &rootPath, const AnalyzerSettings &settings,
                               const std::atomic<bool> &cancel, const ScanProgressCallback &progress)
{
    platform::raiseCurrentThreadPriority();

    ScanResult result;
    if (!platform::isDirectory(rootPath)) {
        result.errorMessage = QStringLiteral("Selected path is not a valid directory: %1").arg(rootPath);
        return result;
    }

    // From the working folder's bytes: Qt's own decoding of it would name another folder.
    QString rootAbsolute = platform::absolutePath(rootPath);
    if (rootAbsolute.size() > 1 && rootAbsolute.endsWith(QLatin1Char('/')))
        rootAbsolute.chop(1);
    const QString rootDisplayName = QFileInfo(rootPath).fileName();
    const bool skipHidden = settings.ignoreHiddenAndSystemFiles;

    QElapsedTimer clock;
    clock.start();
    TreeWalk walk(rootAbsolute, rootDisplayName, skipHidden, cancel, progress, clock);
    walk.run(walkThreadCount());
    if (cancel.load())
        return cancelledResult();

    int maxDepth = 0;
    std::vector<FolderRecord> records = walk.takeRecords(maxDepth);
    const int fileCount = walk.fileCount();
    const qint64 byteCount = walk.byteCount();
    auto report = [&](const QString &message, int folders) {
        progress(makeProgress(message, fileCount, byteCount, folders, clock));
    };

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
        qsizetype levelFiles = 0;
        for (const int index : level)
            levelFiles += records[size_t(index)].files.size();
        if (level.size() < 2 || (level.size() < kParallelLevelSize && levelFiles < kParallelLevelFiles)) {
            for (const int index : level)
                enterLevelOut(records, computeLevelOut(records, index));
            continue;
        }
        // A scan may itself run as a pool task.
        const std::vector<FolderRecord> &readOnly = records;
        QFuture<QList<LevelOut>> future = QtConcurrent::mappedReduced<QList<LevelOut>>(
            QThreadPool::globalInstance(), level, [&readOnly](int index) { return computeLevelOut(readOnly, index); },
            [](QList<LevelOut> &list, const LevelOut &out) { list.append(out); }, QtConcurrent::OrderedReduce);
        waitOnGlobalPool(future);
        QList<LevelOut> outs = future.result();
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
        node.structuralFingerprint = std::move(record.fingerprint);
        node.descendantFiles = std::move(record.files);
        result.nodes.append(std::move(node));
    }

    if (progress)
        report(QStringLiteral("Indexing complete"), int(result.nodes.size()));
    result.success = true;
    return result;
}

} // namespace qv
