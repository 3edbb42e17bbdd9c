/*
 * Checks the folder comparison engine both on hand-built folder records and on small trees written
 * to a temporary directory and scanned back. A typical test builds the trees, scans them into two
 * folder lists, runs one engine stage or the whole comparison, then checks the pairs, their
 * categories and the summary totals. Folder pairs are written as "relA>relB" with paths relative
 * to the scanned roots, so a root appears as an empty side. The expected numbers rest on the
 * engine's default settings, because one const engine serves the tests.
 */
#include "engine/ComparisonEngine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

Q_DECLARE_METATYPE(qv::MatchCategory)

namespace {

// "relA>relB" of every match, sorted.
QStringList pairsOf(const QList<FolderMatch> &matches)
{
    // Sorting lets a test state which pairs it expects without fixing the order in which the
    // engine reports them. Tests about order build their own list instead.
    QStringList pairs;
    for (const FolderMatch &match : matches)
        pairs << match.folderA.relativePathFromRoot + QLatin1Char('>') + match.folderB.relativePathFromRoot;
    pairs.sort();
    return pairs;
}

// Keeps the order of the result, unlike pairsOf, so a test can check how categories are ranked. Do
// not compare the two lists index by index.
QList<MatchCategory> categoriesOf(const QList<FolderMatch> &matches)
{
    QList<MatchCategory> categories;
    for (const FolderMatch &match : matches)
        categories << match.category;
    return categories;
}

// A record that is never read from disk: no path, direct files only.
FolderNode record(const QString &rel, const QStringList &fileNames, int totalFiles = -1,
                  const QString &fingerprint = {})
{
    FolderNode folder;
    folder.relativePathFromRoot = rel;
    // The last path section is the name: "x/Music" gives "Music". An empty path stands for the
    // root, which has no section to take a name from.
    folder.name = rel.isEmpty() ? QStringLiteral("root") : rel.section(QLatin1Char('/'), -1);
    for (const QString &name : fileNames)
        folder.descendantFiles.insert(name, FileItem{name, name, 1000, std::nullopt, std::nullopt});
    // A negative total means "as many as the names given". An explicit total may be larger than
    // the listed files, as with 3 names and a total of 100.
    folder.totalFilesCount = totalFiles < 0 ? int(fileNames.size()) : totalFiles;
    // Follows the total count, not the listed names: 3 names with a total of 100 give 100000
    // bytes. The cast comes first so that the product is computed in 64 bits.
    folder.totalByteSize = qint64(folder.totalFilesCount) * 1000;
    // Without a given fingerprint every record gets a fresh one, so two such records do not pass
    // for exact copies merely because their files agree. Pass the same text to two records to make
    // them exact twins.
    folder.structuralFingerprint = fingerprint.isEmpty() ? QUuid::createUuid().toString() : fingerprint;
    return folder;
}

// Numbered entries "<folder>/<prefix>N=<size>".
QStringList files(const QString &folder, const QString &prefix, int count, int size)
{
    // For example files("big", "f", 10, 5000) gives "big/f0=5000" up to "big/f9=5000". Calls with
    // the same arguments yield equal entries, which is how tests put the same files on both sides.
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("%1/%2%3=%4").arg(folder, prefix).arg(i).arg(size);
    return entries;
}

// Two trees on disk and the folder lists scanned from them. Call build() before scan(), and check
// both results, since later steps take entries from the lists. The directory is removed with the
// object, so paths in the folders are of use only while it lives.
struct Sources {
    QTemporaryDir dir;
    QList<FolderNode> a;
    QList<FolderNode> b;

    bool build(const QStringList &entriesA, const QStringList &entriesB)
    {
        // The roots have different names on purpose: they show up as the names of the two root
        // folders and must not keep equal trees from matching. If the first tree fails, the second
        // is not attempted.
        return test::makeTree(dir.filePath("alpha"), entriesA) && test::makeTree(dir.filePath("beta"), entriesB);
    }
    bool scan()
    {
        a = test::scanFolders(dir.filePath("alpha"));
        b = test::scanFolders(dir.filePath("beta"));
        // An empty list on either side counts as a failed scan; otherwise a test expecting no
        // matches could pass without comparing anything.
        return !a.isEmpty() && !b.isEmpty();
    }
};

// Built from default settings, so a changed default can move expected matches and scores
// throughout these tests. It is const, so a test can't adjust it for the ones that follow.
const ComparisonEngine kEngine{AnalyzerSettings{}};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table of rows for the slot with the same name, which then runs once per row. Rename
// such a pair together. A failed QVERIFY or QCOMPARE returns from the function it stands in, so
// later lines may rely on what was checked before them.
class TestComparison : public QObject {
    Q_OBJECT

private slots:
    void isUnrelatedTo_data()
    {
        // Two folders are unrelated when neither is the other or lies above it. The root is above
        // everything, so an empty path is related to any other.
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<bool>("unrelated");
        QTest::newRow("siblings") << "a"
                                  << "b" << true;
        QTest::newRow("cousins") << "a/b/c"
                                 << "a/d" << true;
        QTest::newRow("same path") << "a/b"
                                   << "a/b" << false;
        QTest::newRow("root and folder") << ""
                                         << "a" << false;
        QTest::newRow("folder and root") << "a"
                                         << "" << false;
        QTest::newRow("both roots") << ""
                                    << "" << false;
        QTest::newRow("parent and child") << "a"
                                          << "a/b" << false;
        QTest::newRow("grandchild and grandparent") << "a/b/c"
                                                    << "a" << false;
        // Comparing bare prefixes would take "a" for a parent of "ab". The match must end at a
        // slash, as the next row checks one level down.
        QTest::newRow("name prefix") << "a"
                                     << "ab" << true;
        QTest::newRow("name prefix below") << "a/b"
                                           << "a/bc/d" << true;
        // Paths are compared with their letter case, so "Photos" is no parent of "photos/x",
        // although name matching between folders ignores case.
        QTest::newRow("letter case differs") << "Photos"
                                             << "photos/x" << true;
    }

    void isUnrelatedTo()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(bool, unrelated);
        FolderNode first;
        first.relativePathFromRoot = x;
        FolderNode second;
        second.relativePathFromRoot = y;
        // Asked both ways, because the answer must not depend on which folder is the receiver.
        // This also lets each row give its two paths in one order only.
        QCOMPARE(first.isUnrelatedTo(second), unrelated);
        QCOMPARE(second.isUnrelatedTo(first), unrelated);
    }

    void isCoveredByMatchedAncestor_data()
    {
        // A pair is covered when going up the same tail from both paths reaches folders already
        // matched with each other. With "a>x", the pair a/s and x/s is covered through the tail
        // "s", while a/s and x/t have different tails and are not.
        QTest::addColumn<QStringList>("partners"); // "key>value"
        QTest::addColumn<QString>("relA");
        QTest::addColumn<QString>("relB");
        QTest::addColumn<bool>("covered");
        QTest::newRow("nothing matched") << QStringList{} << "a/s"
                                         << "x/s" << false;
        QTest::newRow("the pair itself") << QStringList{"a>x"} << "a"
                                         << "x" << true;
        QTest::newRow("same place below") << QStringList{"a>x"} << "a/s"
                                          << "x/s" << true;
        QTest::newRow("deeper below") << QStringList{"a>x"} << "a/s/t"
                                      << "x/s/t" << true;
        // The search must go on past the direct parent: a/b and x/b are not matched here, and only
        // removing "b/c" from both sides reaches the pair a and x. The entry "q>z" is there as one
        // that must not count.
        QTest::newRow("farther ancestor") << QStringList{"q>z", "a>x"} << "a/b/c"
                                          << "x/b/c" << true;
        QTest::newRow("other place below") << QStringList{"a>x"} << "a/s"
                                           << "x/t" << false;
        QTest::newRow("other partner") << QStringList{"a>y"} << "a/s"
                                       << "x/s" << false;
        // "x/ts" ends in "s", but not at a slash, so its parent and tail are "x" and "ts". A plain
        // test for the ending would wrongly call it covered.
        QTest::newRow("tail inside a name") << QStringList{"a>x"} << "a/s"
                                            << "x/ts" << false;
        // A root partner adds no slash: the tail "s" below the empty path is "s", not "/s". The
        // rows after this one check the same on the A side and on both sides.
        QTest::newRow("partner is a root") << QStringList{"a>"} << "a/s"
                                           << "s" << true;
        QTest::newRow("ancestor is a root") << QStringList{">x"} << "s/t"
                                            << "x/s/t" << true;
        QTest::newRow("both roots") << QStringList{">"} << "s/t"
                                    << "s/t" << true;
        QTest::newRow("both roots, other place") << QStringList{">"} << "s"
                                                 << "t" << false;
        QTest::newRow("root pair itself") << QStringList{">x"} << ""
                                          << "x" << true;
        QTest::newRow("letter case differs") << QStringList{"a>x"} << "a/S"
                                             << "x/s" << false;
        // The map is read from A to B only. An entry keyed by the B folder says nothing about this
        // pair, even though it names the same two folders.
        QTest::newRow("reverse direction only") << QStringList{"x>a"} << "a/s"
                                                << "x/s" << false;
    }

    void isCoveredByMatchedAncestor()
    {
        QFETCH(QStringList, partners);
        QFETCH(QString, relA);
        QFETCH(QString, relB);
        QFETCH(bool, covered);
        MatchedPartners map;
        // The part before ">" becomes the key and the rest is added to that key's set, so one A
        // folder may have several partners. Either part may be empty: ">x" stores "x" under the
        // root, and "a>" stores the root under "a".
        for (const QString &entry : partners)
            map[entry.section('>', 0, 0)].insert(entry.section('>', 1));
        QCOMPARE(ComparisonEngine::isCoveredByMatchedAncestor(relA, relB, map), covered);
    }

    void identicalTreesWithRenamedRoots()
    {
        // Every folder in this tree has an equal twin on the other side, yet only the root pair
        // may be reported, since it covers the pairs below it.
        Sources sources;
        const QStringList tree{"one/f1=2000", "one/f2=1500",        "two/g1=1200",
                               "two/g2=1300", "three/deep/h1=1100", "three/deep/h2=1400"};
        QVERIFY(sources.build(tree, tree));
        QVERIFY(sources.scan());
        const ComparisonResult result = kEngine.findCrossVolumeMatches(sources.a, sources.b, 2.5, nullptr);
        QCOMPARE(pairsOf(result.matches), QStringList{">"});
        // The check above has already returned if the list is not exactly the one root pair, so
        // there is a first element here.
        const FolderMatch &match = result.matches.first();
        QCOMPARE(match.category, MatchCategory::exactDuplicate);
        QCOMPARE(match.scope, MatchScope::crossVolume);
        QCOMPARE(match.folderA.name, QStringLiteral("alpha"));
        QCOMPARE(match.folderB.name, QStringLiteral("beta"));
        QCOMPARE(match.commonFilesCount, 6);
        // 2000 + 1500 + 1200 + 1300 + 1100 + 1400 = 8500, the size of the whole tree.
        QCOMPARE(match.commonByteSize, 8500);

        const ScanSummary &summary = result.summary;
        // The root counts as a folder too: root, one, two, three and three/deep make 5.
        QCOMPARE(summary.foldersScannedA, 5);
        QCOMPARE(summary.foldersScannedB, 5);
        QCOMPARE(summary.filesScannedA, 6);
        QCOMPARE(summary.bytesScannedB, 8500);
        // The duration is the value passed to the call, not something the engine measures, so it
        // can be compared exactly.
        QCOMPARE(summary.durationSeconds, 2.5);
        QCOMPARE(summary.exactDuplicatesCount, 1);
        // One copy can go, so the tree's 8500 bytes count once, although both sides hold them.
        QCOMPARE(summary.potentialReclaimableBytes, 8500);
        QCOMPARE(summary.crossVolumeMatchesCount, 1);
        QCOMPARE(summary.internalAMatchesCount, 0);
    }

    void fingerprintFoundThreeTimesInB()
    {
        Sources sources;
        const QStringList copy{"a=1000", "b=1000"};
        // The own files differ in size so that p, q and r are neither equal to each other nor to
        // A's root, which holds nothing but x. Without them the parents would be exact copies of
        // that root and would hide the pairs tested here.
        QStringList entriesB{"p/own=1", "q/own=2", "r/own=3"};
        for (const char *parent : {"p", "q", "r"})
            for (const QString &file : copy)
                entriesB << QStringLiteral("%1/x/%2").arg(parent, file);
        QVERIFY(sources.build({"x/a=1000", "x/b=1000"}, entriesB));
        QVERIFY(sources.scan());
        const ComparisonResult result = kEngine.findCrossVolumeMatches(sources.a, sources.b, 0, nullptr);
        // An exact match does not use up the A folder: x is reported with each of its copies in B.
        QCOMPARE(pairsOf(result.matches), (QStringList{"x>p/x", "x>q/x", "x>r/x"}));
        QCOMPARE(categoriesOf(result.matches), QList<MatchCategory>(3, MatchCategory::exactDuplicate));
        QCOMPARE(result.summary.exactDuplicatesCount, 3);
    }

    void exactlyMatchedBFolderIsNoSimilarityCandidate()
    {
        Sources sources;
        // p1/photos and q/photos hold the same three files, and p2/photos holds those plus d. The
        // files x1 and y1 keep the parents p1 and q from being exact copies, which would cover the
        // photos pair.
        QVERIFY(sources.build({"p1/photos/a=1000", "p1/photos/b=1000", "p1/photos/c=1000", "p1/x1=1",
                               "p2/photos/a=1000", "p2/photos/b=1000", "p2/photos/c=1000", "p2/photos/d=1000"},
                              {"q/photos/a=1000", "q/photos/b=1000", "q/photos/c=1000", "q/y1=1"}));
        QVERIFY(sources.scan());
        const FolderNode *used = test::folderAt(sources.b, "q/photos");
        // Scanning again would replace the lists these pointers come from, so they are taken after
        // the scan and used before anything changes it.
        const FolderNode *unmatched = test::folderAt(sources.a, "p2/photos");
        // Alone, the two would pair.
        QVERIFY(kEngine.evaluatePair(*unmatched, *used, MatchScope::crossVolume));

        // In the full run the exact stage has already taken q/photos, so p2/photos is left without
        // a partner although the direct call above accepts the pair.
        const ComparisonResult result = kEngine.findCrossVolumeMatches(sources.a, sources.b, 0, nullptr);
        QCOMPARE(pairsOf(result.matches), QStringList{"p1/photos>q/photos"});
        QCOMPARE(result.matches.first().category, MatchCategory::exactDuplicate);
    }

    // Sixteen A folders share their file names, so no file key is indexed
    // and the pairs can come only from the name buckets.
    void nameBucketsOfMoreThan20AreSkipped_data()
    {
        QTest::addColumn<int>("bucket");
        QTest::addColumn<int>("matches");
        // The limit is inclusive: 20 B folders of one name are still tried, and one more drops the
        // whole bucket rather than just the surplus. With 20 there are enough partners for all 16
        // A folders.
        QTest::newRow("bucket of 20") << 20 << 16;
        QTest::newRow("bucket of 21") << 21 << 0;
    }

    void nameBucketsOfMoreThan20AreSkipped()
    {
        QFETCH(int, bucket);
        QFETCH(int, matches);
        QStringList entriesA;
        for (int i = 0; i < 16; ++i)
            entriesA << files(QStringLiteral("p%1/set").arg(i), "f", 3, 500);
        QStringList entriesB;
        // The names differ only in letter case, so these folders meet the A folders only if
        // buckets ignore it. The fourth file makes each B folder a superset and rules out exact
        // matches.
        for (int i = 0; i < bucket; ++i)
            entriesB << files(QStringLiteral("k%1/SET").arg(i), "f", 4, 500);
        Sources sources;
        QVERIFY(sources.build(entriesA, entriesB));
        QVERIFY(sources.scan());
        const ComparisonResult result = kEngine.findCrossVolumeMatches(sources.a, sources.b, 0, nullptr);
        QCOMPARE(int(result.matches.size()), matches);
        for (const FolderMatch &match : result.matches) {
            QCOMPARE(match.category, MatchCategory::sourceBIsSuperset);
            QCOMPARE(match.folderA.name, QStringLiteral("set"));
            QCOMPARE(match.folderB.name, QStringLiteral("SET"));
        }
        QCOMPARE(result.summary.sourceBSupersetCount, matches);
        // A superset match counts the common bytes: three files of 500 make 1500 per pair, so 16
        // pairs give 24000 and a skipped bucket gives 0.
        QCOMPARE(result.summary.potentialReclaimableBytes, qint64(matches) * 1500);
    }

    void categoriesComeBeforeSizes()
    {
        Sources sources;
        const QStringList shared = QStringList{"small/a=1100", "small/b=1100", "large/a=3000", "large/b=3000"}
                                   + files("big", "f", 10, 5000) + files("more", "n", 3, 4000)
                                   + files("mid", "m", 3, 3000);
        // The added entries set the categories: big has one more file in B, more has one more in
        // A, and mid/m3 differs by a single byte, so each side of mid holds a file the other
        // lacks.
        QVERIFY(sources.build(shared + QStringList{"more/n3=4000", "mid/m3=3000"},
                              shared + QStringList{"big/extra=5000", "mid/m3=3001"}));
        QVERIFY(sources.scan());
        const ComparisonResult result = kEngine.findCrossVolumeMatches(sources.a, sources.b, 0, nullptr);
        QStringList order;
        for (const FolderMatch &match : result.matches)
            order << match.folderA.relativePathFromRoot;
        // Exact pairs lead although big, with 50000 common bytes, is far larger than large with
        // 6000. Within the exact pairs the larger one comes first, so large stands before small
        // with its 2200.
        QCOMPARE(order, (QStringList{"large", "small", "big", "more", "mid"}));
        QCOMPARE(categoriesOf(result.matches),
                 (QList<MatchCategory>{MatchCategory::exactDuplicate, MatchCategory::exactDuplicate,
                                       MatchCategory::sourceBIsSuperset, MatchCategory::sourceAIsSuperset,
                                       MatchCategory::diverged}));
        const ScanSummary &summary = result.summary;
        QCOMPARE(summary.exactDuplicatesCount, 2);
        QCOMPARE(summary.sourceBSupersetCount, 1);
        QCOMPARE(summary.sourceASupersetCount, 1);
        QCOMPARE(summary.divergedCount, 1);
        // Exact: B's folder; supersets: the common bytes; diverged: nothing.
        QCOMPARE(summary.potentialReclaimableBytes, 2200 + 6000 + 50000 + 12000);
    }

    // The larger candidate is evaluated first and rejected; the same walked
    // folder then still pairs with the next one.
    void rejectedFolderMeetsItsNextCandidate()
    {
        // A's docs has four files. p/docs has six but shares only s1/a, while q/docs has three and
        // shares them all. A walk that gave up on docs after the first rejection would find
        // nothing.
        Sources sources;
        QVERIFY(
            sources.build({"docs/s1/a=1000", "docs/s2/b=1000", "docs/s3/c=1000", "docs/s4/d=1000"},
                          QStringList{"p/docs/s1/a=1000", "q/docs/s1/a=1000", "q/docs/s2/b=1000", "q/docs/s3/c=1000"}
                              + files("p/docs", "e", 5, 1000)));
        QVERIFY(sources.scan());
        const ComparisonResult result = kEngine.findCrossVolumeMatches(sources.a, sources.b, 0, nullptr);
        QCOMPARE(pairsOf(result.matches), QStringList{"docs>q/docs"});
        const FolderMatch &match = result.matches.first();
        QCOMPARE(match.category, MatchCategory::sourceAIsSuperset);
        // Three of the four files in the union are shared, which gives 0.75. The one left over is
        // s4/d, so A is the superset.
        QCOMPARE(match.similarityScore, 0.75);
        QCOMPARE(match.filesOnlyInA.size(), 1);
        QCOMPARE(match.filesOnlyInA.first().relativePath, QStringLiteral("s4/d"));
    }

    void internalStagePairsOnlyUnrelatedFolders_data()
    {
        QTest::addColumn<QStringList>("rels");
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("siblings") << QStringList{"a", "c"} << QStringList{"a>c"};
        QTest::newRow("folder and its subfolder") << QStringList{"a", "a/b"} << QStringList{};
        QTest::newRow("root and a folder") << QStringList{"", "a"} << QStringList{};
    }

    void internalStagePairsOnlyUnrelatedFolders()
    {
        QFETCH(QStringList, rels);
        QFETCH(QStringList, pairs);
        QList<FolderNode> folders;
        // The records share one fingerprint and so look like exact copies. Only the relation
        // between their paths can keep a pair out.
        for (const QString &rel : rels)
            folders << record(rel, {"x", "y"}, 2, QStringLiteral("same"));
        const ComparisonResult result = kEngine.findInternalDuplicates(folders, 0, MatchScope::internalA, nullptr);
        QCOMPARE(pairsOf(result.matches), pairs);
    }

    void internalStageOnScannedTree()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(),
                               {"photos/1=1000", "photos/2=1000", "photos/3=1000", "photos/photos/1=1000",
                                "photos/photos/2=1000", "photos/photos/3=1000", "other/photos/1=1000",
                                "other/photos/2=1000", "other/photos/3=1000", "p/docs/a=1000", "p/docs/b=1000",
                                "p/docs/c=1000", "p/docs/d=1000", "q/Docs/a=1000", "q/Docs/b=1000", "q/Docs/c=1000"}));
        const QList<FolderNode> folders = test::scanFolders(dir.path());
        QVERIFY(!folders.isEmpty());
        // The scope decides which side of the summary is filled: internalB puts the counts into
        // the B fields and leaves those of A at zero.
        const ComparisonResult result = kEngine.findInternalDuplicates(folders, 1.0, MatchScope::internalB, nullptr);
        // photos and photos/photos are nested; other/photos is already taken
        // by its exact twin; the smaller docs folder comes first.
        QStringList pairs;
        for (const FolderMatch &match : result.matches)
            pairs << match.folderA.relativePathFromRoot + QLatin1Char('>') + match.folderB.relativePathFromRoot;
        // The exact twins photos/photos and other/photos may be reported in either orientation, so
        // both are accepted. The docs pair has one fixed orientation, smaller folder first, which
        // makes it a case of B being the superset.
        QVERIFY2(pairs == (QStringList{"photos/photos>other/photos", "q/Docs>p/docs"})
                     || pairs == (QStringList{"other/photos>photos/photos", "q/Docs>p/docs"}),
                 qPrintable(pairs.join(", ")));
        QCOMPARE(result.matches.at(0).category, MatchCategory::exactDuplicate);
        QCOMPARE(result.matches.at(1).category, MatchCategory::sourceBIsSuperset);
        for (const FolderMatch &match : result.matches)
            QCOMPARE(match.scope, MatchScope::internalB);

        const ScanSummary &summary = result.summary;
        QCOMPARE(summary.internalBMatchesCount, 2);
        QCOMPARE(summary.internalAMatchesCount, 0);
        QCOMPARE(summary.crossVolumeMatchesCount, 0);
        QCOMPARE(summary.foldersScannedB, int(folders.size()));
        // Three folders with 3 photos each, then 4 files in p/docs and 3 in q/Docs, make 16.
        // Nested files are counted once, not again for each folder above them.
        QCOMPARE(summary.filesScannedB, 16);
        QCOMPARE(summary.foldersScannedA, 0);
        QCOMPARE(summary.filesScannedA, 0);
    }

    // Records whose file counts are far above their sampled keys cannot be
    // voted together, so only the name decides.
    void nameCandidatesIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<int>("matches");
        QTest::newRow("same name") << "Music"
                                   << "Music" << 1;
        QTest::newRow("letter case differs") << "Music"
                                             << "mUSIC" << 1;
        QTest::newRow("other name") << "Music"
                                    << "Musik" << 0;
    }

    void nameCandidatesIgnoreLetterCase()
    {
        QFETCH(QString, nameA);
        QFETCH(QString, nameB);
        QFETCH(int, matches);
        // The fingerprints are random and differ, so no exact match can arise, and 3 or 4 listed
        // files stand against a total of 100.
        QList<FolderNode> a{record("x/" + nameA, {"1", "2", "3"}, 100)};
        QList<FolderNode> b{record("y/" + nameB, {"1", "2", "3", "4"}, 100)};
        const ComparisonResult result = kEngine.findCrossVolumeMatches(a, b, 0, nullptr);
        QCOMPARE(int(result.matches.size()), matches);
        // No root in either list.
        QCOMPARE(result.summary.filesScannedA, 0);
        QCOMPARE(result.summary.foldersScannedA, 1);
    }

    void cancellation_data()
    {
        QTest::addColumn<QString>("raiseAt");
        QTest::addColumn<bool>("intraVolume");
        QTest::addColumn<int>("cross");
        QTest::addColumn<int>("internalA");
        QTest::addColumn<int>("internalB");
        QTest::addColumn<QStringList>("statuses");
        // These must equal the engine's messages letter for letter, because the test uses them
        // both to decide when to raise the flag and to check which stages were announced.
        const QString cross = QStringLiteral("Comparing Source A and Source B...");
        const QString inA = QStringLiteral("Finding internal duplicates in Source A...");
        const QString inB = QStringLiteral("Finding internal duplicates in Source B...");
        QTest::newRow("never") << QString() << true << 2 << 1 << 1 << QStringList{cross, inA, inB};
        QTest::newRow("no internal stages") << QString() << false << 2 << 0 << 0 << QStringList{cross};
        // A stage announces itself before it works, so a flag raised in that message leaves the
        // stage without matches. Matches of earlier stages are kept, and later stages are not
        // announced.
        QTest::newRow("during the cross-volume stage") << cross << true << 0 << 0 << 0 << QStringList{cross};
        QTest::newRow("during internal A") << inA << true << 2 << 0 << 0 << QStringList{cross, inA};
        QTest::newRow("during internal B") << inB << true << 2 << 1 << 0 << QStringList{cross, inA, inB};
    }

    void cancellation()
    {
        QFETCH(QString, raiseAt);
        QFETCH(bool, intraVolume);
        QFETCH(int, cross);
        QFETCH(int, internalA);
        QFETCH(int, internalB);
        QFETCH(QStringList, statuses);
        Sources sources;
        // one and two equal three, which gives 2 cross-volume pairs and 1 internal pair in A. four
        // and five equal each other but nothing in A, which gives 1 internal pair in B.
        QVERIFY(sources.build(
            {"one/a=1000", "one/b=1000", "two/a=1000", "two/b=1000"},
            {"three/a=1000", "three/b=1000", "four/c=1000", "four/d=1000", "five/c=1000", "five/d=1000"}));
        QVERIFY(sources.scan());
        std::atomic<bool> cancel{false};
        QStringList seen;
        const ComparisonResult result = kEngine.compare(
            sources.a, sources.b, intraVolume, 3.0,
            [&](const QString &text) {
                seen << text;
                // The flag is raised from inside the callback, so the moment of cancelling is
                // fixed and does not depend on timing.
                if (text == raiseAt)
                    cancel = true;
            },
            &cancel);
        QCOMPARE(seen, statuses);

        const ScanSummary &summary = result.summary;
        QCOMPARE(summary.crossVolumeMatchesCount, cross);
        QCOMPARE(summary.internalAMatchesCount, internalA);
        QCOMPARE(summary.internalBMatchesCount, internalB);
        QCOMPARE(int(result.matches.size()), cross + internalA + internalB);
        QCOMPARE(summary.exactDuplicatesCount, cross + internalA + internalB);
        // Each pair here is exact and holds two files of 1000, so it adds 2000 bytes; the
        // uncancelled run with 4 pairs gives 8000.
        QCOMPARE(summary.potentialReclaimableBytes, qint64(cross + internalA + internalB) * 2000);
        // Scan figures describe the input, so they stay complete even when a cancelled run has no
        // matches.
        QCOMPARE(summary.foldersScannedA, 3);
        QCOMPARE(summary.foldersScannedB, 4);
        QCOMPARE(summary.filesScannedB, 6);
        QCOMPARE(summary.durationSeconds, 3.0);
        int scopes[3] = {0, 0, 0};
        QSet<QUuid> ids;
        for (const FolderMatch &match : result.matches) {
            // Uses the scope's numeric value as an index, so this relies on the order
            // cross-volume, internal A, internal B in the enum. A new scope needs a larger array.
            ++scopes[int(match.scope)];
            ids.insert(match.id);
        }
        // A set drops repeated ids, so equal sizes mean every match has its own id, across all
        // stages. The next check rules out a null id.
        QCOMPARE(int(ids.size()), int(result.matches.size()));
        QVERIFY(!ids.contains(QUuid()));
        QCOMPARE(scopes[0], cross);
        QCOMPARE(scopes[1], internalA);
        QCOMPARE(scopes[2], internalB);
    }

    void raisedFlagStopsEachStage()
    {
        Sources sources;
        QVERIFY(
            sources.build({"one/a=1000", "one/b=1000", "two/a=1000", "two/b=1000"}, {"three/a=1000", "three/b=1000"}));
        QVERIFY(sources.scan());
        const std::atomic<bool> cancel{true};
        const ComparisonResult cross = kEngine.findCrossVolumeMatches(sources.a, sources.b, 0, &cancel);
        QVERIFY(cross.matches.isEmpty());
        QCOMPARE(cross.summary.foldersScannedA, 3);
        QCOMPARE(cross.summary.filesScannedA, 4);
        QVERIFY(kEngine.findInternalDuplicates(sources.a, 0, MatchScope::internalA, &cancel).matches.isEmpty());
        // The same call without the flag does find one and two, which shows that the empty result
        // above comes from the flag and not from the data.
        QCOMPARE(int(kEngine.findInternalDuplicates(sources.a, 0, MatchScope::internalA, nullptr).matches.size()), 1);
    }

    // Source A and Source B given as one folder, nested, or through a link:
    // no folder is ever paired with itself or with a folder holding it, and
    // two folders are reported once, not once from each side.
    void overlappingSources_data()
    {
        QTest::addColumn<QString>("rootA");
        QTest::addColumn<QString>("rootB");
        QTest::addColumn<QStringList>("pairs");
        QTest::newRow("same folder twice") << "tree"
                                           << "tree" << QStringList{"inner>other"};
        QTest::newRow("same folder through a link") << "tree"
                                                    << "link" << QStringList{"inner>other"};
        // B's root is the same directory as A's inner, so inner may not pair with it, nor may
        // tree, which contains it. That leaves other against B's root, written "other>".
        QTest::newRow("B inside A") << "tree"
                                    << "tree/inner" << QStringList{"other>"};
        QTest::newRow("A inside B") << "tree/inner"
                                    << "tree" << QStringList{">other"};
        // The relative paths match the direct case, but the absolute ones begin differently. The
        // engine has to see that link/inner and tree/inner are one directory.
        QTest::newRow("B inside A through a link") << "tree"
                                                   << "link/inner" << QStringList{"other>"};
        QTest::newRow("apart") << "tree/inner"
                               << "tree/other" << QStringList{">"};
    }

    void overlappingSources()
    {
        QFETCH(QString, rootA);
        QFETCH(QString, rootB);
        QFETCH(QStringList, pairs);
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"tree/inner/a=1000", "tree/inner/b=1000", "tree/inner/c=1000",
                                            "tree/other/a=1000", "tree/other/b=1000", "tree/other/c=1000"}));
        // The target is relative, so it is resolved from the link's own directory and leads to the
        // tree beside it.
        QCOMPARE(::symlink("tree", QFile::encodeName(dir.filePath("link")).constData()), 0);
        const QList<FolderNode> a = test::scanFolders(dir.filePath(rootA));
        const QList<FolderNode> b = test::scanFolders(dir.filePath(rootB));
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        const ComparisonResult result = kEngine.compare(a, b, false, 0, {}, nullptr);
        QStringList found = pairsOf(result.matches);
        // Holds for the two rows where both sides show the whole tree. Sorting the two halves
        // turns "other>inner" into "inner>other". The remaining rows have one possible
        // orientation, so their pairs are compared unchanged.
        if (rootA == QLatin1String("tree") && !rootB.contains(QLatin1Char('/'))) {
            // One folder seen from both sides: either orientation may be the one kept.
            for (QString &pair : found) {
                QStringList sides = pair.split(QLatin1Char('>'));
                sides.sort();
                pair = sides.join(QLatin1Char('>'));
            }
        }
        QCOMPARE(found, pairs);
        for (const FolderMatch &match : result.matches) {
            // Links are resolved first, since comparing the paths as scanned would not notice one
            // directory reached in two ways. The slash added below keeps a mere name prefix from
            // counting as containment.
            const QString realA = QDir(match.folderA.path).canonicalPath();
            const QString realB = QDir(match.folderB.path).canonicalPath();
            QVERIFY(realA != realB);
            QVERIFY(!realA.startsWith(realB + '/'));
            QVERIFY(!realB.startsWith(realA + '/'));
        }
    }

    // Sizes read from a session file may be near the largest value: sums
    // are held there instead of wrapping round to negative numbers.
    void byteTotalsSaturate()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        QList<FolderNode> a;
        QList<FolderNode> b;
        // small comes first in the input, so the expected order below can only come from sorting
        // by size.
        for (const char *rel : {"small", "huge1", "huge2"}) {
            for (QList<FolderNode> *side : {&a, &b}) {
                FolderNode folder = record(rel, {"x", "y"}, 2, QStringLiteral("print-") + rel);
                if (QByteArray(rel) != "small")
                    folder.totalByteSize = max - 10;
                side->append(folder);
            }
        }
        const ComparisonResult result = kEngine.findCrossVolumeMatches(a, b, 0, nullptr);
        QStringList order;
        for (const FolderMatch &match : result.matches)
            order << match.folderA.relativePathFromRoot;
        QCOMPARE(order, (QStringList{"huge1", "huge2", "small"}));
        QCOMPARE(result.summary.potentialReclaimableBytes, max);
    }

    void unlistableSubfolderNeverMatchesExactly()
    {
        Sources sources;
        // QTemporaryDir creates its directory for the owner alone. The scan runs under another
        // identity, which must be able to pass through it.
        QCOMPARE(::chmod(QFile::encodeName(sources.dir.path()).constData(), 0755), 0);
        QVERIFY(test::makeTree(sources.dir.filePath("a/data"), {"x=1000", "y=1000", "locked/c=1000", "locked/d=1000"}));
        // B's locked is an empty folder, so both sides show the same two files and the same
        // subfolder name. Only the failed listing in A tells the trees apart.
        QVERIFY(test::makeTree(sources.dir.filePath("b/data"), {"x=1000", "y=1000", "locked/"}));
        const QByteArray locked = QFile::encodeName(sources.dir.filePath("a/data/locked"));
        QCOMPARE(::chmod(locked.constData(), 0), 0);
        ComparisonResult result;
        const bool ran = test::runWithUnprivilegedFileAccess([&] {
            sources.a = test::scanFolders(sources.dir.filePath("a/data"));
            sources.b = test::scanFolders(sources.dir.filePath("b/data"));
            result = kEngine.compare(sources.a, sources.b, true, 0, {}, nullptr);
        });
        ::chmod(locked.constData(), 0755);
        if (!ran)
            QSKIP("cannot take an unprivileged file-system identity here");
        QCOMPARE(pairsOf(result.matches), QStringList{">"});
        // What could not be listed may hold more files, so the pair is not called exact even
        // though all visible files agree, and no bytes are counted as reclaimable.
        QCOMPARE(result.matches.first().category, MatchCategory::diverged);
        QCOMPARE(result.summary.exactDuplicatesCount, 0);
        QCOMPARE(result.summary.potentialReclaimableBytes, 0);
    }
};

// The tests need no window system, so only a core application is created. The moc include has to
// stay in this file because the class with Q_OBJECT is declared here.
QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
