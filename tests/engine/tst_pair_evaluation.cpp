/*
 * Writes two folder trees to disk, compares them and checks the verdict. TwoTrees writes both
 * sides, scans them into FolderNode lists and hands out the nodes; evaluatePair or makeExactMatch
 * then turns two nodes into a FolderMatch with category, score, counts and file lists. The order
 * is build, scan, evaluate, because nodes record the disk at scan time while the engine may walk
 * it again later. The score is the number of identical files divided by the number of distinct
 * relative paths, and a pair below the threshold gives no match. A few tests use hand-made nodes
 * instead.
 */
#include "engine/ComparisonEngine.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

// Lets the category travel as a data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(qv::MatchCategory)

namespace {

// Two trees "left" and "right" below one temporary folder, scanned.
struct TwoTrees {
    // Deletes both trees when the struct goes out of scope, so the nodes are of use only while it
    // lives.
    QTemporaryDir dir;
    QList<FolderNode> left;
    QList<FolderNode> right;

    // Entries read path=size, so "sub/b=20" is a 20-byte file b in sub; a path ending in a slash
    // makes an empty folder. If the left side fails, the right one is not written.
    bool build(const QStringList &leftEntries, const QStringList &rightEntries)
    {
        return test::makeTree(dir.filePath("left"), leftEntries) && test::makeTree(dir.filePath("right"), rightEntries);
    }
    // Replaces both lists, so references from leftAt or rightAt do not survive another scan. False
    // means that a side gave no folder at all; check it before using the nodes.
    bool scan(const AnalyzerSettings &settings = {})
    {
        left = test::scanFolders(dir.filePath("left"), settings);
        right = test::scanFolders(dir.filePath("right"), settings);
        return !left.isEmpty() && !right.isEmpty();
    }
    // The empty path names the root of the side. The pointer from folderAt is dereferenced
    // unchecked, so rel must be a folder that the scan has recorded.
    const FolderNode &leftAt(const QString &rel) const { return *test::folderAt(left, rel); }
    const FolderNode &rightAt(const QString &rel) const { return *test::folderAt(right, rel); }
};

// Keeps the list order, so comparing the result also checks the order in which the engine lists
// files.
QStringList pathsOf(const QList<FileComparison> &list)
{
    QStringList paths;
    for (const FileComparison &entry : list)
        paths << entry.relativePath;
    return paths;
}

QStringList pathsOf(const QList<FileItem> &list)
{
    QStringList paths;
    for (const FileItem &item : list)
        paths << item.relativePath;
    return paths;
}

AnalyzerSettings withThreshold(double threshold)
{
    AnalyzerSettings settings;
    settings.similarityThreshold = threshold;
    return settings;
}

} // namespace

using qv::test::numberedFiles;

// Qt runs each private slot as a test, once per row where a slot of the same name ending in _data
// exists. Trees, settings and engines are local to a run, so no test depends on another.
class TestPairEvaluation : public QObject {
    Q_OBJECT

private slots:
    // Files are paired by relative path, and two sizes under one path make a modified file.
    // Expected scores follow from the four lists: identical entries over all entries.
    void categories_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<MatchCategory>("category");
        QTest::addColumn<double>("score");
        QTest::addColumn<QStringList>("identical");
        QTest::addColumn<QStringList>("modified");
        QTest::addColumn<QStringList>("onlyLeft");
        QTest::addColumn<QStringList>("onlyRight");

        const QStringList base{"a=10", "sub/b=20", "sub/deep/c=30"};
        QTest::newRow("same files") << base << base << MatchCategory::exactDuplicate << 1.0
                                    << QStringList{"a", "sub/b", "sub/deep/c"} << QStringList{} << QStringList{}
                                    << QStringList{};
        // 3 identical files out of 4 paths give 0.75. It is a superset because the left side has
        // nothing that is changed or missing on the right.
        QTest::newRow("right holds more")
            << base << (base + QStringList{"sub/d=5"}) << MatchCategory::sourceBIsSuperset << 0.75
            << QStringList{"a", "sub/b", "sub/deep/c"} << QStringList{} << QStringList{} << QStringList{"sub/d"};
        QTest::newRow("left holds more") << (base + QStringList{"z=5"}) << base << MatchCategory::sourceAIsSuperset
                                         << 0.75 << QStringList{"a", "sub/b", "sub/deep/c"} << QStringList{}
                                         << QStringList{"z"} << QStringList{};
        // sub/b is one path with two sizes: it counts once in the total of 3 and is in neither of
        // the only lists.
        QTest::newRow("one size differs")
            << base << QStringList{"a=10", "sub/b=21", "sub/deep/c=30"} << MatchCategory::diverged << 2.0 / 3.0
            << QStringList{"a", "sub/deep/c"} << QStringList{"sub/b"} << QStringList{} << QStringList{};
        // The right side has every left path and one more, but the modified file rules out a
        // superset. 2 of 4 paths are identical.
        QTest::newRow("one size differs, right holds more")
            << base << QStringList{"a=11", "sub/b=20", "sub/deep/c=30", "e=1"} << MatchCategory::diverged << 0.5
            << QStringList{"sub/b", "sub/deep/c"} << QStringList{"a"} << QStringList{} << QStringList{"e"};
        QTest::newRow("both hold their own")
            << (base + QStringList{"x=1"}) << (base + QStringList{"y=1"}) << MatchCategory::diverged << 0.6
            << QStringList{"a", "sub/b", "sub/deep/c"} << QStringList{} << QStringList{"x"} << QStringList{"y"};
        // 5 common files out of 10 distinct paths: exactly the threshold.
        QTest::newRow("exactly half") << QStringList{"c1=1", "c2=1", "c3=1", "c4=1", "c5=1", "l1=1", "l2=1", "l3=1"}
                                      << QStringList{"c1=1", "c2=1", "c3=1", "c4=1", "c5=1", "r1=1", "r2=1"}
                                      << MatchCategory::diverged << 0.5 << QStringList{"c1", "c2", "c3", "c4", "c5"}
                                      << QStringList{} << QStringList{"l1", "l2", "l3"} << QStringList{"r1", "r2"};
        // The equal file.txt is not paired across x and y, since the whole relative path counts
        // and not the name. That leaves 2 identical files out of 4 paths.
        QTest::newRow("same file below differently named folders")
            << QStringList{"a=10", "b=10", "x/file.txt=3"} << QStringList{"a=10", "b=10", "y/file.txt=3"}
            << MatchCategory::diverged << 0.5 << QStringList{"a", "b"} << QStringList{} << QStringList{"x/file.txt"}
            << QStringList{"y/file.txt"};
    }

    void categories()
    {
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(MatchCategory, category);
        QFETCH(double, score);
        QFETCH(QStringList, identical);
        QFETCH(QStringList, modified);
        QFETCH(QStringList, onlyLeft);
        QFETCH(QStringList, onlyRight);

        TwoTrees trees;
        QVERIFY(trees.build(left, right));
        QVERIFY(trees.scan());
        const ComparisonEngine engine{AnalyzerSettings{}};
        const FolderNode &a = trees.leftAt("");
        const FolderNode &b = trees.rightAt("");
        const std::optional<FolderMatch> match = engine.evaluatePair(a, b, MatchScope::internalB);
        QVERIFY(match);
        QCOMPARE(match->category, category);
        QCOMPARE(match->scope, MatchScope::internalB);
        // QCOMPARE compares doubles fuzzily, so 2.0 / 3.0 need not agree to the last bit.
        QCOMPARE(match->similarityScore, score);
        // The sides must not be swapped: the superset categories and the only-in lists depend on
        // which folder is A.
        QCOMPARE(match->folderA.id, a.id);
        QCOMPARE(match->folderB.id, b.id);
        QVERIFY(!match->id.isNull());
        QCOMPARE(pathsOf(match->identicalFiles), identical);
        QCOMPARE(pathsOf(match->modifiedFiles), modified);
        QCOMPARE(pathsOf(match->filesOnlyInA), onlyLeft);
        QCOMPARE(pathsOf(match->filesOnlyInB), onlyRight);
        // These rows stay far below the list limits, so counts equal list lengths; in larger
        // folders the counts can be higher.
        QCOMPARE(match->commonFilesCount, int(identical.size()));
        QCOMPARE(match->modifiedFilesCount, int(modified.size()));
        QCOMPARE(match->onlyInAFilesCount, int(onlyLeft.size()));
        QCOMPARE(match->onlyInBFilesCount, int(onlyRight.size()));

        // Sums the A side alone, so a shared file counts once: the three base files give 10 + 20 +
        // 30 = 60.
        qint64 commonBytes = 0;
        for (const FileComparison &entry : match->identicalFiles) {
            QCOMPARE(entry.status, FileStatus::identical);
            QCOMPARE(entry.fileA->relativePath, entry.relativePath);
            QCOMPARE(entry.fileB->relativePath, entry.relativePath);
            // Section -1 is the part after the last slash: c for sub/deep/c.
            QCOMPARE(entry.fileA->name, entry.relativePath.section('/', -1));
            QVERIFY(entry.fileA->modificationDate.has_value());
            commonBytes += entry.fileA->size;
        }
        QCOMPARE(match->commonByteSize, commonBytes);
        for (const FileComparison &entry : match->modifiedFiles) {
            QCOMPARE(entry.status, FileStatus::modified);
            QVERIFY(entry.fileA->size != entry.fileB->size);
        }
        qint64 onlyLeftBytes = 0;
        for (const FileItem &item : match->filesOnlyInA)
            onlyLeftBytes += item.size;
        QCOMPARE(match->onlyInAByteSize, onlyLeftBytes);
    }

    void belowThresholdGivesNothing()
    {
        TwoTrees trees;
        // 4 common files out of 10 distinct paths.
        QVERIFY(trees.build({"c1=1", "c2=1", "c3=1", "c4=1", "l1=1", "l2=1", "l3=1"},
                            {"c1=1", "c2=1", "c3=1", "c4=1", "r1=1", "r2=1", "r3=1"}));
        QVERIFY(trees.scan());
        const ComparisonEngine engine{AnalyzerSettings{}};
        // A score of 0.4 misses the default threshold, while a threshold of exactly 0.4 accepts
        // the same pair: the bound is inclusive.
        QVERIFY(!engine.evaluatePair(trees.leftAt(""), trees.rightAt(""), MatchScope::crossVolume));
        QVERIFY(ComparisonEngine{withThreshold(0.4)}.evaluatePair(trees.leftAt(""), trees.rightAt(""),
                                                                  MatchScope::crossVolume));
    }

    void emptyUnionGivesNothing()
    {
        // A threshold of 0.0 turns no score away, so the missing match comes from the empty union,
        // which leaves the score without a denominator.
        const ComparisonEngine engine{withThreshold(0.0)};
        QVERIFY(!engine.evaluatePair(FolderNode{}, FolderNode{}, MatchScope::crossVolume));
    }

    // Deeper files come only from the disk walk; a folder without subfolders,
    // or whose path is gone, is judged by its recorded direct files. Those
    // are not the whole of a folder that has subfolders: at most diverged.
    void recordedFilesWithoutSubfoldersOrDisk()
    {
        TwoTrees trees;
        QVERIFY(trees.build({"a=10", "b=10"}, {"a=10", "b=10", "sub/c=10"}));
        QVERIFY(trees.scan());
        // Written after the scan, so it is on disk but not on record. The left root has no
        // subfolders and is judged by its record; if it were walked, this extra file would make
        // the pair diverged.
        QVERIFY(test::writeFile(trees.dir.filePath("left/added"), 5));

        const ComparisonEngine engine{AnalyzerSettings{}};
        const std::optional<FolderMatch> walked =
            engine.evaluatePair(trees.leftAt(""), trees.rightAt(""), MatchScope::crossVolume);
        QVERIFY(walked);
        QCOMPARE(walked->category, MatchCategory::sourceBIsSuperset);
        QCOMPARE(pathsOf(walked->filesOnlyInB), QStringList{"sub/c"});

        // Works on a copy, so the scanned node keeps its path. With the path gone only a and b are
        // left to compare: 2 of 2 match and the score is 1.0, but the unseen content of sub rules
        // out an exact duplicate.
        FolderNode gone = trees.rightAt("");
        gone.path = trees.dir.filePath("missing");
        const std::optional<FolderMatch> recorded =
            engine.evaluatePair(trees.leftAt(""), gone, MatchScope::crossVolume);
        QVERIFY(recorded);
        QCOMPARE(recorded->category, MatchCategory::diverged);
        QCOMPARE(recorded->similarityScore, 1.0);
        QCOMPARE(recorded->commonFilesCount, 2);

        // Without subfolders the recorded files are the whole folder, so the missing path does not
        // lower the verdict.
        FolderNode goneFlat = trees.leftAt("");
        goneFlat.path = trees.dir.filePath("missing");
        const std::optional<FolderMatch> flat =
            engine.evaluatePair(trees.leftAt(""), goneFlat, MatchScope::crossVolume);
        QVERIFY(flat);
        QCOMPARE(flat->category, MatchCategory::exactDuplicate);
    }

    // A pair that looks alike on its first 500 files a side is decided on
    // both folders' complete listings: counts, score and category are those
    // of the whole folders, the lists their first 100 paths.
    void cutShortComparisonUsesCompleteListings_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<bool>("sameFolderTwice");
        QTest::addColumn<MatchCategory>("category");
        QTest::addColumn<int>("common");
        QTest::addColumn<int>("modified");
        QTest::addColumn<int>("onlyLeft");
        QTest::addColumn<int>("onlyRight");

        // The numbers start at 0 and have four digits here, so the last of 2000 files is f1999.
        // Changing that one alone puts the only difference far past the first 500.
        const QStringList flat = numberedFiles("f", 2000, 1);
        QStringList flatChanged = flat;
        flatChanged.last() = "f1999=2";
        QTest::newRow("recorded direct files, one size differs")
            << flat << flatChanged << false << MatchCategory::diverged << 1999 << 1 << 0 << 0;
        // 600 of 900 paths are identical. The 300 extra files exceed the 100-path list limit, so
        // count and list length part here.
        QTest::newRow("600 files against the same plus 300 in a subfolder")
            << numberedFiles("p", 600, 1) << (numberedFiles("p", 600, 1) + numberedFiles("extra/x", 300, 1)) << false
            << MatchCategory::sourceBIsSuperset << 600 << 0 << 0 << 300;
        // Past the first 500 files in name order, and in any listing order.
        QStringList walked = numberedFiles("s/f", 1000, 1);
        // Dropping s/f0999 leaves s/f0998 as the last entry, which then gets size 2: 998
        // identical, 1 modified and 1 only on the left.
        QStringList walkedChanged = walked;
        walkedChanged.removeLast();
        walkedChanged.last() = "s/f0998=2";
        QTest::newRow("walked, differences at the end")
            << walked << walkedChanged << false << MatchCategory::diverged << 998 << 1 << 1 << 0;
        // The left root is passed as both sides. The one file on the right is not compared; it is
        // there because scan() fails when a side has no folder.
        QTest::newRow("one walked folder against itself")
            << numberedFiles("sub/f", 2000, 1) << QStringList{"x=1"} << true << MatchCategory::exactDuplicate << 2000
            << 0 << 0 << 0;
    }

    void cutShortComparisonUsesCompleteListings()
    {
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(bool, sameFolderTwice);
        QFETCH(MatchCategory, category);
        QFETCH(int, common);
        QFETCH(int, modified);
        QFETCH(int, onlyLeft);
        QFETCH(int, onlyRight);
        TwoTrees trees;
        QVERIFY(trees.build(left, right));
        QVERIFY(trees.scan());
        const FolderNode &a = trees.leftAt("");
        const FolderNode &b = sameFolderTwice ? a : trees.rightAt("");

        const std::optional<FolderMatch> match =
            ComparisonEngine{AnalyzerSettings{}}.evaluatePair(a, b, MatchScope::crossVolume);
        QVERIFY(match);
        QCOMPARE(match->category, category);
        QCOMPARE(match->commonFilesCount, common);
        QCOMPARE(match->modifiedFilesCount, modified);
        QCOMPARE(match->onlyInAFilesCount, onlyLeft);
        QCOMPARE(match->onlyInBFilesCount, onlyRight);
        // Each distinct path counts once in the denominator: the row with differences at the end
        // gives 998 / (998 + 1 + 1) = 0.998.
        QCOMPARE(match->similarityScore, double(common) / double(common + modified + onlyLeft + onlyRight));
        // Identical and right-only files are one byte long in these rows, so the byte sums equal
        // the file counts.
        QCOMPARE(match->commonByteSize, qint64(common));
        QCOMPARE(match->onlyInBByteSize, qint64(onlyRight));

        // The left names can serve as the expected list because in each row the first 100 sorted
        // paths are identical on both sides; the differences come later.
        QStringList names;
        for (const QString &entry : left)
            names << entry.section('=', 0, 0);
        names.sort();
        QCOMPARE(pathsOf(match->identicalFiles), names.mid(0, 100));
        QCOMPARE(int(match->filesOnlyInB.size()), std::min(onlyRight, 100));
        // No row has more than one left-only file, so the limit of 100 plays no part here.
        QCOMPARE(int(match->filesOnlyInA.size()), onlyLeft);
    }

    // The first 500 files a side are the root's own, shared; the rest differ.
    void belowThresholdOnCompleteListingsGivesNothing()
    {
        TwoTrees trees;
        // Judged by these 500 files alone the pair would score 1.0. Over the complete listings it
        // is 500 of 500 + 600 + 600 = 1700 paths, about 0.294: below the default threshold but
        // above 0.25.
        const QStringList shared = numberedFiles("d", 500, 1);
        QVERIFY(trees.build(shared + numberedFiles("mine/a", 600, 1), shared + numberedFiles("yours/b", 600, 1)));
        QVERIFY(trees.scan());
        QVERIFY(!ComparisonEngine{AnalyzerSettings{}}.evaluatePair(trees.leftAt(""), trees.rightAt(""),
                                                                   MatchScope::crossVolume));
        const std::optional<FolderMatch> low = ComparisonEngine{withThreshold(0.25)}.evaluatePair(
            trees.leftAt(""), trees.rightAt(""), MatchScope::crossVolume);
        QVERIFY(low);
        QCOMPARE(low->category, MatchCategory::diverged);
        QCOMPARE(low->similarityScore, 500.0 / 1700.0);
    }

    // Only the complete listing gives way to the cancel flag.
    void cancelledCompleteListingGivesNothing()
    {
        TwoTrees trees;
        // With 610 files on the left and 612 on the right, the root pair goes past the first 500
        // and needs the complete listing. Folder t with its 10 files does not.
        const QStringList both = numberedFiles("s/f", 600, 1) + numberedFiles("t/g", 10, 1);
        QVERIFY(trees.build(both, both + QStringList{"a=1", "b=1"}));
        QVERIFY(trees.scan());
        const std::atomic<bool> cancel{true};
        const ComparisonEngine engine{AnalyzerSettings{}};
        QVERIFY(!engine.evaluatePair(trees.leftAt(""), trees.rightAt(""), MatchScope::crossVolume, &cancel));
        // The same pair matches without the flag, so the empty result above comes from cancelling
        // and not from the score.
        QVERIFY(engine.evaluatePair(trees.leftAt(""), trees.rightAt(""), MatchScope::crossVolume));
        // A small pair is finished in spite of the flag, so a caller that cancels can still
        // receive matches.
        const std::optional<FolderMatch> small =
            engine.evaluatePair(trees.leftAt("t"), trees.rightAt("t"), MatchScope::crossVolume, &cancel);
        QVERIFY(small);
        QCOMPARE(small->category, MatchCategory::exactDuplicate);
    }

    // An exact match lists at most 30 files, whether they lie in subfolders or directly in the
    // folder; "listed" is the expected length.
    void exactMatchListsRelativePaths_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("listed");
        // The entries are out of order here; the list must come back as s/a, s/b, s/t/z, top, u/B.
        QTest::newRow("five files in subfolders") << QStringList{"top=1", "s/b=2", "s/a=3", "s/t/z=4", "u/B=5"} << 5;
        QTest::newRow("forty files") << numberedFiles("s/f", 40, 2) << 30;
        QTest::newRow("forty direct files") << numberedFiles("f", 40, 2) << 30;
    }

    void exactMatchListsRelativePaths()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, listed);
        TwoTrees trees;
        QVERIFY(trees.build(entries, entries));
        QVERIFY(trees.scan());
        const FolderNode &a = trees.leftAt("");
        const FolderNode &b = trees.rightAt("");
        const FolderMatch match = ComparisonEngine{AnalyzerSettings{}}.makeExactMatch(a, b, MatchScope::internalA);
        QCOMPARE(match.category, MatchCategory::exactDuplicate);
        QCOMPARE(match.scope, MatchScope::internalA);
        QCOMPARE(match.similarityScore, 1.0);
        // Count and bytes describe the whole folder, not the list: the rows with forty files have
        // 40 files and 80 bytes beside 30 entries.
        QCOMPARE(match.commonFilesCount, a.totalFilesCount);
        QCOMPARE(match.commonByteSize, a.totalByteSize);
        QCOMPARE(int(match.identicalFiles.size()), listed);
        QCOMPARE(match.onlyInAFilesCount + match.onlyInBFilesCount + match.modifiedFilesCount, 0);

        QStringList paths = pathsOf(match.identicalFiles);
        // std::sort orders QString by code unit, so upper case comes before lower case; the
        // engine's list has to follow that order.
        QStringList sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(paths, sorted);
        // A list cut at 30 is checked for length and order only, since the full set of names
        // cannot be compared with it.
        if (listed == entries.size()) {
            QStringList expected;
            for (const QString &entry : entries)
                expected << entry.section('=', 0, 0);
            std::sort(expected.begin(), expected.end());
            QCOMPARE(paths, expected);
        }
        for (const FileComparison &entry : match.identicalFiles) {
            QCOMPARE(entry.status, FileStatus::identical);
            QCOMPARE(entry.fileA->relativePath, entry.relativePath);
            QCOMPARE(entry.fileB->relativePath, entry.relativePath);
        }
    }

    void sampledHashing_data()
    {
        QTest::addColumn<bool>("hashing");
        QTest::addColumn<MatchCategory>("category");
        QTest::newRow("off: equal sizes are identical") << false << MatchCategory::exactDuplicate;
        QTest::newRow("on: contents differ") << true << MatchCategory::diverged;
    }

    void sampledHashing()
    {
        QFETCH(bool, hashing);
        QFETCH(MatchCategory, category);
        TwoTrees trees;
        QVERIFY(trees.build({"a=100", "sub/b=20000"}, {"a=100"}));
        // build() made no sub on the right, so writeFile has to create it. Path and size equal the
        // left file's and only the bytes differ, which a comparison by size cannot see.
        QVERIFY(test::writeFile(trees.dir.filePath("right/sub/b"), 20000, 'y'));
        QVERIFY(trees.scan());
        AnalyzerSettings settings;
        settings.enableSampleHashing = hashing;
        const std::optional<FolderMatch> match =
            ComparisonEngine{settings}.evaluatePair(trees.leftAt(""), trees.rightAt(""), MatchScope::crossVolume);
        QVERIFY(match);
        QCOMPARE(match->category, category);
        // With hashing on, 1 of 2 files stays identical; that score of 0.5 just reaches the
        // default threshold, so there is still a match.
        QCOMPARE(match->modifiedFilesCount, hashing ? 1 : 0);
        QCOMPARE(pathsOf(match->modifiedFiles), hashing ? QStringList{"sub/b"} : QStringList{});
    }

    void unreadableFileKeepsItsSizeVerdict()
    {
        TwoTrees trees;
        // QTemporaryDir gives access to the owner alone. The other identity used below needs read
        // and search rights to reach the trees.
        QCOMPARE(::chmod(QFile::encodeName(trees.dir.path()).constData(), 0755), 0);
        QVERIFY(trees.build({"a=100", "sub/b=300"}, {"a=100", "sub/b=300"}));
        // The bytes differ from the left file, so the file would count as modified if its sample
        // could be read.
        QVERIFY(test::writeFile(trees.dir.filePath("right/sub/b"), 300, 'y'));
        const QByteArray locked = QFile::encodeName(trees.dir.filePath("right/sub/b"));
        // Mode 0 blocks opening the file but not stat, so its size is still known while its sample
        // hash is not.
        QCOMPARE(::chmod(locked.constData(), 0), 0);
        AnalyzerSettings settings;
        settings.enableSampleHashing = true;
        std::optional<FolderMatch> match;
        // Root ignores permission bits, so scan and comparison run under an unprivileged identity.
        // QVERIFY in the lambda would leave only the lambda; a failed scan instead leaves match
        // empty and is caught by the check after it.
        const bool ran = test::runWithUnprivilegedFileAccess([&] {
            if (trees.scan(settings))
                match = ComparisonEngine{settings}.evaluatePair(trees.leftAt(""), trees.rightAt(""),
                                                                MatchScope::crossVolume);
        });
        if (!ran)
            QSKIP("cannot take an unprivileged file-system identity here");
        QVERIFY(match);
        QCOMPARE(match->category, MatchCategory::exactDuplicate);
        QCOMPARE(match->commonFilesCount, 2);
    }

    // A folder that cannot be listed may hold anything, so the pair must not be called a duplicate
    // or a superset. The score still counts just the files that were seen.
    void unlistableSubfolderAtMostDiverged_data()
    {
        QTest::addColumn<QStringList>("lockedSide");
        QTest::addColumn<QStringList>("otherSide");
        QTest::addColumn<bool>("lockedOnLeft");
        QTest::addColumn<double>("score");
        const QStringList locked{"a=10", "b=10", "locked/c=10", "locked/d=10"};
        // Listed, the two sides look equal, or one looks like a superset.
        QTest::newRow("copy of the folder is empty, left locked")
            << locked << QStringList{"a=10", "b=10", "locked/"} << true << 1.0;
        // Only a and b can be seen on either side, so 2 of 2 gives 1.0, although the locked side
        // holds two files more.
        QTest::newRow("copy of the folder is empty, right locked")
            << locked << QStringList{"a=10", "b=10", "locked/"} << false << 1.0;
        // locked/c and locked/d are seen on the readable side alone, which leaves 2 identical
        // files out of 4 paths.
        QTest::newRow("copy holds the files") << locked << locked << true << 0.5;
        QTest::newRow("copy holds the files, right locked") << locked << locked << false << 0.5;
        // The first 500 files agree; the rest of the tree is listed whole.
        const QStringList lockedBeyond = numberedFiles("f", 500, 1) + QStringList{"a/x=1", "locked/c=1", "locked/d=1"};
        // The 500 direct files and a/x match, and the two locked files are seen on one side only:
        // 501 of 503.
        QTest::newRow("locked beyond the first 500 files, left locked")
            << lockedBeyond << lockedBeyond << true << 501.0 / 503.0;
        QTest::newRow("locked beyond the first 500 files, right locked")
            << lockedBeyond << lockedBeyond << false << 501.0 / 503.0;
    }

    void unlistableSubfolderAtMostDiverged()
    {
        QFETCH(QStringList, lockedSide);
        QFETCH(QStringList, otherSide);
        QFETCH(bool, lockedOnLeft);
        QFETCH(double, score);
        TwoTrees trees;
        QCOMPARE(::chmod(QFile::encodeName(trees.dir.path()).constData(), 0755), 0);
        // Puts the locked tree on the side that the row names, as a gap in A and a gap in B have
        // to lower the verdict alike.
        QVERIFY(trees.build(lockedOnLeft ? lockedSide : otherSide, lockedOnLeft ? otherSide : lockedSide));
        const QByteArray locked = QFile::encodeName(trees.dir.filePath(lockedOnLeft ? "left/locked" : "right/locked"));
        QCOMPARE(::chmod(locked.constData(), 0), 0);

        std::optional<FolderMatch> match;
        const bool ran = test::runWithUnprivilegedFileAccess([&] {
            if (trees.scan())
                match = ComparisonEngine{AnalyzerSettings{}}.evaluatePair(trees.leftAt(""), trees.rightAt(""),
                                                                          MatchScope::crossVolume);
        });
        ::chmod(locked.constData(), 0755);
        // The mode is restored before this early return; a folder left at mode 0 could keep the
        // temporary tree from being removed.
        if (!ran)
            QSKIP("cannot take an unprivileged file-system identity here");
        QVERIFY(match);
        QCOMPARE(match->category, MatchCategory::diverged);
        QCOMPARE(match->similarityScore, score);
    }

    // A folder the scan could not list holds nothing on record; what the
    // other side holds is then no superset of it.
    void folderUnlistedByTheScanIsAtMostDiverged()
    {
        FolderNode unlisted;
        // The prefix marks the node as one the scan could not list. Without it, no files on the
        // left and one on the right would look like a superset.
        unlisted.structuralFingerprint = QStringLiteral("unlisted:") + unlisted.id.toString(QUuid::WithoutBraces);
        FolderNode listed;
        listed.descendantFiles.insert("a", FileItem{"a", "a", 10, std::nullopt, std::nullopt});
        // 0 of 1 paths match, so only a threshold of 0.0 lets this pair return a match at all.
        const std::optional<FolderMatch> match =
            ComparisonEngine{withThreshold(0.0)}.evaluatePair(unlisted, listed, MatchScope::crossVolume);
        QVERIFY(match);
        QCOMPARE(match->category, MatchCategory::diverged);
        QCOMPARE(match->onlyInBFilesCount, 1);
    }

    void noiseAndLinksAreLeftOut_data()
    {
        QTest::addColumn<bool>("ignoreNoise");
        QTest::addColumn<QStringList>("onlyLeft");
        QTest::newRow("noise ignored") << true << QStringList{};
        // The paths are in code unit order: the dollar sign comes before the dot, the dot before
        // T, and the underscore before h.
        QTest::newRow("noise counted") << false
                                       << QStringList{"sub/$RECYCLE.BIN/x", "sub/._a", "sub/.hidden", "sub/Thumbs.db"};
    }

    void noiseAndLinksAreLeftOut()
    {
        QFETCH(bool, ignoreNoise);
        QFETCH(QStringList, onlyLeft);
        TwoTrees trees;
        QVERIFY(
            trees.build({"a=10", "sub/b=10", "sub/._a=1", "sub/Thumbs.db=1", "sub/.hidden=1", "sub/$RECYCLE.BIN/x=1"},
                        {"a=10", "sub/b=10"}));
        // The link targets lie beside both trees. If links were followed or counted, sub/linked/o1
        // or filelink would turn up among the left-only files, in both rows.
        QVERIFY(test::makeTree(trees.dir.filePath("outside"), {"o1=1", "o2=1"}));
        QCOMPARE(::symlink(QFile::encodeName(trees.dir.filePath("outside")).constData(),
                           QFile::encodeName(trees.dir.filePath("left/sub/linked")).constData()),
                 0);
        QCOMPARE(::symlink(QFile::encodeName(trees.dir.filePath("outside/o1")).constData(),
                           QFile::encodeName(trees.dir.filePath("left/filelink")).constData()),
                 0);
        AnalyzerSettings settings;
        settings.ignoreHiddenAndSystemFiles = ignoreNoise;
        // With noise counted, 2 of 6 paths are identical, about 0.33, which the default threshold
        // would turn away.
        settings.similarityThreshold = 0.0;
        // Scan and engine both read the disk, so both need the same noise setting.
        QVERIFY(trees.scan(settings));
        const std::optional<FolderMatch> match =
            ComparisonEngine{settings}.evaluatePair(trees.leftAt(""), trees.rightAt(""), MatchScope::crossVolume);
        QVERIFY(match);
        QCOMPARE(pathsOf(match->filesOnlyInA), onlyLeft);
        QCOMPARE(pathsOf(match->identicalFiles), (QStringList{"a", "sub/b"}));
        QCOMPARE(match->onlyInBFilesCount, 0);
    }
};

// Needs no display. The permission tests skip themselves where the process cannot take an
// unprivileged identity.
QTEST_GUILESS_MAIN(TestPairEvaluation)
#include "tst_pair_evaluation.moc"
