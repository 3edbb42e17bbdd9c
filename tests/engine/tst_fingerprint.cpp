/*
 * Pins down the exact bytes behind two digests. The structural fingerprint is the SHA-256 of
 * sorted text lines, F:name:size for a file and D:name:fingerprint for a subfolder. The sample
 * hash covers the given size, a colon, the first 8192 bytes and, above 16384, also the last 8192.
 * Expected digests are built from those bytes with Qt's own hash or written out as constants, so a
 * change of layout fails a row.
 */
#include "engine/Fingerprint.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Sha256Hasher.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qv;

using Subfolders = QList<QPair<QString, QString>>;

namespace {

FileItem file(const QString &name, qint64 size)
{
    return FileItem{name, name, size, std::nullopt, std::nullopt};
}

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Gives each offset a predictable byte. 7 and 251 share no factor, so the pattern repeats only
// after 251 bytes, and a tail read one 8 KiB block off would not match. Offset 36 gives (252 + 3)
// % 251 = 4.
QByteArray patterned(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char((i * 7 + 3) % 251);
    return data;
}

// WriteOnly truncates, so a second call replaces the contents. A short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size();
}

} // namespace

Q_DECLARE_METATYPE(QList<FileItem>)

class TestFingerprint : public QObject {
    Q_OBJECT

private slots:
    void hasherGivesStandardDigests_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("large") << patterned(300000) << sha256Of(patterned(300000));
    }

    void hasherGivesStandardDigests()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        platform::Sha256Hasher whole;
        whole.addData(input.constData(), input.size());
        QCOMPARE(whole.resultHex(), digest);

        platform::Sha256Hasher pieces;
        // A null pointer must add nothing, even with a length of 5, or the digest would differ.
        pieces.addData(nullptr, 5);
        // qMin shortens the last piece: "abc" goes in as one piece of 3, and empty input never
        // enters the loop.
        for (qsizetype at = 0; at < input.size(); at += 1000)
            pieces.addData(input.constData() + at, qMin<qsizetype>(1000, input.size() - at));
        QCOMPARE(pieces.resultHex(), digest);
    }

    void fingerprintHashesTheLayout_data()
    {
        QTest::addColumn<QList<FileItem>>("files");
        QTest::addColumn<Subfolders>("subfolders");
        QTest::addColumn<QString>("expected");

        // Without entries the result is this literal word, not a digest.
        QTest::newRow("nothing") << QList<FileItem>() << Subfolders() << "empty-folder";
        // The lines F:a.txt:10, F:b.txt:5 and D:sub:empty-folder, each with its line feed, make 11
        // + 10 + 19 = 40 bytes.
        QTest::newRow("forty-byte example")
            << QList<FileItem>{file("b.txt", 5), file("a.txt", 10)} << Subfolders{{"sub", "empty-folder"}}
            << "63d463e154c1439480cb29be7803de4837c6810d047a1f352a026683667f0618";
        QTest::newRow("only an empty subfolder")
            << QList<FileItem>() << Subfolders{{"x", "empty-folder"}} << sha256Of("D:x:empty-folder\n");
        // Names sort by code value, not by alphabet: B is 0x42 and a is 0x61.
        QTest::newRow("upper case first")
            << QList<FileItem>{file("a", 2), file("B", 1)} << Subfolders() << sha256Of("F:B:1\nF:a:2\n");
        QTest::newRow("zero-byte file") << QList<FileItem>{file("z", 0)} << Subfolders() << sha256Of("F:z:0\n");
        QTest::newRow("negative size") << QList<FileItem>{file("n", -3)} << Subfolders() << sha256Of("F:n:-3\n");
        QTest::newRow("non-ASCII in UTF-8")
            << QList<FileItem>{file(QStringLiteral("caf\u00E9"), 3)} << Subfolders() << sha256Of("F:caf\xC3\xA9:3\n");
        // 0xE9 alone is not valid UTF-8. The decoded name must turn back into that single byte
        // before hashing, not into a replacement character.
        QTest::newRow("undecodable byte as itself")
            << QList<FileItem>{file(platform::decodeFileName(QByteArray("a\xE9")), 1)} << Subfolders()
            << sha256Of("F:a\xE9:1\n");
        QTest::newRow("backslash escaped")
            << QList<FileItem>{file("a\\b", 1)} << Subfolders() << sha256Of("F:a\\\\b:1\n");
        QTest::newRow("line feed escaped") << QList<FileItem>{file("x\n", 1)} << Subfolders() << sha256Of("F:x\\n:1\n");
        QTest::newRow("subfolder names escaped")
            << QList<FileItem>() << Subfolders{{"d\n\\", "empty-folder"}} << sha256Of("D:d\\n\\\\:empty-folder\n");
    }

    void fingerprintHashesTheLayout()
    {
        QFETCH(QList<FileItem>, files);
        QFETCH(Subfolders, subfolders);
        QFETCH(QString, expected);
        QCOMPARE(computeStructuralFingerprint(files, subfolders), expected);
        // A scan hashes its folders' tables: the same text.
        QCOMPARE(structuralFingerprintOfTable(FileTable::fromFiles(files), subfolders), expected);

        // Reversed input must give the same digest, so callers may pass entries in any order.
        std::reverse(files.begin(), files.end());
        std::reverse(subfolders.begin(), subfolders.end());
        QCOMPARE(computeStructuralFingerprint(files, subfolders), expected);
    }

    // Written unescaped, the first two forged names would give the lines of the real folder:
    // "a:1", a line feed and "F:b" with size 2 would read F:a:1 and F:b:2. In the last row, a
    // backslash followed by n would look like an escaped line feed if backslashes were not
    // doubled.
    void noNameForgesALine_data()
    {
        QTest::addColumn<QList<FileItem>>("forged");
        QTest::addColumn<QList<FileItem>>("real");
        QTest::addColumn<Subfolders>("realFolders");
        QTest::newRow("second file") << QList<FileItem>{file("a:1\nF:b", 2)}
                                     << QList<FileItem>{file("a", 1), file("b", 2)} << Subfolders();
        QTest::newRow("subfolder line") << QList<FileItem>{file("a:1\nD:s:empty-folder\nF:c", 0)}
                                        << QList<FileItem>{file("a", 1), file("c", 0)}
                                        << Subfolders{{"s", "empty-folder"}};
        QTest::newRow("escape look-alike")
            << QList<FileItem>{file("x\\n", 1)} << QList<FileItem>{file("x\n", 1)} << Subfolders();
    }

    void noNameForgesALine()
    {
        QFETCH(QList<FileItem>, forged);
        QFETCH(QList<FileItem>, real);
        QFETCH(Subfolders, realFolders);
        QVERIFY(computeStructuralFingerprint(forged, {}) != computeStructuralFingerprint(real, realFolders));
    }

    // One shared replacement character for both invalid bytes would give two different files or
    // subfolders the same fingerprint.
    void namesDifferingInUndecodableBytesDiffer()
    {
        const QString latin1 = platform::decodeFileName(QByteArray("caf\xE9"));
        const QString other = platform::decodeFileName(QByteArray("caf\xE8"));
        QVERIFY(latin1 != other);
        QVERIFY(computeStructuralFingerprint({file(latin1, 1)}, {})
                != computeStructuralFingerprint({file(other, 1)}, {}));
        QVERIFY(computeStructuralFingerprint({}, {{latin1, "empty-folder"}})
                != computeStructuralFingerprint({}, {{other, "empty-folder"}}));
    }

    void sampleHashNeedsNoFileForEmptySizes_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-7);
    }

    void sampleHashNeedsNoFileForEmptySizes()
    {
        QFETCH(qint64, size);
        // The path does not exist, so the marker can only come from the size.
        QCOMPARE(computeSampleHash(QStringLiteral("/nonexistent/quorvel/file"), size),
                 std::optional<QString>(QStringLiteral("empty-file")));
    }

    void sampleHashOfAMissingFileIsNothing()
    {
        QCOMPARE(computeSampleHash(QStringLiteral("/nonexistent/quorvel/file"), 10), std::nullopt);
    }

    void sampleHashReadsHeadAndTail_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("unseenOffset"); // -1: every byte is seen
        QTest::addColumn<qint64>("seenOffset");
        QTest::newRow("small") << qint64(100) << qint64(-1) << qint64(99);
        // The tail joins only above 16384 bytes, so here everything from offset 8192 on goes
        // unread and a change there is missed.
        QTest::newRow("head only above 8 KiB") << qint64(10000) << qint64(8192) << qint64(8191);
        QTest::newRow("16384 head only") << qint64(16384) << qint64(16383) << qint64(0);
        // The tail starts at 16385 - 8192 = 8193, which leaves offset 8192 as the only byte
        // outside both samples.
        QTest::newRow("16385 skips one byte") << qint64(16385) << qint64(8192) << qint64(8193);
        QTest::newRow("large") << qint64(100000) << qint64(50000) << qint64(99999);
    }

    void sampleHashReadsHeadAndTail()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, unseenOffset);
        QFETCH(qint64, seenOffset);
        QTemporaryDir dir;
        const QString path = dir.filePath("f.bin");
        QByteArray data = patterned(size);
        QVERIFY(writeBytes(path, data));

        QByteArray sampled = QByteArray::number(size) + ':' + data.left(8192);
        if (size > 16384)
            sampled += data.mid(size - 8192);
        const QString expected = sha256Of(sampled);
        QCOMPARE(computeSampleHash(path, size), std::optional<QString>(expected));

        if (unseenOffset >= 0) {
            // XOR with a non-zero mask always changes the byte, so an equal hash shows that this
            // offset has no part in it.
            data[unseenOffset] = char(data[unseenOffset] ^ 0x55);
            QVERIFY(writeBytes(path, data));
            QCOMPARE(computeSampleHash(path, size), std::optional<QString>(expected));
        }
        data[seenOffset] = char(data[seenOffset] ^ 0x33);
        QVERIFY(writeBytes(path, data));
        QVERIFY(computeSampleHash(path, size) != std::optional<QString>(expected));
    }

    void sampleHashUsesTheGivenSize()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shrunk.bin");
        QVERIFY(writeBytes(path, "abc"));
        // The given size goes into the hash, not the real one. A tail for 20000 would start at
        // offset 11808, which the 3-byte file does not reach, so it adds nothing.
        QCOMPARE(computeSampleHash(path, 20000), std::optional<QString>(sha256Of("20000:abc")));
    }

    void sampleHashReachesUndecodableNames()
    {
        QTemporaryDir dir;
        // QDir cannot remove names that are not valid UTF-8.
        const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.path()); });
        // Joined as raw bytes, since the lone 0xE9 has to reach the file system unchanged. The
        // guard is declared after dir and therefore runs before the QTemporaryDir destructor.
        const QByteArray native = QFile::encodeName(dir.path()) + "/caf\xE9.bin";
        QVERIFY(test::writeFileBytes(native, 10, 'q'));
        const QString path = platform::decodeFileName(native);
        QCOMPARE(computeSampleHash(path, 10), std::optional<QString>(sha256Of("10:qqqqqqqqqq")));
    }

    void sampleHashNeverOpensAFifo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        // Opening a FIFO for reading would block until a writer comes.
        QCOMPARE(computeSampleHash(path, 10), std::nullopt);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestFingerprint)
#include "tst_fingerprint.moc"
