/*
 * Unit tests that call the agent JSON helpers directly, without scanning folders or running the
 * command-line program. Table rows feed limits, cursors, match counts and field names through
 * paging and projection, with bad and out-of-range input beside the ordinary cases. The remaining
 * tests fill in a match, a summary and analyzer arguments, then check the serialized text or the
 * parsed numbers. Serialized objects are compared as compact text, which is stable because
 * QJsonObject keeps its keys sorted.
 */
#include "cli/AgentJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace qv;
using namespace qv::agent;

namespace {

// The index goes into folder A's path, so match 7 is "/a/7" and a test can tell which slice of the
// list a page holds.
QList<FolderMatch> makeMatches(int count)
{
    QList<FolderMatch> matches;
    for (int i = 0; i < count; ++i) {
        FolderMatch match;
        match.folderA.path = QStringLiteral("/a/%1").arg(i);
        matches.append(match);
    }
    return matches;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Each slot with a _data partner runs once per row of its table. The slots share no state, so one
// can be run alone.
class PagingTest : public QObject {
    Q_OBJECT

private slots:
    void pageRequests_data();
    void pageRequests();
    void pages_data();
    void pages();
    void projection_data();
    void projection();
    void agentJson();
    void settings();
};

void PagingTest::pageRequests_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("error");

    QTest::newRow("defaults") << -1 << QString() << true << 0 << 50 << QString();
    // Limits above 500 are cut to 500 rather than refused, while a negative one (-1 or -3 here)
    // yields the default of 50.
    QTest::newRow("limit 1000 caps at 500") << 1000 << QString() << true << 0 << 500 << QString();
    QTest::newRow("limit 501") << 501 << QString("7") << true << 7 << 500 << QString();
    QTest::newRow("negative limit means not given") << -3 << QString() << true << 0 << 50 << QString();
    // Both inputs are bad, but the limit is judged first and only its message is reported. The
    // page size keeps its default.
    QTest::newRow("limit 0, cursor unseen")
        << 0 << QString("junk") << false << 0 << 50 << QString("--limit must be a positive integer.");
    // The limit is already taken over when the cursor fails, so the page size is 5 and not 50.
    QTest::newRow("cursor -1") << 5 << QString("-1") << false << 0 << 5
                               << QString("Invalid cursor '-1': expected a non-negative integer offset.");
    QTest::newRow("cursor 12abc") << -1 << QString("12abc") << false << 0 << 50
                                  << QString("Invalid cursor '12abc': expected a non-negative integer offset.");
    // 4294967296 is 2^32. Cut to 32 bits it would become 0 and quietly return the first page, so
    // it has to be refused.
    QTest::newRow("cursor beyond 32 bits")
        << -1 << QString("4294967296") << false << 0 << 50
        << QString("Invalid cursor '4294967296': expected a non-negative integer offset.");
}

void PagingTest::pageRequests()
{
    QFETCH(int, limit);
    QFETCH(QString, cursor);
    ExecutionOptions options;
    options.limit = limit;
    options.cursor = cursor;
    const PageRequest page = parsePageRequest(options);
    QTEST(page.ok, "ok");
    QTEST(page.offset, "offset");
    QTEST(page.limit, "pageSize");
    QTEST(page.error, "error");
}

void PagingTest::pages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("limit");
    // -1 marks a page without elements, which has no first match to check.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("returned");
    QTest::addColumn<QJsonValue>("next");

    // The cursor is the next offset as a string: 0 + 50 = 50, which is still below 120.
    QTest::newRow("first page") << 120 << 0 << 50 << 0 << 50 << QJsonValue("50");
    QTest::newRow("last page") << 120 << 100 << 50 << 100 << 20 << QJsonValue(QJsonValue::Null);
    QTest::newRow("past the end") << 120 << 500 << 50 << -1 << 0 << QJsonValue(QJsonValue::Null);
    QTest::newRow("no matches") << 0 << 0 << 50 << -1 << 0 << QJsonValue(QJsonValue::Null);
    // 50 + 50 lands exactly on the count, so this full page must not announce another one.
    QTest::newRow("exact end") << 100 << 50 << 50 << 50 << 50 << QJsonValue(QJsonValue::Null);
    // Offset plus limit would overflow an int here, so the row guards the end-of-page arithmetic.
    QTest::newRow("largest offset") << 3 << std::numeric_limits<int>::max() << 500 << -1 << 0
                                    << QJsonValue(QJsonValue::Null);
}

void PagingTest::pages()
{
    QFETCH(int, count);
    QFETCH(int, offset);
    QFETCH(int, limit);
    QFETCH(int, first);
    QFETCH(int, returned);
    QFETCH(QJsonValue, next);

    // This member must survive: pageMatches adds to the object it is given and does not replace
    // it.
    QJsonObject data{{"mode", "x"}};
    PageRequest page;
    page.offset = offset;
    page.limit = limit;
    pageMatches(data, makeMatches(count), page);

    // keys() returns the names sorted, so the expected list has to stay alphabetical.
    QCOMPARE(data.keys(), (QStringList{"matches", "mode", "next_cursor", "returned_matches", "total_matches"}));
    const QJsonArray matches = data.value("matches").toArray();
    QCOMPARE(matches.size(), returned);
    QCOMPARE(data.value("returned_matches"), QJsonValue(returned));
    QCOMPARE(data.value("total_matches"), QJsonValue(count));
    QCOMPARE(data.value("next_cursor"), next);
    if (first >= 0)
        QCOMPARE(matches.first().toObject().value("folder_a_path").toString(), QString("/a/%1").arg(first));
}

void PagingTest::projection_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("expected");

    // An empty list means no projection and keeps everything, whereas a list holding only blank
    // entries selects nothing.
    QTest::newRow("no fields")
        << QStringList{}
        << QByteArray(
               R"({"a.b":5,"list":[{"id":1,"x":2},3,{"x":4}],"next_cursor":null,"summary":{"diverged":1,"exact_duplicates":2},"total_matches":3})");
    QTest::newRow("child and top-level with blanks")
        << QStringList{"summary.exact_duplicates", " total_matches"}
        << QByteArray(R"({"summary":{"exact_duplicates":2},"total_matches":3})");
    // The child name is applied to each object in the array. The plain number 3 is dropped, and
    // the object without an id stays as {}.
    QTest::newRow("children of array elements") << QStringList{"list.id"} << QByteArray(R"({"list":[{"id":1},{}]})");
    QTest::newRow("reduced parent replaces the whole copy")
        << QStringList{"summary", "summary.diverged"} << QByteArray(R"({"summary":{"diverged":1}})");
    QTest::newRow("unknown names") << QStringList{"nothing", "nothing.x"} << QByteArray("{}");
    QTest::newRow("blank entries only") << QStringList{" ", ""} << QByteArray("{}");
    QTest::newRow("leading or trailing dot is a top-level name")
        << QStringList{".summary", "total_matches."} << QByteArray("{}");
    QTest::newRow("a dotted name below a scalar") << QStringList{"total_matches.x"} << QByteArray("{}");
    QTest::newRow("null member copied") << QStringList{"next_cursor"} << QByteArray(R"({"next_cursor":null})");
    // The name is split at its dot, so b is looked up inside a member a, and the member literally
    // named "a.b" is not found.
    QTest::newRow("dotted member name as a whole") << QStringList{"a.b"} << QByteArray(R"({})");
}

void PagingTest::projection()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, expected);
    const QJsonObject data =
        QJsonDocument::fromJson(
            R"({"a.b":5,"list":[{"id":1,"x":2},3,{"x":4}],"next_cursor":null,"summary":{"diverged":1,"exact_duplicates":2},"total_matches":3})")
            .object();
    QCOMPARE(compact(projectFields(data, fields)), expected);
}

void PagingTest::agentJson()
{
    FolderMatch match;
    match.id = QUuid("{0b6f3c52-7d1a-4e0b-9a55-2f1e3c4d5e6f}");
    match.category = MatchCategory::sourceAIsSuperset;
    // The scope is set by number here, and the expected text has it written as crossVolume.
    match.scope = static_cast<MatchScope>(9);
    match.similarityScore = 2.0 / 3.0;
    match.folderA.path = "/a";
    match.folderA.totalFilesCount = 3;
    // This does not fit in 32 bits, so byte totals must stay 64-bit all the way into the JSON.
    match.folderA.totalByteSize = 5'000'000'000LL;
    match.folderB.path = "/b";
    match.folderB.totalFilesCount = 2;
    match.folderB.totalByteSize = 7;
    match.commonFilesCount = 2;
    match.commonByteSize = 6;
    match.onlyInAFilesCount = 1;
    // Only the count of files unique to A is written out; these 99 bytes must not appear in the
    // JSON.
    match.onlyInAByteSize = 99;
    match.onlyInBFilesCount = 0;
    match.modifiedFilesCount = 4;
    QCOMPARE(compact(matchToJson(match)),
             QByteArray(R"({"category":"sourceAIsSuperset","common_bytes":6,"common_files":2,)"
                        R"("folder_a_bytes":5000000000,"folder_a_files":3,"folder_a_path":"/a",)"
                        R"("folder_b_bytes":7,"folder_b_files":2,"folder_b_path":"/b",)"
                        R"("id":"0b6f3c52-7d1a-4e0b-9a55-2f1e3c4d5e6f","modified_files":4,)"
                        R"("only_in_a_files":1,"only_in_b_files":0,"scope":"crossVolume","similarity":0.6667})"));

    match.scope = MatchScope::internalB;
    // Similarity keeps four decimals, so 2/3 became 0.6667 above, and this half step has to round
    // up to 0.0001.
    match.similarityScore = 0.00005;
    const QJsonObject rounded = matchToJson(match);
    QCOMPARE(rounded.value("scope").toString(), QString("internalB"));
    QCOMPARE(rounded.value("similarity").toDouble(), 0.0001);

    ScanSummary summary;
    // Durations keep three decimals: 1.23456 becomes 1.235. The parallel flag set below has no
    // member in the summary.
    summary.durationSeconds = 1.23456;
    summary.bytesScannedB = 1LL << 40;
    summary.potentialReclaimableBytes = 12;
    summary.scannedInParallel = true;
    QCOMPARE(compact(summaryToJson(summary)),
             QByteArray(R"({"bytes_scanned_a":0,"bytes_scanned_b":1099511627776,"cross_volume_matches":0,)"
                        R"("diverged":0,"duration_seconds":1.235,"exact_duplicates":0,"files_scanned_a":0,)"
                        R"("files_scanned_b":0,"folders_scanned_a":0,"folders_scanned_b":0,)"
                        R"("internal_a_matches":0,"internal_b_matches":0,"reclaimable_bytes":12,)"
                        R"("source_a_supersets":0,"source_b_supersets":0})"));
}

void PagingTest::settings()
{
    const AnalyzerSettings defaults = settingsFromArguments({});
    QCOMPARE(defaults.minFilesThreshold, 2);
    QCOMPARE(defaults.minSizeBytesThreshold, 1024);
    QCOMPARE(defaults.similarityThreshold, 0.5);
    QCOMPARE(defaults.ignoreHiddenAndSystemFiles, true);
    QCOMPARE(defaults.enableSampleHashing, false);
    QCOMPARE(defaults.parallelDistinctVolumes, true);

    // 1e3 is a whole number despite its exponent and has to be read as 1000.
    const AnalyzerSettings given = settingsFromArguments(
        QJsonDocument::fromJson(
            R"({"min_files":7,"min_size_bytes":1e3,"similarity_threshold":0.8,"ignore_hidden":false,"sample_hashing":true})")
            .object());
    QCOMPARE(given.minFilesThreshold, 7);
    QCOMPARE(given.minSizeBytesThreshold, 1000);
    QCOMPARE(given.similarityThreshold, 0.8);
    QCOMPARE(given.ignoreHiddenAndSystemFiles, false);
    QCOMPARE(given.enableSampleHashing, true);
    QCOMPARE(given.parallelDistinctVolumes, true);

    // The two limits treat overflow differently: 1e30 is capped at the qint64 maximum, while 3e10,
    // too large for an int, gives min_files its default of 2.
    const AnalyzerSettings huge =
        settingsFromArguments(QJsonDocument::fromJson(R"({"min_size_bytes":1e30,"min_files":3e10})").object());
    QCOMPARE(huge.minSizeBytesThreshold, std::numeric_limits<qint64>::max());
    QCOMPARE(huge.minFilesThreshold, 2);
    // Read as a double, this number would round up to 2^63, one past the qint64 range, yet the
    // result must be the exact maximum.
    const AnalyzerSettings largest = settingsFromArguments(
        QJsonDocument::fromJson(R"({"min_size_bytes":9223372036854775807,"min_files":2.5})").object());
    QCOMPARE(largest.minSizeBytesThreshold, std::numeric_limits<qint64>::max());
    QCOMPARE(largest.minFilesThreshold, 2);
    // The fraction is cut off, not rounded, so 12.9 gives 12.
    QCOMPARE(settingsFromArguments(QJsonObject{{"min_size_bytes", 12.9}}).minSizeBytesThreshold, 12);
}

QTEST_GUILESS_MAIN(PagingTest)
#include "tst_paging.moc"
