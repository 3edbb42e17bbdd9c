/*
 * Runs the program's session commands as separate processes on saved session files and compares
 * their exit codes, their JSON answers and what is left on disk. The setup step saves one sample
 * session; tests either read that file or work on a copy or a new session in a temporary folder,
 * so the shared file must stay unchanged. Counts, messages and field names are mostly written out
 * by hand, while whole scripts and loader errors are produced by calling the same library code the
 * results are compared with. Tests that need root, mounts or a second identity skip themselves
 * when the system does not grant them.
 */
#include "support/TestSupport.h"

#include "cli/AgentJson.h"
#include "engine/platform/Platform.h"
#include "results/ActionScriptWriter.h"
#include "results/AnalysisSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <utility>

using namespace qv;

namespace {

// Builds a folder record from text and numbers without touching the disk, so a session can name
// folders that do not exist.
FolderNode folder(const QString &path, int files, qint64 bytes)
{
    FolderNode node;
    node.path = path;
    node.name = path.section(QLatin1Char('/'), -1);
    // Drops the first three fields of the path, the empty one before the leading slash included.
    // "/mnt/a/Docs" splits into "", "mnt", "a" and "Docs", which leaves "Docs". It therefore suits
    // roots that are two levels deep, such as /mnt/a.
    node.relativePathFromRoot = path.section(QLatin1Char('/'), 3);
    node.totalFilesCount = files;
    node.totalByteSize = bytes;
    node.structuralFingerprint = QStringLiteral("empty-folder");
    return node;
}

// The common counts are taken from the smaller folder: 3 files against 4 give 3 common ones. The
// only-in and modified counts are not set here, so a caller that wants them must set them on the
// result.
FolderMatch folderMatch(MatchCategory category, const FolderNode &a, const FolderNode &b, double similarity)
{
    FolderMatch match;
    match.category = category;
    match.folderA = a;
    match.folderB = b;
    match.similarityScore = similarity;
    match.commonFilesCount = qMin(a.totalFilesCount, b.totalFilesCount);
    match.commonByteSize = qMin(a.totalByteSize, b.totalByteSize);
    return match;
}

/// Three matches (exact, B superset, diverged), two staged actions, a summary
/// and a non-ASCII folder name.
AnalysisSession sampleSession()
{
    AnalysisSession session;
    // A fixed time in UTC makes the created_at text of the inspect answer known in advance,
    // whatever the time zone of the machine.
    session.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    session.folderAPath = QStringLiteral("/mnt/a");
    session.folderBPath = QStringLiteral("/mnt/b");
    ScanSummary summary;
    summary.foldersScannedA = 12;
    summary.foldersScannedB = 14;
    summary.filesScannedA = 120;
    summary.filesScannedB = 130;
    summary.bytesScannedA = 5000000;
    summary.bytesScannedB = 6000000;
    // Has more decimals than the answer shows, so that the rounding to 1.235 is tested.
    summary.durationSeconds = 1.23456;
    summary.exactDuplicatesCount = 1;
    summary.sourceBSupersetCount = 1;
    summary.divergedCount = 1;
    summary.potentialReclaimableBytes = 40000;
    summary.crossVolumeMatchesCount = 3;
    session.summary = summary;

    // The duplicate gets no planned action below. It is the one match that auto_decide_duplicates
    // can still decide, which the plan_script tests depend on.
    FolderMatch exact =
        folderMatch(MatchCategory::exactDuplicate, folder(QStringLiteral("/mnt/a/Fotos Ærø"), 10, 40000),
                    folder(QStringLiteral("/mnt/b/Fotos Ærø"), 10, 40000), 1.0);
    FolderMatch superset = folderMatch(MatchCategory::sourceBIsSuperset, folder(QStringLiteral("/mnt/a/Docs"), 3, 3000),
                                       folder(QStringLiteral("/mnt/b/Docs"), 4, 4000), 0.75);
    superset.onlyInBFilesCount = 1;
    // Two thirds has no short decimal form; the answer must round it to 0.6667.
    FolderMatch diverged = folderMatch(MatchCategory::diverged, folder(QStringLiteral("/mnt/a/Music"), 6, 6000),
                                       folder(QStringLiteral("/mnt/b/Music"), 6, 6100), 2.0 / 3.0);
    diverged.onlyInAFilesCount = 1;
    diverged.onlyInBFilesCount = 1;
    diverged.modifiedFilesCount = 1;
    session.matches = {exact, superset, diverged};
    // Actions are keyed by match id. The copies placed in session.matches carry the same ids as
    // these local objects, so either may be used for the lookup.
    session.plannedActions.insert(superset.id, PlannedAction::syncAtoB);
    session.plannedActions.insert(diverged.id, PlannedAction::keepBDeleteA);
    return session;
}

// Returns the path even when saving failed, so it can be used inside an expression. QVERIFY cannot
// stand here because it leaves the function with a plain return; qFail records the failure, and
// the calling test runs on until its next failing check.
QString saveSession(const AnalysisSession &session, const QString &path)
{
    QString error;
    if (!session.saveToFile(path, &error))
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return path;
}

// Ids come back in the order of the answer, so comparing two lists also checks the order of the
// matches. A match without an id would add an empty string and not be passed over.
QStringList matchIds(const QJsonObject &data)
{
    QStringList ids;
    for (const QJsonValue &match : data.value(QStringLiteral("matches")).toArray())
        ids.append(match.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// The commands write ids without the braces that QUuid::toString adds by default, so expected ids
// must be formatted the same way.
QString idText(const FolderMatch &match)
{
    return match.id.toString(QUuid::WithoutBraces);
}

/// Loader error texts are Qt's; the expected failure uses the same loader.
QString loaderError(const QString &path)
{
    QString error;
    // The loaded session is dropped because only the error text is wanted. Callers check that the
    // text is not empty, since otherwise a file that loads would yield an expected message with no
    // reason in it.
    AnalysisSession::loadFromFile(path, &error);
    return error;
}

/// The "generated" header line carries the current time.
QString withoutTimestamps(QString text)
{
    // The trailing Z is optional, so both UTC and local forms are replaced. The expression is
    // static and compiled once; the text comes by value because replace works in place.
    static const QRegularExpression stamp(QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ?"));
    return text.replace(stamp, QStringLiteral("<time>"));
}

/// The names in a folder as bytes (QDir cannot list names that are not UTF-8).
QSet<QByteArray> rawNames(const QString &folder)
{
    // Each name is turned back into the bytes it has on disk, so the sets in the tests can hold
    // bytes such as 0xff that no valid UTF-8 text contains. The cancel flag is required by the
    // call and stays false.
    QSet<QByteArray> names;
    const std::atomic<bool> cancel{false};
    platform::enumerateDirectory(folder, false, cancel, [&](platform::RawDirEntry &&entry) {
        names.insert(platform::encodeFileName(entry.name));
    });
    return names;
}

// A user other than root counts as unprivileged already. Root needs setpriv at this fixed path to
// give up its rights for the command.
bool canDropPrivileges()
{
    return ::geteuid() != 0 || QFileInfo::exists(QStringLiteral("/usr/bin/setpriv"));
}

} // namespace

// Exit codes checked here: 0 for success, 1 for a failed write, 2 for refused input, 4 for a
// session that is not found and 5 for a missing confirmation. Qt Test calls initTestCase before
// the other slots, and a slot ending in _data supplies the rows for its namesake.
class TestSessionCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void inspectReturnsTheWholeSession();
    void inspectFiltersByCategory_data();
    void inspectFiltersByCategory();
    void inspectPagesThroughAllMatches();
    void inspectReadsHandEditedSessions_data();
    void inspectReadsHandEditedSessions();
    void badSessionFiles_data();
    void badSessionFiles();
    void unreadableSessionFile();
    void badPagination_data();
    void badPagination();

    void reportExportWritesTheReport();
    void reportExportDryRunWritesNothing();
    void writeFailures_data();
    void writeFailures();
    void failedWriteKeepsTheEarlierFile();
    void refusesToOverwriteTheSession_data();
    void refusesToOverwriteTheSession();
    void replacesAnyOtherExistingFile();

    void planScriptCountsAndWrites_data();
    void planScriptCountsAndWrites();
    void planScriptDryRunWritesNothing();
    void planScriptCountsOnlyWrittenActions();
    void planScriptSizesNearTheMaximum();
    void planScriptSchemaNamesSkippedActions();
    void planScriptSeesBindMounts_data();
    void planScriptSeesBindMounts();

    void sessionDeleteNeedsConfirmation();
    void sessionDeleteDryRun();
    void sessionDeleteDeletes_data();
    void sessionDeleteDeletes();
    void sessionDeleteRefuses_data();
    void sessionDeleteRefuses();

    void commandsThroughMcp();
    void nulInPaths_data();
    void nulInPaths();
    void nulBeforeDotDotNamesNothing_data();
    void nulBeforeDotDotNamesNothing();
    void undecodableWorkingFolder();

private:
    // Holds the shared session file and lives as long as the test object, so paths below it stay
    // valid for all slots. It is removed when the object is destroyed.
    QTemporaryDir m_dir;
    // The object whose saved form is at m_sessionPath. Expected ids, matches, settings and planned
    // actions are read from it, so it must keep agreeing with the file.
    AnalysisSession m_session;
    QString m_sessionPath;
};

void TestSessionCommands::initTestCase()
{
    // Some expected messages are system texts such as "Not a directory", whose wording follows the
    // locale, so the locale is pinned before any command runs.
    test::pinLocale();
    // A failure inside initTestCase makes Qt Test skip the remaining tests, which would otherwise
    // fail one by one for want of a session file.
    QVERIFY(m_dir.isValid());
    m_session = sampleSession();
    m_sessionPath = saveSession(m_session, m_dir.filePath(QStringLiteral("run.quorvelscan")));
}

void TestSessionCommands::inspectReturnsTheWholeSession()
{
    const test::AgentRun run =
        test::agentRun(QStringLiteral("session_inspect"), {{QStringLiteral("session_path"), m_sessionPath}});
    QCOMPARE(run.exitCode, 0);

    const FolderMatch &exact = m_session.matches.at(0);
    // Written out in full to fix the field names and the number format of one match. The other two
    // matches go through agent::matchToJson, the program's own conversion.
    const QJsonObject exactJson{
        {QStringLiteral("id"), idText(exact)},
        {QStringLiteral("category"), QStringLiteral("exactDuplicate")},
        {QStringLiteral("scope"), QStringLiteral("crossVolume")},
        {QStringLiteral("similarity"), 1},
        {QStringLiteral("folder_a_path"), QStringLiteral("/mnt/a/Fotos Ærø")},
        {QStringLiteral("folder_a_files"), 10},
        {QStringLiteral("folder_a_bytes"), 40000},
        {QStringLiteral("folder_b_path"), QStringLiteral("/mnt/b/Fotos Ærø")},
        {QStringLiteral("folder_b_files"), 10},
        {QStringLiteral("folder_b_bytes"), 40000},
        {QStringLiteral("common_files"), 10},
        {QStringLiteral("common_bytes"), 40000},
        {QStringLiteral("only_in_a_files"), 0},
        {QStringLiteral("only_in_b_files"), 0},
        {QStringLiteral("modified_files"), 0},
    };
    // The values come from sampleSession, with the duration rounded to three decimals. Counters
    // the sample leaves alone, such as source_a_supersets, must appear as 0 and not be left out.
    const QJsonObject summary{
        {QStringLiteral("folders_scanned_a"), 12},
        {QStringLiteral("folders_scanned_b"), 14},
        {QStringLiteral("files_scanned_a"), 120},
        {QStringLiteral("files_scanned_b"), 130},
        {QStringLiteral("bytes_scanned_a"), 5000000},
        {QStringLiteral("bytes_scanned_b"), 6000000},
        {QStringLiteral("duration_seconds"), 1.235},
        {QStringLiteral("exact_duplicates"), 1},
        {QStringLiteral("source_b_supersets"), 1},
        {QStringLiteral("source_a_supersets"), 0},
        {QStringLiteral("diverged"), 1},
        {QStringLiteral("reclaimable_bytes"), 40000},
        {QStringLiteral("cross_volume_matches"), 3},
        {QStringLiteral("internal_a_matches"), 0},
        {QStringLiteral("internal_b_matches"), 0},
    };
    // The session as the result-file code wrote it comes back match for match.
    const QJsonObject expected{
        {QStringLiteral("session_path"), m_sessionPath},
        {QStringLiteral("version"), 1},
        {QStringLiteral("created_at"), QStringLiteral("2026-01-02T03:04:05Z")},
        {QStringLiteral("mode"), QStringLiteral("dualVolume")},
        {QStringLiteral("folder_a"), QStringLiteral("/mnt/a")},
        {QStringLiteral("folder_b"), QStringLiteral("/mnt/b")},
        {QStringLiteral("planned_actions_count"), 2},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("matches"), QJsonArray{exactJson, agent::matchToJson(m_session.matches.at(1)),
                                               agent::matchToJson(m_session.matches.at(2))}},
        {QStringLiteral("total_matches"), 3},
        {QStringLiteral("returned_matches"), 3},
        {QStringLiteral("next_cursor"), QJsonValue::Null},
    };
    // JSON objects are compared by content, not by the order of their keys; a field too many fails
    // as surely as one too few.
    QCOMPARE(run.json, expected);
    // The expected third match was built with the program's own conversion, so a rounding error
    // there would appear on both sides above. This line states the number itself.
    QCOMPARE(run.json.value(QStringLiteral("matches")).toArray().at(2).toObject().value(QStringLiteral("similarity")),
             QJsonValue(0.6667));
}

// The ids column holds positions in the sample's match list, as text; the test turns them into
// real ids.
void TestSessionCommands::inspectFiltersByCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("exactDuplicate") << QStringLiteral("exactDuplicate") << QStringList{QStringLiteral("0")};
    QTest::newRow("sourceBIsSuperset") << QStringLiteral("sourceBIsSuperset") << QStringList{QStringLiteral("1")};
    // A category without matches is a valid question: the answer is an empty list and exit code 0,
    // not an error.
    QTest::newRow("sourceAIsSuperset") << QStringLiteral("sourceAIsSuperset") << QStringList{};
    QTest::newRow("diverged") << QStringLiteral("diverged") << QStringList{QStringLiteral("2")};
}

void TestSessionCommands::inspectFiltersByCategory()
{
    QFETCH(QString, category);
    QFETCH(QStringList, ids);
    QStringList expected;
    for (const QString &index : ids)
        expected.append(idText(m_session.matches.at(index.toInt())));

    const test::AgentRun run =
        test::agentRun(QStringLiteral("session_inspect"),
                       {{QStringLiteral("session_path"), m_sessionPath}, {QStringLiteral("category"), category}});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(matchIds(run.json), expected);
    // With a filter, total_matches counts the matches that pass it and not the three of the
    // session.
    QCOMPARE(run.json.value(QStringLiteral("total_matches")), QJsonValue(int(expected.size())));
    // The summary stays that of the whole session.
    QCOMPARE(run.json.value(QStringLiteral("summary")).toObject().value(QStringLiteral("exact_duplicates")),
             QJsonValue(1));
}

// Seven matches read in pages of three must give pages of 3, 3 and 1 matches, with next cursors
// "3", "6" and null.
void TestSessionCommands::inspectPagesThroughAllMatches()
{
    AnalysisSession session = sampleSession();
    for (int i = 0; i < 4; ++i)
        session.matches.append(folderMatch(MatchCategory::diverged,
                                           folder(QStringLiteral("/mnt/a/x%1").arg(i), 2, 2000),
                                           folder(QStringLiteral("/mnt/b/x%1").arg(i), 2, 2000), 0.5));
    const QString path = saveSession(session, m_dir.filePath(QStringLiteral("seven.quorvelscan")));

    // Collected from the session in memory, in file order, to be held against the ids gathered
    // page by page.
    QStringList expected;
    for (const FolderMatch &match : session.matches)
        expected.append(idText(match));

    QStringList seen;
    QStringList cursors;
    QString cursor = QStringLiteral("0");
    // Each pass asks for the page that the last answer named. A null next_cursor becomes an empty
    // string and ends the loop, and a failed check inside leaves the test, so a broken answer
    // cannot keep it running on errors.
    while (!cursor.isEmpty()) {
        const test::AgentRun run =
            test::agentRun(QStringLiteral("session_inspect"), {{QStringLiteral("session_path"), path}},
                           {QStringLiteral("--limit"), QStringLiteral("3"), QStringLiteral("--cursor"), cursor});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json.value(QStringLiteral("total_matches")), QJsonValue(7));
        // The reported page size must match the number of matches really present, which on the
        // last page is below the limit.
        QCOMPARE(run.json.value(QStringLiteral("returned_matches")).toInt(), matchIds(run.json).size());
        seen += matchIds(run.json);
        const QJsonValue next = run.json.value(QStringLiteral("next_cursor"));
        cursor = next.isNull() ? QString() : next.toString();
        // The null is noted as a word of its own. An empty string or a number in its place would
        // also end the loop, but would leave "" in the list and fail the comparison.
        cursors.append(next.isNull() ? QStringLiteral("null") : cursor);
    }
    QCOMPARE(cursors, (QStringList{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("null")}));
    // Equality of the joined pages with the session's list shows that no match was left out,
    // repeated or moved at a page border.
    QCOMPARE(seen, expected);
}

// Each row gives file content and the values that must still come out of it. Members that are
// absent or of the wrong type fall back to a default instead of making the file invalid.
void TestSessionCommands::inspectReadsHandEditedSessions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("folderA");
    QTest::addColumn<int>("plannedCount");

    // With nothing in the file, the version is 1, the mode dualVolume, and the paths and counts
    // are empty or zero.
    QTest::newRow("empty object") << QByteArray("{}") << 1 << QStringLiteral("dualVolume") << QString() << 0;
    // Version, mode and folder path have usable types and are kept. The number for summary, the
    // text for matches and the array for settings are passed over. Of the two planned actions, one
    // has a key that is no UUID and the other a number for its action; together they count as 1.
    QTest::newRow("wrong member types") << QByteArray(
        R"({"version":7,"mode":"singleVolume","folderAPath":"/v","summary":5,"matches":"oops",)"
        R"("settings":[],"plannedActions":{"not-a-uuid":"keepADeleteB",)"
        R"("{5b2f7a4e-0000-4000-8000-000000000001}":3}})")
                                        << 7 << QStringLiteral("singleVolume") << QStringLiteral("/v") << 1;
    // Mode names are matched with their exact case: "SingleVolume" is not "singleVolume" and
    // yields the default. The unknown member "extra" is ignored.
    QTest::newRow("unknown mode text") << QByteArray(R"({"mode":"SingleVolume","extra":{"x":1}})") << 1
                                       << QStringLiteral("dualVolume") << QString() << 0;
}

void TestSessionCommands::inspectReadsHandEditedSessions()
{
    QFETCH(QByteArray, content);
    QFETCH(int, version);
    QFETCH(QString, mode);
    QFETCH(QString, folderA);
    QFETCH(int, plannedCount);
    const QString path = m_dir.filePath(QStringLiteral("edited.quorvelscan"));
    // The rows share one file name, so the file of the row before must go first. remove also
    // returns false when there was nothing to remove, which the second half accepts.
    QVERIFY(QFile::remove(path) || !QFile::exists(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out buffered bytes; the command runs as another process and would otherwise
    // find an empty file.
    file.close();

    const test::AgentRun run =
        test::agentRun(QStringLiteral("session_inspect"), {{QStringLiteral("session_path"), path}});
    QCOMPARE(run.exitCode, 0);
    // The keys come from the program's own summary conversion, and every one of them must be 0
    // when the file holds no usable summary.
    QJsonObject zeroSummary;
    for (const QString &key : agent::summaryToJson(ScanSummary()).keys())
        zeroSummary.insert(key, 0);
    QJsonObject data = run.json;
    // The file gives no creation time, so the value cannot be known beforehand and only its form
    // is checked. take removes the field, which lets the rest be compared as a whole.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                .match(data.take(QStringLiteral("created_at")).toString())
                .hasMatch());
    const QJsonObject expected{
        {QStringLiteral("session_path"), path},
        {QStringLiteral("version"), version},
        {QStringLiteral("mode"), mode},
        {QStringLiteral("folder_a"), folderA},
        {QStringLiteral("folder_b"), QString()},
        {QStringLiteral("planned_actions_count"), plannedCount},
        {QStringLiteral("summary"), zeroSummary},
        {QStringLiteral("matches"), QJsonArray()},
        {QStringLiteral("total_matches"), 0},
        {QStringLiteral("returned_matches"), 0},
        {QStringLiteral("next_cursor"), QJsonValue::Null},
    };
    QCOMPARE(data, expected);
}

// Nine kinds of bad file for each of three commands give 27 rows; two more show that a dry run
// judges the session file just as a real run does.
void TestSessionCommands::badSessionFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("dryRun");

    const QStringList kinds{QStringLiteral("missing"), QStringLiteral("empty"),  QStringLiteral("damaged"),
                            QStringLiteral("array"),   QStringLiteral("folder"), QStringLiteral("binary"),
                            QStringLiteral("pipe"),    QStringLiteral("device"), QStringLiteral("huge")};
    for (const QString &command :
         {QStringLiteral("session_inspect"), QStringLiteral("report_export"), QStringLiteral("plan_script")}) {
        for (const QString &kind : kinds)
            QTest::addRow("%s %s", qPrintable(command), qPrintable(kind)) << command << kind << false;
    }
    QTest::newRow("report_export damaged dry run")
        << QStringLiteral("report_export") << QStringLiteral("damaged") << true;
    QTest::newRow("plan_script damaged dry run") << QStringLiteral("plan_script") << QStringLiteral("damaged") << true;
}

void TestSessionCommands::badSessionFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(bool, dryRun);

    // A fresh folder for each row, so the check at the end for the absent output folder cannot be
    // misled by an earlier command.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bad.quorvelscan"));
    QByteArray content;
    // The first 200 bytes of a real session break off inside the JSON text, so it starts well and
    // cannot be parsed to its end.
    if (kind == QLatin1String("damaged"))
        content = test::readFile(m_sessionPath).left(200);
    else if (kind == QLatin1String("array"))
        content = "[{\"version\": 1}]";
    else if (kind == QLatin1String("binary"))
        content = QByteArray(1 << 20, '\xff');
    // Never read: a pipe would block, a device or a huge file exhaust memory.
    QString refusal;
    // mkpath creates a folder under the very name of the session file. Its expected error is asked
    // from the loader, as for the damaged files; only the three kinds with a refusal text have a
    // fixed message.
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        refusal = QStringLiteral("Not a regular file.");
    } else if (kind == QLatin1String("device")) {
        // Replaces the path in the temporary folder, so this row creates nothing. Reading the
        // device would go on without end.
        path = QStringLiteral("/dev/zero");
        refusal = QStringLiteral("Not a regular file.");
    } else if (kind == QLatin1String("huge")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Growing an empty file
        // leaves a hole on the usual file systems, so hardly any disk space is used.
        QVERIFY(file.resize(AnalysisSession::maxFileBytes + 1));
        refusal = QStringLiteral("File too large for a session (%1 bytes).").arg(AnalysisSession::maxFileBytes + 1);
    } else if (kind != QLatin1String("missing")) {
        // Also reached for "empty", which leaves content without bytes. "missing" creates nothing.
        // The file is closed when this block ends, before the command starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    const bool inspect = command == QLatin1String("session_inspect");
    QJsonObject arguments{{QStringLiteral("session_path"), path}};
    // The folder "out" does not exist. The commands create missing folders when they write, so its
    // absence at the end shows that the session was judged before anything was prepared for
    // output.
    const QString output = dir.filePath(QStringLiteral("out/file.txt"));
    if (!inspect)
        arguments.insert(QStringLiteral("output_path"), output);
    if (dryRun)
        arguments.insert(QStringLiteral("dry_run"), true);

    const test::AgentRun run = test::agentRun(command, arguments);
    // A missing file has its own code, SESSION_NOT_FOUND with exit 4, while one that exists but
    // cannot be used gives INVALID_SESSION with exit 2. In both cases only session_inspect adds a
    // hint.
    if (kind == QLatin1String("missing")) {
        QCOMPARE(run.exitCode, 4);
        QCOMPARE(run.json,
                 test::errorEnvelope(
                     QStringLiteral("SESSION_NOT_FOUND"), QStringLiteral("Session file not found: ") + path,
                     inspect ? QStringLiteral("Pass a valid path to an existing .quorvelscan file.") : QString()));
    } else {
        const QString error = refusal.isEmpty() ? loaderError(path) : refusal;
        // Guards the expected text itself: with an empty reason the comparison would no longer say
        // why the file was refused.
        QVERIFY(!error.isEmpty());
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.json,
                 test::errorEnvelope(
                     QStringLiteral("INVALID_SESSION"), QStringLiteral("Could not parse session file: ") + error,
                     inspect ? QStringLiteral("Verify the file is a valid Quorvel JSON session.") : QString()));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
}

void TestSessionCommands::unreadableSessionFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("private.quorvelscan"));
    QVERIFY(QFile::copy(m_sessionPath, path));
    // A temporary folder is open to its owner alone. Others need read and enter rights here, or
    // the command would fail at the folder and not at the file this test is about.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // setPermissions replaces the whole mode, so group and others lose all access to the session
    // and only its owner can read it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QString error;
    // The expected message has to be fetched with the same reduced rights as the command has,
    // because root could read the file and would get no error.
    if (!test::runWithUnprivilegedFileAccess([&] { error = loaderError(path); }))
        QSKIP("cannot take an unprivileged identity here");
    QVERIFY(!error.isEmpty());

    const QJsonObject arguments{{QStringLiteral("session_path"), path}};
    const test::ProcessResult result = test::runCliUnprivileged(
        {QStringLiteral("agent"), QStringLiteral("run"), QStringLiteral("session_inspect"), QStringLiteral("--json"),
         QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))});
    // A file that exists but may not be read is reported as an invalid session with exit code 2,
    // not as a missing one with exit code 4.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(test::cliJsonLine(result),
             test::errorEnvelope(QStringLiteral("INVALID_SESSION"),
                                 QStringLiteral("Could not parse session file: ") + error,
                                 QStringLiteral("Verify the file is a valid Quorvel JSON session.")));
}

void TestSessionCommands::badPagination_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("message");
    // The session path does not exist: paging is judged first.
    QTest::newRow("negative cursor") << QStringList{QStringLiteral("--cursor"), QStringLiteral("-1")}
                                     << QStringLiteral("Invalid cursor '-1': expected a non-negative integer offset.");
    // Leading digits are not enough: "12abc" must be refused and not read as 12.
    QTest::newRow("text cursor") << QStringList{QStringLiteral("--cursor"), QStringLiteral("12abc")}
                                 << QStringLiteral("Invalid cursor '12abc': expected a non-negative integer offset.");
}

void TestSessionCommands::badPagination()
{
    QFETCH(QStringList, flags);
    QFETCH(QString, message);
    const test::AgentRun run =
        test::agentRun(QStringLiteral("session_inspect"),
                       {{QStringLiteral("session_path"), m_dir.filePath(QStringLiteral("none.quorvelscan"))}}, flags);
    // The missing session would give exit code 4. Getting 2 with the paging message shows which of
    // the two faults is judged first.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.json, test::errorEnvelope(QStringLiteral("INVALID_PAGINATION"), message,
                                           QStringLiteral("Use positive --limit and non-negative integer --cursor.")));
}

void TestSessionCommands::reportExportWritesTheReport()
{
    QTemporaryDir dir;
    // Neither "new" nor "deeper" exists, so the command has to create the whole chain of folders.
    const QString output = dir.filePath(QStringLiteral("new/deeper/report.md"));
    // The other commands do no paging and ignore the paging flags.
    const test::AgentRun run =
        test::agentRun(QStringLiteral("report_export"),
                       {{QStringLiteral("session_path"), m_sessionPath}, {QStringLiteral("output_path"), output}},
                       {QStringLiteral("--cursor"), QStringLiteral("x")});
    QCOMPARE(run.exitCode, 0);
    // The file is read back from disk, so bytes_written is held against what really arrived there.
    const QByteArray written = test::readFile(output);
    const QJsonObject expected{
        {QStringLiteral("dry_run"), false},
        {QStringLiteral("output_path"), output},
        {QStringLiteral("matches_count"), 3},
        {QStringLiteral("bytes_written"), int(written.size())},
    };
    QCOMPARE(run.json, expected);
    QVERIFY(written.startsWith("# Quorvel Report\n\n"));
    QVERIFY(written.contains("/mnt/a/Fotos Ærø"));
    // The folder name holds Æ and ø, two bytes each in UTF-8 but one character each. The byte
    // count is thus larger than the character count, and a command that reported characters as
    // bytes would fail the comparison above.
    QVERIFY(written.size() > QString::fromUtf8(written).size());
}

// Tests both ways to ask for a dry run, the flag and the JSON argument, and compares each forecast
// with a real run made straight after it.
void TestSessionCommands::reportExportDryRunWritesNothing()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("new/report.md"));
    const QJsonObject arguments{{QStringLiteral("session_path"), m_sessionPath},
                                {QStringLiteral("output_path"), output}};
    const QByteArray sessionBefore = test::readFile(m_sessionPath);

    // The first pass uses the --dry-run flag; the second has no flags and sets the argument
    // dry_run in its place.
    for (const QStringList &flags : {QStringList{QStringLiteral("--dry-run")}, QStringList{}}) {
        QJsonObject withArgument = arguments;
        if (flags.isEmpty())
            withArgument.insert(QStringLiteral("dry_run"), true);
        const test::AgentRun run = test::agentRun(QStringLiteral("report_export"), withArgument, flags);
        QCOMPARE(run.exitCode, 0);
        // Looks for the parent folder and not just the report, because a dry run must not create
        // folders either.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new"))));
        QCOMPARE(run.json.value(QStringLiteral("dry_run")), QJsonValue(true));
        QCOMPARE(run.json.value(QStringLiteral("bytes_written")), QJsonValue(0));

        // The real run supplies the size that the dry run must have foretold. The times in the two
        // reports may differ, but a time stamp of fixed width does not change the length.
        const test::AgentRun real = test::agentRun(QStringLiteral("report_export"), arguments);
        QCOMPARE(real.exitCode, 0);
        const QJsonObject expected{
            {QStringLiteral("dry_run"), true},
            {QStringLiteral("output_path"), output},
            {QStringLiteral("matches_count"), 3},
            {QStringLiteral("bytes_written"), 0},
            {QStringLiteral("would_write_bytes"), int(test::readFile(output).size())},
        };
        QCOMPARE(run.json, expected);
        // The next pass needs the folder gone again, or its check that the dry run created nothing
        // would fail.
        QVERIFY(QDir(dir.filePath(QStringLiteral("new"))).removeRecursively());
    }
    QCOMPARE(test::readFile(m_sessionPath), sessionBefore);
}

void TestSessionCommands::writeFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("reason");
    // Two commands with three targets each make six rows. The prefix belongs to the command and
    // the reason to the target, and the message is the two joined.
    for (const auto &[command, prefix] :
         {std::pair{QStringLiteral("report_export"), QStringLiteral("Failed to write report: ")},
          std::pair{QStringLiteral("plan_script"), QStringLiteral("Failed to write action script: ")}}) {
        // file.txt is a regular file, so no folder can be made below it and the system answers
        // "Not a directory".
        QTest::addRow("%s below a file", qPrintable(command))
            << command << QStringLiteral("file.txt/out/result") << prefix << QStringLiteral("Not a directory");
        QTest::addRow("%s onto a folder", qPrintable(command))
            << command << QStringLiteral("folder") << prefix << QStringLiteral("Is a directory");
        QTest::addRow("%s onto a pipe", qPrintable(command))
            << command << QStringLiteral("pipe") << prefix << QStringLiteral("Not a regular file.");
    }
}

void TestSessionCommands::writeFailures()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(QString, prefix);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // An entry "name=size" makes a file of that many bytes, filled with 'x' as the check below
    // shows; a trailing slash makes an empty folder.
    QVERIFY(test::makeTree(dir.path(), {QStringLiteral("file.txt=5"), QStringLiteral("folder/")}));
    const QString output = dir.filePath(target);
    if (target == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);

    const test::AgentRun run = test::agentRun(
        command, {{QStringLiteral("session_path"), m_sessionPath}, {QStringLiteral("output_path"), output}});
    QCOMPARE(run.exitCode, 1);
    // A failed write carries no hint, and the reason follows the prefix without further words.
    QCOMPARE(run.json, test::errorEnvelope(QStringLiteral("WRITE_FAILED"), prefix + reason));
    QCOMPARE(test::readFile(dir.filePath(QStringLiteral("file.txt"))), QByteArray(5, 'x'));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("folder"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
    // Hidden and system entries are listed too: the first would show a temporary file left behind,
    // the second is needed for QDir to list the pipe. Expected are file.txt and folder, plus the
    // pipe in its own row.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System).size(),
             target == QLatin1String("pipe") ? 3 : 2);
    if (target == QLatin1String("pipe")) {
        // lstat looks at the entry itself. The pipe must still be a pipe, not a regular file that
        // was moved over it.
        struct stat status;
        QCOMPARE(::lstat(QFile::encodeName(output).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
}

// Checks that a report which cannot be replaced as a whole is left as it was, and not emptied or
// half written.
void TestSessionCommands::failedWriteKeepsTheEarlierFile()
{
    if (!canDropPrivileges())
        QSKIP("cannot run quorvel-cli as an unprivileged user here");
    QTemporaryDir dir;
    // The folder is not writable for the command, the earlier report is.
    const QString folder = dir.filePath(QStringLiteral("locked"));
    const QString report = folder + QStringLiteral("/report.md");
    const QString session = dir.filePath(QStringLiteral("run.quorvelscan"));
    QVERIFY(QFile::copy(m_sessionPath, session));
    // The report is written before the permissions are set. The folder "locked" is made along with
    // it.
    QVERIFY(test::writeFile(report, 7, 'r'));
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Others may enter and list the folder but not create, rename or delete entries in it, so the
    // command cannot place a new file beside the report.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Others may write to the report itself. Overwriting it in place would succeed, so the
    // expected failure shows that the command does not fall back to that.
    QVERIFY(QFile::setPermissions(report, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                              | QFileDevice::WriteOther));
    QVERIFY(QFile::setPermissions(session, QFileDevice::ReadOwner | QFileDevice::ReadOther));

    const QJsonObject arguments{{QStringLiteral("session_path"), session}, {QStringLiteral("output_path"), report}};
    const test::ProcessResult result = test::runCliUnprivileged(
        {QStringLiteral("agent"), QStringLiteral("run"), QStringLiteral("report_export"), QStringLiteral("--json"),
         QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))});
    QCOMPARE(result.exitCode, 1);
    const QJsonObject error = test::cliJsonLine(result).value(QStringLiteral("error")).toObject();
    QCOMPARE(error.value(QStringLiteral("code")), QJsonValue(QStringLiteral("WRITE_FAILED")));
    // Only the start of the message is fixed here; the reason after it comes from the failing
    // step.
    QVERIFY(error.value(QStringLiteral("message")).toString().startsWith(QStringLiteral("Failed to write report: ")));
    // All seven bytes of the earlier report must still be there.
    QCOMPARE(test::readFile(report), QByteArray(7, 'r'));
    // The report is the single entry, hidden ones included, so no unfinished file was left next to
    // it.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("report.md")});
}

// Two commands with five spellings of the session's path and one dry run give twelve rows. Each
// must be recognised as the same file although the texts differ.
void TestSessionCommands::refusesToOverwriteTheSession_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<bool>("dryRun");
    for (const QString &command : {QStringLiteral("report_export"), QStringLiteral("plan_script")}) {
        QTest::addRow("%s same path", qPrintable(command)) << command << QStringLiteral("same") << false;
        QTest::addRow("%s dot-dot spelling", qPrintable(command)) << command << QStringLiteral("dotdot") << false;
        QTest::addRow("%s relative spelling", qPrintable(command)) << command << QStringLiteral("relative") << false;
        QTest::addRow("%s symbolic link", qPrintable(command)) << command << QStringLiteral("link") << false;
        QTest::addRow("%s link to its folder", qPrintable(command)) << command << QStringLiteral("folderlink") << false;
        QTest::addRow("%s dry run", qPrintable(command)) << command << QStringLiteral("same") << true;
    }
}

void TestSessionCommands::refusesToOverwriteTheSession()
{
    QFETCH(QString, command);
    QFETCH(QString, spelling);
    QFETCH(bool, dryRun);
    QTemporaryDir dir;
    // "sub" must exist for the spelling "sub/../run.quorvelscan" to lead anywhere on disk.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    const QString session = dir.filePath(QStringLiteral("run.quorvelscan"));
    QVERIFY(QFile::copy(m_sessionPath, session));
    // alias.md is a link to the session file itself, while "here" links to the folder that holds
    // it. The first tests a link at the end of the path and the second one in the middle.
    QVERIFY(QFile::link(session, dir.filePath(QStringLiteral("alias.md"))));
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("here"))));
    const QByteArray before = test::readFile(session);

    QString output;
    if (spelling == QLatin1String("same"))
        output = session;
    else if (spelling == QLatin1String("dotdot"))
        output = dir.filePath(QStringLiteral("sub/../run.quorvelscan"));
    else if (spelling == QLatin1String("relative"))
        output = QStringLiteral(".//run.quorvelscan");
    else if (spelling == QLatin1String("link"))
        output = dir.filePath(QStringLiteral("alias.md"));
    else
        output = dir.filePath(QStringLiteral("here/run.quorvelscan"));

    QJsonObject arguments{{QStringLiteral("session_path"), session}, {QStringLiteral("output_path"), output}};
    if (dryRun)
        arguments.insert(QStringLiteral("dry_run"), true);
    // The working folder is set because the relative spelling is resolved from there; the other
    // spellings do not depend on it.
    const test::AgentRun run = test::agentRun(command, arguments, {}, dir.path());
    // The message names the output path made absolute and cleaned of dots, but with links left as
    // given: the dot-dot row reads ".../run.quorvelscan", the link row ".../alias.md".
    const QString absolute = QDir::cleanPath(QDir(dir.path()).absoluteFilePath(output));
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.json, test::errorEnvelope(QStringLiteral("UNSAFE_TARGET"),
                                           QStringLiteral("Refusing to overwrite the session file: ") + absolute));
    QCOMPARE(test::readFile(session), before);
    // Replacing the link with a regular file would leave the session intact and still be wrong, so
    // the link itself is checked too.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("alias.md"))).isSymLink());
    // The four entries made above, in name order. Any further name would be something the refused
    // command had left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("alias.md"), QStringLiteral("here"), QStringLiteral("run.quorvelscan"),
                          QStringLiteral("sub")}));
}

// The counterpart of the refusal test: a file is protected for being the session in use, not for
// its suffix or for sharing the session's data.
void TestSessionCommands::replacesAnyOtherExistingFile()
{
    QTemporaryDir dir;
    const QString session = dir.filePath(QStringLiteral("run.quorvelscan"));
    QVERIFY(QFile::copy(m_sessionPath, session));
    const QByteArray before = test::readFile(session);
    // A different session file with the same content. As an output path it is replaced like any
    // other file.
    const QString other = saveSession(m_session, dir.filePath(QStringLiteral("other.quorvelscan")));
    // A hard link is a second name: the new file replaces that name only.
    const QString hardLink = dir.filePath(QStringLiteral("hard.md"));
    // Both names now stand for one file on disk. Writing through hard.md in place would change the
    // session as well.
    QVERIFY(::link(QFile::encodeName(session).constData(), QFile::encodeName(hardLink).constData()) == 0);

    for (const QString &output : {other, hardLink}) {
        const test::AgentRun run =
            test::agentRun(QStringLiteral("report_export"),
                           {{QStringLiteral("session_path"), session}, {QStringLiteral("output_path"), output}});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(test::readFile(output).startsWith("# Quorvel Report"));
        QCOMPARE(run.json.value(QStringLiteral("bytes_written")).toInt(), test::readFile(output).size());
    }
    // Checked after both outputs are written. The session keeps its bytes only if the command put
    // a new file under the name hard.md.
    QCOMPARE(test::readFile(session), before);
}

// An empty format or autoDecide means that the argument is left out, which tests the defaults:
// bash_rsync, and no decision about duplicates.
void TestSessionCommands::planScriptCountsAndWrites_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("autoDecide");
    QTest::addColumn<int>("deletions");
    QTest::addColumn<int>("syncs");
    QTest::addColumn<qint64>("reclaimable");

    // Staged: superset syncAtoB, diverged keepBDeleteA (folder A 6000 bytes).
    QTest::newRow("bash, staged only") << QString() << QString() << 1 << 1 << qint64(6000);
    QTest::newRow("none adds nothing") << QStringLiteral("bash_rsync") << QStringLiteral("none") << 1 << 1
                                       << qint64(6000);
    // The duplicate's folder B of 40000 bytes joins the staged deletion of 6000, hence two
    // deletions and 46000. The staged sync frees nothing and stays at one.
    QTest::newRow("keep_a deletes B of the duplicate")
        << QStringLiteral("powershell_robocopy") << QStringLiteral("keep_a") << 2 << 1 << qint64(46000);
    // Deleting folder A gives the same figures because both copies hold 40000 bytes; the two
    // choices are told apart by the script text compared in the test.
    QTest::newRow("keep_b deletes A of the duplicate")
        << QString() << QStringLiteral("keep_b") << 2 << 1 << qint64(46000);
}

void TestSessionCommands::planScriptCountsAndWrites()
{
    QFETCH(QString, format);
    QFETCH(QString, autoDecide);
    QFETCH(int, deletions);
    QFETCH(int, syncs);
    QFETCH(qint64, reclaimable);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("scripts/cleanup.txt"));
    QJsonObject arguments{{QStringLiteral("session_path"), m_sessionPath}, {QStringLiteral("output_path"), output}};
    if (!format.isEmpty())
        arguments.insert(QStringLiteral("format"), format);
    if (!autoDecide.isEmpty())
        arguments.insert(QStringLiteral("auto_decide_duplicates"), autoDecide);

    const test::AgentRun run = test::agentRun(QStringLiteral("plan_script"), arguments);
    QCOMPARE(run.exitCode, 0);
    const QByteArray written = test::readFile(output);
    // The format is reported even when it was not asked for, and bytes_written is held against the
    // size of the file on disk.
    const QJsonObject expected{
        {QStringLiteral("dry_run"), false},
        {QStringLiteral("output_path"), output},
        {QStringLiteral("format"), format.isEmpty() ? QStringLiteral("bash_rsync") : format},
        {QStringLiteral("staged_deletions"), deletions},
        {QStringLiteral("staged_syncs"), syncs},
        {QStringLiteral("reclaimable_bytes"), reclaimable},
        {QStringLiteral("skipped_actions"), 0},
        {QStringLiteral("bytes_written"), int(written.size())},
    };
    QCOMPARE(run.json, expected);

    // A copy of the staged actions, extended below by hand with what auto_decide_duplicates should
    // add for the one duplicate of the sample.
    QHash<QUuid, PlannedAction> decisions = m_session.plannedActions;
    if (autoDecide == QLatin1String("keep_a"))
        decisions.insert(m_session.matches.at(0).id, PlannedAction::keepADeleteB);
    if (autoDecide == QLatin1String("keep_b"))
        decisions.insert(m_session.matches.at(0).id, PlannedAction::keepBDeleteA);
    const ScriptFormat scriptFormat =
        format == QLatin1String("powershell_robocopy") ? ScriptFormat::powerShellRobocopy : ScriptFormat::bashRsync;
    // The script is built again from the same input and must agree line by line. The two builds
    // run at different moments, so their time stamps are masked on both sides.
    QCOMPARE(withoutTimestamps(QString::fromUtf8(written)),
             withoutTimestamps(buildActionScript(m_session.mode, m_session.matches, decisions, scriptFormat, nullptr,
                                                 &m_session.settings)));
}

// Deciding duplicates automatically must fill gaps and not overrule: an action the user has staged
// stays as it is.
void TestSessionCommands::planScriptDryRunWritesNothing()
{
    // Two exact duplicates, one already staged as a sync: keep_b stages the other.
    AnalysisSession session = sampleSession();
    FolderMatch second = folderMatch(MatchCategory::exactDuplicate, folder(QStringLiteral("/mnt/a/Old"), 4, 7000),
                                     folder(QStringLiteral("/mnt/b/Old"), 4, 7000), 1.0);
    // The first match is the sample's duplicate of 40000 bytes, still undecided. The new list of
    // actions below replaces the sample's, whose matches are no longer in this session.
    session.matches = {session.matches.at(0), second};
    session.plannedActions = {{second.id, PlannedAction::syncAtoB}};
    QTemporaryDir dir;
    const QString path = saveSession(session, dir.filePath(QStringLiteral("two.quorvelscan")));
    const QString output = dir.filePath(QStringLiteral("plan/cleanup.sh"));

    const test::AgentRun run = test::agentRun(QStringLiteral("plan_script"),
                                              {{QStringLiteral("session_path"), path},
                                               {QStringLiteral("output_path"), output},
                                               {QStringLiteral("auto_decide_duplicates"), QStringLiteral("keep_b")}},
                                              {QStringLiteral("--dry-run")});
    QCOMPARE(run.exitCode, 0);
    // The script the command should have built: folder A of the first pair deleted, the second
    // pair synced. Only its length is used, which the time in the header does not alter.
    const QByteArray script = buildActionScript(session.mode, session.matches,
                                                {{second.id, PlannedAction::syncAtoB},
                                                 {session.matches.at(0).id, PlannedAction::keepBDeleteA}},
                                                ScriptFormat::bashRsync, nullptr, &session.settings)
                                  .toUtf8();
    // Only the first pair frees space, so 40000 is expected. The 7000 bytes of the second pair
    // belong to a sync and are not counted.
    const QJsonObject expected{
        {QStringLiteral("dry_run"), true},
        {QStringLiteral("output_path"), output},
        {QStringLiteral("format"), QStringLiteral("bash_rsync")},
        {QStringLiteral("staged_deletions"), 1},
        {QStringLiteral("staged_syncs"), 1},
        {QStringLiteral("reclaimable_bytes"), 40000},
        {QStringLiteral("skipped_actions"), 0},
        {QStringLiteral("bytes_written"), 0},
        {QStringLiteral("would_write_bytes"), int(script.size())},
    };
    QCOMPARE(run.json, expected);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("plan"))));
}

void TestSessionCommands::planScriptCountsOnlyWrittenActions()
{
    // The same pair reported twice, once each way round: keep_a would delete
    // both copies. A sync whose path holds NUL would reach another folder.
    AnalysisSession session = sampleSession();
    // The two copies get different sizes, 7000 and 9000, so the total shows which of them was
    // counted as deleted.
    const FolderNode x = folder(QStringLiteral("/mnt/a/X"), 4, 7000);
    const FolderNode y = folder(QStringLiteral("/mnt/b/X"), 4, 9000);
    const FolderMatch forward = folderMatch(MatchCategory::exactDuplicate, x, y, 1.0);
    const FolderMatch backward = folderMatch(MatchCategory::exactDuplicate, y, x, 1.0);
    FolderMatch cut =
        folderMatch(MatchCategory::sourceBIsSuperset, folder(QStringLiteral("/mnt/a/Docs"), 3, 3000),
                    folder(QStringLiteral("/mnt/b/keep") + QChar(0) + QStringLiteral("/Docs"), 4, 4000), 0.75);
    session.matches = {forward, backward, cut};
    // Only the sync is staged. Both duplicates are left for keep_a to decide.
    session.plannedActions = {{cut.id, PlannedAction::syncBtoA}};
    QTemporaryDir dir;
    const QString path = saveSession(session, dir.filePath(QStringLiteral("twice.quorvelscan")));
    const QString output = dir.filePath(QStringLiteral("cleanup.sh"));

    const test::AgentRun run = test::agentRun(QStringLiteral("plan_script"),
                                              {{QStringLiteral("session_path"), path},
                                               {QStringLiteral("output_path"), output},
                                               {QStringLiteral("auto_decide_duplicates"), QStringLiteral("keep_a")}});
    QCOMPARE(run.exitCode, 0);
    const QByteArray written = test::readFile(output);
    // keep_a on the first match keeps /mnt/a/X and deletes /mnt/b/X, 9000 bytes. On the reversed
    // match it would delete /mnt/a/X, the copy just kept, so that action is skipped, and so is the
    // sync with the NUL: one deletion, no sync, two skipped.
    const QJsonObject expected{
        {QStringLiteral("dry_run"), false},
        {QStringLiteral("output_path"), output},
        {QStringLiteral("format"), QStringLiteral("bash_rsync")},
        {QStringLiteral("staged_deletions"), 1},
        {QStringLiteral("staged_syncs"), 0},
        {QStringLiteral("reclaimable_bytes"), 9000},
        {QStringLiteral("skipped_actions"), 2},
        {QStringLiteral("bytes_written"), int(written.size())},
    };
    QCOMPARE(run.json, expected);
    // All three decisions are handed over, the two skipped ones included. Leaving them out is the
    // work of the script builder, and the command's counts must agree with it.
    const QHash<QUuid, PlannedAction> decisions{{forward.id, PlannedAction::keepADeleteB},
                                                {backward.id, PlannedAction::keepADeleteB},
                                                {cut.id, PlannedAction::syncBtoA}};
    QCOMPARE(withoutTimestamps(QString::fromUtf8(written)),
             withoutTimestamps(buildActionScript(session.mode, session.matches, decisions, ScriptFormat::bashRsync,
                                                 nullptr, &session.settings)));
    // The header in the script must state the same counts as the JSON answer. 9000 / 1024 is 8.79,
    // shown as 8.8 KiB.
    QVERIFY(written.contains(
        "\n# Staged Deletions: 1\n# Staged Synchronizations: 0\n# Estimated Space Reclaimed: 8.8 KiB\n"));
    // Each skipped action leaves a line with its reason, so a reader of the script can see what
    // was not done.
    QVERIFY(written.contains("\n# Skipped: folder B is, or holds, a folder that an earlier deletion keeps.\n"));
    QVERIFY(written.contains("\n# Skipped: the path of folder B holds a NUL character.\n"));
    // A NUL taken over from the session would end up inside the script; the reason line describes
    // the path in words instead of printing it.
    QVERIFY(!written.contains('\0'));
}

void TestSessionCommands::planScriptSizesNearTheMaximum()
{
    // Any 64-bit size may stand in a session file; totals must not wrap.
    AnalysisSession session = sampleSession();
    // Two such sizes add up to nearly twice the largest 64-bit value. The sum has to stop at that
    // value, where a plain addition would overflow.
    const qint64 huge = std::numeric_limits<qint64>::max() - 1000;
    FolderMatch first = folderMatch(MatchCategory::exactDuplicate, folder(QStringLiteral("/mnt/a/One"), 4, huge),
                                    folder(QStringLiteral("/mnt/b/One"), 4, huge), 1.0);
    FolderMatch second = folderMatch(MatchCategory::exactDuplicate, folder(QStringLiteral("/mnt/a/Two"), 4, huge),
                                     folder(QStringLiteral("/mnt/b/Two"), 4, huge), 1.0);
    // A negative size can also stand in a session file. Its deletion is still planned, but it
    // counts as 0 bytes and must not lower the total.
    FolderMatch negative = folderMatch(MatchCategory::exactDuplicate, folder(QStringLiteral("/mnt/a/Neg"), 4, -5000),
                                       folder(QStringLiteral("/mnt/b/Neg"), 4, -5000), 1.0);
    session.matches = {first, negative, second};
    // With the sample's actions gone, all three matches are open and keep_b stages a deletion for
    // each.
    session.plannedActions.clear();
    QTemporaryDir dir;
    const QString path = saveSession(session, dir.filePath(QStringLiteral("huge.quorvelscan")));
    const QString output = dir.filePath(QStringLiteral("cleanup.ps1"));

    // Both formats write to the same path, so the second pass replaces the script of the first.
    // The ending .ps1 has no say in the format; the argument alone sets it.
    for (const QString &format : {QStringLiteral("bash_rsync"), QStringLiteral("powershell_robocopy")}) {
        const test::AgentRun run = test::agentRun(
            QStringLiteral("plan_script"),
            {{QStringLiteral("session_path"), path},
             {QStringLiteral("output_path"), output},
             {QStringLiteral("format"), format},
             {QStringLiteral("auto_decide_duplicates"), QStringLiteral("keep_b")}},
            {QStringLiteral("--fields"), QStringLiteral("staged_deletions,reclaimable_bytes,skipped_actions")});
        QCOMPARE(run.exitCode, 0);
        // --fields cuts the answer down to the three named fields, so the whole object can be
        // compared. The total stands exactly at the 64-bit maximum.
        QCOMPARE(run.json, (QJsonObject{{QStringLiteral("staged_deletions"), 3},
                                        {QStringLiteral("reclaimable_bytes"), std::numeric_limits<qint64>::max()},
                                        {QStringLiteral("skipped_actions"), 0}}));
        const QByteArray written = test::readFile(output);
        // The largest value is one below 2^63, and 2^63 / 2^60 is 8, hence 8.0 EiB. The line is
        // the same in both formats.
        QVERIFY(written.contains("\n# Estimated Space Reclaimed: 8.0 EiB\n"));
        QVERIFY(written.contains("\n# Keep B, Delete redundant A: Neg (reclaims 0 bytes)\n"));
    }
}

void TestSessionCommands::planScriptSchemaNamesSkippedActions()
{
    // would_write_bytes is not listed because only a dry run returns it; additionalProperties
    // being true allows for it. The eight required fields are the same eight that are described
    // under properties.
    const QJsonObject expected{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("additionalProperties"), true},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("dry_run"), QStringLiteral("output_path"),
                                                QStringLiteral("format"), QStringLiteral("staged_deletions"),
                                                QStringLiteral("staged_syncs"), QStringLiteral("reclaimable_bytes"),
                                                QStringLiteral("skipped_actions"), QStringLiteral("bytes_written")}},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("dry_run"), QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")}}},
             {QStringLiteral("output_path"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
             {QStringLiteral("format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
             {QStringLiteral("staged_deletions"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
             {QStringLiteral("staged_syncs"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
             {QStringLiteral("reclaimable_bytes"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
             {QStringLiteral("skipped_actions"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}},
             {QStringLiteral("bytes_written"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}}}}},
    };
    const test::ProcessResult schema =
        test::runCli({QStringLiteral("agent"), QStringLiteral("schema"), QStringLiteral("plan_script")});
    QCOMPARE(schema.exitCode, 0);
    QCOMPARE(test::cliJsonLine(schema).value(QStringLiteral("output_schema")).toObject(), expected);

    // The request is one JSON object on one line, and the newline marks its end for the server,
    // which reads it from standard input.
    const QByteArray request = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
                               "\n";
    const QJsonObject answer = test::cliJsonLine(test::runCli({QStringLiteral("mcp")}, request));
    QJsonObject tool;
    // Searches by name, since the position of a tool in the list is not fixed here. If the tool is
    // absent, the object stays empty and the comparison below fails.
    for (const QJsonValue &value :
         answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("tools")).toArray()) {
        if (value.toObject().value(QStringLiteral("name")) == QJsonValue(QStringLiteral("plan_script")))
            tool = value.toObject();
    }
    // The schema command and the tool list must describe the same answer; just the key differs,
    // output_schema there and outputSchema here.
    QCOMPARE(tool.value(QStringLiteral("outputSchema")).toObject(), expected);
}

void TestSessionCommands::planScriptSeesBindMounts_data()
{
    QTest::addColumn<QString>("mount"); // "source target" below the folder, or nothing
    QTest::addColumn<int>("deletions");
    QTest::addColumn<QString>("skipped"); // the reason in the script, or nothing
    QTest::newRow("plain folders") << QString() << 1 << QString();
    // K is the folder to keep, but the mount makes it show D/copy. Deleting D would take the kept
    // data with it, although the two paths look unrelated, so the action has to be skipped.
    QTest::newRow("kept folder a bind mount of a copy inside the deleted one")
        << "D/copy K" << 0 << "folder A lies inside folder B";
    // The other way round: D, the folder to delete, shows K/inner. Emptying it would remove part
    // of the folder that is to be kept.
    QTest::newRow("deleted folder a bind mount of a folder inside the kept one")
        << "K/inner D" << 0 << "folder B lies inside folder A";
}

void TestSessionCommands::planScriptSeesBindMounts()
{
    // What plan_script counts is what the script will do, also when a
    // folder is shown elsewhere by a bind mount while the script is written.
    // The mount lives in a namespace that ends with the command.
    QFETCH(QString, mount);
    QFETCH(int, deletions);
    QFETCH(QString, skipped);
    QTemporaryDir dir;
    // Both folders lie below the temporary folder and really exist, since the check depends on
    // what the disk shows and not on the session's text.
    QVERIFY(test::makeTree(dir.path(), {"K/inner/a=10", "D/copy/a=10"}));
    AnalysisSession session = sampleSession();
    // K is folder A and D is folder B, so the staged keepADeleteB keeps K and deletes D. The
    // reasons in the table use these letters.
    const FolderMatch pair = folderMatch(MatchCategory::exactDuplicate, folder(dir.filePath("K"), 1, 10),
                                         folder(dir.filePath("D"), 1, 10), 1.0);
    session.matches = {pair};
    session.plannedActions = {{pair.id, PlannedAction::keepADeleteB}};
    const QString path = saveSession(session, dir.filePath(QStringLiteral("run.quorvelscan")));
    const QString output = dir.filePath(QStringLiteral("cleanup.sh"));
    const QString arguments = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("session_path"), path}, {QStringLiteral("output_path"), output}})
            .toJson(QJsonDocument::Compact));

    test::ProcessResult run;
    if (mount.isEmpty()) {
        run = test::runCli({QStringLiteral("agent"), QStringLiteral("run"), QStringLiteral("plan_script"),
                            QStringLiteral("--json"), arguments});
    } else {
        // Making a mount needs root, and the trial run shows whether a mount namespace can be
        // created. The row without a mount is tested even where this is refused.
        if (::geteuid() != 0
            || test::runProcess(QStringLiteral("unshare"), {"-m", "--propagation", "private", "true"}).exitCode != 0)
            QSKIP("bind mounts need root and a mount namespace");
        // The shell splits the inserted text into source and mount point; both are relative, hence
        // the cd before it. Exit code 99 marks a refused mount. exec puts the program in the
        // shell's place, so its exit code comes back unchanged.
        const QString script = QStringLiteral("cd \"$1\" && mount --bind %1 || exit 99\n"
                                              "exec \"$2\" agent run plan_script --json \"$3\"\n")
                                   .arg(mount);
        // The "sh" after the script fills $0. The folder, the program and the JSON arguments
        // follow as $1 to $3, in the order the script uses them.
        run = test::runProcess(QStringLiteral("unshare"), {"-m", "--propagation", "private", "sh", "-c", script, "sh",
                                                           dir.path(), test::cliPath(), arguments});
        if (run.exitCode == 99)
            QSKIP("mounting is not allowed here");
    }
    QCOMPARE(run.exitCode, 0);
    const QJsonObject data = test::cliJsonLine(run);
    QCOMPARE(data.value(QStringLiteral("staged_deletions")).toInt(), deletions);
    // The session has one match, so its action is either written or skipped, and the two counts
    // add up to one.
    QCOMPARE(data.value(QStringLiteral("skipped_actions")).toInt(), 1 - deletions);
    const QByteArray script = test::readFile(output);
    // The newline in front and the blank behind match a line that begins with delete_redundant and
    // passes it something. Such a line must be there exactly when a deletion was counted.
    QCOMPARE(script.contains("\ndelete_redundant "), deletions == 1);
    if (!skipped.isEmpty())
        QVERIFY(script.contains("\n# Skipped: " + skipped.toUtf8() + ".\n"));
}

// An explicit "yes": false must count as no confirmation; the mere presence of the key is not
// consent.
void TestSessionCommands::sessionDeleteNeedsConfirmation()
{
    QTemporaryDir dir;
    const QString path = saveSession(m_session, dir.filePath(QStringLiteral("old.quorvelscan")));
    const QByteArray before = test::readFile(path);
    const test::AgentRun run = test::agentRun(QStringLiteral("session_delete"),
                                              {{QStringLiteral("session_path"), path}, {QStringLiteral("yes"), false}});
    QCOMPARE(run.exitCode, 5);
    QCOMPARE(run.json.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")),
             QJsonValue(QStringLiteral("CONFIRMATION_REQUIRED")));
    // The session must still be there byte for byte after the refusal.
    QCOMPARE(test::readFile(path), before);
}

void TestSessionCommands::sessionDeleteDryRun()
{
    QTemporaryDir dir;
    const QString path = saveSession(m_session, dir.filePath(QStringLiteral("old.quorvelscan")));
    // No confirmation is passed. A dry run changes nothing and so does not ask for one.
    const test::AgentRun run = test::agentRun(
        QStringLiteral("session_delete"), {{QStringLiteral("session_path"), path}, {QStringLiteral("dry_run"), true}});
    QCOMPARE(run.exitCode, 0);
    // What would happen stands in fields of its own, would_delete and would_free_bytes. The fields
    // for what did happen stay at false and 0.
    const QJsonObject expected{
        {QStringLiteral("dry_run"), true},  {QStringLiteral("session_path"), path},
        {QStringLiteral("deleted"), false}, {QStringLiteral("would_delete"), true},
        {QStringLiteral("freed_bytes"), 0}, {QStringLiteral("would_free_bytes"), QFileInfo(path).size()},
    };
    QCOMPARE(run.json, expected);
    QVERIFY(QFileInfo::exists(path));
}

void TestSessionCommands::sessionDeleteDeletes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("yesArgument");
    QTest::newRow("--yes") << QStringLiteral("old.quorvelscan") << QStringList{QStringLiteral("--yes")} << false;
    QTest::newRow("yes argument") << QStringLiteral("old.quorvelscan") << QStringList{} << true;
    // The suffix is compared without regard to case, so ".QuorvelScan" is accepted as a session
    // file.
    QTest::newRow("upper-case suffix") << QStringLiteral("OLD.QuorvelScan") << QStringList{QStringLiteral("--yes")}
                                       << false;
}

void TestSessionCommands::sessionDeleteDeletes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, flags);
    QFETCH(bool, yesArgument);
    QTemporaryDir dir;
    const QString path = saveSession(m_session, dir.filePath(name));
    // The size has to be read now, because after the command there is no file left to measure.
    const qint64 size = QFileInfo(path).size();
    // The name is passed without its folder and resolved from the working folder given to the
    // command. The answer must nevertheless hold the full path.
    QJsonObject arguments{{QStringLiteral("session_path"), name}};
    if (yesArgument)
        arguments.insert(QStringLiteral("yes"), true);

    const test::AgentRun run = test::agentRun(QStringLiteral("session_delete"), arguments, flags, dir.path());
    QCOMPARE(run.exitCode, 0);
    // A real deletion returns four fields; the would_ fields of the dry run must be absent.
    const QJsonObject expected{
        {QStringLiteral("dry_run"), false},
        {QStringLiteral("session_path"), path},
        {QStringLiteral("deleted"), true},
        {QStringLiteral("freed_bytes"), size},
    };
    QCOMPARE(run.json, expected);
    QVERIFY(!QFileInfo::exists(path));
}

void TestSessionCommands::sessionDeleteRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("hint");
    const QString unsafeHint = QStringLiteral("session_delete only accepts .quorvelscan files.");
    // The first two rows differ only in whether the file exists and expect the same refusal, so
    // the suffix is judged before the disk is looked at.
    QTest::newRow("other suffix, existing")
        << QStringLiteral("notes.txt") << 2 << QStringLiteral("UNSAFE_TARGET")
        << QStringLiteral("Refusing to delete non-session file: notes.txt") << unsafeHint;
    QTest::newRow("other suffix, missing")
        << QStringLiteral("gone.json") << 2 << QStringLiteral("UNSAFE_TARGET")
        << QStringLiteral("Refusing to delete non-session file: gone.json") << unsafeHint;
    // The name ends in the right letters but has no dot before them. A plain test on the ending
    // "quorvelscan" would let it through.
    QTest::newRow("suffix without a dot")
        << QStringLiteral("runquorvelscan") << 2 << QStringLiteral("UNSAFE_TARGET")
        << QStringLiteral("Refusing to delete non-session file: runquorvelscan") << unsafeHint;
    // The suffix passes, but a folder is not a session file, so it is reported as not found and
    // must not be removed.
    QTest::newRow("folder with the suffix")
        << QStringLiteral("saved.quorvelscan") << 4 << QStringLiteral("SESSION_NOT_FOUND")
        << QStringLiteral("Session file not found: saved.quorvelscan") << QString();
    QTest::newRow("missing session") << QStringLiteral("missing.quorvelscan") << 4
                                     << QStringLiteral("SESSION_NOT_FOUND")
                                     << QStringLiteral("Session file not found: missing.quorvelscan") << QString();
}

void TestSessionCommands::sessionDeleteRefuses()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, hint);
    QTemporaryDir dir;
    // Creates the two names that exist in the table. The other rows name nothing on disk.
    QVERIFY(test::makeTree(dir.path(), {QStringLiteral("notes.txt=3"), QStringLiteral("saved.quorvelscan/")}));
    // The confirmation is given, so each refusal is due to the target itself. Names are relative,
    // and the messages repeat them as they were passed.
    const test::AgentRun run =
        test::agentRun(QStringLiteral("session_delete"), {{QStringLiteral("session_path"), name}},
                       {QStringLiteral("--yes")}, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.json, test::errorEnvelope(code, message, hint));
    // Both entries must have survived every row, the folder that carries the session suffix
    // included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             (QStringList{QStringLiteral("notes.txt"), QStringLiteral("saved.quorvelscan")}));
}

// Runs the four session commands through the tool server as well. The steps share one file and
// their order matters: the session is read first and deleted last.
void TestSessionCommands::commandsThroughMcp()
{
    QTemporaryDir dir;
    // A session of its own, because the last step deletes it and the shared one is still needed by
    // other tests.
    const QString path = saveSession(m_session, dir.filePath(QStringLiteral("mcp.quorvelscan")));

    const QJsonObject inspectArguments{{QStringLiteral("session_path"), path}};
    const QJsonObject inspect = test::mcpToolCall(QStringLiteral("session_inspect"), inspectArguments);
    const QJsonObject direct = test::agentRun(QStringLiteral("session_inspect"), inspectArguments).json;
    QCOMPARE(inspect.value(QStringLiteral("isError")), QJsonValue(false));
    QCOMPARE(inspect.value(QStringLiteral("structuredContent")).toObject(), direct);
    // The text part must be the same object in compact form. QJsonObject keeps its keys sorted, so
    // equal objects give equal text and the strings can be compared directly.
    QCOMPARE(
        inspect.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")).toString(),
        QString::fromUtf8(QJsonDocument(direct).toJson(QJsonDocument::Compact)));

    const QString report = dir.filePath(QStringLiteral("report.md"));
    const QJsonObject exported =
        test::mcpToolCall(QStringLiteral("report_export"),
                          {{QStringLiteral("session_path"), path}, {QStringLiteral("output_path"), report}});
    QCOMPARE(exported.value(QStringLiteral("isError")), QJsonValue(false));
    QCOMPARE(
        exported.value(QStringLiteral("structuredContent")).toObject().value(QStringLiteral("bytes_written")).toInt(),
        test::readFile(report).size());

    // The session is named as its own output file, which provokes a refusal without harming the
    // steps that follow.
    const QJsonObject unsafe = test::mcpToolCall(
        QStringLiteral("plan_script"), {{QStringLiteral("session_path"), path}, {QStringLiteral("output_path"), path}});
    QCOMPARE(unsafe.value(QStringLiteral("isError")), QJsonValue(true));
    // On an error there is no structured content. The usual error envelope comes as JSON text and
    // has to be parsed before it can be compared.
    QVERIFY(!unsafe.contains(QStringLiteral("structuredContent")));
    QCOMPARE(QJsonDocument::fromJson(unsafe.value(QStringLiteral("content"))
                                         .toArray()
                                         .at(0)
                                         .toObject()
                                         .value(QStringLiteral("text"))
                                         .toString()
                                         .toUtf8())
                 .object(),
             test::errorEnvelope(QStringLiteral("UNSAFE_TARGET"),
                                 QStringLiteral("Refusing to overwrite the session file: ") + path));

    // The arguments hold no "yes", so the server must refuse just as the command line does and
    // leave the file in place for the next step.
    const QJsonObject unconfirmed = test::mcpToolCall(QStringLiteral("session_delete"), inspectArguments);
    QCOMPARE(unconfirmed.value(QStringLiteral("isError")), QJsonValue(true));
    QVERIFY(QFileInfo::exists(path));

    const QJsonObject deleted = test::mcpToolCall(
        QStringLiteral("session_delete"), {{QStringLiteral("session_path"), path}, {QStringLiteral("yes"), true}});
    QCOMPARE(deleted.value(QStringLiteral("structuredContent")).toObject().value(QStringLiteral("deleted")),
             QJsonValue(true));
    QVERIFY(!QFileInfo::exists(path));
}

void TestSessionCommands::nulBeforeDotDotNamesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("plan_script") << QStringLiteral("plan_script");
    QTest::newRow("report_export") << QStringLiteral("report_export");
}

void TestSessionCommands::nulBeforeDotDotNamesNothing()
{
    // Cleaned first, "out/x<NUL>/../c.sh" would be out/c.sh: another file.
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(m_sessionPath, dir.filePath(QStringLiteral("run.quorvelscan"))));
    // QChar(0) is joined in separately because a NUL inside the literal would be easy to lose. The
    // part after it climbs back out of "x", so the cleaned path would look harmless.
    const QString bad = QStringLiteral("out/x") + QChar(0) + QStringLiteral("/../c.sh");
    const test::AgentRun run = test::agentRun(
        command,
        {{QStringLiteral("session_path"), QStringLiteral("run.quorvelscan")}, {QStringLiteral("output_path"), bad}}, {},
        dir.path());
    // The message shows the path as it was given, with the NUL and the dots, placed behind the
    // working folder. That folder appears in its canonical form, as the started process sees it,
    // which matters when the temporary folder lies behind a link.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.json, test::errorEnvelope(QStringLiteral("UNSAFE_TARGET"),
                                           QStringLiteral("Refusing to write to a path holding a NUL character: ")
                                               + platform::canonicalPath(dir.path()) + QLatin1Char('/') + bad));
    // Neither the folder "out" nor a file c.sh may have come into being; the copied session is the
    // only entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("run.quorvelscan")});
}

void TestSessionCommands::nulInPaths_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("session_inspect session")
        << QStringLiteral("session_inspect") << QStringLiteral("session_path") << false;
    QTest::newRow("session_delete session")
        << QStringLiteral("session_delete") << QStringLiteral("session_path") << false;
    // For the two writing commands the NUL is tried in the session path, in the output path and in
    // the output path of a dry run; with the two rows above this makes eight.
    for (const QString &command : {QStringLiteral("report_export"), QStringLiteral("plan_script")}) {
        QTest::addRow("%s session", qPrintable(command)) << command << QStringLiteral("session_path") << false;
        QTest::addRow("%s output", qPrintable(command)) << command << QStringLiteral("output_path") << false;
        QTest::addRow("%s output, dry run", qPrintable(command)) << command << QStringLiteral("output_path") << true;
    }
}

void TestSessionCommands::nulInPaths()
{
    // The system would see only the existing session or report before the
    // NUL: reading it would be wrong, writing or deleting it a loss.
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(bool, dryRun);
    QTemporaryDir dir;
    const QString session = dir.filePath(QStringLiteral("run.quorvelscan"));
    QVERIFY(QFile::copy(m_sessionPath, session));
    const QString report = dir.filePath(QStringLiteral("old.md"));
    // The old report has three bytes, each an 'x' as the check at the end shows. Cutting a path at
    // the NUL would lead to this file.
    QVERIFY(test::writeFile(report, 3));
    const QString nul(QChar(0));

    QJsonObject arguments{{QStringLiteral("session_path"), session}};
    const bool writes = command == QLatin1String("report_export") || command == QLatin1String("plan_script");
    if (writes)
        arguments.insert(QStringLiteral("output_path"), report);
    // The part before the NUL names a file that exists. The bad session path also ends in
    // .quorvelscan, so session_delete gets past its suffix check and has to notice the NUL itself.
    const QString bad = argument == QLatin1String("session_path") ? session + nul + QStringLiteral("/x.quorvelscan")
                                                                  : report + nul + QStringLiteral("/new/report.md");
    // insert replaces the good value set above under the same key; the other path stays valid, so
    // one argument alone is at fault.
    arguments.insert(argument, bad);
    QStringList flags;
    // With the confirmation given, session_delete cannot refuse for lack of it and must come to
    // judge the path.
    if (command == QLatin1String("session_delete"))
        flags << QStringLiteral("--yes");
    if (dryRun)
        flags << QStringLiteral("--dry-run");

    const test::AgentRun run = test::agentRun(command, arguments, flags);
    // A session path with a NUL names no file, so it counts as not found with exit code 4. An
    // output path with one is refused as an unsafe target with exit code 2.
    if (argument == QLatin1String("session_path")) {
        QCOMPARE(run.exitCode, 4);
        QCOMPARE(run.json, test::errorEnvelope(
                               QStringLiteral("SESSION_NOT_FOUND"), QStringLiteral("Session file not found: ") + bad,
                               command == QLatin1String("session_inspect")
                                   ? QStringLiteral("Pass a valid path to an existing .quorvelscan file.")
                                   : QString()));
    } else {
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.json,
                 test::errorEnvelope(QStringLiteral("UNSAFE_TARGET"),
                                     QStringLiteral("Refusing to write to a path holding a NUL character: ") + bad));
    }
    // Nothing was added and nothing removed: the old report and the session are the only entries,
    // and the lines below compare their bytes.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("old.md"), QStringLiteral("run.quorvelscan")}));
    QCOMPARE(test::readFile(report), QByteArray(3, 'x'));
    QCOMPARE(test::readFile(session), test::readFile(m_sessionPath));
}

void TestSessionCommands::undecodableWorkingFolder()
{
    QTemporaryDir dir;
    // Removes the tree even when a failed check leaves the test early. It is declared after dir
    // and so runs before the temporary folder's own removal, which works through Qt and cannot be
    // relied on for names that are not UTF-8.
    const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.path()); });
    // The folder name holds the bytes 0xff and 0xfe, which are not valid UTF-8. "here" is a plain
    // name by which the commands below can be started in that folder.
    const QString folder = test::makeUndecodableFolder(dir.path(), "w\xff\xfe", QStringLiteral("here"));
    QVERIFY(!folder.isEmpty());
    const QString here = dir.filePath(QStringLiteral("here"));
    // decodeFileName gives a text form of the byte 0xe9 that encodeFileName can turn back into the
    // same byte. QString alone would replace it and lose the name.
    const QString sessionName =
        QStringLiteral("s") + platform::decodeFileName(QByteArray("\xe9")) + QStringLiteral(".quorvelscan");
    QVERIFY(m_session.saveToFile(folder + QLatin1Char('/') + sessionName));
    const QByteArray raw = platform::encodeFileName(folder);
    // Checks the setup first: the session must really lie on disk under the name just built, or
    // the later failures would say nothing about the commands.
    QVERIFY(platform::pathStatus(folder + QLatin1Char('/') + sessionName).kind == platform::PathKind::regularFile);

    // The session is found by a relative name and by its absolute path.
    for (const QString &sessionPath : {sessionName, folder + QLatin1Char('/') + sessionName}) {
        const test::AgentRun inspect =
            test::agentRun(QStringLiteral("session_inspect"), {{QStringLiteral("session_path"), sessionPath}},
                           {QStringLiteral("--fields"), QStringLiteral("session_path,total_matches")}, here);
        QCOMPARE(inspect.exitCode, 0);
        QCOMPARE(inspect.json, (QJsonObject{{QStringLiteral("session_path"), folder + QLatin1Char('/') + sessionName},
                                            {QStringLiteral("total_matches"), 3}}));
    }

    // Output paths are written under their exact bytes, missing folders too.
    const QString reportName =
        QStringLiteral("r") + platform::decodeFileName(QByteArray("\xff")) + QStringLiteral(".md");
    // The folder part of this name does not exist yet and holds an undecodable byte too, so the
    // command has to create it under its exact bytes.
    const QString scriptName =
        QStringLiteral("sub") + platform::decodeFileName(QByteArray("\xfe")) + QStringLiteral("/plan.sh");
    const test::AgentRun report =
        test::agentRun(QStringLiteral("report_export"),
                       {{QStringLiteral("session_path"), sessionName}, {QStringLiteral("output_path"), reportName}},
                       {QStringLiteral("--fields"), QStringLiteral("output_path")}, here);
    QCOMPARE(report.exitCode, 0);
    QCOMPARE(report.json, (QJsonObject{{QStringLiteral("output_path"), folder + QLatin1Char('/') + reportName}}));
    const test::AgentRun script =
        test::agentRun(QStringLiteral("plan_script"),
                       {{QStringLiteral("session_path"), sessionName}, {QStringLiteral("output_path"), scriptName}},
                       {QStringLiteral("--fields"), QStringLiteral("output_path")}, here);
    QCOMPARE(script.exitCode, 0);
    QCOMPARE(script.json, (QJsonObject{{QStringLiteral("output_path"), folder + QLatin1Char('/') + scriptName}}));
    struct stat status;
    // The system is asked with the raw bytes, past any name conversion in the program or in Qt. A
    // file saved under a replaced spelling would not be found here.
    QCOMPARE(::stat((raw + "/r\xff.md").constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    QCOMPARE(::stat((raw + "/sub\xfe/plan.sh").constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    // Listing both folders by bytes shows that no second entry with an altered name was created
    // beside the expected ones.
    QCOMPARE(rawNames(dir.path()), (QSet<QByteArray>{"here", "w\xff\xfe"}));
    QCOMPARE(rawNames(folder), (QSet<QByteArray>{"s\xe9.quorvelscan", "r\xff.md", "sub\xfe"}));

    const test::AgentRun removed = test::agentRun(
        QStringLiteral("session_delete"), {{QStringLiteral("session_path"), sessionName}},
        {QStringLiteral("--yes"), QStringLiteral("--fields"), QStringLiteral("deleted,session_path")}, here);
    QCOMPARE(removed.exitCode, 0);
    QCOMPARE(removed.json, (QJsonObject{{QStringLiteral("deleted"), true},
                                        {QStringLiteral("session_path"), folder + QLatin1Char('/') + sessionName}}));
    // stat fails once the name is gone, which confirms that the command deleted this very file and
    // did not just report so.
    QCOMPARE(::stat((raw + "/s\xe9.quorvelscan").constData(), &status), -1);
}

// Needs no display, as the tests use a QCoreApplication. The moc output is included below it
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestSessionCommands)
#include "tst_session_commands.moc"
