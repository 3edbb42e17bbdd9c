/*
 * Checks that replacing a file either puts the complete new content in place or leaves the folder
 * as it was. One group of tests uses the single replaceFile call, the other writes in pieces
 * through a FileReplacement object that takes effect only on commit. After each run the folder
 * listing is compared too, so a leftover working file would be noticed.
 */
#include "engine/platform/FileReplacement.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestFileReplacement : public QObject {
    Q_OBJECT

private slots:
    void permissionsGivenBeforeCommit_data();
    void permissionsGivenBeforeCommit();
    void failureWritesNothing();
    void streamedInPieces_data();
    void streamedInPieces();
};

void TestFileReplacement::permissionsGivenBeforeCommit_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new file") << false;
    QTest::newRow("replaces a private file") << true;
}

void TestFileReplacement::permissionsGivenBeforeCommit()
{
    QFETCH(bool, earlierFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.sh"));
    if (earlierFile) {
        QVERIFY(test::writeFile(path, 10));
        // The earlier file is readable and writable by its owner only. The mode passed to the call
        // must win over these permissions.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QString error;
    QVERIFY2(platform::replaceFile(path, "#!/bin/sh\n", test::kExecutableMode, &error), qPrintable(error));
    QCOMPARE(test::readFile(path), QByteArray("#!/bin/sh\n"));
    QCOMPARE(test::modeOf(path), test::kExecutableMode);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("run.sh")});
}

void TestFileReplacement::failureWritesNothing()
{
    QTemporaryDir dir;
    // A plain file stands where a folder would be needed, so creating run.sh below it fails even
    // for a privileged user, which a permission-based obstacle would not ensure.
    const QString blocker = dir.filePath(QStringLiteral("plain"));
    QVERIFY(test::writeFile(blocker, 4));
    QString error;
    QVERIFY(!platform::replaceFile(blocker + QStringLiteral("/run.sh"), "x", test::kExecutableMode, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
    QCOMPARE(test::readFile(blocker), QByteArray(4, 'x'));
}

void TestFileReplacement::streamedInPieces_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("committed") << "commit";
    QTest::newRow("abandoned") << "abandon";
    QTest::newRow("dropped") << "destroy";
    QTest::newRow("into a missing folder") << "missing";
}

void TestFileReplacement::streamedInPieces()
{
    QFETCH(QString, ending);
    QTemporaryDir dir;
    const QString path = ending == QLatin1String("missing") ? dir.filePath(QStringLiteral("none/s.txt"))
                                                            : dir.filePath(QStringLiteral("s.txt"));
    // The old content "eee" shows afterwards whether the target was touched before a commit.
    if (ending != QLatin1String("missing"))
        QVERIFY(test::writeFile(path, 3, 'e'));
    QString error;
    bool committed = false;
    {
        // The inner block ends the object's life before the checks. The "destroy" ending has no
        // branch of its own: it leaves the block with neither commit nor discard.
        platform::FileReplacement file(path);
        const bool written = file.write("one ", 4) && file.write("two", 3);
        QCOMPARE(written, ending != QLatin1String("missing"));
        if (ending == QLatin1String("commit") || ending == QLatin1String("missing")) {
            // Commit is also called after the failed write: it must return false and still give
            // the reason.
            committed = file.commit();
            error = file.errorString();
        } else if (ending == QLatin1String("abandon")) {
            file.discard();
        }
    }
    QCOMPARE(committed, ending == QLatin1String("commit"));
    if (ending == QLatin1String("missing")) {
        QCOMPARE(error, QStringLiteral("No such file or directory"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(test::readFile(path), committed ? QByteArray("one two") : QByteArray("eee"));
    // Hidden entries are listed as well, so a leftover file with a leading dot would fail the
    // check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s.txt")});
}

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_file_replacement.moc"
