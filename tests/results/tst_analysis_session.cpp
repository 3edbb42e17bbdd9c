/*
 * Checks how an AnalysisSession is written as JSON text, saved to disk and read back. Helpers in
 * the anonymous namespace build two kinds of session: a small one with values that differ from the
 * defaults in most places, and a generated one full of extreme numbers and difficult names. The
 * tests push these through toJson, saveToFile, fromJson and loadFromFile, then compare fields,
 * exact bytes or error texts. Table-driven tests take their rows from the slot of the same name
 * ending in _data, which Qt Test runs first. No state is shared between tests: each builds its own
 * session and, where it needs files, its own temporary directory.
 */
#include "results/AnalysisSession.h"

#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

using namespace qv;

namespace {

// Builds a folder record with one file in it. The totals are set by hand and not derived from
// descendantFiles: totalFilesCount is 2 while the hash holds one entry.
FolderNode node(const QString &path, const QString &relative)
{
    FolderNode n;
    n.path = path;
    // Takes the part after the last slash, so "/mnt/a/x" gives "x". A path ending in a slash would
    // give an empty name.
    n.name = path.section(QLatin1Char('/'), -1);
    n.relativePathFromRoot = relative;
    n.totalFilesCount = 2;
    n.totalByteSize = 3000;
    n.structuralFingerprint = QString(64, QLatin1Char('a'));
    FileItem file;
    file.name = file.relativePath = QStringLiteral("f.txt");
    file.size = 3000;
    // The half second is there to be lost: roundTripThroughFile expects 07:08:09 with no fraction
    // after loading.
    file.modificationDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500), Qt::UTC);
    n.descendantFiles.insert(file.name, file);
    return n;
}

// Fixture for the file tests. Several values are chosen to change or vanish on saving, namely the
// milliseconds, scannedInParallel and the noAction entry, so roundTripThroughFile can't compare
// those with the session it saved.
AnalysisSession sampleSession()
{
    AnalysisSession session;
    session.version = 1;
    session.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    session.mode = AnalysisMode::dualVolume;
    session.folderAPath = QStringLiteral("/mnt/a");
    session.folderBPath = QStringLiteral("/mnt/b");
    // These six settings and includeIntraVolumeDuplicates all differ from the defaults listed in
    // emptyObjectGivesDefaults. A member dropped by the writer or ignored by the reader would
    // therefore come back as its default and fail the comparison. The size threshold also exceeds
    // 32 bits.
    session.settings.minFilesThreshold = 5;
    session.settings.minSizeBytesThreshold = 5000000000;
    session.settings.similarityThreshold = 0.75;
    session.settings.ignoreHiddenAndSystemFiles = false;
    session.settings.enableSampleHashing = true;
    session.settings.parallelDistinctVolumes = false;
    session.includeIntraVolumeDuplicates = false;
    ScanSummary summary;
    summary.filesScannedA = 2;
    summary.bytesScannedA = 3000;
    summary.scannedInParallel = true;
    session.summary = summary;
    session.scannedNodesA = {node(QStringLiteral("/mnt/a"), {}), node(QStringLiteral("/mnt/a/x"), QStringLiteral("x"))};
    session.scannedNodesB = {node(QStringLiteral("/mnt/b"), {})};
    FolderMatch match;
    // Copying a node keeps its id, which is how the round trip can find the same id in the match's
    // folderA and in scannedNodesA.
    match.folderA = session.scannedNodesA.at(1);
    match.folderB = session.scannedNodesB.at(0);
    match.category = MatchCategory::sourceBIsSuperset;
    match.similarityScore = 0.5;
    session.matches = {match, FolderMatch()};
    // The keys are read from the stored matches, so the list has to be filled first. The second
    // match is planned as noAction to show that such an entry is left out of the saved document.
    session.plannedActions = {{session.matches.at(0).id, PlannedAction::syncAtoB},
                              {session.matches.at(1).id, PlannedAction::noAction}};
    return session;
}

// Names that the text must carry exactly: the codec's stand-ins for bytes
// that are not UTF-8, quotes, backslashes, control characters, non-ASCII and
// a character beyond the 16-bit range.
QStringList awkwardNames()
{
    // The explicit length 12 takes in the literal's terminating NUL after its 11 visible bytes.
    // The leading U+0000 of the fourth name is added as a QChar because a C string would end
    // there. The "e" is spelled \x65 because a plain e after \x9f would be read as another hex
    // digit. 0xd800 and 0xdc80 are kept apart by an "x" so that they stay unpaired surrogates. The
    // last name is empty.
    return {platform::decodeFileName(QByteArray("Fotos \xe9t\xe9 \xff", 12)),
            QStringLiteral("say \"hi\" \\ back\\slash"),
            QString::fromUtf8("ctl \x01\x08\t\n\x0b\x0c\r\x1f\x7f end"),
            QString(QChar(0)) + QStringLiteral("nul"),
            QString::fromUtf8("Gr\xc3\xbc\xc3\x9f\x65 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"),
            QString(QChar(0xd800)) + QStringLiteral("x") + QChar(0xdc80),
            QStringLiteral("/"),
            {}};
}

// Derives every field from index, so equal arguments give the same contents and neighbouring
// indexes cover different combinations of present, empty and extreme members.
FolderNode awkwardNode(const QString &name, int index)
{
    FolderNode n;
    n.name = name;
    n.path = QStringLiteral("/mnt/a/") + name;
    n.relativePathFromRoot = index % 2 ? name : QString();
    // Multiples of 3 get the largest int and the rest the smallest. Together with the parity used
    // for the byte size, index 0 pairs the int maximum with the qint64 minimum, and index 3 pairs
    // both maxima.
    n.totalFilesCount = index % 3 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    n.totalByteSize = index % 2 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    n.subfolderCount = -index;
    n.structuralFingerprint = index % 2 ? QStringLiteral("empty-folder") : QString();
    const QStringList names = awkwardNames();
    // The file count runs from 0 to 8 and then starts again, as there are eight names: index 8
    // uses every name, index 9 none and index 10 just the first. The names are distinct, so no
    // insert replaces an earlier file.
    for (qsizetype i = 0; i < index % (names.size() + 1); ++i) {
        FileItem file;
        file.name = names.at(i);
        file.relativePath = QStringLiteral("sub/") + names.at(i);
        // 9007199254740993 is 2^53 + 1, the first positive integer a double can't hold. A size
        // that passed through a double would come out as a different number.
        file.size = i % 2 ? -1 : 9007199254740993;
        // Files 0, 3 and 6 get a date and files 1, 4 and 7 a sample hash, which leaves 2 and 5
        // with neither. The date lies 999 ms before the epoch, so dropping the fraction by
        // truncating towards zero would land on 1970 instead of 1969-12-31T23:59:59.
        if (i % 3 == 0)
            file.modificationDate = QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 1), Qt::UTC);
        if (i % 3 == 1)
            file.sampleHash = names.at(i);
        n.descendantFiles.insert(file.name, file);
    }
    return n;
}

/// Every member present or missing, each kind of number and name, and more
/// folders than one slice of the parallel writer holds.
AnalysisSession awkwardSession(int folders)
{
    AnalysisSession session;
    const QStringList names = awkwardNames();
    session.folderAPath = names.at(0);
    session.folderBPath = names.at(1);
    session.settings.similarityThreshold = 0.1;
    session.settings.minSizeBytesThreshold = -5;
    ScanSummary summary;
    // Small enough to be printed with an exponent. The byte counts below lie beyond 2^53 in both
    // directions and so need integer handling.
    summary.durationSeconds = 1e-7;
    summary.bytesScannedA = std::numeric_limits<qint64>::max();
    summary.bytesScannedB = -9007199254740993;
    summary.potentialReclaimableBytes = 1LL << 62;
    session.summary = summary;
    for (int i = 0; i < folders; ++i) {
        // The appended number keeps names apart once the eight base names repeat: i = 8 reuses the
        // first one with the suffix 8.
        const QString name = names.at(i % names.size()) + QString::number(i);
        (i % 3 ? session.scannedNodesA : session.scannedNodesB).append(awkwardNode(name, i));
    }
    // Values whose shortest text is easy to get wrong: a repeating fraction, exponents of both
    // signs, negative zero, a number close to the smallest normal double and a whole number. The
    // loop cycles through all seven, but nine folders make four matches and stop at 1e300, so the
    // later scores need the large row of the test.
    const double scores[] = {0.1, 1e-7, 1.0 / 3, 1e300, -0.0, 2.5e-308, 100};
    for (int i = 0; i < folders / 2; ++i) {
        FolderMatch match;
        // Folder B is built from the next index, so the two sides differ in name, in counts and in
        // number of files. Match 0 has an empty folder A and hence no comparisons.
        match.folderA = awkwardNode(names.at(i % names.size()), i);
        match.folderB = awkwardNode(names.at((i + 1) % names.size()), i + 1);
        match.similarityScore = scores[i % std::size(scores)];
        match.commonByteSize = -i;
        match.onlyInAFilesCount = std::numeric_limits<int>::min();
        const QList<FileItem> files = match.folderA.descendantFiles.values();
        // The file list goes to one side and the other stays empty, so each match has an empty
        // list next to one that may be filled.
        if (i % 2)
            match.filesOnlyInA = files;
        else
            match.filesOnlyInB = files;
        for (const FileItem &file : files) {
            FileComparison comparison;
            comparison.relativePath = file.relativePath;
            comparison.status = i % 2 ? FileStatus::modified : FileStatus::identical;
            // By i % 3 the comparisons carry both files (0), just fileB (1) or just fileA (2),
            // which covers each way a side can be missing while at least one is present.
            if (i % 3 != 1)
                comparison.fileA = file;
            if (i % 3 != 2)
                comparison.fileB = file;
            (i % 2 ? match.modifiedFiles : match.identicalFiles).append(comparison);
        }
        session.matches.append(match);
        // Matches 0, 4, 8 and so on get no planned action; the others use the enum values 1 to 3.
        if (i % 4)
            session.plannedActions.insert(match.id, PlannedAction(i % 4));
    }
    return session;
}

// Goes through the written text and not through toJsonObject, so lookups see what a reader of the
// file would see. Text that doesn't parse gives an empty object.
QJsonObject documentOf(const AnalysisSession &session)
{
    return QJsonDocument::fromJson(session.toJson()).object();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data isn't a test
// of its own: it fills the table for the slot with the same prefix, which then runs once per row.
class TestAnalysisSession : public QObject {
    Q_OBJECT

private slots:
    void roundTripThroughFile();
    void documentForm();
    void plannedActionsWritten_data();
    void plannedActionsWritten();
    void emptyObjectGivesDefaults();
    void memberDefaults_data();
    void memberDefaults();
    void plannedActionsRead();
    void parseFailures_data();
    void parseFailures();
    void missingFile();
    void saveIntoMissingFolder();
    void failedSaveKeepsEarlierFile();
    void undecodableNamesRoundTrip();
    void textIsTheDocumentsText_data();
    void textIsTheDocumentsText();
};

// Saves and loads the sample session, then compares it member by member. The expected values are
// written out where saving loses something.
void TestAnalysisSession::roundTripThroughFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.quorvelscan"));
    const AnalysisSession session = sampleSession();
    QString error;
    QVERIFY(session.saveToFile(path, &error));
    QVERIFY(error.isEmpty());
    const std::optional<AnalysisSession> back = AnalysisSession::loadFromFile(path, &error);
    // A failed check returns from the test, so the dereferences below are reached just when a
    // session was loaded.
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->version, 1);
    // Times are stored in whole seconds: the 678 ms set in sampleSession are gone.
    QCOMPARE(back->createdAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QCOMPARE(back->mode, AnalysisMode::dualVolume);
    QCOMPARE(back->folderAPath, session.folderAPath);
    QCOMPARE(back->folderBPath, session.folderBPath);
    QCOMPARE(back->settings.minFilesThreshold, 5);
    QCOMPARE(back->settings.minSizeBytesThreshold, qint64(5000000000));
    QCOMPARE(back->settings.similarityThreshold, 0.75);
    QCOMPARE(back->settings.ignoreHiddenAndSystemFiles, false);
    QCOMPARE(back->settings.enableSampleHashing, true);
    QCOMPARE(back->settings.parallelDistinctVolumes, false);
    QCOMPARE(back->includeIntraVolumeDuplicates, false);
    QVERIFY(back->summary);
    QCOMPARE(back->summary->bytesScannedA, qint64(3000));
    // The sample sets this to true. It isn't carried by the document and returns as false.
    QCOMPARE(back->summary->scannedInParallel, false);
    QCOMPARE(back->matches.size(), 2);
    QCOMPARE(back->matches.at(0).id, session.matches.at(0).id);
    QCOMPARE(back->matches.at(0).category, MatchCategory::sourceBIsSuperset);
    QCOMPARE(back->matches.at(0).folderA.id, session.scannedNodesA.at(1).id);
    QCOMPARE(back->matches.at(1).id, session.matches.at(1).id);
    QCOMPARE(back->scannedNodesA.size(), 2);
    QCOMPARE(back->scannedNodesA.at(1).relativePathFromRoot, QStringLiteral("x"));
    QCOMPARE(back->scannedNodesA.at(1).descendantFiles.value(QStringLiteral("f.txt")).modificationDate,
             std::optional<QDateTime>(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)));
    QCOMPARE(back->scannedNodesB.size(), 1);
    QCOMPARE(back->scannedNodesB.at(0).id, session.scannedNodesB.at(0).id);
    // noAction entries are not stored.
    QCOMPARE(back->plannedActions, (QHash<QUuid, PlannedAction>{{session.matches.at(0).id, PlannedAction::syncAtoB}}));
}

// Pins the text byte for byte: keys in alphabetical order, four spaces of indent, an empty array
// spread over two lines and a newline at the end. Members with nothing to say, here folderBPath,
// summary and plannedActions, are left out altogether, while empty lists of matches and nodes are
// written.
void TestAnalysisSession::documentForm()
{
    AnalysisSession session;
    session.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    session.mode = AnalysisMode::singleVolume;
    session.folderAPath = QStringLiteral("/v");
    const QByteArray expected = R"({
    "createdAt": "2026-01-02T03:04:05Z",
    "folderAPath": "/v",
    "includeIntraVolumeDuplicates": true,
    "matches": [
    ],
    "mode": "singleVolume",
    "scannedNodesA": [
    ],
    "scannedNodesB": [
    ],
    "settings": {
        "enableSampleHashing": false,
        "ignoreHiddenAndSystemFiles": true,
        "minFilesThreshold": 2,
        "minSizeBytesThreshold": 1024,
        "parallelDistinctVolumes": true,
        "similarityThreshold": 0.5
    },
    "version": 1
}
)";
    QCOMPARE(session.toJson(), expected);
    // A mode outside the enum's known values is written as "dualVolume", the same mode the reader
    // falls back to.
    session.mode = static_cast<AnalysisMode>(4);
    QCOMPARE(documentOf(session).value(QLatin1String("mode")).toString(), QStringLiteral("dualVolume"));
}

// Separates two cases that look alike: with no entries the member is absent, but with entries that
// are all noAction it is written as an empty object.
void TestAnalysisSession::plannedActionsWritten_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("none") << 0 << 0 << QByteArray("<absent>");
    QTest::newRow("all noAction") << 2 << int(PlannedAction::noAction) << QByteArray("{}");
    QTest::newRow("one staged") << 1 << int(PlannedAction::keepBDeleteA)
                                << QByteArray(R"({"00000000-0000-0000-0000-000000000001":"keepBDeleteA"})");
    // Entries are skipped for being noAction, not for being written as that word. The value 9
    // passes the filter and then gets "noAction" as its name.
    QTest::newRow("out of range writes noAction")
        << 1 << 9 << QByteArray(R"({"00000000-0000-0000-0000-000000000001":"noAction"})");
}

// The ids end in the loop number, so entries can be at most 9 before the text stops being a valid
// UUID. Counting starts at 1 because 0 would give the null UUID.
void TestAnalysisSession::plannedActionsWritten()
{
    QFETCH(int, entries);
    QFETCH(int, action);
    QFETCH(QByteArray, expected);
    AnalysisSession session;
    for (int i = 1; i <= entries; ++i)
        session.plannedActions.insert(QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-00000000000%1").arg(i)),
                                      static_cast<PlannedAction>(action));
    const QJsonObject document = documentOf(session);
    const QByteArray actual =
        document.contains(QLatin1String("plannedActions"))
            ? QJsonDocument(document.value(QLatin1String("plannedActions")).toObject()).toJson(QJsonDocument::Compact)
            : QByteArray("<absent>");
    QCOMPARE(actual, expected);
}

// An empty object is a valid session. createdAt falls back to the time of reading, so it is
// checked against a window widened by a second at both ends.
void TestAnalysisSession::emptyObjectGivesDefaults()
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const std::optional<AnalysisSession> session = AnalysisSession::fromJson("{}");
    QVERIFY(session);
    QCOMPARE(session->version, 1);
    QVERIFY(session->createdAt >= before && session->createdAt <= QDateTime::currentDateTimeUtc().addSecs(1));
    QCOMPARE(session->mode, AnalysisMode::dualVolume);
    QVERIFY(session->folderAPath.isEmpty() && session->folderBPath.isEmpty());
    QCOMPARE(session->settings.minFilesThreshold, 2);
    QCOMPARE(session->settings.minSizeBytesThreshold, qint64(1024));
    QCOMPARE(session->settings.similarityThreshold, 0.5);
    QCOMPARE(session->settings.ignoreHiddenAndSystemFiles, true);
    QCOMPARE(session->settings.enableSampleHashing, false);
    QCOMPARE(session->settings.parallelDistinctVolumes, true);
    QCOMPARE(session->includeIntraVolumeDuplicates, true);
    QVERIFY(!session->summary);
    QVERIFY(session->matches.isEmpty() && session->scannedNodesA.isEmpty() && session->scannedNodesB.isEmpty());
    QVERIFY(session->plannedActions.isEmpty());
}

// Each row holds a document, the member to look at and its expected value as text. Wrong types
// don't make loading fail: the member takes its default and the rest is still read.
void TestAnalysisSession::memberDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("version 7 accepted") << QByteArray(R"({"version":7})") << "version"
                                        << "7";
    QTest::newRow("version text") << QByteArray(R"({"version":"7"})") << "version"
                                  << "1";
    QTest::newRow("createdAt read") << QByteArray(R"({"createdAt":"2020-02-03T04:05:06Z"})") << "createdAt"
                                    << "2020-02-03T04:05:06Z";
    QTest::newRow("createdAt invalid") << QByteArray(R"({"createdAt":"soon"})") << "createdAt"
                                       << "<now>";
    QTest::newRow("createdAt number") << QByteArray(R"({"createdAt":5})") << "createdAt"
                                      << "<now>";
    QTest::newRow("mode single") << QByteArray(R"({"mode":"singleVolume"})") << "mode"
                                 << "1";
    // Mode names are matched with case, so "SingleVolume" falls back to dual volume, shown as 0.
    QTest::newRow("mode case") << QByteArray(R"({"mode":"SingleVolume"})") << "mode"
                               << "0";
    QTest::newRow("mode number") << QByteArray(R"({"mode":1})") << "mode"
                                 << "0";
    QTest::newRow("folderAPath") << QByteArray(R"({"folderAPath":"/a"})") << "folderAPath"
                                 << "/a";
    QTest::newRow("folderBPath wrong type") << QByteArray(R"({"folderBPath":[]})") << "folderBPath"
                                            << "";
    QTest::newRow("include false") << QByteArray(R"({"includeIntraVolumeDuplicates":false})") << "include"
                                   << "0";
    QTest::newRow("include wrong type") << QByteArray(R"({"includeIntraVolumeDuplicates":0})") << "include"
                                        << "1";
    QTest::newRow("settings not object") << QByteArray(R"({"settings":[1]})") << "settings"
                                         << "2 1024 0.5 1 0 1";
    // Settings fall back one at a time: the members given here are used and the other three keep
    // their defaults. The fraction of 2048.7 is cut off, giving 2048.
    QTest::newRow("settings partial") << QByteArray(
        R"({"settings":{"minFilesThreshold":4,"minSizeBytesThreshold":2048.7,"enableSampleHashing":true}})")
                                      << "settings"
                                      << "4 2048 0.5 1 1 1";
    QTest::newRow("settings wrong types")
        << QByteArray(R"({"settings":{"minFilesThreshold":"4","minSizeBytesThreshold":true,"similarityThreshold":"x",
                       "ignoreHiddenAndSystemFiles":0,"enableSampleHashing":"yes","parallelDistinctVolumes":null}})")
        << "settings"
        << "2 1024 0.5 1 0 1";
    QTest::newRow("summary not object") << QByteArray(R"({"summary":3})") << "summary"
                                        << "<unset>";
    QTest::newRow("summary object") << QByteArray(R"({"summary":{"divergedCount":2}})") << "summary"
                                    << "2";
    QTest::newRow("matches not array") << QByteArray(R"({"matches":{}})") << "matches"
                                       << "0";
    // An element that isn't an object still produces a default match, so the list keeps its length
    // of 2.
    QTest::newRow("matches elements") << QByteArray(R"({"matches":[{},5]})") << "matches"
                                      << "2";
    // The second node has an empty path, which shows as the trailing comma in the joined text.
    QTest::newRow("nodes A") << QByteArray(R"({"scannedNodesA":[{"path":"/x"},{}]})") << "nodesA"
                             << "/x,";
    QTest::newRow("nodes B not array") << QByteArray(R"({"scannedNodesB":"x"})") << "nodesB"
                                       << "";
}

// Turns the chosen member into text so that one comparison serves every row. A new field name
// needs its own branch, as an unknown one ends up in the last branch and is read as nodes B.
void TestAnalysisSession::memberDefaults()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, field);
    QFETCH(QString, value);
    const std::optional<AnalysisSession> s = AnalysisSession::fromJson(json);
    QVERIFY(s);
    QString actual;
    if (field == QLatin1String("version")) {
        actual = QString::number(s->version);
    } else if (field == QLatin1String("createdAt")) {
        // Anything within two seconds of the current time counts as the fallback. Rows with a real
        // date must therefore use one well away from now.
        actual = qAbs(s->createdAt.secsTo(QDateTime::currentDateTimeUtc())) <= 2 ? QStringLiteral("<now>")
                                                                                 : s->createdAt.toString(Qt::ISODate);
    } else if (field == QLatin1String("mode")) {
        actual = QString::number(int(s->mode));
    } else if (field == QLatin1String("folderAPath")) {
        actual = s->folderAPath;
    } else if (field == QLatin1String("folderBPath")) {
        actual = s->folderBPath;
    } else if (field == QLatin1String("include")) {
        actual = QString::number(s->includeIntraVolumeDuplicates);
    } else if (field == QLatin1String("settings")) {
        const AnalyzerSettings &t = s->settings;
        // The order is file threshold, size threshold, similarity, ignore hidden, sample hashing,
        // parallel volumes, with flags as 0 or 1. The defaults read "2 1024 0.5 1 0 1".
        actual = QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(t.minFilesThreshold)
                     .arg(t.minSizeBytesThreshold)
                     .arg(t.similarityThreshold)
                     .arg(int(t.ignoreHiddenAndSystemFiles))
                     .arg(int(t.enableSampleHashing))
                     .arg(int(t.parallelDistinctVolumes));
    } else if (field == QLatin1String("summary")) {
        actual = s->summary ? QString::number(s->summary->divergedCount) : QStringLiteral("<unset>");
    } else if (field == QLatin1String("matches")) {
        actual = QString::number(s->matches.size());
    } else {
        QStringList paths;
        for (const FolderNode &n : field == QLatin1String("nodesA") ? s->scannedNodesA : s->scannedNodesB)
            paths << n.path;
        actual = paths.join(QLatin1Char(','));
    }
    QCOMPARE(actual, value);
}

// Keys and values are treated differently on reading. A key that isn't a UUID, or is the null
// UUID, drops its entry, while a value that is no known action keeps the entry as noAction. Braces
// around a key are accepted. Unlike the writer, the reader keeps noAction entries, so five of the
// seven survive.
void TestAnalysisSession::plannedActionsRead()
{
    const QString a = QStringLiteral("00000000-0000-0000-0000-00000000000a");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-00000000000b}");
    const QString c = QStringLiteral("00000000-0000-0000-0000-00000000000c");
    const QString d = QStringLiteral("00000000-0000-0000-0000-00000000000d");
    const QString e = QStringLiteral("00000000-0000-0000-0000-00000000000e");
    const QByteArray json = QStringLiteral(R"({"plannedActions":{"%1":"keepBDeleteA","%2":"syncBtoA","%3":3,
        "%4":"noAction","%5":"KeepADeleteB","not-a-uuid":"syncAtoB","00000000-0000-0000-0000-000000000000":"syncAtoB"}})")
                                .arg(a, b, c, d, e)
                                .toUtf8();
    const std::optional<AnalysisSession> s = AnalysisSession::fromJson(json);
    QVERIFY(s);
    const QHash<QUuid, PlannedAction> expected = {
        {QUuid::fromString(a), PlannedAction::keepBDeleteA}, {QUuid::fromString(b), PlannedAction::syncBtoA},
        {QUuid::fromString(c), PlannedAction::noAction},     {QUuid::fromString(d), PlannedAction::noAction},
        {QUuid::fromString(e), PlannedAction::noAction},
    };
    QCOMPARE(s->plannedActions, expected);
    // A member of the wrong type counts as no planned actions and doesn't fail the load.
    QVERIFY(AnalysisSession::fromJson(R"({"plannedActions":["x"]})")->plannedActions.isEmpty());
}

// The first message belongs to valid JSON whose root isn't an object. The others are the texts of
// Qt's JSON parser, which also refuses a bare string as the root.
void TestAnalysisSession::parseFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("array root") << QByteArray("[1, 2]") << "Invalid JSON root object.";
    QTest::newRow("string root") << QByteArray("\"x\"") << "illegal value";
    QTest::newRow("not json") << QByteArray("{\"a\": ") << "unterminated object";
    QTest::newRow("empty") << QByteArray() << "illegal value";
}

// Feeds each bad document in twice, from memory and from a file, and expects the same message both
// times.
void TestAnalysisSession::parseFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // Starts with a marker text, so the comparison fails if the error is never written.
    QString actual = QStringLiteral("untouched");
    QVERIFY(!AnalysisSession::fromJson(json, &actual));
    QCOMPARE(actual, error);
    QVERIFY(!AnalysisSession::fromJson(json, nullptr));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing flushes the buffered bytes, without which loadFromFile could see an empty file.
    file.close();
    actual.clear();
    QVERIFY(!AnalysisSession::loadFromFile(path, &actual));
    QCOMPARE(actual, error);
}

// The message is the plain system text without the path. The second call shows that the error
// argument may be left out.
void TestAnalysisSession::missingFile()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!AnalysisSession::loadFromFile(dir.filePath(QStringLiteral("none.quorvelscan")), &error));
    QCOMPARE(error, QStringLiteral("No such file or directory"));
    QVERIFY(!AnalysisSession::loadFromFile(dir.filePath(QStringLiteral("none.quorvelscan"))));
}

// Saving doesn't create parent folders. The listing includes hidden entries, so a temporary file
// left beside the target's folder would show up too.
void TestAnalysisSession::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/s.quorvelscan"));
    QString error;
    QVERIFY(!sampleSession().saveToFile(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A save that breaks off must leave the previous file whole and no partial file next to it.
void TestAnalysisSession::failedSaveKeepsEarlierFile()
{
    // A file-size limit makes the write fail part way, for root as well.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.quorvelscan"));
    // The earlier file has to be written before the limit is lowered, so that its contents don't
    // depend on it.
    QVERIFY(qv::test::writeFile(path, 5, 'e'));
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
    // with an error that saveToFile can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The session's text is far longer than 64 bytes. Just the soft limit is lowered, since an
    // unprivileged process can raise that again up to the unchanged hard limit.
    small.rlim_cur = 64;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString error;
    // The result is stored and checked after the limit and the handler are restored. A failing
    // check here would return at once and leave the small limit in force for the tests that
    // follow.
    const bool ok = sampleSession().saveToFile(path, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("File too large"));
    QCOMPARE(qv::test::readFile(path), QByteArray("eeeee"));
    // Any temporary file left by the broken save would appear as a second entry, hidden or not.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("s.quorvelscan")});
}

// Follows a name that isn't valid UTF-8 through the places a session stores names: folder path,
// node, hash key, match and file list.
void TestAnalysisSession::undecodableNamesRoundTrip()
{
    const QByteArray bytes("Fotos \xe9t\xe9 \xff", 12);
    const QString name = platform::decodeFileName(bytes);
    AnalysisSession session;
    session.folderAPath = QStringLiteral("/mnt/") + name;
    // The node's name is the last section of the path, and as the decoded name has no slash it
    // equals name. The match below relies on this.
    FolderNode n = node(session.folderAPath, {});
    FileItem file;
    file.name = file.relativePath = name;
    n.descendantFiles.insert(name, file);
    session.scannedNodesA = {n};
    FolderMatch match;
    match.folderA = n;
    match.filesOnlyInA = {file};
    session.matches = {match};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.quorvelscan"));
    QVERIFY(session.saveToFile(path));
    const QByteArray document = qv::test::readFile(path);
    QVERIFY(document.contains("\\udce9t\\udce9 \\udcff"));
    const std::optional<AnalysisSession> back = AnalysisSession::loadFromFile(path);
    QVERIFY(back);
    QCOMPARE(back->folderAPath, session.folderAPath);
    // Equal strings alone wouldn't show that the file can still be found: encoding the loaded path
    // must give back the original bytes.
    QCOMPARE(platform::encodeFileName(back->folderAPath), QByteArray("/mnt/") + bytes);
    QCOMPARE(back->scannedNodesA.at(0).path, session.folderAPath);
    QCOMPARE(back->scannedNodesA.at(0).descendantFiles.value(name).name, name);
    QCOMPARE(back->matches.at(0).folderA.name, name);
    QCOMPARE(back->matches.at(0).filesOnlyInA.at(0).name, name);
    // Saving what was loaded gives the same bytes.
    QCOMPARE(back->toJson(), session.toJson());
}

// The folder count also sets the number of matches, half of it rounded down. One folder gives a
// single node on side B and no match; 9 give 4 matches and reach the node that holds all eight
// names; 1200 give 800 nodes in A, 400 in B and 600 matches.
void TestAnalysisSession::textIsTheDocumentsText_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("singleVolume");

    QTest::newRow("nothing scanned") << 0 << false;
    QTest::newRow("one folder, single volume") << 1 << true;
    QTest::newRow("a few folders") << 9 << false;
    QTest::newRow("more folders than a slice holds") << 1200 << false;
}

// toJson and toJsonObject are two routes to the same document. The text of the first must equal,
// byte for byte, what Qt writes for the second, so a member added to one has to be added to the
// other in the same form.
void TestAnalysisSession::textIsTheDocumentsText()
{
    QFETCH(int, folders);
    QFETCH(bool, singleVolume);

    AnalysisSession session = awkwardSession(folders);
    // Clears the optional members so that both routes are also compared when these are missing.
    if (singleVolume) {
        session.mode = AnalysisMode::singleVolume;
        session.folderBPath.clear();
        session.summary.reset();
        session.plannedActions.clear();
    }
    const QByteArray text = session.toJson();
    QCOMPARE(text, QJsonDocument(session.toJsonObject()).toJson(QJsonDocument::Indented));
    if (folders > 0)
        QVERIFY(text.contains("\\udce9t\\udce9 \\udcff"));

    // Read back on the thread pool, the records keep their order.
    const std::optional<AnalysisSession> back = AnalysisSession::fromJson(text);
    QVERIFY(back);
    // Works for matches and nodes alike, as both have an id. Comparing the lists in order catches
    // records that were swapped, lost or doubled when the slices were put together.
    const auto ids = [](const auto &records) {
        QList<QUuid> list;
        for (const auto &record : records)
            list.append(record.id);
        return list;
    };
    QCOMPARE(ids(back->matches), ids(session.matches));
    QCOMPARE(ids(back->scannedNodesA), ids(session.scannedNodesA));
    QCOMPARE(ids(back->scannedNodesB), ids(session.scannedNodesB));
    // The loaded session is held against its own document, not against the first text.
    QCOMPARE(back->toJson(), QJsonDocument(back->toJsonObject()).toJson(QJsonDocument::Indented));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAnalysisSession)
#include "tst_analysis_session.moc"
