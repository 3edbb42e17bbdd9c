#include "results/ActionScriptWriter.h"

#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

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

QByteArray readBytes(const QByteArray &path)
{
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    ::close(fd);
    return data;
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
            out.insert(child, readBytes(root + '/' + child));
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

} // namespace

class TestActionScriptRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qv::test::pinLocale(); }
    void bashScriptTouchesOnlyStagedFolders();
};

void TestActionScriptRun::bashScriptTouchesOnlyStagedFolders()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray root = platform::encodeFileName(temp.path()) + "/tree";
    // QTemporaryDir cannot remove names that are not valid UTF-8.
    const auto cleanup = qScopeGuard([&] { qv::test::runProcess(QStringLiteral("rm"), {QStringLiteral("-rf"), temp.path()}); });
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

QTEST_GUILESS_MAIN(TestActionScriptRun)
#include "tst_action_script_run.moc"
