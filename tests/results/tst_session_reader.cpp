/*
 * Holds session::read() to the behaviour of session::readWholeDocument(), and tests the size and
 * memory limits and the parallel release of sessions. The comparison tests pass small JSON texts,
 * generated sessions and damaged copies of them to compareReaders(), which demands the same error
 * text and, on success, the same dump. savedSession() supplies the large inputs, built from node()
 * and written by toJson(). The limit tests set one limit at a time, so that a refusal can be
 * traced to it.
 */
#include "results/SessionFile.h"

#include "engine/platform/Platform.h"
#include "support/SessionDump.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace qv;

namespace {

const QByteArray u1 = "00000000-0000-0000-0000-0000000000a1";
const QByteArray u2 = "00000000-0000-0000-0000-0000000000b2";

// Lifts only the memory budget; the other limits keep their defaults, and tests change them on the
// returned copy.
session::ReadLimits unlimited()
{
    session::ReadLimits limits;
    limits.memoryBudget = std::numeric_limits<qint64>::max();
    return limits;
}

QByteArray nested(int levels, const QByteArray &inner = {})
{
    return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
}

FolderNode node(const QString &name, int files)
{
    FolderNode n;
    n.name = name;
    n.path = QStringLiteral("/mnt/a/") + name;
    n.relativePathFromRoot = name;
    n.totalFilesCount = files;
    // One more than 2^53 and the first whole number a double cannot hold: a size read through a
    // double would come back as 9007199254740992.
    n.totalByteSize = 9007199254740993;
    n.structuralFingerprint = QString(64, QLatin1Char('f'));
    for (int i = 0; i < files; ++i) {
        FileItem file;
        file.name = file.relativePath = name + QString::number(i);
        file.size = i;
        // Odd files get a date and even ones a hash, so a folder needs two files to show both
        // optional fields in use.
        if (i % 2)
            file.modificationDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        else
            file.sampleHash = QString();
        n.descendantFiles.insert(file.name, file);
    }
    return n;
}

// A saved session with names that are not UTF-8, more folders than one
// batch of the reader holds, and matches with samples.
QByteArray savedSession(int folders)
{
    AnalysisSession session;
    session.createdAt = QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10), Qt::UTC);
    session.folderAPath = platform::decodeFileName(QByteArray("/mnt/\xe9t\xe9", 8));
    session.folderBPath = QStringLiteral("/mnt/b");
    session.summary = ScanSummary();
    session.summary->bytesScannedA = std::numeric_limits<qint64>::max();
    for (int i = 0; i < folders; ++i) {
        const QString name = platform::decodeFileName(QByteArray("d\xff", 2) + QByteArray::number(i));
        (i % 2 ? session.scannedNodesB : session.scannedNodesA).append(node(name, i % 4));
    }
    // The test on i + 1 keeps both at(i / 2) calls in range, since folders i and i + 1 are entry i
    // / 2 of their lists. With 12 folders i runs from 0 to 10 and gives 6 matches.
    for (int i = 0; i + 1 < std::min(folders, 40); i += 2) {
        FolderMatch match;
        match.folderA = session.scannedNodesA.at(i / 2);
        match.folderB = session.scannedNodesB.at(i / 2);
        match.similarityScore = 1.0 / 3;
        match.filesOnlyInA = match.folderA.descendantFiles.values();
        for (const FileItem &file : match.folderB.descendantFiles)
            match.identicalFiles.append(FileComparison{file.relativePath, file, file, FileStatus::identical});
        session.matches.append(match);
        // i is even here, but i % 5 still runs through 0, 2, 4, 1, 3, so five matches cover all
        // five actions.
        session.plannedActions.insert(match.id, PlannedAction(i % 5));
    }
    return session.toJson();
}

} // namespace

class TestSessionReader : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheWholeDocument_data();
    void sameAsTheWholeDocument();
    void damagedSessionsGiveQtsError_data();
    void damagedSessionsGiveQtsError();
    void saveRefusesBeyondTheLimit();
    void loadRefusesBeyondTheLimit();
    void refusesRecordsBeyondTheMemory_data();
    void refusesRecordsBeyondTheMemory();
    void refusesFilesThatAmplify_data();
    void refusesFilesThatAmplify();
    void releaseKeepsSharedCopies();

private:
    void compareReaders(const QByteArray &document);
};

// QCOMPARE leaves only this function when it fails, so a test should call it as its last step. The
// order of the checks matters: equal success is established before both sessions are dereferenced.
void TestSessionReader::compareReaders(const QByteArray &document)
{
    // Both errors start from the same marker, so a reader that writes the error where the other
    // leaves it alone is caught too.
    QString error = QStringLiteral("untouched");
    QString expectedError = QStringLiteral("untouched");
    const std::optional<AnalysisSession> read = session::read(document, unlimited(), &error);
    const std::optional<AnalysisSession> expected = session::readWholeDocument(document, &expectedError);
    QCOMPARE(error, expectedError);
    QCOMPARE(bool(read), bool(expected));
    // The dump also gets the document, to tell ids that were in it from others, which need not
    // agree between two reads.
    if (read)
        QCOMPARE(test::dumpSession(*read, document), test::dumpSession(*expected, document));
}

void TestSessionReader::sameAsTheWholeDocument_data()
{
    QTest::addColumn<QByteArray>("document");
    // The rows state no expected outcome, valid or not: what counts is that both readers agree.
    const auto row = [](const char *name, const QByteArray &document) { QTest::newRow(name) << document; };

    row("empty object", "{}");
    row("empty input", "");
    row("only spaces", " \t\r\n");
    row("spaces around", " \r\n\t{ \"version\" : 3 } \n");
    row("byte order mark", "\xef\xbb\xbf{\"version\":3}");
    row("byte order mark alone", "\xef\xbb\xbf");
    row("byte order mark before an array", "\xef\xbb\xbf[]");
    row("byte order mark inside a list", "{\"matches\":[\xef\xbb\xbf{}]}");
    row("form feed is no space", "{\f}");
    row("array root", "[{\"version\":1},2,[3]]");
    row("array root broken", "[{\"version\":1},]");
    row("number root", "5");
    row("string root", "\"x\"");
    row("garbage after", "{} x");
    // The size is passed because a literal alone would end at its first NUL, and the row would
    // test a plain "{}".
    row("nul after", QByteArray("{}\0", 3));
    row("second document", "{}{}");
    row("lists missing or mistyped",
        "{\"matches\":{},\"scannedNodesA\":\"x\",\"scannedNodesB\":null,\"settings\":[1],\"summary\":[]}");
    row("matches twice", "{\"matches\":[{\"id\":\"" + u1 + "\"}],\"matches\":[{\"id\":\"" + u2 + "\"},{}]}");
    row("matches then a number", "{\"matches\":[{}],\"matches\":5}");
    row("a number then matches", "{\"matches\":5,\"version\":2,\"matches\":[{},{}]}");
    row("escaped key", "{\"m\\u0061tches\":[{},{}]}");
    row("plain then escaped key", "{\"matches\":[{}],\"m\\u0061tches\":[{},{},{}]}");
    row("escaped then plain key", "{\"m\\u0061tches\":[{},{},{}],\"matches\":[{}]}");
    row("nodes twice, other lists between",
        "{\"scannedNodesA\":[{\"path\":\"/1\"}],\"scannedNodesB\":[{\"path\":\"/2\"}],\"x\":[[1]],"
        "\"scannedNodesA\":[{\"path\":\"/3\"},{\"path\":\"/4\"}]}");
    row("elements that are no objects",
        "{\"scannedNodesA\":[1,\"x\",null,true,false,[],[{}],{\"path\":\"/p\"},-0,0.5,1e400,-1.5E-3]}");
    row("odd numbers Qt accepts or not", "{\"scannedNodesA\":[.5]}");
    row("number with a dot only", "{\"matches\":[{\"similarityScore\":1.}]}");
    row("minus alone", "{\"matches\":[{\"similarityScore\":-}]}");
    row("leading zero", "{\"matches\":[01]}");
    // Values around the limits of the number types: 2147483648 is one past a 32-bit int,
    // 9223372036854775807 is the largest 64-bit integer, 18446744073709551616 is 2^64, and -1e400
    // is beyond a double. 1.0 is whole though written with a fraction, 2.5 is not.
    row("numbers of every range",
        "{\"scannedNodesA\":[{\"totalByteSize\":9007199254740993,\"totalFilesCount\":1.0,\"subfolderCount\":2.5},"
        "{\"totalByteSize\":18446744073709551616,\"totalFilesCount\":2147483648},{\"totalByteSize\":-1e400},"
        "{\"totalByteSize\":1E2,\"subfolderCount\":-2147483648},{\"totalByteSize\":9223372036854775807}],"
        "\"settings\":{\"minSizeBytesThreshold\":9223372036854775808,\"similarityThreshold\":2.5e-308}}");
    row("escapes and lone surrogates",
        "{\"folderAPath\":\"\\udc80\",\"scannedNodesA\":[{\"name\":\"\\udc80\\ud800x\\u0000y\\q\\/\\\"\","
        "\"path\":\"\\uDCFF\\uD83D\\uDE00\",\"descendantFiles\":{\"\\udce9\":{\"name\":\"\\udce9\"}}}]}");
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow,
    // and the b would become part of it.
    row("raw control characters", "{\"scannedNodesA\":[{\"name\":\"a\x01"
                                  "b\x1f\x7f\"}]}");
    row("raw nul in a string", QByteArray("{\"scannedNodesA\":[{\"name\":\"a\0b\"}]}", 33));
    row("invalid UTF-8", "{\"scannedNodesA\":[{\"name\":\"\xff\"}]}");
    row("overlong UTF-8", "{\"scannedNodesA\":[{\"name\":\"\xc0\xaf\"}]}");
    row("surrogate in UTF-8", "{\"scannedNodesA\":[{\"name\":\"\xed\xa0\x80\"}]}");
    row("UTF-8 of every length", "{\"scannedNodesA\":[{\"name\":\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\"}]}");
    row("cut UTF-8", "{\"scannedNodesA\":[{\"name\":\"\xe6\x97\"}]}");
    row("invalid UTF-8 in a root key", "{\"\xff\":1,\"matches\":[{}]}");
    row("members given twice in an element",
        "{\"scannedNodesA\":[{\"id\":\"" + u1 + "\",\"id\":\"" + u2 + "\",\"name\":\"a\",\"name\":\"b\"}]}");
    row("file given twice", "{\"scannedNodesA\":[{\"descendantFiles\":{\"f\":{\"size\":1},\"f\":{\"size\":2}}}]}");
    row("planned action given twice",
        "{\"plannedActions\":{\"" + u1 + "\":\"syncAtoB\",\"" + u1 + "\":\"keepADeleteB\",\"" + u2 + "\":7}}");
    // The dump looks for ids in lower case and without braces in a lower-cased document, so both
    // spellings are found and compared rather than shown as "fresh".
    row("ids with braces and capitals",
        "{\"matches\":[{\"id\":\"{" + u1 + "}\",\"folderA\":{\"id\":\"" + u2.toUpper() + "\"}}]}");
    row("missing comma", "{\"matches\":[{} {}]}");
    row("comma before the bracket", "{\"matches\":[{},]}");
    row("comma first", "{\"matches\":[,{}]}");
    row("two commas", "{\"matches\":[{},,{}]}");
    row("colon in a list", "{\"matches\":[{}:{}]}");
    row("comma before the brace", "{\"version\":1,}");
    row("missing colon", "{\"matches\" [{}]}");
    row("unterminated list", "{\"matches\":[{}");
    row("unterminated list after a comma", "{\"matches\":[{},");
    row("unterminated string at the end", "{\"matches\":[{\"a\":\"b");
    row("quote at the end", "{\"matches\":[{\"a\":\"b\"");
    row("number at the end", "{\"matches\":[{\"a\":1");
    row("number at the end of the root", "{\"version\":1");
    row("backslash at the end", "{\"a\":\"\\");
    row("short unicode escape", "{\"matches\":[{\"a\":\"\\u12\"}]}");
    row("bad unicode escape", "{\"matches\":[{\"a\":\"\\u12g4\"}]}");
    row("brackets that do not pair", "{\"matches\":[{\"a\":[}]]}");
    row("list of lists unterminated", "{\"matches\":[[[]}");
    row("bare word", "{\"matches\":[tru]}");
    row("bare word after true", "{\"matches\":[truex]}");
    row("null too short at the end", "{\"matches\":[nul");
    // The root is 1 deep and a list 2, so a list's element starts 3 deep.
    row("as deep as Qt reads", "{\"matches\":[" + nested(1021) + "]}");
    // 1021 lists take the levels 3 to 1023, and 1022 reach 1024. In the settings and under an
    // array root the lists start at level 2, so 1023 of them reach 1024 as well.
    row("one deeper than Qt reads", "{\"matches\":[" + nested(1022) + "]}");
    // Two errors in one text: the missing colon comes before the excessive depth, and both readers
    // have to report the same one.
    row("too deep, and broken before", "{\"matches\":[{\"a\" 1}," + nested(1100) + "]}");
    row("too deep in the settings", "{\"settings\":" + nested(1023) + "}");
    row("too deep under an array root", "[" + nested(1023) + "]");
    row("saved session", savedSession(30));
    row("saved session of many batches", savedSession(2100));
}

void TestSessionReader::sameAsTheWholeDocument()
{
    QFETCH(QByteArray, document);
    compareReaders(document);
}

void TestSessionReader::damagedSessionsGiveQtsError_data()
{
    QTest::addColumn<QByteArray>("document");
    const QByteArray small = savedSession(12);
    for (qsizetype cut = 0; cut < small.size(); cut += 41)
        QTest::addRow("small cut at %lld", qlonglong(cut)) << small.left(cut);
    // Elements valid to the damage are left out of the parse for the error;
    // the damage stays where it was.
    const QByteArray large = savedSession(1500);
    for (const double at : {0.3, 0.5, 0.77, 0.999}) {
        const qsizetype cut = qsizetype(double(large.size()) * at);
        QTest::addRow("large cut at %lld", qlonglong(cut)) << large.left(cut);
        QByteArray damaged = large;
        // Writing to damaged detaches it from large, which the next rounds still need whole.
        // Inside a string # is ordinary text, so such a row may still be read; compareReaders()
        // takes either outcome.
        damaged[cut] = '#';
        QTest::addRow("large damaged at %lld", qlonglong(cut)) << damaged;
    }
}

void TestSessionReader::damagedSessionsGiveQtsError()
{
    QFETCH(QByteArray, document);
    compareReaders(document);
}

void TestSessionReader::saveRefusesBeyondTheLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.quorvelscan"));
    QVERIFY(test::writeFile(path, 5, 'e'));
    const std::optional<AnalysisSession> session = AnalysisSession::fromJson(savedSession(600));
    QVERIFY(session);
    // The limit is measured on what this session itself writes, hence the second toJson(). A limit
    // of size - 1 must refuse and a limit of size must accept, so the limit is inclusive.
    const QByteArray text = session->toJson();

    QString error;
    QVERIFY(!session::save(*session, path, text.size() - 1, &error));
    QCOMPARE(error, QStringLiteral("This session is too large to save: a session file may hold at most %1.")
                        .arg(platform::formatByteSize(text.size() - 1)));
    QCOMPARE(test::readFile(path), QByteArray("eeeee"));
    // Hidden files are listed too, so a temporary file left behind by the refused save would show
    // up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s.quorvelscan")});

    QVERIFY2(session::save(*session, path, text.size(), &error), qPrintable(error));
    QCOMPARE(test::readFile(path), text);
}

void TestSessionReader::loadRefusesBeyondTheLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.quorvelscan"));
    const QByteArray text = savedSession(4);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    session::ReadLimits limits = unlimited();
    // One byte below the file's size is refused and the exact size accepted; the message names the
    // file's size, not the limit.
    limits.maxFileBytes = text.size() - 1;
    QString error;
    QVERIFY(!session::load(path, limits, &error));
    QCOMPARE(error, QStringLiteral("File too large for a session (%1 bytes).").arg(text.size()));
    limits.maxFileBytes = text.size();
    QVERIFY(session::load(path, limits, &error));
}

void TestSessionReader::refusesRecordsBeyondTheMemory_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("refused");

    // 50 to 120 kB each; with 4 MB to spare only the saved session fits.
    const auto repeated = [](const QByteArray &prefix, const QByteArray &item, int count, const QByteArray &suffix) {
        QByteArray text = prefix;
        for (int i = 0; i < count; ++i)
            text += (i ? "," : "") + item;
        return text + suffix;
    };
    QTest::newRow("saved session") << savedSession(40) << false;
    QTest::newRow("empty matches") << repeated("{\"matches\":[", "{}", 20000, "]}") << true;
    QTest::newRow("empty nodes") << repeated("{\"scannedNodesB\":[", "{}", 20000, "]}") << true;
    QTest::newRow("empty samples") << repeated("{\"matches\":[{\"identicalFiles\":[", "{}", 20000, "]}]}") << true;
    QByteArray files = "{\"scannedNodesA\":[{\"descendantFiles\":{";
    // Base 36 keeps the keys short and distinct, 7999 being "667", so no entry replaces another.
    for (int i = 0; i < 8000; ++i)
        files += (i ? ",\"" : "\"") + QByteArray::number(i, 36) + "\":{}";
    QTest::newRow("empty files") << files + "}}]}" << true;
    QTest::newRow("empty objects in the settings") << repeated("{\"settings\":{\"x\":[", "{}", 30000, "]}}") << true;
}

void TestSessionReader::refusesRecordsBeyondTheMemory()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, refused);
    QVERIFY2(document.size() > 40000 && document.size() < 200000, qPrintable(QString::number(document.size())));
    session::ReadLimits limits;
    limits.memoryBudget = 4 << 20;
    QString error;
    const std::optional<AnalysisSession> session = session::read(document, limits, &error);
    QCOMPARE(!session, refused);
    if (refused)
        QVERIFY2(
            error.startsWith(QStringLiteral("Not enough memory to open this session: its records would need about ")),
            qPrintable(error));
    // The same text must be read without a budget, which shows that the refusal above came from
    // the budget and not from the JSON.
    QVERIFY(session::read(document, unlimited(), &error));
}

void TestSessionReader::refusesFilesThatAmplify_data()
{
    refusesRecordsBeyondTheMemory_data();
}

void TestSessionReader::refusesFilesThatAmplify()
{
    // A row whose tag contains "settings" is expected to be read here, though the memory test
    // refuses it, so renaming rows can change the expected result.
    QFETCH(QByteArray, document);
    QFETCH(bool, refused);
    // Records beyond 1 MB are held to 16 times the file's size: the saved
    // session needs a few times its size, empty records 20 to 200. Nested
    // empty objects outside the record lists cost only while Qt reads them.
    const bool expected = refused && !QByteArray(QTest::currentDataTag()).contains("settings");
    session::ReadLimits limits = unlimited();
    limits.amplificationCheckedAbove = 1 << 20;
    QString error;
    const std::optional<AnalysisSession> session = session::read(document, limits, &error);
    QCOMPARE(!session, expected);
    if (expected)
        QVERIFY2(error.startsWith(QStringLiteral("Refusing a session whose records would need about ")),
                 qPrintable(error));
}

void TestSessionReader::releaseKeepsSharedCopies()
{
    std::optional<AnalysisSession> session = AnalysisSession::fromJson(savedSession(1200));
    QVERIFY(session);
    // Copying a QList shares its data with the session until one of them changes, so releasing the
    // session's nodes must not destroy those the copy still holds.
    const QList<FolderNode> copy = session->scannedNodesB;
    const QString name = copy.at(300).name;
    // Entry 300 of side B comes from i = 601, and 601 % 4 is 1, so the folder has one file;
    // savedSession() leaves no folder on side B empty.
    const qsizetype files = copy.at(300).descendantFiles.size();
    QVERIFY(files > 0);
    session::releaseInParallel(*session);
    QVERIFY(session->matches.isEmpty() && session->scannedNodesA.isEmpty() && session->scannedNodesB.isEmpty());
    QCOMPARE(copy.size(), 600);
    QCOMPARE(copy.at(300).name, name);
    QCOMPARE(copy.at(300).descendantFiles.size(), files);
}

QTEST_GUILESS_MAIN(TestSessionReader)
#include "tst_session_reader.moc"
