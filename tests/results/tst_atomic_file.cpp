/*
 * Exercises saveFileAtomically on real files in a temporary directory. One test saves a script
 * with executable permissions, with and without an earlier file at the path, and the other makes
 * the save fail. Both then check file contents and that the directory lists just the one expected
 * file.
 */
#include "results/AtomicFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void permissionsGivenBeforeCommit_data();
    void permissionsGivenBeforeCommit();
    void failureWritesNothing();
};

void TestAtomicFile::permissionsGivenBeforeCommit_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new file") << false;
    QTest::newRow("replaces a private file") << true;
}

void TestAtomicFile::permissionsGivenBeforeCommit()
{
    QFETCH(bool, earlierFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.sh"));
    if (earlierFile) {
        QVERIFY(test::writeFile(path, 10));
        // The old file is private to its owner, so a save that kept the old mode instead of
        // applying the requested one would fail the mode check.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QString error;
    QVERIFY2(saveFileAtomically(path, "#!/bin/sh\n", test::kExecutableMode, &error), qPrintable(error));
    QCOMPARE(test::readFile(path), QByteArray("#!/bin/sh\n"));
    QCOMPARE(test::modeOf(path), test::kExecutableMode);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("run.sh")});
}

void TestAtomicFile::failureWritesNothing()
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("plain"));
    QVERIFY(test::writeFile(blocker, 4));
    QString error;
    // The parent "plain" is a regular file, so nothing can be created beneath it.
    QVERIFY(!saveFileAtomically(blocker + QStringLiteral("/run.sh"), "x", test::kExecutableMode, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plain")});
    QCOMPARE(test::readFile(blocker), QByteArray(4, 'x'));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
