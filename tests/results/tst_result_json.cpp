/*
 * Checks the JSON form of the scan results, from single file items up to folder matches and the
 * scan summary. Writing is compared with JSON literals, reading is fed partly wrong objects to see
 * which values replace the wrong parts, and round trips go out and back, several of them through
 * text. Reading reports no errors in these tests: a missing or mistyped member yields a default,
 * and an unusable id is replaced by a fresh one. The member and enum names in the literals are the
 * format itself, so changing one changes how existing JSON is read.
 */
#include "results/ResultJson.h"

#include "engine/platform/Platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv;

namespace {

// Text that does not parse gives an empty object rather than an error, so a typo in a literal
// shows up only as missing members.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The item has a UTC date with whole seconds and no sampleHash. Its relativePath is the name with
// "sub/" in front, so a test can tell the two fields apart, and a map key from the item's own
// path.
FileItem fileItem(const QString &name, qint64 size)
{
    FileItem item;
    item.relativePath = QStringLiteral("sub/") + name;
    item.name = name;
    item.size = size;
    item.modificationDate = QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30), Qt::UTC);
    return item;
}

// Lower case and without braces, the form in which ids are written; identityRule_data derives the
// other spellings from it.
const QString kId = QStringLiteral("6f1c2a9e-1b2c-4d5e-8f90-0123456789ab");

} // namespace

// Qt Test stores column values through the meta-type system, so these types are declared to it
// before the addColumn calls that use them. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestResultJson : public QObject {
    Q_OBJECT

private slots:
    void fileItemWritten();
    // Qt Test calls a slot ending in _data before the test of the same name, then runs that test
    // once for each row.
    void fileItemRead_data();
    void fileItemRead();
    void fileItemRoundTrip_data();
    void fileItemRoundTrip();
    void fileComparisonWritten();
    void fileComparisonRead_data();
    void fileComparisonRead();
    void folderNodeWritten();
    void identityRule_data();
    void identityRule();
    void pathRule_data();
    void pathRule();
    void folderNodeDefaults();
    void folderMatchRoundTrip();
    void folderMatchDefaults();
    void scanSummaryRoundTrip();
    void scanSummaryDefaults();
    void negativeSizesReadAsZero();
    void undecodableNamesRoundTrip();
};

void TestResultJson::fileItemWritten()
{
    FileItem item = fileItem(QStringLiteral("a.txt"), 4294967296);
    // The extra 750 ms are cut off, not rounded: the text keeps 10:20:30.
    item.modificationDate = item.modificationDate->addMSecs(750);
    const QJsonObject expected1 = object(R"({"relativePath":"sub/a.txt","name":"a.txt","size":4294967296,
                                              "modificationDate":"2025-03-04T10:20:30Z"})");
    QCOMPARE(fileItemToJson(item), expected1);
    item.modificationDate.reset();
    // Assigning a QString sets the optional even though the string is empty, so sampleHash is
    // written as "". The unset one above is left out.
    item.sampleHash = QString();
    QCOMPARE(fileItemToJson(item),
             object(R"({"relativePath":"sub/a.txt","name":"a.txt","size":4294967296,"sampleHash":""})"));
    // An invalid date is not written.
    item.modificationDate = QDateTime();
    QVERIFY(!fileItemToJson(item).contains(QLatin1String("modificationDate")));
    // A local time is written in UTC.
    item.modificationDate = QDateTime(QDate(2025, 3, 4), QTime(12, 20, 30), Qt::OffsetFromUTC, 7200);
    // The offset of 7200 seconds is two hours, so 12:20:30 becomes 10:20:30Z.
    QCOMPARE(fileItemToJson(item).value(QLatin1String("modificationDate")).toString(),
             QStringLiteral("2025-03-04T10:20:30Z"));
}

void TestResultJson::fileItemRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<std::optional<QDateTime>>("date");
    QTest::addColumn<std::optional<QString>>("hash");

    const QDateTime date(QDate(2025, 3, 4), QTime(10, 20, 30), Qt::UTC);
    QTest::newRow("empty object") << QByteArray("{}") << ""
                                  << "" << qint64(0) << std::optional<QDateTime>() << std::optional<QString>();
    QTest::newRow("all members") << QByteArray(
        R"({"relativePath":"r/n","name":"n","size":12,"modificationDate":"2025-03-04T10:20:30Z","sampleHash":"ab"})")
                                 << "r/n"
                                 << "n" << qint64(12) << std::optional<QDateTime>(date)
                                 << std::optional<QString>(QStringLiteral("ab"));
    // A member of the wrong type is not converted: the string "12" gives size 0, not 12, and the
    // date and hash stay unset.
    QTest::newRow("wrong types") << QByteArray(
        R"({"relativePath":5,"name":true,"size":"12","modificationDate":17,"sampleHash":3})")
                                 << ""
                                 << "" << qint64(0) << std::optional<QDateTime>() << std::optional<QString>();
    QTest::newRow("unparsable date") << QByteArray(R"({"modificationDate":"yesterday"})") << ""
                                     << "" << qint64(0) << std::optional<QDateTime>() << std::optional<QString>();
    QTest::newRow("empty hash is set") << QByteArray(R"({"sampleHash":""})") << ""
                                       << "" << qint64(0) << std::optional<QDateTime>()
                                       << std::optional<QString>(QString());
    // Byte sizes are cut to whole numbers and kept between 0 and the qint64 maximum: 12.9 gives
    // 12, -12.9 gives 0 and 1e30 gives the maximum. A plain cast of 1e30 to qint64 would be
    // undefined behaviour.
    QTest::newRow("size with fraction truncated")
        << QByteArray(R"({"size":12.9})") << ""
        << "" << qint64(12) << std::optional<QDateTime>() << std::optional<QString>();
    QTest::newRow("negative size taken as 0")
        << QByteArray(R"({"size":-12.9})") << ""
        << "" << qint64(0) << std::optional<QDateTime>() << std::optional<QString>();
    QTest::newRow("size beyond 64 bits clamped")
        << QByteArray(R"({"size":1e30})") << ""
        << "" << std::numeric_limits<qint64>::max() << std::optional<QDateTime>() << std::optional<QString>();
}

void TestResultJson::fileItemRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, relativePath);
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(std::optional<QDateTime>, date);
    QFETCH(std::optional<QString>, hash);
    const FileItem item = fileItemFromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(item.relativePath, relativePath);
    QCOMPARE(item.name, name);
    QCOMPARE(item.size, size);
    QCOMPARE(item.modificationDate, date);
    QCOMPARE(item.sampleHash, hash);
}

void TestResultJson::fileItemRoundTrip_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("zero") << qint64(0) << qint64(0);
    QTest::newRow("over 32 bits") << qint64(4294967296) << qint64(4294967296);
    QTest::newRow("2^53") << (qint64(1) << 53) << (qint64(1) << 53);
    // The plus binds tighter than the shift operators, so the row still receives two values. 2^53
    // + 1 lies midway between two doubles, so 9007199254740993 comes back as 9007199254740992.
    QTest::newRow("above 2^53 rounds") << (qint64(1) << 53) + 1 << (qint64(1) << 53);
}

void TestResultJson::fileItemRoundTrip()
{
    QFETCH(qint64, size);
    QFETCH(qint64, expected);
    FileItem item = fileItem(QStringLiteral("x"), size);
    // The 750 ms are lost on the way through JSON, so the date read back is compared with the
    // whole second, not with the item.
    item.modificationDate = item.modificationDate->addMSecs(750);
    item.sampleHash = QStringLiteral("hash");
    const QByteArray text = QJsonDocument(fileItemToJson(item)).toJson();
    const FileItem back = fileItemFromJson(QJsonDocument::fromJson(text).object());
    QCOMPARE(back.size, expected);
    QCOMPARE(back.name, item.name);
    QCOMPARE(back.relativePath, item.relativePath);
    QCOMPARE(back.modificationDate, std::optional<QDateTime>(QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30), Qt::UTC)));
    QCOMPARE(back.sampleHash, item.sampleHash);
}

void TestResultJson::fileComparisonWritten()
{
    FileComparison comparison;
    comparison.relativePath = QStringLiteral("a/b");
    comparison.status = FileStatus::modified;
    // Both sides are unset here, and their keys are left out rather than written as null.
    QCOMPARE(fileComparisonToJson(comparison), object(R"({"relativePath":"a/b","status":"modified"})"));
    comparison.fileA = fileItem(QStringLiteral("b"), 1);
    // A status outside the enum is written as "identical", the same value that an unknown name is
    // read as.
    comparison.status = static_cast<FileStatus>(9);
    const QJsonObject expected2 =
        object(R"({"relativePath":"a/b","status":"identical","fileA":{"relativePath":"sub/b","name":"b","size":1,
                        "modificationDate":"2025-03-04T10:20:30Z"}})");
    QCOMPARE(fileComparisonToJson(comparison), expected2);
}

void TestResultJson::fileComparisonRead_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hasA");
    QTest::addColumn<bool>("hasB");
    // The status column holds enum numbers: 0 is identical, 1 modified and 3 onlyInB. Comparing
    // them as int pins the order of the enum.
    QTest::newRow("empty") << QByteArray("{}") << "" << 0 << false << false;
    QTest::newRow("empty status") << QByteArray(R"({"status":""})") << "" << 0 << false << false;
    // An empty object counts as a present side with default fields, whereas the string and the
    // array in the next row leave their sides unset.
    QTest::newRow("both sides") << QByteArray(
        R"({"relativePath":"p","status":"onlyInB","fileA":{},"fileB":{"name":"n"}})")
                                << "p" << 3 << true << true;
    QTest::newRow("fileA is a string") << QByteArray(R"({"status":"modified","fileA":"x","fileB":[]})") << "" << 1
                                       << false << false;
    // Status names are matched with case, so "Modified" falls back to 0 instead of giving 1.
    QTest::newRow("status case") << QByteArray(R"({"status":"Modified"})") << "" << 0 << false << false;
}

void TestResultJson::fileComparisonRead()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, relativePath);
    QFETCH(int, status);
    QFETCH(bool, hasA);
    QFETCH(bool, hasB);
    const FileComparison comparison = fileComparisonFromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(comparison.relativePath, relativePath);
    QCOMPARE(int(comparison.status), status);
    QCOMPARE(comparison.fileA.has_value(), hasA);
    QCOMPARE(comparison.fileB.has_value(), hasB);
}

void TestResultJson::folderNodeWritten()
{
    FolderNode node;
    node.id = QUuid::fromString(kId);
    node.name = QStringLiteral("Old 100%");
    node.path = QStringLiteral("/mnt/a/Old 100%");
    node.relativePathFromRoot = QStringLiteral("a/Old 100%");
    node.totalFilesCount = 3;
    node.totalByteSize = 5000000000;
    node.subfolderCount = 1;
    node.structuralFingerprint = QStringLiteral("empty-folder");
    // The url carries the path with the percent sign escaped as %25 and the space left as it is,
    // while path holds the plain text. An empty set of files is written as an empty object, not
    // left out.
    const QJsonObject expected3 = object(R"({"id":"6f1c2a9e-1b2c-4d5e-8f90-0123456789ab","name":"Old 100%",
        "url":"file:///mnt/a/Old 100%25","path":"/mnt/a/Old 100%","relativePathFromRoot":"a/Old 100%",
        "totalFilesCount":3,"totalByteSize":5000000000,"subfolderCount":1,"structuralFingerprint":"empty-folder",
        "descendantFiles":{}})");
    QCOMPARE(folderNodeToJson(node), expected3);

    // The map key "f" and the item's relativePath "sub/f" differ, which shows that neither is
    // rebuilt from the other on reading.
    node.descendantFiles.insert(QStringLiteral("f"), fileItem(QStringLiteral("f"), 2));
    const FolderNode back = folderNodeFromJson(folderNodeToJson(node));
    QCOMPARE(back.id, node.id);
    QCOMPARE(back.name, node.name);
    QCOMPARE(back.path, node.path);
    QCOMPARE(back.relativePathFromRoot, node.relativePathFromRoot);
    QCOMPARE(back.totalFilesCount, 3);
    QCOMPARE(back.totalByteSize, qint64(5000000000));
    QCOMPARE(back.subfolderCount, 1);
    QCOMPARE(back.structuralFingerprint, node.structuralFingerprint);
    QCOMPARE(back.descendantFiles.keys(), QStringList{QStringLiteral("f")});
    QCOMPARE(back.descendantFiles.value(QStringLiteral("f")).relativePath, QStringLiteral("sub/f"));
}

void TestResultJson::identityRule_data()
{
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<bool>("kept");
    QTest::newRow("without braces") << QJsonValue(kId) << true;
    QTest::newRow("with braces") << QJsonValue(QLatin1Char('{') + kId + QLatin1Char('}')) << true;
    QTest::newRow("upper case") << QJsonValue(kId.toUpper()) << true;
    QTest::newRow("not a uuid") << QJsonValue(QStringLiteral("folder-7")) << false;
    QTest::newRow("empty") << QJsonValue(QString()) << false;
    // The null id is well formed, yet it is treated like a missing one and replaced.
    QTest::newRow("null uuid") << QJsonValue(QStringLiteral("00000000-0000-0000-0000-000000000000")) << false;
    QTest::newRow("number") << QJsonValue(7) << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
}

void TestResultJson::identityRule()
{
    QFETCH(QJsonValue, id);
    QFETCH(bool, kept);
    QJsonObject json;
    // Undefined stands for a key that is not there, so that row reads an empty object.
    if (!id.isUndefined())
        json.insert(QLatin1String("id"), id);
    const QUuid expected = QUuid::fromString(kId);
    // Folder nodes and folder matches follow the same rule. The id read must not be null, and it
    // equals kId exactly in the rows marked as kept.
    for (const QUuid read : {folderNodeFromJson(json).id, folderMatchFromJson(json).id}) {
        QVERIFY(!read.isNull());
        QCOMPARE(read == expected, kept);
    }
    // Fresh ids differ from read to read.
    if (!kept)
        QVERIFY(folderNodeFromJson(json).id != folderNodeFromJson(json).id);
}

void TestResultJson::pathRule_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("path");
    // path decides as soon as it is a string, even an empty one; url is used only when path is
    // missing or has another type.
    QTest::newRow("path wins") << QByteArray(R"({"path":"/a/b","url":"file:///c"})") << "/a/b";
    QTest::newRow("empty path string wins") << QByteArray(R"({"path":"","url":"file:///c"})") << "";
    // The path part of this url is "/C:/Data/Old", and the slash before the drive letter has to
    // go. The row expects the same result on each platform.
    QTest::newRow("drive url") << QByteArray(R"({"url":"file:///C:/Data/Old"})") << "C:/Data/Old";
    QTest::newRow("drive root url") << QByteArray(R"({"url":"file:///D:"})") << "D:";
    // Percent escapes are decoded: %20 becomes a space and %25 a percent sign. This is the reverse
    // of the url checked in folderNodeWritten.
    QTest::newRow("posix url") << QByteArray(R"({"url":"file:///mnt/a%20b/100%25"})") << "/mnt/a b/100%";
    QTest::newRow("url with path not a string") << QByteArray(R"({"path":3,"url":"file:///mnt/x"})") << "/mnt/x";
    // A url that is not a file url is taken over as plain text, with its space unchanged.
    QTest::newRow("other url kept as text")
        << QByteArray(R"({"url":"https://example.org/x y"})") << "https://example.org/x y";
    QTest::newRow("relative url kept as text") << QByteArray(R"({"url":"some/where"})") << "some/where";
    QTest::newRow("neither") << QByteArray("{}") << "";
}

void TestResultJson::pathRule()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, path);
    QCOMPARE(folderNodeFromJson(QJsonDocument::fromJson(json).object()).path, path);
}

void TestResultJson::folderNodeDefaults()
{
    // Counts are stricter than byte sizes: 2.5 is not a whole number and 3000000000 exceeds the
    // int maximum of 2147483647, so both give 0 rather than a truncated or clamped value. An entry
    // in descendantFiles that is not an object is kept under its key as a default item.
    const FolderNode node = folderNodeFromJson(object(R"({"name":1,"totalFilesCount":2.5,"totalByteSize":"7",
        "subfolderCount":3000000000,"descendantFiles":{"a":{"name":"a","size":4},"b":"junk"}})"));
    QVERIFY(!node.id.isNull());
    QCOMPARE(node.name, QString());
    QCOMPARE(node.totalFilesCount, 0);
    QCOMPARE(node.totalByteSize, qint64(0));
    QCOMPARE(node.subfolderCount, 0);
    QCOMPARE(node.structuralFingerprint, QString());
    QCOMPARE(node.descendantFiles.size(), 2);
    QCOMPARE(node.descendantFiles.value(QStringLiteral("a")).size, qint64(4));
    const FileItem junk = node.descendantFiles.value(QStringLiteral("b"));
    QCOMPARE(junk.name, QString());
    QCOMPARE(junk.size, qint64(0));
    QVERIFY(!junk.modificationDate && !junk.sampleHash);
}

void TestResultJson::folderMatchRoundTrip()
{
    FolderMatch match;
    match.folderA.name = QStringLiteral("A");
    match.folderA.path = QStringLiteral("/a");
    match.folderB.name = QStringLiteral("B");
    match.category = MatchCategory::sourceAIsSuperset;
    match.scope = MatchScope::internalB;
    match.similarityScore = 0.875;
    match.commonFilesCount = 4;
    // This is 2^53. Up to there each whole number is exact as a double, so it comes back
    // unchanged.
    match.commonByteSize = 9007199254740992;
    // The counts and sizes differ from each other, so a member read from the wrong key would fail.
    // They also disagree with the lists below: modifiedFilesCount is 9 for a list of one, so
    // reading must not recompute it.
    match.onlyInAFilesCount = 5;
    match.onlyInAByteSize = 6;
    match.onlyInBFilesCount = 7;
    match.onlyInBByteSize = 8;
    match.modifiedFilesCount = 9;
    match.filesOnlyInA = {fileItem(QStringLiteral("a1"), 1), fileItem(QStringLiteral("a2"), 2)};
    match.filesOnlyInB = {fileItem(QStringLiteral("b1"), 3)};
    FileComparison modified;
    modified.relativePath = QStringLiteral("m");
    modified.status = FileStatus::modified;
    modified.fileA = fileItem(QStringLiteral("m"), 1);
    modified.fileB = fileItem(QStringLiteral("m"), 2);
    match.modifiedFiles = {modified};
    FileComparison same;
    same.relativePath = QStringLiteral("s");
    match.identicalFiles = {same, same};

    const QJsonObject json = folderMatchToJson(match);
    // QJsonObject returns its keys sorted, so this list has to be in alphabetical order. A member
    // added to the output of folderMatchToJson must be added here too.
    QCOMPARE(json.keys(),
             (QStringList{"category", "commonByteSize", "commonFilesCount", "filesOnlyInA", "filesOnlyInB", "folderA",
                          "folderB", "id", "identicalFiles", "modifiedFiles", "modifiedFilesCount", "onlyInAByteSize",
                          "onlyInAFilesCount", "onlyInBByteSize", "onlyInBFilesCount", "scope", "similarityScore"}));
    QCOMPARE(json.value(QLatin1String("category")).toString(), QStringLiteral("sourceAIsSuperset"));
    QCOMPARE(json.value(QLatin1String("scope")).toString(), QStringLiteral("internalB"));

    const FolderMatch back = folderMatchFromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
    // No id was set by hand, so these checks rely on new matches and folders starting with a
    // non-null id: a null one would be replaced by a fresh id on reading and the comparison would
    // fail.
    QCOMPARE(back.id, match.id);
    QCOMPARE(back.folderA.id, match.folderA.id);
    QCOMPARE(back.folderB.id, match.folderB.id);
    QCOMPARE(back.folderA.path, QStringLiteral("/a"));
    QCOMPARE(back.folderB.name, QStringLiteral("B"));
    QCOMPARE(back.category, match.category);
    QCOMPARE(back.scope, match.scope);
    QCOMPARE(back.similarityScore, 0.875);
    QCOMPARE(back.commonFilesCount, 4);
    QCOMPARE(back.commonByteSize, qint64(9007199254740992));
    QCOMPARE(back.onlyInAFilesCount, 5);
    QCOMPARE(back.onlyInAByteSize, qint64(6));
    QCOMPARE(back.onlyInBFilesCount, 7);
    QCOMPARE(back.onlyInBByteSize, qint64(8));
    QCOMPARE(back.modifiedFilesCount, 9);
    QCOMPARE(back.filesOnlyInA.size(), 2);
    QCOMPARE(back.filesOnlyInA.at(1).name, QStringLiteral("a2"));
    QCOMPARE(back.filesOnlyInB.size(), 1);
    QCOMPARE(back.modifiedFiles.size(), 1);
    QCOMPARE(back.modifiedFiles.at(0).status, FileStatus::modified);
    // The sizes of the two sides are 1 and 2, so swapped sides would show here.
    QCOMPARE(back.modifiedFiles.at(0).fileB->size, qint64(2));
    QCOMPARE(back.identicalFiles.size(), 2);
    QCOMPARE(back.identicalFiles.at(0).relativePath, QStringLiteral("s"));
}

void TestResultJson::folderMatchDefaults()
{
    // One object holds many kinds of bad input: folderA is missing, folderB is a string, the enum
    // names differ in case and 1.5 is no whole count. Both folders still come back as nodes with
    // ids of their own.
    const FolderMatch match = folderMatchFromJson(object(R"({"folderB":"x","category":"exactduplicate",
        "scope":"InternalA","similarityScore":"1","commonFilesCount":1.5,"filesOnlyInA":[{"name":"a"},3,"x"],
        "filesOnlyInB":{"name":"b"},"modifiedFiles":[7],"identicalFiles":"none"})"));
    QVERIFY(!match.id.isNull());
    QVERIFY(!match.folderA.id.isNull());
    QVERIFY(!match.folderB.id.isNull());
    QVERIFY(match.folderA.id != match.folderB.id && match.folderA.id != match.id);
    QCOMPARE(match.folderA.path, QString());
    // An unknown category name reads as diverged, although a default-constructed match is an
    // exactDuplicate, as checked further down. A damaged category is therefore not taken for a
    // duplicate.
    QCOMPARE(match.category, MatchCategory::diverged);
    QCOMPARE(match.scope, MatchScope::crossVolume);
    QCOMPARE(match.similarityScore, 0.0);
    QCOMPARE(match.commonFilesCount, 0);
    // An array keeps one entry for each element, with defaults for those that are not objects, so
    // 3 and "x" become empty items. A value that is not an array gives an empty list, even when it
    // is a single valid object.
    QCOMPARE(match.filesOnlyInA.size(), 3);
    QCOMPARE(match.filesOnlyInA.at(0).name, QStringLiteral("a"));
    QCOMPARE(match.filesOnlyInA.at(1).name, QString());
    QCOMPARE(match.filesOnlyInB.size(), 0);
    QCOMPARE(match.modifiedFiles.size(), 1);
    QCOMPARE(match.modifiedFiles.at(0).status, FileStatus::identical);
    QCOMPARE(match.identicalFiles.size(), 0);
    QCOMPARE(folderMatchToJson(FolderMatch()).value(QLatin1String("category")).toString(),
             QStringLiteral("exactDuplicate"));
    FolderMatch outOfRange;
    // Writing falls back to the same values as reading: 9 becomes diverged and 5 becomes
    // crossVolume.
    outOfRange.category = static_cast<MatchCategory>(9);
    outOfRange.scope = static_cast<MatchScope>(5);
    QCOMPARE(folderMatchToJson(outOfRange).value(QLatin1String("category")).toString(), QStringLiteral("diverged"));
    QCOMPARE(folderMatchToJson(outOfRange).value(QLatin1String("scope")).toString(), QStringLiteral("crossVolume"));
}

void TestResultJson::scanSummaryRoundTrip()
{
    ScanSummary summary;
    summary.foldersScannedA = 1;
    summary.foldersScannedB = 2;
    summary.filesScannedA = 3;
    summary.filesScannedB = 4;
    summary.bytesScannedA = 5000000000;
    summary.bytesScannedB = 6;
    summary.durationSeconds = 7.25;
    summary.exactDuplicatesCount = 8;
    summary.sourceBSupersetCount = 9;
    summary.sourceASupersetCount = 10;
    summary.divergedCount = 11;
    summary.potentialReclaimableBytes = 12000000000;
    summary.crossVolumeMatchesCount = 13;
    summary.internalAMatchesCount = 14;
    summary.internalBMatchesCount = 15;
    // Set to true here but without a key in the expected object: the flag is not stored, so it
    // comes back as false.
    summary.scannedInParallel = true;
    const QJsonObject json = scanSummaryToJson(summary);
    const QJsonObject expected4 =
        object(R"({"foldersScannedA":1,"foldersScannedB":2,"filesScannedA":3,"filesScannedB":4,
        "bytesScannedA":5000000000,"bytesScannedB":6,"durationSeconds":7.25,"exactDuplicatesCount":8,
        "sourceBSupersetCount":9,"sourceASupersetCount":10,"divergedCount":11,"potentialReclaimableBytes":12000000000,
        "crossVolumeMatchesCount":13,"internalAMatchesCount":14,"internalBMatchesCount":15})");
    QCOMPARE(json, expected4);
    const ScanSummary back = scanSummaryFromJson(json);
    QCOMPARE(back.bytesScannedA, qint64(5000000000));
    QCOMPARE(back.potentialReclaimableBytes, qint64(12000000000));
    QCOMPARE(back.durationSeconds, 7.25);
    QCOMPARE(back.internalBMatchesCount, 15);
    QCOMPARE(back.scannedInParallel, false);
}

void TestResultJson::scanSummaryDefaults()
{
    // The flag scannedInParallel is ignored even when the JSON holds it. Byte sizes and counts
    // keep their separate rules: 2.9 bytes is cut to 2, while the string "1" gives a count of 0.
    const ScanSummary summary = scanSummaryFromJson(object(R"({"foldersScannedA":"1","bytesScannedB":2.9,
        "durationSeconds":false,"divergedCount":4,"scannedInParallel":true})"));
    QCOMPARE(summary.foldersScannedA, 0);
    QCOMPARE(summary.bytesScannedB, qint64(2));
    QCOMPARE(summary.durationSeconds, 0.0);
    QCOMPARE(summary.divergedCount, 4);
    QCOMPARE(summary.exactDuplicatesCount, 0);
    QCOMPARE(summary.scannedInParallel, false);
}

void TestResultJson::negativeSizesReadAsZero()
{
    // A hand-edited or damaged session must not make any total negative.
    const FolderMatch match = folderMatchFromJson(object(R"({"commonByteSize":-1,"onlyInAByteSize":-2.5,
        "onlyInBByteSize":-9.3e18,"folderA":{"totalByteSize":-7,"descendantFiles":{"f":{"size":-3}}},
        "folderB":{"totalByteSize":-1e30}})"));
    // The values -9.3e18 and -1e30 lie below the qint64 minimum of about -9.22e18, so the lower
    // limit has to be applied before the number is converted to an integer.
    QCOMPARE(match.commonByteSize, qint64(0));
    QCOMPARE(match.onlyInAByteSize, qint64(0));
    QCOMPARE(match.onlyInBByteSize, qint64(0));
    QCOMPARE(match.folderA.totalByteSize, qint64(0));
    QCOMPARE(match.folderA.descendantFiles.value(QStringLiteral("f")).size, qint64(0));
    QCOMPARE(match.folderB.totalByteSize, qint64(0));
    const ScanSummary summary = scanSummaryFromJson(
        object(R"({"bytesScannedA":-5,"bytesScannedB":-6,"potentialReclaimableBytes":-7,"divergedCount":-2})"));
    QCOMPARE(summary.bytesScannedA, qint64(0));
    QCOMPARE(summary.bytesScannedB, qint64(0));
    QCOMPARE(summary.potentialReclaimableBytes, qint64(0));
    // Counts are not clamped: this one stays at -2, unlike the byte sizes above.
    QCOMPARE(summary.divergedCount, -2);
}

void TestResultJson::undecodableNamesRoundTrip()
{
    // Qt's JSON writer keeps each lone surrogate as a \u escape, and its
    // parser reads it back, so names that are not UTF-8 survive exactly.
    const QByteArray bytes("caf\xe9 \xff\xfe/x", 10);
    // Each byte that is not valid UTF-8 becomes one lone surrogate, 0xDC00 plus the byte: 0xE9
    // gives U+DCE9, and 0xFF and 0xFE give U+DCFF and U+DCFE. These are the escapes looked for in
    // the text below.
    const QString name = platform::decodeFileName(bytes);
    QVERIFY(platform::containsUndecodableBytes(name));
    FolderNode node;
    node.name = name;
    node.path = QStringLiteral("/mnt/") + name;
    node.relativePathFromRoot = name;
    FileItem item = fileItem(name, 1);
    node.descendantFiles.insert(name, item);

    const QByteArray text = QJsonDocument(folderNodeToJson(node)).toJson(QJsonDocument::Indented);
    QVERIFY(text.contains("\\udce9"));
    QVERIFY(text.contains("\\udcff\\udcfe"));
    const FolderNode back = folderNodeFromJson(QJsonDocument::fromJson(text).object());
    QCOMPARE(back.name, name);
    QCOMPARE(back.path, node.path);
    QCOMPARE(back.relativePathFromRoot, name);
    QCOMPARE(back.descendantFiles.keys(), QStringList{name});
    QCOMPARE(back.descendantFiles.value(name).name, name);
    // Equal strings are not enough, since the name must still lead to the same file:
    // encodeFileName has to give back the original bytes after the trip through JSON.
    QCOMPARE(platform::encodeFileName(back.path), QByteArray("/mnt/") + bytes);
}

QTEST_GUILESS_MAIN(TestResultJson)
#include "tst_result_json.moc"
