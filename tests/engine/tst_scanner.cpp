/*
 * Checks what a scan reports: a FolderNode for each folder with the totals and the fingerprint of
 * its whole subtree, the progress messages, and the outcome when the root is bad or the scan is
 * cancelled. A typical test lays a tree in a temporary folder, calls runScan() and compares the
 * nodes with values worked out by hand or with computeStructuralFingerprint(). Fingerprints are
 * built from the bottom up, so the expected ones are too. For a large tree referenceWalk()
 * supplies the whole expected result from a single thread, including the order of the nodes.
 * Further tests cover links, pipes, odd names, very long paths and locked folders.
 */
#include "engine/DirectoryEntries.h"
#include "engine/Fingerprint.h"
#include "engine/ScannerEngine.h"
#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

// What one scan returned, along with the reports it made on the way.
struct Scan {
    ScanResult result;
    QStringList messages;
    QList<ScanProgress> reports;
    // Holds copies of the nodes, with the root under the empty string. On a const Scan, looking up
    // a path that was not found gives a default node, so a missing folder shows as a failed
    // comparison.
    QHash<QString, FolderNode> byPath; // keyed by relativePathFromRoot
};

// The callback fills the lists without a lock. That relies on reports arriving on the thread that
// called scan(), which wideAndDeepTreeMatchesAOneThreadWalk checks.
Scan runScan(const QString &root, const AnalyzerSettings &settings = {}, bool cancelAtFingerprints = false)
{
    Scan scan;
    std::atomic<bool> cancel{false};
    scan.result = ScannerEngine::scan(root, settings, cancel, [&](const ScanProgress &p) {
        scan.messages << p.message;
        scan.reports << p;
        // Raises the flag from inside the report that opens the fingerprint phase, so the cancel
        // falls at a known point and does not depend on timing.
        if (cancelAtFingerprints && p.message.startsWith(QLatin1String("Computing")))
            cancel = true;
    });
    for (const FolderNode &node : scan.result.nodes)
        scan.byPath.insert(node.relativePathFromRoot, node);
    return scan;
}

// Only files lying directly in the folder are listed. They are sorted so that comparisons do not
// depend on the order in which keys() returns them.
QStringList sortedFileNames(const FolderNode &node)
{
    QStringList names = node.descendantFiles.keys();
    names.sort();
    return names;
}

QStringList sortedFolderPaths(const Scan &scan)
{
    QStringList paths = scan.byPath.keys();
    paths.sort();
    return paths;
}

// Folders of many widths and depths, with equal subtrees in several places.
QStringList wideAndDeepTree()
{
    // Gives 4154 folders: 3000 leaves, 600 "sub", 360 "empty", 120 middle and 12 top folders, 61
    // in the chain, and the root.
    QStringList entries;
    for (int top = 0; top < 12; ++top) {
        for (int mid = 0; mid < 10; ++mid) {
            for (int leaf = 0; leaf < 25; ++leaf) {
                const QString folder = QStringLiteral("t%1/m%2/l%3").arg(top).arg(mid).arg(leaf);
                // Name and size depend on the leaf number alone, so "l3" holds "f3.bin" with 3
                // bytes in all 120 middle folders. Such equal subtrees must get equal fingerprints
                // wherever they lie.
                entries << folder + QStringLiteral("/f%1.bin=%2").arg(leaf % 4).arg(leaf % 7);
                // The size is the number of the top folder, so these leaves are equal within one
                // top folder and differ between top folders.
                if (leaf % 5 == 0)
                    entries << folder + QStringLiteral("/sub/g.bin=%1").arg(top);
                if (leaf % 9 == 0)
                    entries << folder + QStringLiteral("/empty/");
            }
            entries << QStringLiteral("t%1/m%2/own.bin=%3").arg(top).arg(mid).arg(mid);
        }
    }
    QString chain = QStringLiteral("chain");
    // Each round makes the path one folder longer, so the chain ends 60 levels below "chain". With
    // one subfolder at each level it tests depth without width.
    for (int depth = 0; depth < 60; ++depth) {
        chain += QStringLiteral("/c%1").arg(depth);
        entries << chain + QStringLiteral("/x.bin=%1").arg(depth % 3);
    }
    return entries;
}

// Subfolders are kept as indexes into the vector of folders, since pointers would break when the
// vector grows.
struct ReferenceFolder {
    QString relativePath;
    QString path;
    QList<FileItem> files;
    QList<int> subfolders;
    int totalFiles = 0;
    qint64 totalBytes = 0;
    QString fingerprint;
};

// A plain one-thread depth-first walk through the same listing call: what a
// scan must find, in the order it must report it.
std::vector<ReferenceFolder> referenceWalk(const QString &root)
{
    const std::atomic<bool> noCancel{false};
    std::vector<ReferenceFolder> folders(1);
    folders[0].path = root;
    std::vector<int> stack{0};
    // Takes the newest folder from the stack, lists it and appends its children. For a root with
    // a/x and b/y the order is: root, a, b, b/y, a/x. Siblings stand together in name order, and
    // the last one is opened first.
    while (!stack.empty()) {
        const int current = stack.back();
        stack.pop_back();
        const QString path = folders[size_t(current)].path;
        // Children are collected here and appended only after the listing. That allows sorting
        // them, and it keeps the references into folders valid during the callback, since the
        // vector does not grow there.
        std::vector<std::pair<QString, ReferenceFolder>> children;
        platform::enumerateDirectory(path, true, noCancel, [&](platform::RawDirEntry &&entry) {
            if (!entry.isDir) {
                // No date is filled in, although the scan records one. The fingerprints can agree
                // only because dates play no part in them.
                folders[size_t(current)].files.append(FileItem{entry.name, entry.name, entry.size, {}, {}});
                return;
            }
            ReferenceFolder child;
            const QString &parent = folders[size_t(current)].relativePath;
            // The root's relative path is empty, so its children get their bare name and no
            // leading '/'.
            child.relativePath = parent.isEmpty() ? entry.name : parent + '/' + entry.name;
            child.path = entry.fullPath;
            children.emplace_back(entry.name, std::move(child));
        });
        // Subfolders in name order, whatever order they were listed in.
        std::sort(children.begin(), children.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        // The index is taken before the folder is appended, when size() is still the position it
        // is about to get.
        for (auto &child : children) {
            folders[size_t(current)].subfolders.append(int(folders.size()));
            stack.push_back(int(folders.size()));
            folders.push_back(std::move(child.second));
        }
    }
    // Children always come after their parent.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        QList<QPair<QString, QString>> subs;
        folder->totalFiles = int(folder->files.size());
        for (const FileItem &file : folder->files)
            folder->totalBytes += file.size;
        for (const int index : folder->subfolders) {
            const ReferenceFolder &sub = folders[size_t(index)];
            folder->totalFiles += sub.totalFiles;
            folder->totalBytes += sub.totalBytes;
            subs.append({QFileInfo(sub.path).fileName(), sub.fingerprint});
        }
        folder->fingerprint = computeStructuralFingerprint(folder->files, subs);
    }
    return folders;
}

// The engine's messages word for word. runScan() recognises the first by its opening word, so a
// change of wording has to be made there as well.
const QString kFingerprintPhase = QStringLiteral("Computing hardware-accelerated structural fingerprints...");
const QString kDone = QStringLiteral("Indexing complete");

} // namespace

class TestScanner : public QObject {
    Q_OBJECT

private slots:
    void emptyRootYieldsOneNode()
    {
        QTemporaryDir dir;
        const Scan scan = runScan(dir.path());
        QVERIFY(scan.result.success);
        QVERIFY(!scan.result.cancelled);
        QVERIFY(scan.result.errorMessage.isEmpty());
        QCOMPARE(scan.result.nodes.size(), 1);
        const FolderNode &root = scan.result.nodes.first();
        // The root's own name appears in name and path but never in relative paths.
        QCOMPARE(root.relativePathFromRoot, QString());
        QCOMPARE(root.path, QDir::cleanPath(dir.path()));
        QCOMPARE(root.name, QFileInfo(dir.path()).fileName());
        QCOMPARE(root.totalFilesCount, 0);
        QCOMPARE(root.totalByteSize, 0);
        QCOMPARE(root.subfolderCount, 0);
        // A folder with neither files nor subfolders gets this fixed word, so all empty folders
        // are equal to one another.
        QCOMPARE(root.structuralFingerprint, QStringLiteral("empty-folder"));
        QCOMPARE(scan.messages, (QStringList{kFingerprintPhase, kDone}));
    }

    void invalidRootIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a file") << "file.txt";
    }

    void invalidRootIsRefused()
    {
        QFETCH(QString, entry);
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"file.txt=3"}));
        const QString root = dir.filePath(entry);
        const Scan scan = runScan(root);
        // A refusal is neither a success nor a cancel. It comes before any work: no nodes, no
        // progress report, and a message that repeats the path as it was given.
        QVERIFY(!scan.result.success);
        QVERIFY(!scan.result.cancelled);
        QCOMPARE(scan.result.errorMessage, QStringLiteral("Selected path is not a valid directory: ") + root);
        QVERIFY(scan.result.nodes.isEmpty());
        QVERIFY(scan.messages.isEmpty());
    }

    void subtreeTotalsAddUp()
    {
        QTemporaryDir dir;
        // The file of 10 bytes counts for b, for a and for the root, and the 5 bytes only for the
        // root: 10, 10 and 15.
        QVERIFY(test::makeTree(dir.path(), {"a/b/ten.bin=10", "five.bin=5"}));
        const Scan scan = runScan(dir.path());
        QVERIFY(scan.result.success);
        QCOMPARE(sortedFolderPaths(scan), (QStringList{"", "a", "a/b"}));

        const FolderNode &b = scan.byPath["a/b"];
        QCOMPARE(b.totalFilesCount, 1);
        QCOMPARE(b.totalByteSize, 10);
        QCOMPARE(b.name, QStringLiteral("b"));
        QCOMPARE(b.path, dir.path() + "/a/b");
        const FolderNode &a = scan.byPath["a"];
        QCOMPARE(a.totalFilesCount, 1);
        QCOMPARE(a.totalByteSize, 10);
        QCOMPARE(a.subfolderCount, 1);
        // Totals cover the whole subtree, but descendantFiles holds only the files lying directly
        // in the folder. The file in b must not show up here.
        QVERIFY(a.descendantFiles.isEmpty());
        const FolderNode &root = scan.byPath[""];
        QCOMPARE(root.totalFilesCount, 2);
        QCOMPARE(root.totalByteSize, 15);
        QCOMPARE(root.subfolderCount, 1);
        QCOMPARE(sortedFileNames(root), QStringList{"five.bin"});

        const FileItem five = root.descendantFiles.value("five.bin");
        QCOMPARE(five.relativePath, QStringLiteral("five.bin"));
        QCOMPARE(five.size, 5);
        QVERIFY(five.modificationDate.has_value());
        // Dates are kept in UTC, so records do not depend on the time zone in which the scan ran.
        QCOMPARE(five.modificationDate->timeSpec(), Qt::UTC);
        // With the default settings the scan leaves the hash unset.
        QVERIFY(!five.sampleHash.has_value());

        const QString bPrint = computeStructuralFingerprint({b.descendantFiles.value("ten.bin")}, {});
        QCOMPARE(b.structuralFingerprint, bPrint);
        // A parent takes in a subfolder as a pair of name and fingerprint, so a change deep in the
        // tree alters every fingerprint up to the root.
        const QString aPrint = computeStructuralFingerprint({}, {{"b", bPrint}});
        QCOMPARE(a.structuralFingerprint, aPrint);
        QCOMPARE(root.structuralFingerprint, computeStructuralFingerprint({five}, {{"a", aPrint}}));

        // Only the last two messages are fixed. How many reports the walk makes before them is
        // left open.
        QCOMPARE(scan.messages.mid(scan.messages.size() - 2), (QStringList{kFingerprintPhase, kDone}));
        for (const ScanProgress &report : scan.reports.mid(scan.reports.size() - 2)) {
            QCOMPARE(report.filesScanned, 2);
            QCOMPARE(report.bytesScanned, 15);
            // The root counts as a folder too: "", "a" and "a/b".
            QCOMPARE(report.foldersScanned, 3);
            QVERIFY(report.elapsedSeconds >= 0.0);
        }
    }

    void rootPathIsCleaned_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << "";
        QTest::newRow("trailing slash") << "/";
        QTest::newRow("dot and doubled slash") << "/.//";
    }

    void rootPathIsCleaned()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"top/sub/"}));
        // The suffix is added to the string itself, so the scan receives a path such as "top/.//"
        // and has to clean it.
        const Scan scan = runScan(dir.filePath("top") + suffix);
        QVERIFY(scan.result.success);
        QCOMPARE(scan.byPath[""].path, dir.filePath("top"));
        QCOMPARE(scan.byPath[""].name, QStringLiteral("top"));
        // Paths of subfolders are built on the cleaned root. A slash left at its end would show
        // here as a doubled one.
        QCOMPARE(scan.byPath["sub"].path, dir.filePath("top") + "/sub");
    }

    void relativeRootBecomesAbsolute()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"rel/x.txt=1"}));
        const QString before = QDir::currentPath();
        // The working folder belongs to the whole process. It is put back right after the scan and
        // before the checks, because a failed check leaves the function at once and later tests
        // would then run in the wrong place.
        QVERIFY(QDir::setCurrent(dir.path()));
        const Scan scan = runScan("rel");
        QDir::setCurrent(before);
        QVERIFY(scan.result.success);
        // The system reports the working folder with links resolved, so the expected path needs
        // canonicalPath() in case the temporary folder lies behind a link.
        QCOMPARE(scan.byPath[""].path, QDir(dir.path()).canonicalPath() + "/rel");
    }

    // The working folder's name is not valid UTF-8: a relative root is made
    // absolute from its bytes, not from a decoding that would change them.
    void relativeRootInAnUndecodableWorkingFolder()
    {
        QTemporaryDir dir;
        // The bytes 0xff and 0xfe never occur in valid UTF-8. The tree is made and entered through
        // the readable name "here", but the scan must report the folder's real name.
        const QString folder = test::makeUndecodableFolder(dir.path(), "w\xff\xfe", QStringLiteral("here"));
        QVERIFY(!folder.isEmpty());
        QVERIFY(test::makeTree(dir.filePath(QStringLiteral("here")), {"rel/x.txt=1"}));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("here"))));
        const Scan scan = runScan("rel");
        QDir::setCurrent(before);
        QVERIFY(scan.result.success);
        // Equal only if the odd bytes survived the way from the working folder into the recorded
        // path.
        QCOMPARE(scan.byPath[""].path, folder + "/rel");
        QCOMPARE(scan.byPath[""].descendantFiles.size(), 1);
    }

    void rootGivenThroughALinkIsScanned()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"real/sub/x.bin=3"}));
        // The link's target is relative and is resolved from the folder in which the link lies.
        QCOMPARE(::symlink("real", QFile::encodeName(dir.filePath("via")).constData()), 0);
        const Scan scan = runScan(dir.filePath("via"));
        QVERIFY(scan.result.success);
        // A link given as the root is followed, unlike links found inside a tree. The paths keep
        // the name the caller used and are not changed to "real".
        QCOMPARE(scan.byPath[""].path, dir.filePath("via"));
        QCOMPARE(scan.byPath["sub"].path, dir.filePath("via/sub"));
        QCOMPARE(scan.byPath[""].totalFilesCount, 1);
    }

    void hiddenAndNoiseEntries_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QStringList>("rootFiles");
        QTest::addColumn<QStringList>("folders");
        // The expected lists stand in the order that sort() gives, by character code: "THUMBS.DB"
        // comes before "Thumbs.db", and capitals before small letters.
        QTest::newRow("ignored") << true << QStringList{"keep.txt"} << QStringList{"", "keep"};
        QTest::newRow("scanned") << false << QStringList{"._photo.jpg", ".hidden",   "DeSkToP.InI",
                                                         "THUMBS.DB",   "Thumbs.db", "keep.txt"}
                                 << QStringList{"", ".dotdir", "System Volume Information", "keep",
                                                "system volume information"};
    }

    void hiddenAndNoiseEntries()
    {
        QFETCH(bool, ignore);
        QFETCH(QStringList, rootFiles);
        QFETCH(QStringList, folders);
        QTemporaryDir dir;
        // Holds names that differ only in case, so the test needs a file system that keeps
        // "Thumbs.db" and "THUMBS.DB" apart. Noise names count in any case, for files and folders
        // alike.
        QVERIFY(test::makeTree(dir.path(), {"keep.txt=1", "Thumbs.db=2", "THUMBS.DB=2", "._photo.jpg=3",
                                            "DeSkToP.InI=1", ".hidden=4", ".dotdir/inner.txt=1",
                                            "System Volume Information/x=1", "system volume information/", "keep/"}));
        AnalyzerSettings settings;
        settings.ignoreHiddenAndSystemFiles = ignore;
        const Scan scan = runScan(dir.path(), settings);
        QVERIFY(scan.result.success);
        QCOMPARE(sortedFileNames(scan.byPath[""]), rootFiles);
        QCOMPARE(sortedFolderPaths(scan), folders);
    }

    void noiseNames_data()
    {
        QTest::addColumn<QString>("lowerName");
        QTest::addColumn<bool>("noise");
        QTest::newRow("dot-underscore") << "._anything" << true;
        QTest::newRow("ds_store") << ".ds_store" << true;
        QTest::newRow("thumbs") << "thumbs.db" << true;
        QTest::newRow("recycle") << "$recycle.bin" << true;
        QTest::newRow("fseventsd") << ".fseventsd" << true;
        // Names have to match as a whole, so one that merely starts like a noise name is kept.
        // Only "._" works as a prefix.
        QTest::newRow("similar") << "thumbs.db.bak" << false;
        QTest::newRow("plain") << "photo.jpg" << false;
    }

    void noiseNames()
    {
        QFETCH(QString, lowerName);
        QFETCH(bool, noise);
        // The rows hold lower-case names, the form in which the function takes them.
        QCOMPARE(isNoiseFileName(lowerName), noise);
    }

    void linksAreNeverFollowed()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"real/data.bin=7", "loop/"}));
        const QByteArray base = QFile::encodeName(dir.path());
        // The links cover different hazards: one to a folder and one to a file, which would count
        // data twice, one to the folder above, which would never end, one to itself, and two that
        // point at each other.
        QCOMPARE(::symlink((base + "/real").constData(), (base + "/linkdir").constData()), 0);
        QCOMPARE(::symlink("data.bin", (base + "/real/linkfile").constData()), 0);
        QCOMPARE(::symlink("..", (base + "/loop/up").constData()), 0);
        QCOMPARE(::symlink("self", (base + "/loop/self").constData()), 0);
        QCOMPARE(::symlink((base + "/loop/b").constData(), (base + "/loop/a").constData()), 0);
        QCOMPARE(::symlink((base + "/loop/a").constData(), (base + "/loop/b").constData()), 0);

        AnalyzerSettings settings;
        // With the rule for hidden names switched off, nothing but the link rule can drop an entry
        // here.
        settings.ignoreHiddenAndSystemFiles = false;
        const Scan scan = runScan(dir.path(), settings);
        QVERIFY(scan.result.success);
        QCOMPARE(sortedFolderPaths(scan), (QStringList{"", "loop", "real"}));
        QCOMPARE(sortedFileNames(scan.byPath["real"]), QStringList{"data.bin"});
        // The folder holds nothing but links, and since these are skipped it counts as empty.
        QCOMPARE(scan.byPath["loop"].structuralFingerprint, QStringLiteral("empty-folder"));
        QCOMPARE(scan.byPath[""].totalFilesCount, 1);
    }

    void fifoIsAnEmptyFileNeverOpened()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"a.txt=2"}));
        // Opening a pipe for reading waits until somebody writes to it, so a scan that opened this
        // one would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0644), 0);
        const Scan scan = runScan(dir.path());
        QVERIFY(scan.result.success);
        const FolderNode &root = scan.byPath[""];
        QCOMPARE(sortedFileNames(root), (QStringList{"a.txt", "pipe"}));
        // The pipe is listed as a file without content: it adds to the file count and not to the
        // bytes.
        QCOMPARE(root.descendantFiles.value("pipe").size, 0);
        QCOMPARE(root.totalByteSize, 2);
    }

    void largeLevelMatchesFolderByFolder()
    {
        QTemporaryDir dir;
        QStringList entries;
        // 70 folders on one level, each with one subfolder, make 141 nodes with the root.
        for (int i = 0; i < 70; ++i) {
            entries << QStringLiteral("d%1/f.bin=%2").arg(i).arg(i);
            entries << QStringLiteral("d%1/deep%2/g.bin=%3").arg(i).arg(i % 3).arg(i + 1);
        }
        QVERIFY(test::makeTree(dir.path(), entries));
        const Scan scan = runScan(dir.path());
        QVERIFY(scan.result.success);
        QCOMPARE(scan.result.nodes.size(), 141);

        QList<QPair<QString, QString>> rootSubs;
        qint64 rootBytes = 0;
        for (int i = 0; i < 70; ++i) {
            const QString name = QStringLiteral("d%1").arg(i);
            const QString deep = QStringLiteral("deep%1").arg(i % 3);
            // The file item is made up from its name and size, so the expected fingerprint does
            // not depend on what the scan recorded.
            const QString deepPrint = computeStructuralFingerprint({FileItem{"g.bin", "g.bin", i + 1, {}, {}}}, {});
            QCOMPARE(scan.byPath[name + "/" + deep].structuralFingerprint, deepPrint);
            const QString print =
                computeStructuralFingerprint({FileItem{"f.bin", "f.bin", i, {}, {}}}, {{deep, deepPrint}});
            const FolderNode &node = scan.byPath[name];
            QCOMPARE(node.structuralFingerprint, print);
            QCOMPARE(node.totalFilesCount, 2);
            // The folder holds i bytes of its own and i + 1 below it: 5 and 6 make 11 for d5. Over
            // all 70 folders this comes to 4900 bytes.
            QCOMPARE(node.totalByteSize, 2 * i + 1);
            rootSubs.append({name, print});
            rootBytes += 2 * i + 1;
        }
        const FolderNode &root = scan.byPath[""];
        QCOMPARE(root.structuralFingerprint, computeStructuralFingerprint({}, rootSubs));
        QCOMPARE(root.totalFilesCount, 140);
        QCOMPARE(root.totalByteSize, rootBytes);
    }

    void largeLevelFinishesWhenThePoolIsBusy()
    {
        QTemporaryDir dir;
        QStringList entries;
        for (int i = 0; i < 80; ++i)
            entries << QStringLiteral("d%1/f.bin=1").arg(i);
        QVERIFY(test::makeTree(dir.path(), entries));

        // The scan itself takes the pool's only thread.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // If the scan handed work to this pool and waited for a free thread, it would wait for
        // itself and never finish.
        pool->setMaxThreadCount(1);
        std::atomic<bool> done{false};
        ScanResult result;
        pool->start([&] {
            result = ScannerEngine::scan(dir.path(), {}, std::atomic<bool>{false}, {});
            // Set after result has been written. The main thread reads result only once it has
            // seen this flag, so the two threads never touch it at the same time.
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
        // The pool is shared by the whole process, so its size is restored before the first check
        // that could leave the function.
        pool->setMaxThreadCount(threads);
        QVERIFY(finished);
        QVERIFY(result.success);
        QCOMPARE(result.nodes.size(), 81);
    }

    void equalTreesUnderOtherNamesShareFingerprints()
    {
        QTemporaryDir dir;
        const QStringList tree{"x/1.bin=10", "x/y/2.bin=20", "z/"};
        QVERIFY(test::makeTree(dir.filePath("first"), tree));
        QVERIFY(test::makeTree(dir.filePath("second"), tree));
        const Scan scan = runScan(dir.path());
        QVERIFY(scan.result.success);
        // A folder's own name is not part of its fingerprint, only the names inside it are. Copies
        // under other names are therefore found, while each keeps its own id.
        QCOMPARE(scan.byPath["first"].structuralFingerprint, scan.byPath["second"].structuralFingerprint);
        QCOMPARE(scan.byPath["first/z"].structuralFingerprint, QStringLiteral("empty-folder"));
        QVERIFY(scan.byPath["first"].id != scan.byPath["second"].id);
    }

    void undecodableNamesStayDistinct()
    {
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        // QDir cannot remove names that are not valid UTF-8.
        const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.path()); });
        QVERIFY(QDir().mkpath(dir.filePath("one")) && QDir().mkpath(dir.filePath("two")));
        // A lone 0xE9 or 0xE8 is not valid UTF-8. A decoder that puts the same replacement
        // character for both would make these two names equal.
        QVERIFY(test::writeFileBytes(base + "/one/caf\xE9", 4));
        QVERIFY(test::writeFileBytes(base + "/two/caf\xE8", 4));
        QCOMPARE(::mkdir((base + "/one/dir\xFF").constData(), 0755), 0);
        QCOMPARE(::mkdir((base + "/two/dir\xFF").constData(), 0755), 0);
        // Two files in one folder whose names hold the same two odd bytes in swapped order. If
        // decoding lost the bytes, the second would overwrite the first in descendantFiles and one
        // file would vanish.
        QVERIFY(test::writeFileBytes(base + "/one/dir\xFF/both\xE9\xE8", 1));
        QVERIFY(test::writeFileBytes(base + "/one/dir\xFF/both\xE8\xE9", 1));

        const Scan scan = runScan(dir.path());
        QVERIFY(scan.result.success);
        const FolderNode &one = scan.byPath["one"];
        const FolderNode &two = scan.byPath["two"];
        QCOMPARE(one.totalFilesCount, 3);
        QVERIFY(one.structuralFingerprint != two.structuralFingerprint);

        const QString latin1 = sortedFileNames(one).first();
        // Decoding must be reversible: the name has to turn back into exactly the bytes on the
        // disk, or the file could not be opened by it later.
        QCOMPARE(platform::encodeFileName(latin1), QByteArray("caf\xE9"));
        QVERIFY(platform::containsUndecodableBytes(latin1));

        const QString folderRel = QStringLiteral("one/") + platform::decodeFileName(QByteArray("dir\xFF"));
        QVERIFY(scan.byPath.contains(folderRel));
        const FolderNode &odd = scan.byPath[folderRel];
        QCOMPARE(platform::encodeFileName(odd.path), base + "/one/dir\xFF");
        QCOMPARE(odd.descendantFiles.size(), 2);
        QCOMPARE(sortedFileNames(odd).size(), 2);
    }

    void treeBeyondThePathLimitIsScannedWhole()
    {
        QTemporaryDir dir;
        const QString segment(100, QLatin1Char('s'));
        // Set up before the folders are made, so a tree that is only partly built is removed too.
        // It runs before the destructor of dir, because locals are destroyed in reverse order.
        const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.filePath(segment)); });
        const QString deepest = test::makeDeepFolders(dir.path(), segment, 4300);
        QVERIFY(!deepest.isEmpty());
        QVERIFY(test::writeDeepFile(deepest + "/bottom.bin", 9));
        // 101 characters are one segment and its slash, so this file lies in the parent of the
        // deepest folder.
        QVERIFY(test::writeDeepFile(deepest.left(deepest.size() - 101) + "/above.bin", 4));

        const Scan scan = runScan(dir.path());
        QVERIFY(scan.result.success);
        const QString deepRel = deepest.mid(dir.path().size() + 1);
        // 4096 bytes is the usual limit on Linux for a path in a single call, so these folders
        // cannot be reached by their full path at once.
        QVERIFY(platform::encodeFileName(deepest).size() > 4096);
        // A path with n slashes names n + 1 folders, and the root makes n + 2: "s/s/s" stands for
        // four nodes.
        QCOMPARE(scan.result.nodes.size(), deepRel.count(QLatin1Char('/')) + 2);
        QCOMPARE(sortedFileNames(scan.byPath[deepRel]), QStringList{"bottom.bin"});
        QCOMPARE(scan.byPath[deepRel].path, deepest);
        QCOMPARE(scan.byPath[""].totalFilesCount, 2);
        QCOMPARE(scan.byPath[""].totalByteSize, 13);
        // The totals alone do not show whether a folder could not be listed, so the mark for that
        // is looked for on every node.
        for (const FolderNode &node : scan.result.nodes)
            QVERIFY(!node.structuralFingerprint.startsWith(QLatin1String("unlisted:")));
    }

    void unreadableFolderMatchesNothing()
    {
        QTemporaryDir dir;
        // A temporary folder is open to its owner only. The identity used for the scans below has
        // to be able to pass through it.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(test::makeTree(dir.path(), {"a/locked/inside.bin=5", "a/open.bin=1", "b/locked/", "b/open.bin=1"}));
        const QByteArray locked = QFile::encodeName(dir.filePath("a/locked"));
        QCOMPARE(::chmod(locked.constData(), 0), 0);

        Scan first;
        Scan second;
        Scan lockedRoot;
        // A privileged user may read a folder whatever its mode says, so the scans run under a
        // lesser identity. The mode is restored before the results are checked, so that a failed
        // check still leaves a folder that can be removed.
        const bool ran = test::runWithUnprivilegedFileAccess([&] {
            first = runScan(dir.path());
            second = runScan(dir.path());
            lockedRoot = runScan(dir.filePath("a/locked"));
        });
        ::chmod(locked.constData(), 0755);
        if (!ran)
            QSKIP("cannot take an unprivileged file-system identity here");

        QVERIFY(first.result.success);
        const FolderNode &unlisted = first.byPath["a/locked"];
        // The folder's own id is part of the mark, so it can equal no other fingerprint.
        QCOMPARE(unlisted.structuralFingerprint,
                 QStringLiteral("unlisted:") + unlisted.id.toString(QUuid::WithoutBraces));
        QCOMPARE(unlisted.totalFilesCount, 0);
        QCOMPARE(unlisted.subfolderCount, 0);
        QCOMPARE(first.byPath["b/locked"].structuralFingerprint, QStringLiteral("empty-folder"));
        // Both folders hold the same open.bin and a subfolder named "locked" that shows no files.
        // Treating the unreadable one as empty would make them equal and hide inside.bin.
        QVERIFY(first.byPath["a"].structuralFingerprint != first.byPath["b"].structuralFingerprint);
        // Ids are new in each scan, so even the same folder scanned twice does not match itself.
        // The difference carries on up to the root.
        QVERIFY(first.byPath["a"].structuralFingerprint != second.byPath["a"].structuralFingerprint);
        QVERIFY(first.byPath[""].structuralFingerprint != second.byPath[""].structuralFingerprint);
        QCOMPARE(first.byPath["a"].totalFilesCount, 1);

        // A root that cannot be listed does not fail the scan. It gives one marked node, unlike a
        // missing root, which is refused.
        QVERIFY(lockedRoot.result.success);
        QCOMPARE(lockedRoot.result.nodes.size(), 1);
        QVERIFY(lockedRoot.byPath[""].structuralFingerprint.startsWith(QLatin1String("unlisted:")));
    }

    void cancelBeforeTheScan()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"a/x.bin=1"}));
        // The flag is already up when the scan starts. A cancel is not an error, so the message
        // stays empty, and no report is made.
        std::atomic<bool> cancel{true};
        QStringList messages;
        const ScanResult result =
            ScannerEngine::scan(dir.path(), {}, cancel, [&](const ScanProgress &p) { messages << p.message; });
        QVERIFY(result.cancelled);
        QVERIFY(!result.success);
        QVERIFY(result.errorMessage.isEmpty());
        QVERIFY(result.nodes.isEmpty());
        QVERIFY(messages.isEmpty());
    }

    void cancelDuringTheFingerprintPhase()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"a/b/x.bin=1"}));
        // The walk has already found every folder by then, but a cancelled scan returns none of
        // them, and "Indexing complete" is never reported.
        const Scan scan = runScan(dir.path(), {}, true);
        QVERIFY(scan.result.cancelled);
        QVERIFY(!scan.result.success);
        QVERIFY(scan.result.nodes.isEmpty());
        QCOMPARE(scan.messages, QStringList{kFingerprintPhase});
    }

    void cancelFromAnotherThreadReturnsPromptly()
    {
        QTemporaryDir dir;
        QStringList entries;
        for (int i = 0; i < 400; ++i)
            entries << QStringLiteral("d%1/e%2/f.bin=1").arg(i % 20).arg(i);
        QVERIFY(test::makeTree(dir.path(), entries));
        std::atomic<bool> cancel{false};
        // The thread may raise the flag before, during or after the scan, so the test cannot know
        // which outcome it gets.
        std::thread raiser([&] { cancel = true; });
        const ScanResult result = ScannerEngine::scan(dir.path(), {}, cancel, {});
        // Joined before the checks, because destroying a thread that has not been joined ends the
        // program.
        raiser.join();
        // Whichever way the race goes, the outcome is one of the two clean ones.
        QVERIFY(result.cancelled != result.success);
        // Nodes are handed out all or not at all: a cancelled scan must not return part of a tree.
        QCOMPARE(result.nodes.isEmpty(), result.cancelled);
    }
    void wideAndDeepTreeMatchesAOneThreadWalk()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), wideAndDeepTree()));
        const std::vector<ReferenceFolder> expected = referenceWalk(dir.path());
        // Makes sure that the tree was really built at full size, since a small one would say
        // little about work split between threads.
        QVERIFY(expected.size() > 3000);

        // The second round gives an order that depends on thread timing another chance to show
        // itself.
        for (int round = 0; round < 2; ++round) {
            std::atomic<bool> cancel{false};
            QList<std::thread::id> reporters;
            const ScanResult result = ScannerEngine::scan(
                dir.path(), {}, cancel, [&](const ScanProgress &) { reporters << std::this_thread::get_id(); });
            QVERIFY(result.success);
            // Has to come before the loop, which reads result.nodes at every index of the expected
            // list.
            QCOMPARE(size_t(result.nodes.size()), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                // Nodes are compared by position and not by path, so the order of the report is
                // checked along with its content.
                const FolderNode &node = result.nodes[qsizetype(i)];
                const ReferenceFolder &want = expected[i];
                QCOMPARE(node.relativePathFromRoot, want.relativePath);
                QCOMPARE(node.path, want.path);
                QCOMPARE(node.name, QFileInfo(want.path).fileName());
                QCOMPARE(node.totalFilesCount, want.totalFiles);
                QCOMPARE(node.totalByteSize, want.totalBytes);
                QCOMPARE(node.subfolderCount, int(want.subfolders.size()));
                QCOMPARE(node.structuralFingerprint, want.fingerprint);
                QStringList wantNames;
                for (const FileItem &file : want.files)
                    wantNames << file.name;
                wantNames.sort();
                QCOMPARE(sortedFileNames(node), wantNames);
            }
            // Callers may use the callback without locking only as long as every report comes on
            // the thread that called scan().
            for (const std::thread::id reporter : reporters)
                QCOMPARE(reporter, std::this_thread::get_id());
        }
    }

    void cancelFromTheProgressCallback()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), wideAndDeepTree()));
        std::atomic<bool> cancel{false};
        QStringList messages;
        const ScanResult result = ScannerEngine::scan(dir.path(), {}, cancel, [&](const ScanProgress &p) {
            messages << p.message;
            // Raised at the first report, wherever that comes from. Later reports would add to
            // messages, so the count at the end shows whether the scan went quiet.
            cancel = true;
        });
        // The first report comes from the walk or, on a fast machine, at the
        // fingerprint phase; either way nothing is reported after it.
        QVERIFY(result.cancelled);
        QVERIFY(!result.success);
        QVERIFY(result.nodes.isEmpty());
        QCOMPARE(messages.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
