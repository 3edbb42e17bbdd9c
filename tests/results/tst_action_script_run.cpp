#include "results/ActionScriptWriter.h"

#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

// Names with every character that quoting must get right; the second is
// not valid UTF-8.
const QByteArray kQuoted = "say \"hi\" $HOME `echo x` back\\slash it's";
constexpr char kInvalidBytes[] = "bad \xff\xfe \"q\" $x `y` \\z";
const QByteArray kInvalid(kInvalidBytes, sizeof kInvalidBytes - 1);

bool makeDir(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

// Every entry below `root` by its relative byte path: file contents, or
// "<dir>" for a folder.
void snapshot(const QByteArray &root, const QByteArray &relative, QMap<QByteArray, QByteArray> &out)
{
    const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray child = relative.isEmpty() ? name : relative + '/' + name;
        struct stat info;
        if (::lstat((root + '/' + child).constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            out.insert(child, "<dir>");
            snapshot(root, child, out);
        } else {
            out.insert(child, test::readFileBytes(root + '/' + child));
        }
    }
    ::closedir(dir);
}

QMap<QByteArray, QByteArray> snapshot(const QByteArray &root)
{
    QMap<QByteArray, QByteArray> out;
    snapshot(root, {}, out);
    return out;
}

FolderNode folderAt(const QByteArray &path)
{
    FolderNode node;
    node.path = platform::decodeFileName(path);
    node.name = node.path.section(QLatin1Char('/'), -1);
    node.totalByteSize = 10;
    return node;
}

FolderMatch pair(const QByteArray &pathA, const QByteArray &pathB)
{
    FolderMatch match;
    match.folderA = folderAt(pathA);
    match.folderB = folderAt(pathB);
    return match;
}

QString writeScript(const QTemporaryDir &temp, const QList<FolderMatch> &matches,
                    const QList<PlannedAction> &actions)
{
    QHash<QUuid, PlannedAction> planned;
    for (qsizetype i = 0; i < matches.size(); ++i)
        planned.insert(matches.at(i).id, actions.at(i));
    const QString script = buildActionScript(AnalysisMode::dualVolume, matches, planned, ScriptFormat::bashRsync);
    const QString path = temp.filePath(QStringLiteral("plan.sh"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) <= 0)
        return {};
    return path;
}

QMap<QByteArray, QByteArray> without(QMap<QByteArray, QByteArray> entries, const QList<QByteArray> &folders)
{
    for (auto it = entries.begin(); it != entries.end();) {
        bool removed = false;
        for (const QByteArray &folder : folders)
            removed = removed || it.key() == folder || it.key().startsWith(folder + '/');
        it = removed ? entries.erase(it) : std::next(it);
    }
    return entries;
}

} // namespace

class TestActionScriptRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qv::test::pinLocale(); }
    void bashScriptTouchesOnlyStagedFolders();
    void keptFolderGoneAtRunTime_data();
    void keptFolderGoneAtRunTime();
    void writtenScriptNeverDeletesBothCopies_data();
    void writtenScriptNeverDeletesBothCopies();
};

void TestActionScriptRun::bashScriptTouchesOnlyStagedFolders()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray root = platform::encodeFileName(temp.path()) + "/tree";
    // QTemporaryDir cannot remove names that are not valid UTF-8.
    const auto cleanup = qScopeGuard([&] { qv::test::removeDeepTree(temp.path()); });
    const QByteArray kept = "keep " + kQuoted;
    const QByteArray deleteInvalid = "dup " + kInvalid;
    const QByteArray deleteQuoted = "dup " + kQuoted;
    const QByteArray sibling = deleteInvalid + "x";
    const QByteArray syncFrom = "from " + kInvalid;
    const QByteArray syncTo = "to " + kQuoted;

    QVERIFY(makeDir(root));
    for (const QByteArray &dir : {kept, deleteInvalid, deleteQuoted, sibling, syncFrom, syncTo}) {
        QVERIFY(makeDir(root + '/' + dir));
        QVERIFY(qv::test::writeFileBytes(root + '/' + dir + "/old.txt", 3, 'o'));
    }
    for (const QByteArray &dir : {kept, deleteInvalid, deleteQuoted}) {
        QVERIFY(makeDir(root + '/' + dir + "/sub " + kInvalid));
        QVERIFY(qv::test::writeFileBytes(root + '/' + dir + "/sub " + kInvalid + "/deep.txt", 4, 'd'));
    }
    QVERIFY(qv::test::writeFileBytes(root + '/' + syncFrom + "/new " + kQuoted + ".txt", 5, 'n'));
    QVERIFY(qv::test::writeFileBytes(root + "/untouched.txt", 2, 'u'));

    const QList<FolderMatch> matches = {
        pair(root + '/' + kept, root + '/' + deleteInvalid),
        pair(root + '/' + deleteQuoted, root + '/' + kept),
        pair(root + '/' + syncFrom, root + '/' + syncTo),
        // Nested: must be skipped, or it would delete the whole tree.
        pair(root + '/' + kept, root),
    };
    const QHash<QUuid, PlannedAction> planned = {
        {matches.at(0).id, PlannedAction::keepADeleteB},
        {matches.at(1).id, PlannedAction::keepBDeleteA},
        {matches.at(2).id, PlannedAction::syncAtoB},
        {matches.at(3).id, PlannedAction::keepADeleteB},
    };
    const QString script = buildActionScript(AnalysisMode::dualVolume, matches, planned, ScriptFormat::bashRsync);
    QVERIFY(script.contains(QStringLiteral("\n# Skipped: folder A lies inside folder B.\n")));

    const QString scriptPath = temp.filePath(QStringLiteral("plan.sh"));
    QFile file(scriptPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(script.toUtf8()) > 0);
    file.close();

    QMap<QByteArray, QByteArray> expected = snapshot(root);
    for (auto it = expected.begin(); it != expected.end();) {
        const bool removed = it.key() == deleteInvalid || it.key().startsWith(deleteInvalid + '/')
                             || it.key() == deleteQuoted || it.key().startsWith(deleteQuoted + '/');
        it = removed ? expected.erase(it) : std::next(it);
    }
    expected.insert(syncTo + "/new " + kQuoted + ".txt", "nnnnn");
    QVERIFY(expected.contains(sibling + "/old.txt"));

    const qv::test::ProcessResult run = qv::test::runProcess(QStringLiteral("bash"), {scriptPath});
    QVERIFY2(run.exitCode == 0 && !run.crashed, run.err.constData());
    QVERIFY(run.out.endsWith("All staged actions completed successfully!\n"));
    QCOMPARE(snapshot(root), expected);
}

void TestActionScriptRun::keptFolderGoneAtRunTime_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("kept folder removed") << "remove";
    QTest::newRow("kept folder now a file") << "file";
    QTest::newRow("folder to delete now a link to the kept one") << "link";
    QTest::newRow("folder to delete now a bind mount of the kept one") << "bind";
}

void TestActionScriptRun::keptFolderGoneAtRunTime()
{
    // The script is run later than it is written: what it keeps may be gone,
    // or the folder it deletes may have become the kept one.
    QFETCH(QString, change);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray root = platform::encodeFileName(temp.path()) + "/tree";
    const auto cleanup = qScopeGuard([&] { qv::test::removeDeepTree(temp.path()); });
    const QByteArray kept = "keep " + kInvalid;
    const QByteArray removed = "dup " + kQuoted;
    QVERIFY(makeDir(root));
    for (const QByteArray &dir : {kept, removed, QByteArray("other keep"), QByteArray("other dup")}) {
        QVERIFY(makeDir(root + '/' + dir));
        QVERIFY(qv::test::writeFileBytes(root + '/' + dir + "/data.txt", 3, 'd'));
    }
    const QList<FolderMatch> matches = {pair(root + '/' + kept, root + '/' + removed),
                                        pair(root + "/other keep", root + "/other dup")};
    const QString script = writeScript(temp, matches, {PlannedAction::keepADeleteB, PlannedAction::keepADeleteB});
    QVERIFY(!script.isEmpty());

    const QByteArray keptPath = root + '/' + kept;
    const QByteArray removedPath = root + '/' + removed;
    std::optional<QScopeGuard<std::function<void()>>> unmount;
    // Moved out of the tree, the kept folder is gone for the script.
    const QByteArray away = platform::encodeFileName(temp.path()) + "/away";
    if (change == QLatin1String("remove")) {
        QCOMPARE(::rename(keptPath.constData(), away.constData()), 0);
    } else if (change == QLatin1String("file")) {
        QCOMPARE(::rename(keptPath.constData(), away.constData()), 0);
        QVERIFY(qv::test::writeFileBytes(keptPath, 3, 'f'));
    } else if (change == QLatin1String("link")) {
        QCOMPARE(::rename(removedPath.constData(), away.constData()), 0);
        QCOMPARE(::symlink(kept.constData(), removedPath.constData()), 0);
    } else {
        // Without the check, rm -rf would empty the kept folder through the
        // mount. QProcess cannot spell the kept folder's name, so the mount
        // reaches it through a descriptor link.
        const int from = ::open(keptPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const auto closeFrom = qScopeGuard([from] { ::close(from); });
        const QString source = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(from);
        if (::geteuid() != 0 || from < 0
            || qv::test::runProcess(QStringLiteral("mount"), {QStringLiteral("--bind"), source,
                                                              platform::decodeFileName(removedPath)})
                       .exitCode != 0)
            QSKIP("cannot make a bind mount here");
        unmount.emplace([removedPath] {
            qv::test::runProcess(QStringLiteral("umount"), {platform::decodeFileName(removedPath)});
        });
    }

    QMap<QByteArray, QByteArray> expected = without(snapshot(root), {"other dup"});
    const qv::test::ProcessResult run = qv::test::runProcess(QStringLiteral("bash"), {script});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.crashed);
    QVERIFY2(run.out.contains("--> Skipped deleting " + removedPath + ": the folder to keep, " + keptPath
                              + ", is missing or is that same folder\n"),
             run.out.constData());
    QVERIFY(run.out.endsWith("\nSkipped 1 staged action(s); see the messages above.\n"));
    QVERIFY(!run.out.contains("All staged actions completed successfully!"));
    QCOMPARE(snapshot(root), expected);
}

void TestActionScriptRun::writtenScriptNeverDeletesBothCopies_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("deleted");
    // "A|B|keepA" deletes B, "A|B|keepB" deletes A, in script order.
    QTest::newRow("opposite decisions on one pair") << QStringList{"x|y|keepA", "x|y|keepB"} << QStringList{"y"};
    QTest::newRow("both orientations of one pair") << QStringList{"x|y|keepA", "y|x|keepA"} << QStringList{"y"};
    QTest::newRow("deletion that would take a kept folder with it")
        << QStringList{"p/sub|q|keepA", "r|p|keepA"} << QStringList{"q"};
    QTest::newRow("kept folder deleted before") << QStringList{"x|y|keepA", "q|y|keepB"} << QStringList{"y"};
}

void TestActionScriptRun::writtenScriptNeverDeletesBothCopies()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, deleted);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray root = platform::encodeFileName(temp.path()) + "/tree";
    QVERIFY(qv::test::makeTree(temp.filePath(QStringLiteral("tree")),
                               {QStringLiteral("x/a=1"), QStringLiteral("y/a=1"), QStringLiteral("p/sub/a=1"),
                                QStringLiteral("q/a=1"), QStringLiteral("r/a=1")}));
    QList<FolderMatch> matches;
    QList<PlannedAction> actions;
    for (const QString &row : rows) {
        const QStringList parts = row.split(QLatin1Char('|'));
        matches << pair(root + '/' + parts.at(0).toUtf8(), root + '/' + parts.at(1).toUtf8());
        actions << (parts.at(2) == QLatin1String("keepA") ? PlannedAction::keepADeleteB : PlannedAction::keepBDeleteA);
    }
    const QString script = writeScript(temp, matches, actions);
    QVERIFY(!script.isEmpty());
    QList<QByteArray> gone;
    for (const QString &name : deleted)
        gone << name.toUtf8();
    const QMap<QByteArray, QByteArray> expected = without(snapshot(root), gone);

    const qv::test::ProcessResult run = qv::test::runProcess(QStringLiteral("bash"), {script});
    QVERIFY2(run.exitCode == 0 && !run.crashed, run.err.constData());
    QVERIFY(run.out.endsWith("All staged actions completed successfully!\n"));
    QCOMPARE(snapshot(root), expected);
}

QTEST_GUILESS_MAIN(TestActionScriptRun)
#include "tst_action_script_run.moc"
