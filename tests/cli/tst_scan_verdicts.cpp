// What the scan commands say about folders must be true of the whole
// folders, of each directory once, and the same in every run.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace qv;

namespace {

// The internal flag is added only when asked for, so with false the key is absent from the request
// and the command runs on its own default.
QJsonObject compareArguments(const QString &a, const QString &b, bool internal)
{
    QJsonObject arguments{{QStringLiteral("path_a"), a}, {QStringLiteral("path_b"), b}};
    if (internal)
        arguments.insert(QStringLiteral("include_intra_volume"), true);
    return arguments;
}

// "category a b common/onlyA/onlyB/modified similarity" of each match, with
// the folder paths relative to `root`.
QStringList describe(const QJsonObject &data, const QString &root)
{
    // Lines keep the order of the matches array, so a comparison with an expected list also checks
    // the order in which the command reports its matches.
    QStringList lines;
    for (const QJsonValue &value : data.value(QStringLiteral("matches")).toArray()) {
        const QJsonObject match = value.toObject();
        // Captures the current match by reference, so it may be used only inside this pass of the
        // loop. A missing key would give an empty path rather than an error.
        const auto rel = [&](const char *key) {
            return QDir(root).relativeFilePath(match.value(QLatin1String(key)).toString());
        };
        // The first arg call fills %1 to %3 together and each later call fills the lowest marker
        // left, so the calls must stay in marker order. The default number format drops trailing
        // zeros: a similarity of 1.0 ends the line as "1", and 0.998 as "0.998".
        lines << QStringLiteral("%1 %2 %3 %4/%5/%6/%7 %8")
                     .arg(match.value(QStringLiteral("category")).toString(), rel("folder_a_path"),
                          rel("folder_b_path"))
                     .arg(match.value(QStringLiteral("common_files")).toInt())
                     .arg(match.value(QStringLiteral("only_in_a_files")).toInt())
                     .arg(match.value(QStringLiteral("only_in_b_files")).toInt())
                     .arg(match.value(QStringLiteral("modified_files")).toInt())
                     .arg(match.value(QStringLiteral("similarity")).toDouble());
    }
    return lines;
}

// Each match as the sorted pair of the real folders it names; `real` maps
// a reported path to the folder it is on disk.
QStringList realPairs(const QJsonObject &data, const std::function<QString(QString)> &real)
{
    // Repeated pairs are kept, not merged. A command that reports the same two folders twice
    // therefore yields two equal entries, and the comparison with a one-entry list fails.
    QStringList pairs;
    for (const QJsonValue &value : data.value(QStringLiteral("matches")).toArray()) {
        QStringList pair{real(value.toObject().value(QStringLiteral("folder_a_path")).toString()),
                         real(value.toObject().value(QStringLiteral("folder_b_path")).toString())};
        // Sorting the two sides makes "x against y" and "y against x" the same text; which side a
        // folder was found on does not matter here.
        pair.sort();
        pairs << pair.join(QLatin1String(" | "));
    }
    pairs.sort();
    return pairs;
}

// The slash added before the prefix test keeps siblings apart: "/t/inner2" is not inside
// "/t/inner", while "/t/inner/a" is. The test is on text alone, so both paths must already be
// spelled the same way.
bool sameOrNested(const QString &x, const QString &y)
{
    return x == y || x.startsWith(y + QLatin1Char('/')) || y.startsWith(x + QLatin1Char('/'));
}

// Two duplicate folders inside one tree.
const QStringList kTwinTree{"inner/a=1000", "inner/b=1000", "inner/c=1000",
                            "other/a=1000", "other/b=1000", "other/c=1000"};

} // namespace

// Each slot whose name ends in _data fills the table for the slot of the same name without the
// suffix, and Qt Test runs that slot once for every row. The slots share no state; each builds its
// trees in a temporary folder of its own.
class TestScanVerdicts : public QObject {
    Q_OBJECT

private slots:
    void cutOffFoldersAreJudgedWhole_data();
    void cutOffFoldersAreJudgedWhole();
    void overlappingSourcesReportEachPairOnce_data();
    void overlappingSourcesReportEachPairOnce();
    void bindMountIsOneDirectory_data();
    void bindMountIsOneDirectory();
    void threeRunsGiveTheSameAnswer();
};

// Entries are "path=size". The expected similarity is common files divided by all distinct files
// of the pair, that is common + only A + only B + modified, shown to four digits.
void TestScanVerdicts::cutOffFoldersAreJudgedWhole_data()
{
    QTest::addColumn<QStringList>("entriesA");
    QTest::addColumn<QStringList>("entriesB");
    QTest::addColumn<QStringList>("matches");

    // All 600 files of A are in B, which has 300 more under extra: 600 / (600 + 300) = 0.6667. The
    // subfolder's files must count towards photos for this figure to come out.
    QTest::newRow("600 files against the same plus 300 in a subfolder")
        << test::numberedFiles("photos/p", 600)
        << (test::numberedFiles("photos/p", 600) + test::numberedFiles("photos/extra/x", 300))
        << QStringList{"sourceBIsSuperset A/photos B/photos 600/0/300/0 0.6667"};
    // Numbering starts at 0, so the list index equals the number in the file name. The two entries
    // keep their names and change their sizes, which counts as two modified files and not as files
    // missing on either side: 998 / 1000 = 0.998.
    QStringList changed = test::numberedFiles("flat/f", 1000);
    changed[10] = "flat/f0010=20";
    changed[700] = "flat/f0700=20";
    QTest::newRow("flat folders of 1000 files, two sizes differ")
        << test::numberedFiles("flat/f", 1000) << changed << QStringList{"diverged A/flat B/flat 998/0/0/2 0.998"};
    // Both samples follow one fixed rank of the names, so two copies share
    // their samples; samples drawn apart would share a quarter of the files
    // and this superset would fall below the threshold.
    QTest::newRow("flat folder of 1000 files and the same plus 10")
        << test::numberedFiles("flat/f", 1000)
        << (test::numberedFiles("flat/f", 1000) + test::numberedFiles("flat/g", 10))
        << QStringList{"sourceBIsSuperset A/flat B/flat 1000/0/10/0 0.9901"};
    // The last entry is g0499, and data/two sorts after data/one, so the first 500 files in name
    // order are alike. A verdict drawn from those alone would call data an exact duplicate; the
    // whole folder has 999 common files and one modified.
    QStringList later = test::numberedFiles("data/one/f", 500) + test::numberedFiles("data/two/g", 500);
    later.last() = "data/two/g0499=20";
    QTest::newRow("the difference lies past the first 500 files in name order")
        << (test::numberedFiles("data/one/f", 500) + test::numberedFiles("data/two/g", 500)) << later
        << QStringList{"exactDuplicate A/data/one B/data/one 500/0/0/0 1", "diverged A/data B/data 999/0/0/1 0.999"};
    // theme holds 500 shared files of its own and large subfolders of its
    // own on each side: alike on its first 500 files, not as a whole. It
    // must neither be reported nor cover its subfolder's real match.
    const QStringList theme = test::numberedFiles("theme/d", 500) + test::numberedFiles("theme/sub/s", 30, 2000);
    // For theme as a whole 530 files are common, 600 are only in A and 601 only in B, about 0.31.
    // Its subfolder sub has 30 common files and one extra in B, 30 / 31 = 0.9677, and must stand
    // as a match of its own.
    QTest::newRow("alike only on the first 500 files")
        << (theme + test::numberedFiles("theme/mine/m", 600))
        << (theme + test::numberedFiles("theme/yours/y", 600) + QStringList{"theme/sub/new=2000"})
        << QStringList{"sourceBIsSuperset A/theme/sub B/theme/sub 30/0/1/0 0.9677"};
}

void TestScanVerdicts::cutOffFoldersAreJudgedWhole()
{
    QFETCH(QStringList, entriesA);
    QFETCH(QStringList, entriesB);
    QFETCH(QStringList, matches);
    QTemporaryDir dir;
    QVERIFY(test::makeTree(dir.filePath("A"), entriesA));
    QVERIFY(test::makeTree(dir.filePath("B"), entriesB));
    const test::AgentRun run =
        test::agentRun(QStringLiteral("scan_compare"), compareArguments(dir.filePath("A"), dir.filePath("B"), false));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(describe(run.json, dir.path()), matches);
    const QJsonObject summary = run.json.value(QStringLiteral("summary")).toObject();
    // Counts the expected lines that hold the word, so the summary is tied to the same table row
    // as the matches. The cast is needed because QCOMPARE wants both sides to have one type.
    QCOMPARE(summary.value(QStringLiteral("exact_duplicates")).toInt(),
             int(matches.filter(QStringLiteral("exactDuplicate")).size()));
}

// Both names are taken below the same temporary folder. In every row the two sources share at
// least one directory, so the twins can be met by the comparison across sources and by the search
// inside a source.
void TestScanVerdicts::overlappingSourcesReportEachPairOnce_data()
{
    QTest::addColumn<QString>("rootA");
    QTest::addColumn<QString>("rootB");
    QTest::newRow("one folder twice") << "tree"
                                      << "tree";
    QTest::newRow("one folder and a link to it") << "tree"
                                                 << "link";
    QTest::newRow("B inside A") << "tree"
                                << "tree/inner";
    QTest::newRow("A inside B") << "tree/inner"
                                << "tree";
}

// Each stage meets the twins; the pair is reported and counted once.
void TestScanVerdicts::overlappingSourcesReportEachPairOnce()
{
    QFETCH(QString, rootA);
    QFETCH(QString, rootB);
    QTemporaryDir dir;
    QVERIFY(test::makeTree(dir.filePath("tree"), kTwinTree));
    // The link target is relative and is resolved from the folder that holds the link, so it leads
    // to the tree wherever the temporary folder lies.
    QCOMPARE(::symlink("tree", QFile::encodeName(dir.filePath("link")).constData()), 0);
    const test::AgentRun run = test::agentRun(QStringLiteral("scan_compare"),
                                              compareArguments(dir.filePath(rootA), dir.filePath(rootB), true));
    QCOMPARE(run.exitCode, 0);
    const QString tree = dir.filePath("tree");
    // Paths reported through the link are rewritten to the tree before pairing. Without this,
    // "link/other" and "tree/other" would look like two folders. The lambda takes its path by
    // value because replace changes it in place.
    const QStringList pairs =
        realPairs(run.json, [&](QString path) { return path.replace(dir.filePath("link"), tree); });
    QCOMPARE(pairs, QStringList{tree + "/inner | " + tree + "/other"});
    const QJsonObject summary = run.json.value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value(QStringLiteral("exact_duplicates")).toInt(), 1);
    // Each twin holds three files of 1000 bytes, and one of the two can go: 3000. Counting the
    // pair in two stages would give 6000.
    QCOMPARE(summary.value(QStringLiteral("reclaimable_bytes")).toInt(), 3000);
    // Which stage gets the credit is left open, since it may differ between the rows. The sum must
    // still be one.
    QCOMPARE(summary.value(QStringLiteral("cross_volume_matches")).toInt()
                 + summary.value(QStringLiteral("internal_a_matches")).toInt()
                 + summary.value(QStringLiteral("internal_b_matches")).toInt(),
             1);
    QCOMPARE(run.json.value(QStringLiteral("total_matches")).toInt(), 1);
}

// An empty "mounted" stands for the tree itself. The internal column has no effect on scan_single,
// which takes a single path.
void TestScanVerdicts::bindMountIsOneDirectory_data()
{
    QTest::addColumn<QString>("mounted"); // below the tree
    QTest::addColumn<QString>("target");  // below the temporary folder
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("internal");
    QTest::newRow("B is A") << ""
                            << "mnt"
                            << "scan_compare" << false;
    QTest::newRow("B is A, with the internal stages") << ""
                                                      << "mnt"
                                                      << "scan_compare" << true;
    QTest::newRow("B is a folder inside A") << "/inner"
                                            << "mnt"
                                            << "scan_compare" << false;
    QTest::newRow("B is a folder inside A, with the internal stages") << "/inner"
                                                                      << "mnt"
                                                                      << "scan_compare" << true;
    // Here the mount point lies inside the scanned tree, so one scan meets the folder inner under
    // two paths, tree/inner and tree/mnt.
    QTest::newRow("one folder twice inside one tree") << "/inner"
                                                      << "tree/mnt"
                                                      << "scan_single" << false;
}

// Source B is a bind mount, in a mount namespace of its own that ends with
// the command, so nothing outlives the test.
void TestScanVerdicts::bindMountIsOneDirectory()
{
    QFETCH(QString, mounted);
    QFETCH(QString, target);
    QFETCH(QString, command);
    QFETCH(bool, internal);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (::geteuid() != 0 || unshare.isEmpty())
        QSKIP("bind mounts need root and unshare");
    // A trial run of "true" shows whether a mount namespace can be made at all; being root is not
    // enough in some containers.
    if (test::runProcess(unshare, {"-m", "--propagation", "private", "true"}).exitCode != 0)
        QSKIP("cannot make a mount namespace here");
    QTemporaryDir dir;
    const QString tree = dir.filePath("tree");
    QVERIFY(test::makeTree(tree, kTwinTree));
    target = dir.filePath(target);
    // A mount point must exist before the mount. For tree/mnt this also puts an otherwise empty
    // folder into the scanned tree.
    QVERIFY(QDir().mkpath(target));
    // Paths travel as positional parameters, so none has to be quoted inside the script text. Exit
    // code 99 marks a refused mount, and the command's own status is saved before umount, which
    // would otherwise replace it.
    const QString script = QStringLiteral("mount --bind \"$1\" \"$2\" || exit 99\n"
                                          "\"$3\" agent run \"$5\" --json \"$4\"\n"
                                          "status=$?\n"
                                          "umount \"$2\"\n"
                                          "exit $status\n");
    const QJsonObject object = command == QLatin1String("scan_single") ? QJsonObject{{QStringLiteral("path"), tree}}
                                                                       : compareArguments(tree, target, internal);
    const QByteArray arguments = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The "sh" after the script fills $0; the values after it become $1 source, $2 mount point, $3
    // program, $4 JSON arguments and $5 command, so their order must follow the script. Private
    // propagation keeps the mount out of the surrounding namespace.
    const test::ProcessResult result =
        test::runProcess(unshare, {"-m", "--propagation", "private", "sh", "-c", script, "sh", tree + mounted, target,
                                   test::cliPath(), QString::fromUtf8(arguments), command});
    if (result.exitCode == 99)
        QSKIP("mounting is not allowed here");
    QCOMPARE(result.exitCode, 0);
    const QJsonObject data = test::cliJsonLine(result);
    // A path below the mount point is turned back into the path of the folder mounted there, for
    // example tree/mnt to tree/inner. A folder matched with itself then shows up as a pair of
    // equal paths.
    const QStringList pairs = realPairs(
        data, [&](QString path) { return path.startsWith(target) ? tree + mounted + path.mid(target.size()) : path; });
    // Checked before the full comparison so that a failure names the very pair in which a
    // directory was set against itself or its own parent.
    for (const QString &pair : pairs) {
        const QStringList sides = pair.split(QLatin1String(" | "));
        QVERIFY2(!sameOrNested(sides.at(0), sides.at(1)), qPrintable(pair));
    }
    QCOMPARE(pairs, QStringList{tree + "/inner | " + tree + "/other"});
    QCOMPARE(data.value(QStringLiteral("summary")).toObject().value(QStringLiteral("reclaimable_bytes")).toInt(), 3000);
}

// Two folders of B are equally good partners of each folder of A, found
// only through shared file names; and flat folders too large to compare
// whole on a first look. Separate processes hash differently, so any choice
// left to hash order shows here.
void TestScanVerdicts::threeRunsGiveTheSameAnswer()
{
    QTemporaryDir dir;
    QStringList entriesA;
    QStringList entriesB;
    // For each i, folder x shares a to d with both yp and yq, and every one of the three has one
    // file the others lack. Both partners thus score the same, 4 common of 6 distinct files, and
    // the choice between them needs a fixed rule.
    for (int i = 0; i < 6; ++i) {
        for (const char *file : {"a", "b", "c", "d", "e"})
            entriesA << QStringLiteral("x%1/t%1%2=1000").arg(i).arg(QLatin1String(file));
        for (const char *file : {"a", "b", "c", "d", "f"})
            entriesB << QStringLiteral("y%1p/t%1%2=1000").arg(i).arg(QLatin1String(file));
        for (const char *file : {"a", "b", "c", "d", "g"})
            entriesB << QStringLiteral("y%1q/t%1%2=1000").arg(i).arg(QLatin1String(file));
    }
    entriesA << test::numberedFiles("flat/f", 1200);
    QStringList changed = test::numberedFiles("flat/f", 1200);
    // Steps of 97 change 13 files, numbers 0 to 1164. The number is padded to four digits so the
    // new entry has the same name as the one it replaces and differs in size alone.
    for (int i = 0; i < 1200; i += 97)
        changed[i] = QStringLiteral("flat/f%1=11").arg(i, 4, 10, QLatin1Char('0'));
    entriesB << changed;
    QVERIFY(test::makeTree(dir.filePath("A"), entriesA));
    QVERIFY(test::makeTree(dir.filePath("B"), entriesB));
    const QJsonObject arguments = compareArguments(dir.filePath("A"), dir.filePath("B"), true);
    QList<QJsonArray> runs;
    for (int run = 0; run < 3; ++run) {
        const test::AgentRun result = test::agentRun(QStringLiteral("scan_compare"), arguments);
        QCOMPARE(result.exitCode, 0);
        QJsonArray matches;
        for (const QJsonValue &value : result.json.value(QStringLiteral("matches")).toArray()) {
            QJsonObject match = value.toObject();
            // The id is taken out because it may differ from run to run, and leaving it in would
            // spoil the comparison below. Its length is checked on the way: 32 hexadecimal digits
            // and four dashes.
            QVERIFY(match.take(QStringLiteral("id")).toString().size() == 36);
            matches.append(match);
        }
        // A fixed count keeps three runs that agree on an empty or shortened answer from passing.
        QCOMPARE(matches.size(), 13);
        runs << matches;
    }
    // The arrays are compared whole, so order, partners, counts and similarity must all agree with
    // the first run.
    QCOMPARE(runs.at(1), runs.at(0));
    QCOMPARE(runs.at(2), runs.at(0));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included here because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestScanVerdicts)
#include "tst_scan_verdicts.moc"
