/*
 * Runs the scan_compare and scan_single commands end to end on small folder trees and checks exit
 * codes, JSON output and progress messages. The fixtures describe files as "path=size", and the
 * JSON builders turn hand-counted totals into the expected answer. Output passes through a filter
 * that drops ids and the duration, since these differ between runs, before it is compared as a
 * whole. The main backup pair is built once and then only read; tests that need other contents or
 * permissions make their own temporary folder. Further tests cover path failures, unreadable
 * folders, paging and the same commands called through MCP.
 */
#include "support/TestSupport.h"

#include "engine/platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace qv;

namespace {

// Compact text serves two purposes: it is passed as the --json argument on the command line, and
// it is compared with the text content of MCP replies.
QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

/// A pair of backups: Photos copied whole as Pictures, Docs out of date in A,
/// Music changed on both sides, and noise files that must not count.
const QStringList backupA{
    QStringLiteral("Photos/2023/img1.jpg=4000"),
    QStringLiteral("Photos/2023/img2.jpg=5000"),
    QStringLiteral("Photos/2024/img3.jpg=6000"),
    QStringLiteral("Docs/report.txt=2000"),
    QStringLiteral("Docs/notes.txt=1500"),
    QStringLiteral("Docs/plan.txt=1200"),
    QStringLiteral("Music/s1.mp3=3000"),
    QStringLiteral("Music/s2.mp3=3100"),
    QStringLiteral("Music/s3.mp3=3200"),
    QStringLiteral("Music/s4.mp3=3300"),
    QStringLiteral("Music/s5.mp3=3400"),
    QStringLiteral("Music/s6.mp3=3500"),
    QStringLiteral(".DS_Store=10"),
    QStringLiteral("Thumbs.db=20"),
};
// Against A, Docs gains budget.txt. Music shares s1, s2, s4 and s5, has s3 in another size (3250
// instead of 3200), lacks s6 and adds s7. Without desktop.ini and ._s1.mp3, 13 files with 40450
// bytes remain. Changing an entry means recounting the numbers in crossMatches and compareData.
const QStringList backupB{
    QStringLiteral("Pictures/2023/img1.jpg=4000"), QStringLiteral("Pictures/2023/img2.jpg=5000"),
    QStringLiteral("Pictures/2024/img3.jpg=6000"), QStringLiteral("Docs/report.txt=2000"),
    QStringLiteral("Docs/notes.txt=1500"),         QStringLiteral("Docs/plan.txt=1200"),
    QStringLiteral("Docs/budget.txt=1800"),        QStringLiteral("Music/s1.mp3=3000"),
    QStringLiteral("Music/s2.mp3=3100"),           QStringLiteral("Music/s3.mp3=3250"),
    QStringLiteral("Music/s4.mp3=3300"),           QStringLiteral("Music/s5.mp3=3400"),
    QStringLiteral("Music/s7.mp3=2900"),           QStringLiteral("desktop.ini=30"),
    QStringLiteral("Music/._s1.mp3=40"),
};
// Same files and sizes as Photos in backupA under another name and one level deeper. Appended to
// backupA it gives that tree a duplicate of its own, adding 3 files and 15000 bytes.
const QStringList archiveCopy{
    QStringLiteral("Archive/Photos-old/2023/img1.jpg=4000"),
    QStringLiteral("Archive/Photos-old/2023/img2.jpg=5000"),
    QStringLiteral("Archive/Photos-old/2024/img3.jpg=6000"),
};

// Leaves out the id, because stable() removes it from the real output. The arguments from common
// onwards follow one fixed order: shared files, their bytes, files only in A, files only in B,
// modified files. They are plain numbers, so the compiler does not notice a swap.
QJsonObject matchJson(const QString &category, double similarity, const QString &a, int aFiles, qint64 aBytes,
                      const QString &b, int bFiles, qint64 bBytes, int common, qint64 commonBytes, int onlyA, int onlyB,
                      int modified, const QString &scope = QStringLiteral("crossVolume"))
{
    return QJsonObject{
        {QStringLiteral("category"), category},        {QStringLiteral("scope"), scope},
        {QStringLiteral("similarity"), similarity},    {QStringLiteral("folder_a_path"), a},
        {QStringLiteral("folder_a_files"), aFiles},    {QStringLiteral("folder_a_bytes"), aBytes},
        {QStringLiteral("folder_b_path"), b},          {QStringLiteral("folder_b_files"), bFiles},
        {QStringLiteral("folder_b_bytes"), bBytes},    {QStringLiteral("common_files"), common},
        {QStringLiteral("common_bytes"), commonBytes}, {QStringLiteral("only_in_a_files"), onlyA},
        {QStringLiteral("only_in_b_files"), onlyB},    {QStringLiteral("modified_files"), modified},
    };
}

// The count of source A supersets is fixed at 0, as no fixture here has a folder in A that
// contains more than its partner in B. The duration is left out to agree with stable().
QJsonObject summaryJson(int foldersA, int foldersB, int filesA, int filesB, qint64 bytesA, qint64 bytesB, int exact,
                        int supersetsB, int diverged, qint64 reclaimable, int cross, int internalA, int internalB)
{
    return QJsonObject{
        {QStringLiteral("folders_scanned_a"), foldersA},    {QStringLiteral("folders_scanned_b"), foldersB},
        {QStringLiteral("files_scanned_a"), filesA},        {QStringLiteral("files_scanned_b"), filesB},
        {QStringLiteral("bytes_scanned_a"), bytesA},        {QStringLiteral("bytes_scanned_b"), bytesB},
        {QStringLiteral("exact_duplicates"), exact},        {QStringLiteral("source_b_supersets"), supersetsB},
        {QStringLiteral("source_a_supersets"), 0},          {QStringLiteral("diverged"), diverged},
        {QStringLiteral("reclaimable_bytes"), reclaimable}, {QStringLiteral("cross_volume_matches"), cross},
        {QStringLiteral("internal_a_matches"), internalA},  {QStringLiteral("internal_b_matches"), internalB},
    };
}

/// The data without what changes from run to run: match ids and the duration
/// (which must still be a number).
QJsonObject stable(QJsonObject data)
{
    // toObject() returns a copy, so the reduced summary has to be inserted back into data.
    QJsonObject summary = data.value(QStringLiteral("summary")).toObject();
    // take() removes the member and returns it in one step. An absent or non-numeric duration
    // yields an empty object, which then fails the caller's comparison instead of passing
    // unnoticed.
    if (!summary.take(QStringLiteral("duration_seconds")).isDouble())
        return {};
    data.insert(QStringLiteral("summary"), summary);
    QJsonArray matches;
    for (const QJsonValue &value : data.value(QStringLiteral("matches")).toArray()) {
        QJsonObject match = value.toObject();
        // 36 characters is the length of a UUID written with hyphens and without braces. One id of
        // another length empties the whole result, so the ids are checked for form even though
        // their values are dropped.
        if (match.take(QStringLiteral("id")).toString().size() != 36)
            return {};
        matches.append(match);
    }
    data.insert(QStringLiteral("matches"), matches);
    return data;
}

/// The three cross-volume matches of the backup pair below roots a and b.
QJsonArray crossMatches(const QString &a, const QString &b)
{
    // Similarity is shared files divided by distinct files on both sides. Docs has 3 shared of 4,
    // so 0.75. Music has s1 to s7, 7 names with 4 shared, so 4/7 = 0.5714. Its 12800 common bytes
    // are 3000 + 3100 + 3300 + 3400. The array order is part of the expectation.
    return QJsonArray{
        matchJson(QStringLiteral("exactDuplicate"), 1, a + QStringLiteral("/Photos"), 3, 15000,
                  b + QStringLiteral("/Pictures"), 3, 15000, 3, 15000, 0, 0, 0),
        matchJson(QStringLiteral("sourceBIsSuperset"), 0.75, a + QStringLiteral("/Docs"), 3, 4700,
                  b + QStringLiteral("/Docs"), 4, 6500, 3, 4700, 0, 1, 0),
        matchJson(QStringLiteral("diverged"), 0.5714, a + QStringLiteral("/Music"), 6, 19500,
                  b + QStringLiteral("/Music"), 6, 18950, 4, 12800, 1, 1, 1),
    };
}

// Both roots must be given in absolute, clean form, as the output shows them. The 6 folders on
// each side include the root itself and the two year folders. Reclaimable bytes are 15000 for
// Photos plus 4700 for Docs, both fully present in B; the diverged Music folder adds nothing.
// Parallel scanning is expected exactly when the volumes differ.
QJsonObject compareData(const QString &a, const QString &b, bool sameVolume)
{
    return QJsonObject{
        {QStringLiteral("mode"), QStringLiteral("dualVolume")},
        {QStringLiteral("path_a"), a},
        {QStringLiteral("path_b"), b},
        {QStringLiteral("same_physical_volume"), sameVolume},
        {QStringLiteral("used_parallel_scan"), !sameVolume},
        {QStringLiteral("summary"), summaryJson(6, 6, 12, 13, 39200, 40450, 1, 1, 1, 19700, 3, 0, 0)},
        {QStringLiteral("matches"), crossMatches(a, b)},
        {QStringLiteral("total_matches"), 3},
        {QStringLiteral("returned_matches"), 3},
        {QStringLiteral("next_cursor"), QJsonValue::Null},
    };
}

/// Each match as its sorted pair of folder paths: which folder of an
/// internal pair is A depends on the scan's hash order.
QStringList pathPairs(const QJsonObject &data)
{
    // Only the two paths within a pair are sorted. The pairs keep the order of the output, which
    // the paging test depends on.
    QStringList pairs;
    for (const QJsonValue &value : data.value(QStringLiteral("matches")).toArray()) {
        QStringList pair{value.toObject().value(QStringLiteral("folder_a_path")).toString(),
                         value.toObject().value(QStringLiteral("folder_b_path")).toString()};
        pair.sort();
        pairs.append(pair.join(QLatin1String(" | ")));
    }
    return pairs;
}

} // namespace

// Qt Test calls initTestCase first and runs no test if it fails. The _data functions run after it,
// right before their test, so their rows may use the member paths. The shared trees must stay
// unchanged, because several tests compare against their exact totals.
class TestScanCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void compareReturnsTheWholeAnalysis();
    void compareScansDistinctVolumesInParallel();
    void compareAcceptsOneFolderTwice();
    void compareWithInternalDuplicates_data();
    void compareWithInternalDuplicates();
    void singleReturnsTheWholeAnalysis();
    void singleMakesPathsAbsolute_data();
    void singleMakesPathsAbsolute();
    void pathFailures_data();
    void nulBeforeDotDotNamesNothing_data();
    void nulBeforeDotDotNamesNothing();
    void pathFailures();
    void unreadableRoots_data();
    void unreadableRoots();
    void pagesThroughAllMatches();
    void scansThroughMcp();
    void undecodableWorkingFolder();

private:
    // Holds the shared trees and deletes them when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_a;
    QString m_b;
    // An ordinary file, used where a command expects a directory.
    QString m_file;
};

void TestScanCommands::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_a = m_dir.filePath(QStringLiteral("BackupA"));
    m_b = m_dir.filePath(QStringLiteral("BackupB"));
    // The file lies beside the two backups and not inside them, so it does not enter their file
    // counts.
    m_file = m_dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(test::makeTree(m_a, backupA));
    QVERIFY(test::makeTree(m_b, backupB));
    QVERIFY(test::writeFile(m_file, 10));
}

// Covers the sequential case: both trees lie in the same temporary folder and therefore on one
// volume. The last argument is the working folder against which the relative paths are resolved.
void TestScanCommands::compareReturnsTheWholeAnalysis()
{
    // Relative and unclean spellings come back absolute and clean; the
    // --dry-run and --yes flags change nothing here.
    const test::AgentRun run = test::agentRun(QStringLiteral("scan_compare"),
                                              {{QStringLiteral("path_a"), QStringLiteral("BackupB/../BackupA")},
                                               {QStringLiteral("path_b"), QStringLiteral(".//BackupB/")}},
                                              {QStringLiteral("--dry-run"), QStringLiteral("--yes")}, m_dir.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(stable(run.json), compareData(m_a, m_b, true));
    QCOMPARE(run.err, QByteArray("Scanning A then B sequentially (same physical volume)\n"));
}

// Needs a second real file system, for which the memory-backed /dev/shm serves. Apart from the
// volume and parallel flags, the result has to equal that of the sequential scan.
void TestScanCommands::compareScansDistinctVolumesInParallel()
{
    const QString shm = QStringLiteral("/dev/shm");
    // The temporary folder may itself lie on the same volume as /dev/shm. The scan would then run
    // sequentially and the expectations below would not hold, so the test is skipped.
    if (!QFileInfo(shm).isWritable() || platform::isSameVolume(shm, m_dir.path()))
        QSKIP("no second volume to scan here");
    // QTemporaryDir replaces the XXXXXX with random characters, which keeps parallel test runs
    // apart.
    QTemporaryDir other(shm + QStringLiteral("/qv-scan-XXXXXX"));
    QVERIFY(other.isValid());
    const QString b = other.filePath(QStringLiteral("BackupB"));
    QVERIFY(test::makeTree(b, backupB));

    const test::AgentRun run = test::agentRun(QStringLiteral("scan_compare"),
                                              {{QStringLiteral("path_a"), m_a}, {QStringLiteral("path_b"), b}});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(stable(run.json), compareData(m_a, b, false));
    QCOMPARE(run.err, QByteArray("Scanning A and B in parallel (distinct volumes)\n"));
}

void TestScanCommands::compareAcceptsOneFolderTwice()
{
    // The second spelling ends in "/." and is cleaned to the same path as the first. Naming one
    // folder twice is no error: it is treated as two sources on one volume, and its 12 files are
    // counted once for each side.
    const test::AgentRun run =
        test::agentRun(QStringLiteral("scan_compare"),
                       {{QStringLiteral("path_a"), m_a}, {QStringLiteral("path_b"), m_a + QStringLiteral("/.")}});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json.value(QStringLiteral("path_b")), QJsonValue(m_a));
    QCOMPARE(run.json.value(QStringLiteral("same_physical_volume")), QJsonValue(true));
    QCOMPARE(run.json.value(QStringLiteral("used_parallel_scan")), QJsonValue(false));
    const QJsonObject summary = run.json.value(QStringLiteral("summary")).toObject();
    QCOMPARE(summary.value(QStringLiteral("files_scanned_a")), QJsonValue(12));
    QCOMPARE(summary.value(QStringLiteral("files_scanned_b")), QJsonValue(12));
}

void TestScanCommands::compareWithInternalDuplicates_data()
{
    QTest::addColumn<bool>("include");
    QTest::newRow("cross-volume only") << false;
    QTest::newRow("also inside A and B") << true;
}

// Shows that duplicates inside one source are reported only on request, and that asking for them
// leaves the cross-volume matches as they are.
void TestScanCommands::compareWithInternalDuplicates()
{
    QFETCH(bool, include);
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A"));
    const QString b = dir.filePath(QStringLiteral("B"));
    // A now holds the photos twice, in Photos and in Archive/Photos-old, while B still holds them
    // once.
    QVERIFY(test::makeTree(a, backupA + archiveCopy));
    QVERIFY(test::makeTree(b, backupB));

    QJsonObject arguments{{QStringLiteral("path_a"), a}, {QStringLiteral("path_b"), b}};
    // Without the flag the argument is left out altogether rather than sent as false, so the first
    // row also checks the default.
    if (include)
        arguments.insert(QStringLiteral("include_intra_volume"), true);
    const test::AgentRun run = test::agentRun(QStringLiteral("scan_compare"), arguments);
    QCOMPARE(run.exitCode, 0);

    QStringList scopes;
    for (const QJsonValue &match : run.json.value(QStringLiteral("matches")).toArray())
        scopes.append(match.toObject().value(QStringLiteral("scope")).toString());
    // Sorting removes the dependence on match order. "crossVolume" sorts before "internalA", which
    // is why the internal entry is appended last to the expected list.
    scopes.sort();
    const QJsonObject summary = run.json.value(QStringLiteral("summary")).toObject();
    // The archived copy of Photos also matches Pictures across the volumes.
    QStringList expected(4, QStringLiteral("crossVolume"));
    if (include)
        expected.append(QStringLiteral("internalA"));
    QCOMPARE(scopes, expected);
    QCOMPARE(summary.value(QStringLiteral("cross_volume_matches")), QJsonValue(4));
    QCOMPARE(summary.value(QStringLiteral("internal_a_matches")), QJsonValue(include ? 1 : 0));
    QCOMPARE(summary.value(QStringLiteral("internal_b_matches")), QJsonValue(0));
    // Both photo folders in A equal Pictures in B, which makes 2 exact duplicates. The pair inside
    // A makes it 3. Docs and Music match too, but not exactly.
    QCOMPARE(summary.value(QStringLiteral("exact_duplicates")), QJsonValue(include ? 3 : 2));
}

// Scans one tree holding a folder and its renamed copy. The equal 2023 and 2024 folders inside the
// two copies must not show up as matches of their own, so a single match is expected.
void TestScanCommands::singleReturnsTheWholeAnalysis()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Volume"));
    QVERIFY(test::makeTree(root, backupA + archiveCopy));

    const test::AgentRun run = test::agentRun(QStringLiteral("scan_single"), {{QStringLiteral("path"), root}});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QStringLiteral("Scanning %1\n").arg(root).toUtf8());
    QJsonObject data = stable(run.json);
    QCOMPARE(pathPairs(data),
             QStringList{root + QStringLiteral("/Archive/Photos-old | ") + root + QStringLiteral("/Photos")});
    // Which copy is folder A can vary, so the paths were checked as a sorted pair above and are
    // removed here. The other members are the same for both copies, so they can be compared
    // exactly. The pair has the scope internalA, since a single scan fills side A.
    QJsonObject match = data.value(QStringLiteral("matches")).toArray().at(0).toObject();
    match.remove(QStringLiteral("folder_a_path"));
    match.remove(QStringLiteral("folder_b_path"));
    QJsonObject expectedMatch = matchJson(QStringLiteral("exactDuplicate"), 1, {}, 3, 15000, {}, 3, 15000, 3, 15000, 0,
                                          0, 0, QStringLiteral("internalA"));
    expectedMatch.remove(QStringLiteral("folder_a_path"));
    expectedMatch.remove(QStringLiteral("folder_b_path"));
    QCOMPARE(match, expectedMatch);

    // The matches are verified by now; what is left is the envelope around them. Its totals are
    // those of backupA plus the archive: 12 + 3 = 15 files and 39200 + 15000 = 54200 bytes. Only
    // one copy's 15000 bytes count as reclaimable.
    data.remove(QStringLiteral("matches"));
    // Source B's totals stay 0: the one volume is side A.
    const QJsonObject expected{
        {QStringLiteral("mode"), QStringLiteral("singleVolume")},
        {QStringLiteral("path"), root},
        {QStringLiteral("summary"), summaryJson(10, 0, 15, 0, 54200, 0, 1, 0, 0, 15000, 0, 1, 0)},
        {QStringLiteral("total_matches"), 1},
        {QStringLiteral("returned_matches"), 1},
        {QStringLiteral("next_cursor"), QJsonValue::Null},
    };
    QCOMPARE(data, expected);
}

// The expected paths are relative to the shared temporary folder, while the command runs inside
// BackupA. "Docs/../Music//" therefore ends up as BackupA/Music, without the detour and the
// trailing slashes.
void TestScanCommands::singleMakesPathsAbsolute_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty is the current folder") << QString() << QStringLiteral("BackupA");
    QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("BackupA");
    QTest::newRow("relative with dot-dot") << QStringLiteral("Docs/../Music//") << QStringLiteral("BackupA/Music");
}

void TestScanCommands::singleMakesPathsAbsolute()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // Projecting on path reduces the output to a single member, so the test can compare the whole
    // object without describing the scan result.
    const test::AgentRun run = test::agentRun(QStringLiteral("scan_single"), {{QStringLiteral("path"), path}},
                                              {QStringLiteral("--fields"), QStringLiteral("path")}, m_a);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json, (QJsonObject{{QStringLiteral("path"), m_dir.filePath(expected)}}));
}

// Each row gives the command, its JSON arguments, extra flags, the exit code and the full error
// envelope. Exit code 4 goes with a path that is not a directory, and 2 with arguments or flags
// that are refused before any path is looked at.
void TestScanCommands::pathFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QJsonObject>("envelope");

    const QString missing = m_dir.filePath(QStringLiteral("missing"));
    const QString singleHint = QStringLiteral("Provide an existing directory path in 'path'.");
    const QString pageHint = QStringLiteral("Use positive --limit and non-negative integer --cursor.");
    const auto args = [](const QJsonObject &object) { return jsonText(object); };

    QTest::newRow("single: missing folder")
        << QStringLiteral("scan_single") << args({{QStringLiteral("path"), missing}}) << QStringList() << 4
        << test::errorEnvelope(QStringLiteral("PATH_NOT_FOUND"), QStringLiteral("Directory not found: ") + missing,
                               singleHint);
    // The path exists but is a file, and it gets the same error as a folder that does not exist.
    QTest::newRow("single: a file") << QStringLiteral("scan_single") << args({{QStringLiteral("path"), m_file}})
                                    << QStringList() << 4
                                    << test::errorEnvelope(QStringLiteral("PATH_NOT_FOUND"),
                                                           QStringLiteral("Directory not found: ") + m_file,
                                                           singleHint);
    // Both the cursor and the path are wrong here. Paging has to be checked first, so the answer
    // is the pagination error with exit code 2 and the folder is not mentioned.
    QTest::newRow("single: paging before the path")
        << QStringLiteral("scan_single") << args({{QStringLiteral("path"), missing}})
        << QStringList{QStringLiteral("--cursor"), QStringLiteral("-1")} << 2
        << test::errorEnvelope(QStringLiteral("INVALID_PAGINATION"),
                               QStringLiteral("Invalid cursor '-1': expected a non-negative integer offset."),
                               pageHint);
    // The two names differ ("missing" and "missingB"), so the message shows which source was
    // reported. Only the first failure appears.
    QTest::newRow("compare: both missing reports A")
        << QStringLiteral("scan_compare")
        << args({{QStringLiteral("path_a"), missing}, {QStringLiteral("path_b"), missing + QStringLiteral("B")}})
        << QStringList() << 4
        << test::errorEnvelope(QStringLiteral("PATH_NOT_FOUND"),
                               QStringLiteral("Source A directory not found: ") + missing,
                               QStringLiteral("Verify 'path_a' exists and is a directory."));
    QTest::newRow("compare: B a file") << QStringLiteral("scan_compare")
                                       << args({{QStringLiteral("path_a"), m_a}, {QStringLiteral("path_b"), m_file}})
                                       << QStringList() << 4
                                       << test::errorEnvelope(
                                              QStringLiteral("PATH_NOT_FOUND"),
                                              QStringLiteral("Source B directory not found: ") + m_file,
                                              QStringLiteral("Verify 'path_b' exists and is a directory."));
    QTest::newRow("compare: paging before the paths")
        << QStringLiteral("scan_compare")
        << args({{QStringLiteral("path_a"), missing}, {QStringLiteral("path_b"), missing}})
        << QStringList{QStringLiteral("--cursor"), QStringLiteral("7x")} << 2
        << test::errorEnvelope(QStringLiteral("INVALID_PAGINATION"),
                               QStringLiteral("Invalid cursor '7x': expected a non-negative integer offset."),
                               pageHint);
    // The system would see only the existing folder before the NUL.
    const QString nul(QChar(0));
    QTest::newRow("single: NUL after a folder")
        << QStringLiteral("scan_single") << args({{QStringLiteral("path"), m_a + nul}}) << QStringList() << 4
        << test::errorEnvelope(QStringLiteral("PATH_NOT_FOUND"), QStringLiteral("Directory not found: ") + m_a + nul,
                               singleHint);
    // Opening this path by its C string would reach the existing BackupA folder. The message has
    // to repeat the full path, including the part after the NUL.
    QTest::newRow("single: NUL inside the path")
        << QStringLiteral("scan_single") << args({{QStringLiteral("path"), m_a + nul + QStringLiteral("/Docs")}})
        << QStringList() << 4
        << test::errorEnvelope(QStringLiteral("PATH_NOT_FOUND"),
                               QStringLiteral("Directory not found: ") + m_a + nul + QStringLiteral("/Docs"),
                               singleHint);
    QTest::newRow("compare: NUL in A") << QStringLiteral("scan_compare")
                                       << args({{QStringLiteral("path_a"), m_a + nul}, {QStringLiteral("path_b"), m_b}})
                                       << QStringList() << 4
                                       << test::errorEnvelope(
                                              QStringLiteral("PATH_NOT_FOUND"),
                                              QStringLiteral("Source A directory not found: ") + m_a + nul,
                                              QStringLiteral("Verify 'path_a' exists and is a directory."));
    QTest::newRow("compare: NUL in B") << QStringLiteral("scan_compare")
                                       << args({{QStringLiteral("path_a"), m_a}, {QStringLiteral("path_b"), m_b + nul}})
                                       << QStringList() << 4
                                       << test::errorEnvelope(
                                              QStringLiteral("PATH_NOT_FOUND"),
                                              QStringLiteral("Source B directory not found: ") + m_b + nul,
                                              QStringLiteral("Verify 'path_b' exists and is a directory."));
    // The --dry-run flag is accepted by the scan commands, but an argument named dry_run is not
    // part of the schema and is refused, although the path itself is valid.
    QTest::newRow("single: dry_run argument")
        << QStringLiteral("scan_single") << args({{QStringLiteral("path"), m_a}, {QStringLiteral("dry_run"), true}})
        << QStringList() << 2
        << test::errorEnvelope(
               QStringLiteral("INVALID_ARGUMENTS"), QStringLiteral("Unknown argument 'dry_run'."),
               QStringLiteral("Run 'quorvel-cli agent schema scan_single' to inspect required arguments."));
}

// The argument column names the one path that receives the bad value; for compare, the other
// source stays valid, so the message must name the right side.
void TestScanCommands::nulBeforeDotDotNamesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("hint");
    QTest::newRow("single") << "scan_single"
                            << "path"
                            << "Directory not found: "
                            << "Provide an existing directory path in 'path'.";
    QTest::newRow("compare, A") << "scan_compare"
                                << "path_a"
                                << "Source A directory not found: "
                                << "Verify 'path_a' exists and is a directory.";
    QTest::newRow("compare, B") << "scan_compare"
                                << "path_b"
                                << "Source B directory not found: "
                                << "Verify 'path_b' exists and is a directory.";
}

void TestScanCommands::nulBeforeDotDotNamesNothing()
{
    // Cleaned first, "t/A<NUL>/../B" would be t/B, an existing folder.
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(QString, message);
    QFETCH(QString, hint);
    QTemporaryDir dir;
    // A, B and C all exist, so a path resolved too early would lead to a successful scan and not
    // to an error that could be mistaken for the expected one.
    QVERIFY(test::makeTree(dir.path(), {"t/A/a.txt=2000", "t/B/a.txt=2000", "t/C/a.txt=2000"}));
    const QString bad = QStringLiteral("t/A") + QChar(0) + QStringLiteral("/../B");
    QJsonObject arguments{{QStringLiteral("path"), bad}};
    if (command == QLatin1String("scan_compare")) {
        // The object for scan_single is replaced, as compare takes two paths. Both first point to
        // the existing t/C, then insert() overwrites the one under test.
        arguments = {{QStringLiteral("path_a"), QStringLiteral("t/C")},
                     {QStringLiteral("path_b"), QStringLiteral("t/C")}};
        arguments.insert(argument, bad);
    }
    const test::AgentRun run = test::agentRun(command, arguments, {}, dir.path());
    QCOMPARE(run.exitCode, 4);
    // The relative path is expected behind the canonical form of the working folder, with the NUL
    // and the "/../B" kept as typed. The canonical form matters where the temporary folder is
    // reached through a symbolic link.
    QCOMPARE(run.json,
             test::errorEnvelope(QStringLiteral("PATH_NOT_FOUND"),
                                 message + platform::canonicalPath(dir.path()) + QLatin1Char('/') + bad, hint));
}

// Runs the rows of pathFailures_data through the command line. The empty error stream shows that
// the "Scanning ..." progress line is not printed when a request is refused.
void TestScanCommands::pathFailures()
{
    QFETCH(QString, command);
    QFETCH(QString, arguments);
    QFETCH(QStringList, flags);
    QFETCH(int, exitCode);
    QFETCH(QJsonObject, envelope);
    const test::ProcessResult result = test::runCli(
        QStringList{QStringLiteral("agent"), QStringLiteral("run"), command, QStringLiteral("--json"), arguments}
        + flags);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(test::cliJsonLine(result), envelope);
    QCOMPARE(result.err, QByteArray());
}

// The %1 in each message is filled in by the test, because the temporary folder is not known until
// the row runs. The two compare rows lock one source each, and the readable one must not rescue
// the scan.
void TestScanCommands::unreadableRoots_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QString>("message");
    QTest::newRow("single") << QStringLiteral("scan_single") << QStringLiteral("A")
                            << QStringLiteral("Directory cannot be read: %1");
    QTest::newRow("compare, A") << QStringLiteral("scan_compare") << QStringLiteral("A")
                                << QStringLiteral("Source A directory cannot be read: %1");
    QTest::newRow("compare, B") << QStringLiteral("scan_compare") << QStringLiteral("B")
                                << QStringLiteral("Source B directory cannot be read: %1");
}

void TestScanCommands::unreadableRoots()
{
    QFETCH(QString, command);
    QFETCH(QString, locked);
    QFETCH(QString, message);
    // The superuser can read folders regardless of their permission bits, so the lock would have
    // no effect. When running as root the test therefore depends on setpriv to start the command
    // as another user, and skips if it is not installed.
    if (::geteuid() == 0 && !QFileInfo::exists(QStringLiteral("/usr/bin/setpriv")))
        QSKIP("cannot run quorvel-cli as an unprivileged user here");
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("A"));
    const QString b = dir.filePath(QStringLiteral("B"));
    QVERIFY(test::makeTree(a, {QStringLiteral("x/one.bin=2000"), QStringLiteral("x/two.bin=2000")}));
    QVERIFY(test::makeTree(b, {QStringLiteral("x/one.bin=2000"), QStringLiteral("x/two.bin=2000")}));
    // QTemporaryDir creates its folder for the owner only. An unprivileged user needs read and
    // execute permission on the whole way down, or the command would fail at the parent and not at
    // the locked folder.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                      | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), open));
    QVERIFY(QFile::setPermissions(a, open));
    QVERIFY(QFile::setPermissions(b, open));
    const QString lockedPath = dir.filePath(locked);
    // Write permission alone allows neither listing nor entering the folder. The parent stays
    // open, so the command can still see that it exists.
    QVERIFY(QFile::setPermissions(lockedPath, QFileDevice::WriteOwner));
    // Restores access so that the temporary folder can be deleted. The guard is declared after dir
    // and therefore runs before dir's destructor, also when a failed comparison returns early.
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(lockedPath, open); });

    const QJsonObject arguments = command == QLatin1String("scan_single")
                                      ? QJsonObject{{QStringLiteral("path"), a}}
                                      : QJsonObject{{QStringLiteral("path_a"), a}, {QStringLiteral("path_b"), b}};
    const test::ProcessResult result = test::runCliUnprivileged(
        {QStringLiteral("agent"), QStringLiteral("run"), command, QStringLiteral("--json"), jsonText(arguments)});
    // The folder exists but cannot be read, so this is SCAN_FAILED with exit code 1, and not
    // PATH_NOT_FOUND with 4. The envelope is built without a hint.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(test::cliJsonLine(result), test::errorEnvelope(QStringLiteral("SCAN_FAILED"), message.arg(lockedPath)));
}

void TestScanCommands::pagesThroughAllMatches()
{
    // Seven independent duplicate pairs of different sizes, so the order is fixed.
    QTemporaryDir dir;
    QStringList entries;
    // Pair i consists of the folders x<i> and y<i>, each with two files of 2000 + 100 * i bytes.
    // Sizes run from 2000 to 2600 and are not shared between pairs, so files of different pairs
    // cannot match.
    for (int i = 0; i < 7; ++i) {
        const QString size = QString::number(2000 + 100 * i);
        for (const QString &side : {QStringLiteral("x"), QStringLiteral("y")}) {
            entries << QStringLiteral("%1%2/data%2/a.bin=%3").arg(side).arg(i).arg(size)
                    << QStringLiteral("%1%2/data%2/b.bin=%3").arg(side).arg(i).arg(size);
        }
    }
    QVERIFY(test::makeTree(dir.path(), entries));
    const QJsonObject arguments{{QStringLiteral("path"), dir.path()}};

    const test::AgentRun whole = test::agentRun(QStringLiteral("scan_single"), arguments);
    QCOMPARE(whole.exitCode, 0);
    QCOMPARE(whole.json.value(QStringLiteral("total_matches")), QJsonValue(7));
    QStringList expected;
    // Largest pair first: 6 has 2 * 2600 = 5200 bytes in each folder and 0 has 4000. The first
    // path carries the " | " separator at its end, so joining both gives the form that pathPairs
    // produces.
    for (int i = 6; i >= 0; --i)
        expected.append(dir.filePath(QStringLiteral("x%1 | ").arg(i)) + dir.filePath(QStringLiteral("y%1").arg(i)));
    QCOMPARE(pathPairs(whole.json), expected);

    QStringList seen;
    QStringList cursors;
    QString cursor;
    // Follows next_cursor until it is null. Each page comes from a new run with the same
    // arguments, so the pages only fit together if the match order is the same every time. With 7
    // matches and a limit of 3 the pages hold 3, 3 and 1.
    do {
        QStringList flags{QStringLiteral("--limit"), QStringLiteral("3")};
        // The first request carries no cursor and starts at offset 0.
        if (!cursor.isEmpty())
            flags << QStringLiteral("--cursor") << cursor;
        const test::AgentRun page = test::agentRun(QStringLiteral("scan_single"), arguments, flags);
        QCOMPARE(page.exitCode, 0);
        QCOMPARE(page.json.value(QStringLiteral("total_matches")), QJsonValue(7));
        seen += pathPairs(page.json);
        QCOMPARE(page.json.value(QStringLiteral("returned_matches")).toInt(), pathPairs(page.json).size());
        const QJsonValue next = page.json.value(QStringLiteral("next_cursor"));
        cursor = next.isNull() ? QString() : next.toString();
        // Recording "null" as a word keeps a real null apart from an empty or absent cursor, which
        // would also end the loop but leave an empty string in the list.
        cursors.append(next.isNull() ? QStringLiteral("null") : cursor);
    } while (!cursor.isEmpty());
    QCOMPARE(cursors, (QStringList{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("null")}));
    // Joined in order, the pages must equal the unpaged result, with no match lost, repeated or
    // moved.
    QCOMPARE(seen, expected);
}

// Repeats the compare scan and two path failures as MCP tool calls, to hold both entry points to
// the same data and the same error envelopes.
void TestScanCommands::scansThroughMcp()
{
    const QJsonObject compare = test::mcpToolCall(QStringLiteral("scan_compare"),
                                                  {{QStringLiteral("path_a"), m_a}, {QStringLiteral("path_b"), m_b}});
    QCOMPARE(compare.value(QStringLiteral("isError")), QJsonValue(false));
    const QJsonObject data = compare.value(QStringLiteral("structuredContent")).toObject();
    QCOMPARE(stable(data), compareData(m_a, m_b, true));
    // The reply carries the result twice, as structured content and as text. The text has to be
    // the compact JSON of the very same object, including the id and duration that stable()
    // removes.
    QCOMPARE(compare.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")),
             QJsonValue(jsonText(data)));

    // The server answers a path holding NUL like any missing folder.
    const QString nulPath = m_a + QChar(0);
    const QJsonObject nul = test::mcpToolCall(QStringLiteral("scan_single"), {{QStringLiteral("path"), nulPath}});
    QCOMPARE(nul.value(QStringLiteral("isError")), QJsonValue(true));
    QCOMPARE(nul.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")),
             QJsonValue(jsonText(test::errorEnvelope(
                 QStringLiteral("PATH_NOT_FOUND"), QStringLiteral("Directory not found: ") + nulPath,
                 QStringLiteral("Provide an existing directory path in 'path'.")))));

    const QJsonObject single = test::mcpToolCall(QStringLiteral("scan_single"), {{QStringLiteral("path"), m_file}});
    QCOMPARE(single.value(QStringLiteral("isError")), QJsonValue(true));
    // A failed call has no structured content; the error envelope is found only in the text.
    QVERIFY(!single.contains(QStringLiteral("structuredContent")));
    QCOMPARE(single.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")),
             QJsonValue(jsonText(
                 test::errorEnvelope(QStringLiteral("PATH_NOT_FOUND"), QStringLiteral("Directory not found: ") + m_file,
                                     QStringLiteral("Provide an existing directory path in 'path'.")))));
}

// Checks that a working folder whose name is not valid UTF-8 still gets a usable absolute path in
// the output, and that relative paths are resolved below it.
void TestScanCommands::undecodableWorkingFolder()
{
    QTemporaryDir dir;
    // Declared after dir, so this cleanup runs before QTemporaryDir tries its own removal.
    const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.path()); });
    // The bytes FF and FE do not occur in valid UTF-8. The commands are started through the plain
    // name "here", but the paths they report are expected to begin with the returned folder
    // string.
    const QString folder = test::makeUndecodableFolder(dir.path(), "w\xff\xfe", QStringLiteral("here"));
    QVERIFY(!folder.isEmpty());
    QVERIFY(test::makeTree(dir.filePath(QStringLiteral("here")),
                           {QStringLiteral("x/a.bin=2000"), QStringLiteral("x/b.bin=2100"),
                            QStringLiteral("y/a.bin=2000"), QStringLiteral("y/b.bin=2100")}));

    // All three spellings name the working folder itself: a dot, an empty path, and a step into x
    // and back out.
    for (const QString &path : {QStringLiteral("."), QString(), QStringLiteral("x/..")}) {
        const test::AgentRun run = test::agentRun(
            QStringLiteral("scan_single"), {{QStringLiteral("path"), path}},
            {QStringLiteral("--fields"), QStringLiteral("path,matches.folder_a_path,matches.folder_b_path")},
            dir.filePath(QStringLiteral("here")));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(
            run.json,
            (QJsonObject{{QStringLiteral("path"), folder},
                         {QStringLiteral("matches"),
                          QJsonArray{QJsonObject{{QStringLiteral("folder_a_path"), folder + QStringLiteral("/x")},
                                                 {QStringLiteral("folder_b_path"), folder + QStringLiteral("/y")}}}}}));
    }
    // Relative sources have to be resolved against the same folder string. x and y hold files of
    // equal names and sizes, which gives exactly one match.
    const test::AgentRun compare = test::agentRun(
        QStringLiteral("scan_compare"),
        {{QStringLiteral("path_a"), QStringLiteral("x")}, {QStringLiteral("path_b"), QStringLiteral("y")}},
        {QStringLiteral("--fields"), QStringLiteral("path_a,path_b,total_matches")},
        dir.filePath(QStringLiteral("here")));
    QCOMPARE(compare.exitCode, 0);
    QCOMPARE(compare.json, (QJsonObject{{QStringLiteral("path_a"), folder + QStringLiteral("/x")},
                                        {QStringLiteral("path_b"), folder + QStringLiteral("/y")},
                                        {QStringLiteral("total_matches"), 1}}));
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestScanCommands)
#include "tst_scan_commands.moc"
