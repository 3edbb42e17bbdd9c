/*
 * Checks that matching folders from the records of a scan gives the same files and matches as
 * reading the disk again. The tests build trees in a temporary folder, scan them into lists of
 * FolderNode, index a list with FolderSubtrees, and load files or run the compare stages through
 * that index. An index answers covers() for the records of its own list and not for copies, so
 * folders are looked up in the list that was indexed. When an index does not cover a folder,
 * FolderFiles falls back to the disk, and several tests damage a list on purpose to reach that
 * path. Files and matches are compared as text lines, so a failure shows what differs.
 */
#include "engine/FileSample.h"
#include "engine/FolderIdentities.h"
#include "engine/FolderSubtrees.h"
#include "engine/PairEvaluation.h"
#include "engine/StageRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <unistd.h>

using namespace qv;

// addColumn and QFETCH handle a column's value through Qt's meta-type system, which has to know
// the enum. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(qv::MatchCategory)

namespace {

// The item with path "sub/b", name "b", 20 bytes and no date gives "sub/b|b|20|-1". The sample
// hash is left out, so a difference in it alone does not show.
QString fileText(const FileItem &file)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(file.relativePath, file.name)
        .arg(file.size)
        .arg(file.modificationDate ? file.modificationDate->toMSecsSinceEpoch() : -1);
}

// Every file of a load, by path, with what its record says.
QStringList filesOf(const LoadedFiles &loaded)
{
    QStringList files;
    for (const LoadedFile &file : loaded.files)
        files << file.path() + QLatin1Char(' ') + fileText(file.item());
    // Records and disk may deliver files in different orders, and the order of a load is not what
    // the tests compare.
    files.sort();
    return files;
}

// Paths without sizes and dates, for tests whose expected list comes from tree entries, which
// carry no date.
QStringList pathsOf(const LoadedFiles &loaded)
{
    QStringList paths;
    for (const LoadedFile &file : loaded.files)
        paths << file.path();
    paths.sort();
    return paths;
}

// All that a match says but its ids. An exact match lists the first of its
// files; which ones a disk walk meets first depends on the listing order,
// so that list is compared only when it holds all of them.
QString matchText(const FolderMatch &match)
{
    QStringList lines;
    // The score is written with 17 significant digits, enough to tell any two doubles apart, so
    // equal texts mean equal scores and not just close ones.
    lines << QStringLiteral("%1 > %2 %3 %4 %5")
                 .arg(match.folderA.relativePathFromRoot, match.folderB.relativePathFromRoot)
                 .arg(int(match.category))
                 .arg(int(match.scope))
                 .arg(match.similarityScore, 0, 'g', 17);
    lines << QStringLiteral("common %1 %2, only A %3 %4, only B %5 %6, modified %7")
                 .arg(match.commonFilesCount)
                 .arg(match.commonByteSize)
                 .arg(match.onlyInAFilesCount)
                 .arg(match.onlyInAByteSize)
                 .arg(match.onlyInBFilesCount)
                 .arg(match.onlyInBByteSize)
                 .arg(match.modifiedFilesCount);
    // Both size tests are needed. A folder with exactly kExactListedFiles files also fills the
    // list, but that list is whole and can be compared file by file.
    const bool exactAndCut = match.similarityScore == 1.0 && match.identicalFiles.size() == kExactListedFiles
                             && match.folderA.totalFilesCount > kExactListedFiles;
    if (exactAndCut) {
        lines << QStringLiteral("lists %1").arg(match.identicalFiles.size());
    } else {
        // An entry in either list stands for a file present on both sides, so fileA and fileB are
        // read without testing them first.
        for (const FileComparison &entry : match.identicalFiles + match.modifiedFiles)
            lines << entry.relativePath + QLatin1Char(' ') + fileText(*entry.fileA) + QLatin1Char(' ')
                         + fileText(*entry.fileB) + QString::number(int(entry.status));
    }
    for (const FileItem &file : match.filesOnlyInA)
        lines << QStringLiteral("A ") + fileText(file);
    for (const FileItem &file : match.filesOnlyInB)
        lines << QStringLiteral("B ") + fileText(file);
    return lines.join(QLatin1Char('\n'));
}

// The order of the matches is kept, not sorted, so two results are equal only when they also rank
// their matches alike.
QStringList matchTexts(const ComparisonResult &result)
{
    QStringList texts;
    for (const FolderMatch &match : result.matches)
        texts << matchText(match);
    return texts;
}

// Sizes stay attached: under("Docs", {"a=1"}) gives {"Docs/a=1"}.
QStringList under(const QString &folder, const QStringList &entries)
{
    QStringList placed;
    for (const QString &entry : entries)
        placed << folder + QLatin1Char('/') + entry;
    return placed;
}

// Replaces the size after the first '=' or adds one where there is none: "f=10" with 11 gives
// "f=11", and "README.md" with 500 gives "README.md=500". A name must therefore hold no '='
// itself.
QString withSize(const QString &entry, qint64 size)
{
    return entry.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + QString::number(size);
}

// Two volumes of albums and nested projects, with hidden folders, noise
// names, names that sort around '/', and copies that are exact, hold more,
// hold less or differ; every folder well under the 500-file sample.
struct GeneratedPair {
    // Entries in the form makeTree takes: "path=size" for a file, a trailing '/' for a folder with
    // nothing in it.
    QStringList a;
    QStringList b;

    // The same seed gives the same two trees. All sizes, drops and changes draw from one generator
    // in turn, so a draw added or moved changes what comes after it.
    explicit GeneratedPair(quint32 seed)
    {
        QRandomGenerator random(seed);
        // bounded(1800) gives 0 to 1799, so files hold 200 to 1999 bytes and none is empty.
        const auto size = [&random] { return 200 + int(random.bounded(1800)); };
        // Numbers are padded to four digits, as in "IMG_0007.jpg". The stem may hold a '/', so
        // "edits/E" puts the files into a subfolder.
        const auto album = [&](const QString &stem, int count) {
            QStringList entries;
            for (int i = 0; i < count; ++i)
                entries << QStringLiteral("%1_%2.jpg=%3").arg(stem).arg(i, 4, 10, QLatin1Char('0')).arg(size());
            return entries;
        };
        // Each call draws new sizes and a new number of extra files, so two projects share many
        // paths but not their contents. With 12 fixed files and 5 to 14 extra ones, a project has
        // 17 to 26 files.
        const auto project = [&] {
            // A space and '-' sort before '/', so a plain sort of paths puts "src/lib b" and
            // "src/lib-b" between "src/lib" and "src/lib/deep". Code that expects a folder's
            // subtree to follow it without a gap would fail on these names.
            QStringList entries{QStringLiteral("README.md"),         QStringLiteral("src/main.cpp"),
                                QStringLiteral("src/lib/a.cpp"),     QStringLiteral("src/lib b/x.h"),
                                QStringLiteral("src/lib-b/y.h"),     QStringLiteral("src/lib/deep/er/z.cpp"),
                                QStringLiteral(".git/HEAD"),         QStringLiteral(".hidden"),
                                QStringLiteral("._resource"),        QStringLiteral("src/Thumbs.db"),
                                QStringLiteral("$RECYCLE.BIN/junk"), QStringLiteral("caf\u00e9/men\u00fc.txt")};
            const int extra = 5 + int(random.bounded(10));
            for (int i = 0; i < extra; ++i)
                entries << QStringLiteral("src/lib/deep/f%1.cpp").arg(i);
            for (QString &entry : entries)
                entry = withSize(entry, size());
            return entries;
        };
        // Some files left out, some changed in size.
        const auto drop = [&](QStringList entries, int count) {
            // The list shrinks with each removal, so count different files go. The test for an
            // empty list keeps bounded() and removeAt() from being called with nothing left.
            for (int i = 0; i < count && !entries.isEmpty(); ++i)
                entries.removeAt(int(random.bounded(int(entries.size()))));
            return entries;
        };
        const auto change = [&](QStringList entries, int count) {
            // The same entry can be drawn twice and then grows by two bytes, so count is the most
            // files that change, not always the exact number. The list must not be empty.
            for (int i = 0; i < count; ++i) {
                QString &entry = entries[int(random.bounded(int(entries.size())))];
                entry = withSize(entry, entry.section(QLatin1Char('='), 1).toLongLong() + 1);
            }
            return entries;
        };

        const QStringList y2019 = album(QStringLiteral("IMG"), 40);
        const QStringList y2020 = album(QStringLiteral("DSC"), 35);
        const QStringList projA = project();
        const QStringList projB = project();
        const QStringList tracks = album(QStringLiteral("track"), 12);
        QStringList docs;
        // Spreads 15 files over six folders: file 7 becomes "d1/e1/doc7.txt".
        for (int i = 0; i < 15; ++i)
            docs << QStringLiteral("d%1/e%2/doc%3.txt=%4").arg(i % 3).arg(i % 2).arg(i).arg(size());

        // projA is laid down twice with the same names and sizes, which gives the internal stage
        // of this side a pair to find. "Empty/" adds a folder without files.
        a << under(QStringLiteral("Photos/2019"), y2019) << under(QStringLiteral("Photos/2020"), y2020)
          << under(QStringLiteral("Work/projA"), projA) << under(QStringLiteral("Work/projB"), projB)
          << under(QStringLiteral("Music/Artist/Album"), tracks) << under(QStringLiteral("Docs"), docs)
          << under(QStringLiteral("Copies/projA copy"), projA) << QStringLiteral("Empty/");

        // Against side A, 2019 is whole, 2020 has five more files, projA lacks four, projB lacks
        // two with up to three changed and one new, Music is equal and Docs has one changed file.
        // The second 2019 album, three files short, is the internal pair of this side.
        b << under(QStringLiteral("Backup/Photos/2019"), y2019)
          << under(QStringLiteral("Photos/2020"), y2020 + album(QStringLiteral("edits/E"), 5))
          << under(QStringLiteral("Work/projA"), drop(projA, 4))
          << under(QStringLiteral("Projects/projB"), change(drop(projB, 2), 3) + QStringList{"new.txt=900"})
          << under(QStringLiteral("Music/Artist/Album"), tracks) << under(QStringLiteral("Docs"), change(docs, 1))
          << under(QStringLiteral("Backup/Old/2019"), drop(y2019, 3));
    }
};

// Two trees below one temporary folder and the lists scanned from them. The trees are deleted
// together with this object, so anything that reads the disk through the records has to run while
// it lives.
struct ScannedPair {
    QTemporaryDir dir;
    QList<FolderNode> a;
    QList<FolderNode> b;

    // False when a tree cannot be made or when either scan gives no folders, so a test needs
    // something on both sides even if it uses only one.
    bool make(const QStringList &entriesA, const QStringList &entriesB, const AnalyzerSettings &settings = {})
    {
        if (!test::makeTree(dir.filePath("A"), entriesA) || !test::makeTree(dir.filePath("B"), entriesB))
            return false;
        return scan(settings);
    }

    // Links are never followed, whichever way a folder is read.
    bool link(const QString &target, const QString &link)
    {
        // Both names are placed below dir, so the link stores the full path of its target. Links
        // have to be laid before scan(), or the records could not show how the scan treats them.
        return ::symlink(QFile::encodeName(dir.filePath(target)).constData(),
                         QFile::encodeName(dir.filePath(link)).constData())
               == 0;
    }

    // Replaces both lists, so an index has to be built after this call. An empty list counts as a
    // failed scan.
    bool scan(const AnalyzerSettings &settings = {})
    {
        a = test::scanFolders(dir.filePath("A"), settings);
        b = test::scanFolders(dir.filePath("B"), settings);
        return !a.isEmpty() && !b.isEmpty();
    }
};

// The three stages as `compare` runs them, taking files from `files`.
QStringList stageTexts(const FolderFiles &files, const ScannedPair &pair)
{
    // Identities are built once for each side and shared by the cross-volume and internal stages.
    // The "--" lines keep the stages apart, so a match that turns up in the wrong stage makes the
    // texts differ.
    const FolderIdentities identitiesA(pair.a);
    const FolderIdentities identitiesB(pair.b);
    QStringList texts;
    texts << matchTexts(crossVolumeStage(files, pair.a, identitiesA, pair.b, identitiesB, 0, nullptr));
    texts << QStringLiteral("--");
    texts << matchTexts(internalStage(files, pair.a, identitiesA, 0, MatchScope::internalA, nullptr));
    texts << QStringLiteral("--");
    texts << matchTexts(internalStage(files, pair.b, identitiesB, 0, MatchScope::internalB, nullptr));
    return texts;
}

// A folder of `count` files spread over nested subfolders, in name order.
QStringList nestedFiles(int count, int size = 10)
{
    QStringList entries;
    // 7 and 3 have no common factor, so the files go round 21 folders: number 1199 becomes
    // "s2/t2/f1199=10". The number is part of the name, so no path occurs twice.
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("s%1/t%2/f%3=%4").arg(i % 7).arg(i % 3).arg(i, 4, 10, QLatin1Char('0')).arg(size);
    return entries;
}

} // namespace

class TestRecordedFiles : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheDiskWalk_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("ignoreHidden");
        QTest::addColumn<bool>("sampleHashing");
        // The seeds are written as unsigned because a row's value must have exactly the type of
        // its column.
        QTest::newRow("seed 1") << 1u << true << false;
        QTest::newRow("seed 2, hidden and noise counted") << 2u << false << false;
        QTest::newRow("seed 3, sampled hashes") << 3u << true << true;
    }

    // Wherever no sample is cut, the records give what today's disk walk
    // gives: the same files of every folder, and so the same matches.
    void sameAsTheDiskWalk()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, ignoreHidden);
        QFETCH(bool, sampleHashing);
        AnalyzerSettings settings;
        settings.ignoreHiddenAndSystemFiles = ignoreHidden;
        settings.enableSampleHashing = sampleHashing;
        const GeneratedPair generated(seed);
        ScannedPair pair;
        QVERIFY(test::makeTree(pair.dir.filePath("A"), generated.a));
        QVERIFY(test::makeTree(pair.dir.filePath("B"), generated.b));
        // One link to a folder and one to a file, laid after the trees and before the scan. A
        // reader that followed the first would count the files of Photos a second time under Work.
        QVERIFY(pair.link("A/Photos", "A/Work/linked"));
        QVERIFY(pair.link("A/Photos/2019/IMG_0001.jpg", "B/Photos/2020/linked.jpg"));
        QVERIFY(pair.scan(settings));

        const FolderSubtrees subtreesA(pair.a);
        const FolderSubtrees subtreesB(pair.b);
        for (const auto &[folders, subtrees] : {std::pair{&pair.a, &subtreesA}, std::pair{&pair.b, &subtreesB}}) {
            for (const FolderNode &folder : *folders) {
                // Without this check a folder missing from the index could go unnoticed in the
                // stage comparison below, where FolderFiles would quietly read it from the disk.
                QVERIFY2(subtrees->covers(folder), qPrintable(folder.relativePathFromRoot));
                // A limit of 0 asks for all files, with no sampling.
                const LoadedFiles recorded = loadRecordedFiles(*subtrees, folder, 0);
                const LoadedFiles walked = loadFilesIfNeeded(settings, folder, 0);
                QCOMPARE(filesOf(recorded), filesOf(walked));
                QCOMPARE(recorded.complete, walked.complete);
                // With the sampling limit the load must still return everything: even the roots
                // hold at most 180 files on A and 191 on B.
                const LoadedFiles sample = loadRecordedFiles(*subtrees, folder, kEvaluatedFileLimit);
                QVERIFY(!sample.cutShort);
                QCOMPARE(filesOf(sample), filesOf(walked));
                QCOMPARE(qsizetype(subtrees->filesBelow(folder)), walked.files.size());
            }
        }

        // The first source has an index for each side. The second has none, so every load it
        // serves comes from the disk.
        const FolderFiles fromRecords(settings, {&subtreesA, &subtreesB});
        const FolderFiles fromDisk(settings, {});
        const QStringList recorded = stageTexts(fromRecords, pair);
        QCOMPARE(recorded, stageTexts(fromDisk, pair));
        // The trees hold every kind of match, across and inside the volumes.
        QVERIFY(recorded.size() > 10);
        // Keeps two empty results from passing as equal. An index above 4 means at least five
        // cross-volume matches before the first separator, and a size above 10, which counts both
        // separators, means at least nine matches in all.
        QVERIFY(recorded.indexOf(QStringLiteral("--")) > 4);
    }

    // A folder with subfolders is sampled on the files of lowest rank of
    // their paths below it, whatever order the disk lists them in.
    void sampleOfLowestRanks()
    {
        // 1202 files in all, with x and y lying directly in the root, so that the sample has to
        // choose among the folder's own files as well as those below it.
        const QStringList entries = nestedFiles(1200) + QStringList{"x=1", "y=1"};
        QStringList reversed = entries;
        std::reverse(reversed.begin(), reversed.end());
        ScannedPair pair;
        QVERIFY(pair.make(entries, reversed));
        QStringList expected;
        for (const QString &entry : entries)
            expected << entry.section(QLatin1Char('='), 0, 0);
        // The expected sample is worked out without the index: order all paths by rank, keep the
        // first kEvaluatedFileLimit, then sort by name because pathsOf() does.
        std::sort(expected.begin(), expected.end(),
                  [](const QString &x, const QString &y) { return fileKeyRank(x) < fileKeyRank(y); });
        expected = expected.mid(0, kEvaluatedFileLimit);
        expected.sort();

        const FolderSubtrees subtreesA(pair.a);
        const LoadedFiles sample = loadRecordedFiles(subtreesA, *test::folderAt(pair.a, ""), kEvaluatedFileLimit);
        // The two flags are independent. cutShort says that files were left out by the limit,
        // while complete says that nothing below the folder went unlisted.
        QVERIFY(sample.cutShort);
        QVERIFY(sample.complete);
        QCOMPARE(pathsOf(sample), expected);

        // The same tree, its files made in the other order.
        const FolderSubtrees subtreesB(pair.b);
        // Ranks depend on the path below the folder alone, so two copies of a tree in different
        // places are sampled on the same files. Otherwise a comparison of their samples would
        // report differences that do not exist.
        QCOMPARE(pathsOf(loadRecordedFiles(subtreesB, *test::folderAt(pair.b, ""), kEvaluatedFileLimit)), expected);
    }

    // A pair whose samples look alike is decided on the complete records.
    void cutSamplesDecidedOnCompleteRecords_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<MatchCategory>("category");
        QTest::addColumn<int>("common");
        QTest::addColumn<int>("modified");
        QTest::addColumn<int>("onlyLeft");
        QTest::addColumn<int>("onlyRight");

        const QStringList base = nestedFiles(1200);
        QStringList lastChanged = base;
        // The last entry, "s2/t2/f1199=10", becomes one byte larger. That leaves 1199 common files
        // and one modified, a difference that a sample can easily miss.
        lastChanged.last() = withSize(lastChanged.last(), 11);
        QTest::newRow("one file differs, far down the names")
            << base << lastChanged << MatchCategory::diverged << 1199 << 1 << 0 << 0;
        QTest::newRow("right holds 300 more")
            << base << (base + under(QStringLiteral("s2/more"), test::numberedFiles("m", 300)))
            << MatchCategory::sourceBIsSuperset << 1200 << 0 << 0 << 300;
        QTest::newRow("left holds 200 more") << (base + under(QStringLiteral("s9"), test::numberedFiles("m", 200)))
                                             << base << MatchCategory::sourceAIsSuperset << 1200 << 0 << 200 << 0;
        // mid(1) drops "s0/t0/f0000", so the right side has 599 of the 600 files and nothing of
        // its own.
        QTest::newRow("600 against the same, one gone")
            << nestedFiles(600) << nestedFiles(600).mid(1) << MatchCategory::sourceAIsSuperset << 599 << 0 << 1 << 0;
    }

    void cutSamplesDecidedOnCompleteRecords()
    {
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(MatchCategory, category);
        QFETCH(int, common);
        QFETCH(int, modified);
        QFETCH(int, onlyLeft);
        QFETCH(int, onlyRight);
        ScannedPair pair;
        // The two folders share their own name but not their path, so they cannot be paired by
        // location.
        QVERIFY(pair.make(under(QStringLiteral("Work/big"), left) + QStringList{"Photos/p=1"},
                          under(QStringLiteral("Photos/2020/big"), right)));
        const AnalyzerSettings settings;
        const FolderSubtrees subtreesA(pair.a);
        const FolderSubtrees subtreesB(pair.b);
        const FolderFiles files(settings, {&subtreesA, &subtreesB});
        const FolderIdentities identitiesA(pair.a);
        const FolderIdentities identitiesB(pair.b);
        const ComparisonResult result = crossVolumeStage(files, pair.a, identitiesA, pair.b, identitiesB, 0, nullptr);

        // The stage may report other folders too, so the pair is looked up by its A side.
        const auto found = std::find_if(result.matches.cbegin(), result.matches.cend(), [](const FolderMatch &m) {
            return m.folderA.relativePathFromRoot == QLatin1String("Work/big");
        });
        QVERIFY(found != result.matches.cend());
        QCOMPARE(found->folderB.relativePathFromRoot, QStringLiteral("Photos/2020/big"));
        QCOMPARE(found->category, category);
        QCOMPARE(found->commonFilesCount, common);
        QCOMPARE(found->modifiedFilesCount, modified);
        QCOMPARE(found->onlyInAFilesCount, onlyLeft);
        QCOMPARE(found->onlyInBFilesCount, onlyRight);
        // The common files have 10 bytes each, so 1199 of them make 11990. The modified file
        // counts neither as common nor towards these bytes.
        QCOMPARE(found->commonByteSize, qint64(common) * 10);
        // Counts cover the whole folders while the lists stop at 100 entries: 1200 common files
        // list 100, and 300 files only on the right also list 100.
        QCOMPARE(int(found->identicalFiles.size()), std::min(common, 100));
        QCOMPARE(int(found->filesOnlyInB.size()), std::min(onlyRight, 100));
        // The lists hold the first paths, in order.
        QStringList listed;
        for (const FileComparison &entry : found->identicalFiles)
            listed << entry.relativePath;
        QStringList shared = left;
        // Entries are compared with their sizes still attached, so a file that differs only in
        // size drops out of the shared list. The sizes are cut off afterwards, since the match
        // lists paths alone.
        shared.removeIf([&right](const QString &entry) { return !right.contains(entry); });
        for (QString &entry : shared)
            entry = entry.section(QLatin1Char('='), 0, 0);
        shared.sort();
        QCOMPARE(listed, shared.mid(0, 100));
    }

    // The index finds each folder's records in any order of the list.
    void anyOrderOfTheList_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("the scan's") << "scan";
        QTest::newRow("each folder before those below it") << "tree";
        QTest::newRow("shuffled") << "shuffled";
        QTest::newRow("reversed") << "reversed";
    }

    void anyOrderOfTheList()
    {
        QFETCH(QString, order);
        ScannedPair pair;
        // Only side A is examined. B gets a single file because make() needs a scan of both.
        QVERIFY(pair.make(GeneratedPair(4).a, {"x=1"}));
        QList<FolderNode> folders = pair.a;
        if (order == QLatin1String("tree")) {
            // Compares paths part by part, which puts "src/lib/deep" before "src/lib b". Comparing
            // whole strings would do the reverse, since a space sorts before '/'.
            std::sort(folders.begin(), folders.end(), [](const FolderNode &x, const FolderNode &y) {
                return x.relativePathFromRoot.split(QLatin1Char('/')) < y.relativePathFromRoot.split(QLatin1Char('/'));
            });
        } else if (order == QLatin1String("shuffled")) {
            // The fixed seed keeps the shuffled order the same from run to run.
            std::shuffle(folders.begin(), folders.end(), QRandomGenerator(7));
        } else if (order == QLatin1String("reversed")) {
            std::reverse(folders.begin(), folders.end());
        }
        const FolderSubtrees ordered(pair.a);
        const FolderSubtrees subtrees(folders);
        for (const FolderNode &folder : folders) {
            QVERIFY(subtrees.covers(folder));
            // The reference index knows only the records of pair.a, so the folder is looked up
            // there by its path instead of passing the record from the reordered list.
            const FolderNode &same = *test::folderAt(pair.a, folder.relativePathFromRoot);
            QCOMPARE(filesOf(loadRecordedFiles(subtrees, folder, 0)), filesOf(loadRecordedFiles(ordered, same, 0)));
        }
        // A copy of a record is not one of the list's.
        const FolderNode copy = folders.first();
        QVERIFY(!subtrees.covers(copy));
    }

    // Where a list lacks records below a folder, that folder is judged as
    // the disk shows it, or on what its record holds when the disk is gone.
    void missingRecordsFallBack()
    {
        ScannedPair pair;
        QVERIFY(pair.make(GeneratedPair(5).a, {"x=1"}));
        QList<FolderNode> cut = pair.a;
        // Removes one record from the middle of the tree. The records above it and below it stay.
        cut.removeIf([](const FolderNode &folder) {
            return folder.relativePathFromRoot == QLatin1String("Work/projA/src/lib");
        });
        const FolderSubtrees subtrees(cut);
        const AnalyzerSettings settings;
        const FolderFiles files(settings, {&subtrees});
        const FolderNode &project = *test::folderAt(cut, "Work/projA");
        // The gap counts against the folders above it, up to the root. A neighbouring project and
        // the folder below the gap still have all their records and stay covered.
        QVERIFY(!subtrees.covers(project));
        QVERIFY(!subtrees.covers(*test::folderAt(cut, "")));
        QVERIFY(subtrees.covers(*test::folderAt(cut, "Work/projB")));
        QVERIFY(subtrees.covers(*test::folderAt(cut, "Work/projA/src/lib/deep")));
        QCOMPARE(filesOf(files.load(project, 0)), filesOf(loadFilesIfNeeded(settings, project, 0)));
        QVERIFY(files.load(project, 0).complete);

        FolderNode &gone = *std::find_if(cut.begin(), cut.end(), [](const FolderNode &folder) {
            return folder.relativePathFromRoot == QLatin1String("Work/projA");
        });
        // The record now points at a folder that does not exist, so neither the index nor the disk
        // can give the subtree. The index is built anew over the changed list.
        gone.path = pair.dir.filePath("missing");
        const FolderSubtrees again(cut);
        const FolderFiles goneFiles(settings, {&again});
        const LoadedFiles recorded = goneFiles.load(gone, 0);
        QVERIFY(!recorded.complete);
        // Only the files lying directly in the folder are left, and complete is false, so the
        // caller can tell that the rest is unknown.
        QCOMPARE(recorded.files.size(), gone.descendantFiles.size());
    }

    // A session may key a folder's files by paths; such records are not
    // read as a subtree, which would give one file under two paths.
    void filesKeyedByPathsFallBack()
    {
        ScannedPair pair;
        QVERIFY(pair.make({"top/a=10", "top/sub/b=20"}, {"x=1"}));
        QList<FolderNode> folders = pair.a;
        FolderNode &top = *std::find_if(folders.begin(), folders.end(), [](const FolderNode &folder) {
            return folder.relativePathFromRoot == QLatin1String("top");
        });
        // The file is now recorded twice, as "sub/b" in top and as "b" in top/sub. Joining the two
        // records would count it twice.
        top.descendantFiles.insert(QStringLiteral("sub/b"), FileItem{"sub/b", "b", 20, std::nullopt, std::nullopt});
        const FolderSubtrees subtrees(folders);
        // One such record is enough to uncover its folder and those above it, while top/sub, whose
        // own record is plain, stays covered.
        QVERIFY(!subtrees.covers(top));
        QVERIFY(!subtrees.covers(*test::folderAt(folders, "")));
        QVERIFY(subtrees.covers(*test::folderAt(folders, "top/sub")));
        const AnalyzerSettings settings;
        const FolderFiles files(settings, {&subtrees});
        QCOMPARE(pathsOf(files.load(top, 0)), (QStringList{"a", "sub/b"}));
    }

    // A folder that the scan could not list leaves every folder above it
    // judged as at most diverged, even when all that was listed agrees.
    void unlistedBelowIsAtMostDiverged()
    {
        ScannedPair pair;
        const QStringList tree{"a=100", "sub/b=2000", "sub/inner/c=300"};
        QVERIFY(pair.make(under(QStringLiteral("Work/t"), tree), under(QStringLiteral("Photos/t"), tree)));
        FolderNode &inner = *std::find_if(pair.a.begin(), pair.a.end(), [](const FolderNode &folder) {
            return folder.relativePathFromRoot == QLatin1String("Work/t/sub/inner");
        });
        // This is the mark the scanner puts on a folder it cannot list. Setting it by hand, before
        // the index is built, avoids the need for a folder that is really locked.
        inner.structuralFingerprint = QStringLiteral("unlisted:") + inner.id.toString(QUuid::WithoutBraces);
        const AnalyzerSettings settings;
        const FolderSubtrees subtreesA(pair.a);
        const FolderSubtrees subtreesB(pair.b);
        const FolderFiles files(settings, {&subtreesA, &subtreesB});
        const FolderNode &left = *test::folderAt(pair.a, "Work/t");
        const FolderNode &right = *test::folderAt(pair.b, "Photos/t");
        // The mark sits two levels further down, so this shows that it reaches the folders above.
        QVERIFY(!files.load(left, 0).complete);
        QVERIFY(files.load(right, 0).complete);
        const std::optional<FolderMatch> match =
            evaluateLoaded(settings, left, right, MatchScope::crossVolume, files.load(left, kEvaluatedFileLimit),
                           files.load(right, kEvaluatedFileLimit), {}, nullptr);
        QVERIFY(match);
        // The files that are known agree completely, hence a score of 1.0, but the category must
        // not claim more than the incomplete listing proves.
        QCOMPARE(match->category, MatchCategory::diverged);
        QCOMPARE(match->similarityScore, 1.0);
    }
};

// Runs the tests without a graphical application, so no display is needed. The .moc file is
// included because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestRecordedFiles)
#include "tst_recorded_files.moc"
