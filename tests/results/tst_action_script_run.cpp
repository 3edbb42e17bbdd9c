/*
 * Runs the bash scripts that buildActionScript produces against real folder trees and checks that
 * they delete or sync only what was staged and still holds at run time. Trees live in a temporary
 * folder, matches come from pair, and the script file lies beside the tree, not in it. Order
 * matters: the script is written first, the tree is then disturbed where a case asks for it, the
 * reference snapshot is taken, and bash runs last. The expected state is that snapshot minus the
 * deleted folders plus the synced files, so a stray change shows up as a difference. A run that
 * leaves out an action must exit with 1 and report the count, a complete one with 0.
 */
#include "results/ActionScriptWriter.h"

#include "engine/DirectoryEntries.h"
#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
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
// An array, not a pointer, so that sizeof gives the length; the minus one below drops the
// terminating NUL. The space after \xfe also ends that hex escape.
constexpr char kInvalidBytes[] = "bad \xff\xfe \"q\" $x `y` \\z";
const QByteArray kInvalid(kInvalidBytes, sizeof kInvalidBytes - 1);

// Calls mkdir on the raw bytes, because a name such as kInvalid may not survive a trip through
// QString. It makes one level only and returns false if the folder exists or its parent is
// missing, so parents must be made first.
bool makeDir(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

// Every entry below `root` by its relative byte path: file contents, or
// "<dir>" for a folder.
void snapshot(const QByteArray &root, const QByteArray &relative, QMap<QByteArray, QByteArray> &out)
{
    // An empty relative path means the root itself. Keys are built without a leading slash, so an
    // entry b in folder a has the key "a/b", which is the form that without() compares with.
    const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
    // A folder that cannot be opened adds no entries below itself, and a missing root gives an
    // empty map, not an error.
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray child = relative.isEmpty() ? name : relative + '/' + name;
        // lstat does not follow links, so a link is recorded as a link. With stat, a link to a
        // folder would be walked like a folder, and a link to a parent would recurse until the
        // path fails.
        struct stat info;
        if (::lstat((root + '/' + child).constData(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            out.insert(child, "<dir>");
            snapshot(root, child, out);
        } else if (S_ISLNK(info.st_mode)) {
            // readlink adds no terminating NUL and returns the length, or -1 on failure. The
            // buffer is therefore cut to that length, and a failure is recorded as a link with an
            // empty target.
            QByteArray target(4096, '\0');
            const ssize_t length = ::readlink((root + '/' + child).constData(), target.data(), size_t(target.size()));
            out.insert(child, "<link to " + target.left(qMax<ssize_t>(length, 0)) + '>');
        } else if (!S_ISREG(info.st_mode)) {
            // Pipes and other special files are recorded without being opened, since opening a
            // pipe to read waits until something writes to it.
            out.insert(child, "<special>");
        } else {
            out.insert(child, test::readFileBytes(root + '/' + child));
        }
    }
    ::closedir(dir);
}

// Starts the recursion with an empty relative path. QMap keeps its keys sorted, so two snapshots
// compare equal whatever order readdir returned the entries in.
QMap<QByteArray, QByteArray> snapshot(const QByteArray &root)
{
    QMap<QByteArray, QByteArray> out;
    snapshot(root, {}, out);
    return out;
}

// Builds a node by hand, without scanning. The name is the part after the last slash, so "/t/tree"
// gives "tree", which is what the script's messages show. The size is a fixed value that has
// nothing to do with the files on disk.
FolderNode folderAt(const QByteArray &path)
{
    FolderNode node;
    node.path = platform::decodeFileName(path);
    node.name = node.path.section(QLatin1Char('/'), -1);
    node.totalByteSize = 10;
    return node;
}

// Leaves the match id as FolderMatch sets it. Callers key their planned actions by that id, so two
// matches in one plan must have different ids or one action would replace the other.
FolderMatch pair(const QByteArray &pathA, const QByteArray &pathB)
{
    FolderMatch match;
    match.folderA = folderAt(pathA);
    match.folderB = folderAt(pathB);
    return match;
}

// Pairs matches with actions by index, so actions must be at least as long as matches. Returns the
// path of the written script, or an empty string if the file cannot be opened or nothing is
// written, which callers must check before running it.
QString writeScript(const QTemporaryDir &temp, const QList<FolderMatch> &matches, const QList<PlannedAction> &actions,
                    const AnalyzerSettings *settings = nullptr)
{
    QHash<QUuid, PlannedAction> planned;
    for (qsizetype i = 0; i < matches.size(); ++i)
        planned.insert(matches.at(i).id, actions.at(i));
    const QString script =
        buildActionScript(AnalysisMode::dualVolume, matches, planned, ScriptFormat::bashRsync, nullptr, settings);
    const QString path = temp.filePath(QStringLiteral("plan.sh"));
    // The file is closed, and so flushed, when it goes out of scope on return. Bash therefore
    // reads a complete script afterwards.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) <= 0)
        return {};
    return path;
}

// Works on its own copy of the map, so the caller's snapshot stays as it was. Removes each given
// folder and what lies below it.
QMap<QByteArray, QByteArray> without(QMap<QByteArray, QByteArray> entries, const QList<QByteArray> &folders)
{
    for (auto it = entries.begin(); it != entries.end();) {
        bool removed = false;
        // The slash after the folder name keeps siblings that merely share a prefix: removing "D"
        // drops "D" and "D/a" but leaves "Dx/a".
        for (const QByteArray &folder : folders)
            removed = removed || it.key() == folder || it.key().startsWith(folder + '/');
        // erase returns the next valid iterator, so the loop must not advance again after it; that
        // would pass over an entry.
        it = removed ? entries.erase(it) : std::next(it);
    }
    return entries;
}

} // namespace

// The tests share no state; each makes its own temporary folder. Qt Test matches a test to its
// rows by name, so a function and its _data slot must be renamed together.
class TestActionScriptRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qv::test::pinLocale(); }
    void bashScriptTouchesOnlyStagedFolders();
    void keptFolderGoneAtRunTime_data();
    void keptFolderGoneAtRunTime();
    void writtenScriptNeverDeletesBothCopies_data();
    void writtenScriptNeverDeletesBothCopies();
    void proofBeforeEveryDeletion_data();
    void proofBeforeEveryDeletion();
    void noiseLeftOutAsTheScannerLeavesItOut();
};

void TestActionScriptRun::bashScriptTouchesOnlyStagedFolders()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // Everything that may change lies in this subfolder. The script and anything moved aside stay
    // next to it and so never appear in a snapshot of root.
    const QByteArray root = platform::encodeFileName(temp.path()) + "/tree";
    // QTemporaryDir cannot remove names that are not valid UTF-8.
    const auto cleanup = qScopeGuard([&] { qv::test::removeDeepTree(temp.path()); });
    const QByteArray kept = "keep " + kQuoted;
    const QByteArray deleteInvalid = "dup " + kInvalid;
    const QByteArray deleteQuoted = "dup " + kQuoted;
    // Shares its whole beginning with a folder that gets deleted. If the script cut the name short
    // or matched it as a pattern, this folder would be lost too.
    const QByteArray sibling = deleteInvalid + "x";
    const QByteArray syncFrom = "from " + kInvalid;
    const QByteArray syncTo = "to " + kQuoted;

    QVERIFY(makeDir(root));
    for (const QByteArray &dir : {kept, deleteInvalid, deleteQuoted, sibling, syncFrom, syncTo}) {
        QVERIFY(makeDir(root + '/' + dir));
        QVERIFY(qv::test::writeFileBytes(root + '/' + dir + "/old.txt", 3, 'o'));
    }
    // Nested folders with an awkward name, the same in the kept and both deleted folders, so that
    // deleting has to descend into them and the kept folder has a counterpart for each entry.
    for (const QByteArray &dir : {kept, deleteInvalid, deleteQuoted}) {
        QVERIFY(makeDir(root + '/' + dir + "/sub " + kInvalid));
        QVERIFY(qv::test::writeFileBytes(root + '/' + dir + "/sub " + kInvalid + "/deep.txt", 4, 'd'));
    }
    QVERIFY(qv::test::writeFileBytes(root + '/' + syncFrom + "/new " + kQuoted + ".txt", 5, 'n'));
    QVERIFY(qv::test::writeFileBytes(root + "/untouched.txt", 2, 'u'));

    // The first pair deletes its B and the second its A, both keeping the same folder, so both
    // directions are covered. The third copies from A to B and deletes neither.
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
    // The script text is needed here for the check below, before it goes to a file.
    const QString script = buildActionScript(AnalysisMode::dualVolume, matches, planned, ScriptFormat::bashRsync);
    QVERIFY(script.contains(QStringLiteral("\n# Skipped: folder A lies inside folder B.\n")));

    const QString scriptPath = temp.filePath(QStringLiteral("plan.sh"));
    QFile file(scriptPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(script.toUtf8()) > 0);
    // Must come before bash starts, or part of the text could still sit in the QFile buffer.
    file.close();

    // Taken before the run and then edited to what the run should leave: two folders gone and one
    // synced file added.
    QMap<QByteArray, QByteArray> expected = snapshot(root);
    for (auto it = expected.begin(); it != expected.end();) {
        const bool removed = it.key() == deleteInvalid || it.key().startsWith(deleteInvalid + '/')
                             || it.key() == deleteQuoted || it.key().startsWith(deleteQuoted + '/');
        it = removed ? expected.erase(it) : std::next(it);
    }
    // The synced file was written as five times 'n', so its copy must hold exactly "nnnnn".
    expected.insert(syncTo + "/new " + kQuoted + ".txt", "nnnnn");
    // Makes sure that the loop above has not dropped the sibling from the expectation, which would
    // turn its loss into a pass.
    QVERIFY(expected.contains(sibling + "/old.txt"));

    // The nested pair, left out while writing, is said again and counted.
    const qv::test::ProcessResult run = qv::test::runProcess(QStringLiteral("bash"), {scriptPath});
    // One skipped action is enough for exit code 1, although the two deletions and the sync were
    // carried out.
    QVERIFY2(run.exitCode == 1 && !run.crashed, run.err.constData());
    QVERIFY2(run.out.contains("\n--> Skipped at writing: Keep A, Delete redundant B: tree (folder A lies inside "
                              "folder B)\n"),
             run.out.constData());
    QVERIFY(run.out.endsWith("\nSkipped 1 staged action(s); see the messages above.\n"));
    QCOMPARE(snapshot(root), expected);
}

void TestActionScriptRun::keptFolderGoneAtRunTime_data()
{
    // Selects the branch that changes the tree in the test. An unknown word would fall through to
    // the bind mount case.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason"); // %1 is the kept folder
    QTest::newRow("kept folder removed") << "remove"
                                         << "the folder to keep, %1, is missing or not a folder";
    QTest::newRow("kept folder now a file") << "file"
                                            << "the folder to keep, %1, is missing or not a folder";
    QTest::newRow("folder to delete now a link to the kept one") << "link"
                                                                 << "it is missing, a link or not a folder";
    QTest::newRow("folder to delete now a bind mount of the kept one") << "bind"
                                                                       << "the folder to keep, %1, is that same folder";
}

void TestActionScriptRun::keptFolderGoneAtRunTime()
{
    // The script is run later than it is written: what it keeps may be gone,
    // or the folder it deletes may have become the kept one.
    QFETCH(QString, change);
    QFETCH(QString, reason);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray root = platform::encodeFileName(temp.path()) + "/tree";
    // Declared after temp, so it runs before the destructor of temp.
    const auto cleanup = qScopeGuard([&] { qv::test::removeDeepTree(temp.path()); });
    const QByteArray kept = "keep " + kInvalid;
    const QByteArray removed = "dup " + kQuoted;
    QVERIFY(makeDir(root));
    for (const QByteArray &dir : {kept, removed, QByteArray("other keep"), QByteArray("other dup")}) {
        QVERIFY(makeDir(root + '/' + dir));
        QVERIFY(qv::test::writeFileBytes(root + '/' + dir + "/data.txt", 3, 'd'));
    }
    // The second pair is left undisturbed. It shows that a skipped deletion does not stop the
    // actions after it.
    const QList<FolderMatch> matches = {pair(root + '/' + kept, root + '/' + removed),
                                        pair(root + "/other keep", root + "/other dup")};
    const QString script = writeScript(temp, matches, {PlannedAction::keepADeleteB, PlannedAction::keepADeleteB});
    QVERIFY(!script.isEmpty());

    const QByteArray keptPath = root + '/' + kept;
    const QByteArray removedPath = root + '/' + removed;
    // Stays empty unless a mount is made. Declared after the cleanup guard, it is destroyed first,
    // so the mount is gone before the tree is removed; otherwise removal would reach the kept
    // folder's files through it. std::function gives the guard a type that can be named here.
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
        // The target is relative and resolves from the folder that holds the link, which is root,
        // so the link leads to the kept folder.
        QCOMPARE(::symlink(kept.constData(), removedPath.constData()), 0);
    } else {
        // Without the check, rm -rf would empty the kept folder through the
        // mount. QProcess cannot spell the kept folder's name, so the mount
        // reaches it through a descriptor link.
        const int from = ::open(keptPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const auto closeFrom = qScopeGuard([from] { ::close(from); });
        // The path names this process by its pid, so the mount command can follow it although the
        // descriptor is not inherited by the child. The descriptor need only stay open until mount
        // returns; the mount itself does not depend on it.
        const QString source = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(from);
        // Binding needs privileges, so without root the case is skipped. The order of the
        // conditions keeps mount from being run with a bad descriptor.
        if (::geteuid() != 0 || from < 0
            || qv::test::runProcess(QStringLiteral("mount"),
                                    {QStringLiteral("--bind"), source, platform::decodeFileName(removedPath)})
                       .exitCode
                   != 0)
            QSKIP("cannot make a bind mount here");
        // Set only once the mount has succeeded, so a skipped case does not unmount anything. The
        // path is captured by value.
        unmount.emplace(
            [removedPath] { qv::test::runProcess(QStringLiteral("umount"), {platform::decodeFileName(removedPath)}); });
    }

    // Taken after the change, so the change itself is part of the expectation. Of the two staged
    // deletions only "other dup" may go.
    QMap<QByteArray, QByteArray> expected = without(snapshot(root), {"other dup"});
    const qv::test::ProcessResult run = qv::test::runProcess(QStringLiteral("bash"), {script});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.crashed);
    // Filled in as bytes, because the kept path is not valid UTF-8 and passing it through
    // QString::arg could alter it. The link case has no %1 and stays as it is.
    const QByteArray said = reason.toUtf8().replace("%1", keptPath);
    QVERIFY2(run.out.contains("--> Skipped deleting " + removedPath + ": " + said + '\n'), run.out.constData());
    QVERIFY(run.out.endsWith("\nSkipped 1 staged action(s); see the messages above.\n"));
    QVERIFY(!run.out.contains("All staged actions completed successfully!"));
    QCOMPARE(snapshot(root), expected);
}

void TestActionScriptRun::writtenScriptNeverDeletesBothCopies_data()
{
    QTest::addColumn<QStringList>("rows");
    // In the first two rows y goes first, and the second action would then delete x, the last
    // copy. In the third, p holds p/sub, which the first action keeps, so only q goes. In the
    // fourth, the second action would delete q in favour of y, which is already gone.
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
    // One tree serves all rows. Folders that a row does not mention are still compared, so they
    // must survive too.
    QVERIFY(qv::test::makeTree(temp.filePath(QStringLiteral("tree")),
                               {QStringLiteral("x/a=1"), QStringLiteral("y/a=1"), QStringLiteral("p/sub/a=1"),
                                QStringLiteral("q/a=1"), QStringLiteral("r/a=1")}));
    QList<FolderMatch> matches;
    QList<PlannedAction> actions;
    for (const QString &row : rows) {
        // For example "r|p|keepA" becomes a match of r and p with keepADeleteB, which deletes p.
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

    // Each of these scripts leaves one deletion out while written, and says so.
    const qv::test::ProcessResult run = qv::test::runProcess(QStringLiteral("bash"), {script});
    // These rows change nothing between writing and running, so the skip must have been decided
    // while the script was written.
    QVERIFY2(run.exitCode == 1 && !run.crashed, run.err.constData());
    QVERIFY2(run.out.contains("\n--> Skipped at writing: Keep "), run.out.constData());
    QVERIFY(run.out.endsWith("\nSkipped 1 staged action(s); see the messages above.\n"));
    QCOMPARE(snapshot(root), expected);
}

namespace {

// Both copies of the table below: K is kept, D deleted.
const QStringList kCopies = {QStringLiteral("K/a=10"), QStringLiteral("K/sub/b=22"), QStringLiteral("D/a=10"),
                             QStringLiteral("D/sub/b=22")};

const QByteArray kSkippedOne = "Skipped 1 staged action(s); see the messages above.";
const QByteArray kSuccess = "All staged actions completed successfully!";

// $ROOT is a placeholder for the test to replace, not a shell variable, since the temporary path
// is unknown when the rows are built.
QByteArray skippedD(const QByteArray &reason)
{
    return "--> Skipped deleting $ROOT/D: " + reason;
}

} // namespace

void TestActionScriptRun::proofBeforeEveryDeletion_data()
{
    // tree: more entries beside kCopies. plan: "A|B|keepA", "A|B|keepB" or
    // "A|B|sync" (A to B), below the root. before: shell commands run while
    // nothing watches; mounts: run in the script's mount namespace just
    // before it. lines: what the script must print, in order, as whole
    // lines, $ROOT standing for the root. changes: "-path" is deleted (with
    // what it holds), "+path<from" appears with the content of `from`.
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<bool>("ignoreNoise");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("mounts");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QStringList>("changes");

    const QStringList keepK{QStringLiteral("K|D|keepA")};
    const QStringList none;
    const QByteArray lacks =
        skippedD("the folder to keep, $ROOT/K, lacks these entries or holds them with another size:");
    // The replacement turns the start of the reason into "it and the folder to keep, $ROOT/K, show
    // one folder in both". It relies on that phrase occurring once in the text.
    const QByteArray shown =
        skippedD("the folder to keep, $ROOT/K, show one folder in both (a bind mount), for example:")
            .replace("the folder to keep", "it and the folder to keep");
    const QByteArray missing = skippedD("the folder to keep, $ROOT/K, is missing or not a folder");
    const QByteArray same = skippedD("the folder to keep, $ROOT/K, is that same folder");
    // What is reported when the kept folder holds nothing: every entry of D, indented by four
    // spaces, with a slash after a folder. If only the file is missing, "sub/" is not listed, as
    // the folder still has its counterpart.
    const QByteArrayList everything{lacks, "    a", "    sub/", "    sub/b", kSkippedOne};

    QTest::newRow("exact duplicate is deleted")
        << none << keepK << true << QString() << QString() << 0
        << QByteArrayList{"--> Deleting duplicate: $ROOT/D", kSuccess} << QStringList{"-D"};
    QTest::newRow("kept folder gone") << none << keepK << true << "rm -r K" << QString() << 1
                                      << QByteArrayList{missing, kSkippedOne} << none;
    QTest::newRow("kept folder moved") << none << keepK << true << "mv K moved" << QString() << 1
                                       << QByteArrayList{missing, kSkippedOne} << none;
    QTest::newRow("kept folder now a file") << none << keepK << true << "rm -r K && echo x > K" << QString() << 1
                                            << QByteArrayList{missing, kSkippedOne} << none;
    // K exists and looks like a full copy when the link is followed, yet deleting D would leave
    // the link pointing at nothing. Only comparing what the paths resolve to tells the two apart.
    QTest::newRow("kept folder a link to the deleted one")
        << none << keepK << true << "rm -r K && ln -s D K" << QString() << 1 << QByteArrayList{same, kSkippedOne}
        << none;
    QTest::newRow("kept folder a link to a copy inside the deleted one")
        << QStringList{"D/copy/a=10", "D/copy/sub/b=22"} << keepK << true << "rm -r K && ln -s D/copy K" << QString()
        << 1 << QByteArrayList{skippedD("the folder to keep, $ROOT/K, lies inside it"), kSkippedOne} << none;
    QTest::newRow("kept folder a link to the deleted one's parent")
        << none << keepK << true << "rm -r K && ln -s . K" << QString() << 1
        << QByteArrayList{skippedD("it lies inside the folder to keep, $ROOT/K"), kSkippedOne} << none;
    QTest::newRow("deleted folder the kept one through a bind mount")
        << none << keepK << true << QString() << "mount --bind K D" << 1 << QByteArrayList{same, kSkippedOne} << none;
    // K shows the same names and sizes as D here, so comparing entries alone would allow the
    // deletion, and the only data that K shows would vanish with D/copy.
    QTest::newRow("kept folder a bind mount of a copy inside the deleted one")
        << QStringList{"D/copy/a=10", "D/copy/sub/b=22"} << keepK << true << QString() << "mount --bind D/copy K" << 1
        << QByteArrayList{shown, "    $ROOT/D/copy", kSkippedOne} << none;
    // The opposite direction: each entry of D has a counterpart in K, but emptying D would empty
    // K/inner through the mount.
    QTest::newRow("deleted folder a bind mount of a folder inside the kept one")
        << QStringList{"K/inner/a=10", "K/inner/sub/b=22"} << keepK << true << QString() << "mount --bind K/inner D"
        << 1 << QByteArrayList{shown, "    $ROOT/D", kSkippedOne} << none;
    // The overlap can lie below the top folders: K and D differ, while K/sub shows the files of
    // D/sub.
    QTest::newRow("a folder of the kept one a bind mount of one of the deleted one")
        << none << keepK << true << QString() << "mount --bind D/sub K/sub" << 1
        << QByteArrayList{shown, "    $ROOT/D/sub", kSkippedOne} << none;
    QTest::newRow("kept folder emptied") << none << keepK << true << "rm -r K/*" << QString() << 1 << everything
                                         << none;
    QTest::newRow("kept folder replaced by an empty folder")
        << none << keepK << true << "rm -r K && mkdir K" << QString() << 1 << everything << none;
    QTest::newRow("kept folder replaced by a link to an empty folder")
        << none << keepK << true << "rm -r K && mkdir empty && ln -s empty K" << QString() << 1 << everything << none;
    QTest::newRow("kept folder missing one file") << none << keepK << true << "rm K/sub/b" << QString() << 1
                                                  << QByteArrayList{lacks, "    sub/b", kSkippedOne} << none;
    // Leaves three bytes where kCopies asks for 22, so the name matches and the size does not.
    QTest::newRow("kept folder with one file of another size")
        << none << keepK << true << "printf 123 > K/sub/b" << QString() << 1
        << QByteArrayList{lacks, "    sub/b", kSkippedOne} << none;
    QTest::newRow("deleted folder holds a hidden folder the kept one lacks")
        << QStringList{"D/.git/HEAD=5"} << keepK << true << QString() << QString() << 1
        << QByteArrayList{lacks, "    .git/", "    .git/HEAD", kSkippedOne} << none;
    // Extra entries in D that the analysis ignored do not block the deletion. The next row has
    // such a file too, but with ignoreNoise off it counts as lacking and blocks it.
    QTest::newRow("deleted folder holds more noise files only")
        << QStringList{"D/.DS_Store=3", "D/sub/Thumbs.db=3", "D/._a=3", "D/.Spotlight-V100/store=3"} << keepK << true
        << QString() << QString() << 0 << QByteArrayList{"--> Deleting duplicate: $ROOT/D", kSuccess}
        << QStringList{"-D"};
    QTest::newRow("noise files count when the analysis counted them")
        << QStringList{"D/.DS_Store=3"} << keepK << false << QString() << QString() << 1
        << QByteArrayList{lacks, "    .DS_Store", kSkippedOne} << none;
    QTest::newRow("deleted folder holds a link the kept one lacks")
        << none << keepK << true << "ln -s a D/link" << QString() << 1 << QByteArrayList{lacks, "    link", kSkippedOne}
        << none;
    QTest::newRow("deleted folder holds a pipe the kept one lacks")
        << none << keepK << true << "mkfifo D/pipe" << QString() << 1 << QByteArrayList{lacks, "    pipe", kSkippedOne}
        << none;
    QTest::newRow("deleted folder holds an empty folder the kept one lacks")
        << QStringList{"D/empty/"} << keepK << true << QString() << QString() << 1
        << QByteArrayList{lacks, "    empty/", kSkippedOne} << none;
    // Seven entries are lacking, five are listed, and the rest is summed up as 7 - 5 = 2 more.
    QTest::newRow("deleted folder has more files than listed")
        << QStringList{"D/c1=1", "D/c2=1", "D/c3=1", "D/c4=1", "D/c5=1", "D/c6=1", "D/c7=1"} << keepK << true
        << QString() << QString() << 1
        << QByteArrayList{lacks, "    c1", "    c2", "    c3", "    c4", "    c5", "    ... and 2 more", kSkippedOne}
        << none;
    QTest::newRow("both orientations of one pair")
        << none << QStringList{"K|D|keepA", "D|K|keepA"} << true << QString() << QString() << 1
        << QByteArrayList{"--> Deleting duplicate: $ROOT/D",
                          "--> Skipped at writing: Keep A, Delete redundant B: K (folder B is, or holds, a folder "
                          "that an earlier deletion keeps)",
                          kSkippedOne}
        << QStringList{"-D"};
    // D/new exists only in D, so the deletion is allowed only because the sync has copied it to K
    // before. This also shows that the proof looks at the tree at that moment, not at the one the
    // script was written for.
    QTest::newRow("a sync followed by a deletion")
        << QStringList{"D/new=7"} << QStringList{"D|K|sync", "K|D|keepA"} << true << QString() << QString() << 0
        << QByteArrayList{"--> Syncing: $ROOT/D -> $ROOT/K", "--> Deleting duplicate: $ROOT/D", kSuccess}
        << QStringList{"+K/new<D/new", "-D"};
    // In the second action K is folder B, so keepB deletes E. Keeping the same folder twice is no
    // conflict.
    QTest::newRow("two deletions keeping a third copy")
        << QStringList{"E/a=10", "E/sub/b=22"} << QStringList{"K|D|keepA", "E|K|keepB"} << true << QString()
        << QString() << 0
        << QByteArrayList{"--> Deleting duplicate: $ROOT/D", "--> Deleting duplicate: $ROOT/E", kSuccess}
        << QStringList{"-D", "-E"};
}

void TestActionScriptRun::proofBeforeEveryDeletion()
{
    QFETCH(QStringList, tree);
    QFETCH(QStringList, plan);
    QFETCH(bool, ignoreNoise);
    QFETCH(QString, before);
    QFETCH(QString, mounts);
    QFETCH(int, exitCode);
    QFETCH(QByteArrayList, lines);
    QFETCH(QStringList, changes);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString rootPath = temp.filePath(QStringLiteral("tree"));
    const QByteArray root = platform::encodeFileName(rootPath);
    QVERIFY(qv::test::makeTree(rootPath, kCopies + tree));
    QList<FolderMatch> matches;
    QList<PlannedAction> actions;
    for (const QString &row : std::as_const(plan)) {
        const QStringList parts = row.split(QLatin1Char('|'));
        matches << pair(root + '/' + parts.at(0).toUtf8(), root + '/' + parts.at(1).toUtf8());
        // Any third word other than keepA or keepB counts as a sync, so a misspelt plan would not
        // be reported.
        actions << (parts.at(2) == QLatin1String("keepA")   ? PlannedAction::keepADeleteB
                    : parts.at(2) == QLatin1String("keepB") ? PlannedAction::keepBDeleteA
                                                            : PlannedAction::syncAtoB);
    }
    AnalyzerSettings settings;
    settings.ignoreHiddenAndSystemFiles = ignoreNoise;
    // Written while the folders are as the analysis saw them, run after the change.
    const QString script = writeScript(temp, matches, actions, &settings);
    QVERIFY(!script.isEmpty());
    // A failing command fails the test, since the row would otherwise run against a tree that was
    // never changed.
    if (!before.isEmpty())
        QCOMPARE(qv::test::runProcess(QStringLiteral("sh"), {QStringLiteral("-c"), before}, {}, rootPath).exitCode, 0);

    // Taken after the shell commands but before the mounts, which are made only for the run. What
    // the commands removed or added is thus not mistaken for the script's work.
    const QMap<QByteArray, QByteArray> start = snapshot(root);
    QMap<QByteArray, QByteArray> expected = start;
    for (const QString &change : std::as_const(changes)) {
        if (change.startsWith(QLatin1Char('-'))) {
            expected = without(expected, {change.mid(1).toUtf8()});
        } else {
            // For "+K/new<D/new" the content of D/new is read from the untouched start map, so it
            // is still found if D has already been taken out of expected.
            const QStringList parts = change.mid(1).split(QLatin1Char('<'));
            expected.insert(parts.at(0).toUtf8(), start.value(parts.at(1).toUtf8()));
        }
    }

    const qv::test::SandboxedRun run = qv::test::runBashSandboxed(script, rootPath, mounts);
    // Without a namespace of its own the mount did not take place, and the result would say
    // nothing about the case. Rows without mounts run either way.
    if (!mounts.isEmpty() && !run.confined)
        QSKIP("cannot make a mount namespace here");
    QVERIFY(!run.crashed);
    QByteArrayList out = run.out.split('\n');
    // Never moves back, so the expected lines must come in the given order; other output between
    // them is allowed. Whole lines are compared, so "    sub/" does not match "    sub/b".
    qsizetype at = 0;
    for (QByteArray line : std::as_const(lines)) {
        line.replace("$ROOT", root);
        while (at < out.size() && out.at(at) != line)
            ++at;
        QVERIFY2(at < out.size(), (line + "\nnot in, or out of order in:\n" + run.out + run.err).constData());
    }
    // The last line is used without replacing $ROOT, so each row must end with a line that lacks
    // it, as kSkippedOne and kSuccess do.
    QVERIFY2(run.out.endsWith(lines.constLast() + '\n'), run.out.constData());
    QCOMPARE(run.exitCode, exitCode);
    // Nothing of the kept data is gone, and nothing else changed.
    QCOMPARE(snapshot(root), expected);
}

void TestActionScriptRun::noiseLeftOutAsTheScannerLeavesItOut()
{
    // Of what an analysis that ignores hidden and system files leaves out,
    // the proof leaves out the noise names, by the scanner's own test; other
    // hidden entries count. A name ending in "/" is a folder.
    const struct {
        QString name;
        bool noise;
    } names[] = {
        {QStringLiteral("thumbs.db"), true},
        {QStringLiteral("DESKTOP.INI"), true},
        {QStringLiteral("Des\u212Atop.ini"), true}, // the Kelvin sign lower-cases to k
        {QStringLiteral("._Report.pdf"), true},
        {QStringLiteral("$RECYCLE.BIN/"), true},
        {QStringLiteral("System Volume Information/"), true},
        {QStringLiteral("desktop.ini.bak"), false},
        {QStringLiteral("a._b"), false},
        {QStringLiteral(".DS_Store2"), false},
        {QStringLiteral(".git/"), false},
        {QStringLiteral("desktop.\u0130ni"), false}, // lower-cases to two characters
    };
    QTemporaryDir temp;
    const QString rootPath = temp.filePath(QStringLiteral("tree"));
    const QByteArray root = platform::encodeFileName(rootPath);
    QStringList extras;
    // The lines that the script may list as lacking. The table yields six: four files, the folder
    // .git/ and the file inside it.
    QByteArrayList counted;
    int scannedMore = 0;
    for (const auto &entry : names) {
        const bool folder = entry.name.endsWith(QLatin1Char('/'));
        const QString bare = folder ? entry.name.chopped(1) : entry.name;
        // Checks the scanner's own function with the name alone, without the slash that marks a
        // folder in the table.
        QVERIFY2(isNoiseFileName(bare) == entry.noise, qPrintable(bare));
        // A folder exists only through a file put inside it, so "$RECYCLE.BIN/" becomes
        // "D/sub/$RECYCLE.BIN/inside=4".
        extras << QStringLiteral("D/sub/") + bare + (folder ? QStringLiteral("/inside=4") : QStringLiteral("=4"));
        // The scan leaves out every hidden name and the noise names.
        if (!entry.noise && !bare.startsWith(QLatin1Char('.')))
            ++scannedMore;
        // An unmatched folder is reported twice, once itself and once for its file, so it adds two
        // lines to counted.
        if (!entry.noise && folder)
            counted << "    sub/" + bare.toUtf8() + '/' << "    sub/" + bare.toUtf8() + "/inside";
        else if (!entry.noise)
            counted << "    sub/" + bare.toUtf8();
    }
    QVERIFY(qv::test::makeTree(rootPath, kCopies + extras));
    // Left at its defaults; the file counts expected below depend on these leaving out hidden and
    // system files. The same object goes to the scan and to the script, so both follow the same
    // rule.
    const AnalyzerSettings settings;
    const QList<FolderNode> scanned = qv::test::scanFolders(rootPath, settings);
    // The qualified name matters: this function looks a node up in the scan result, while the
    // folderAt above builds one.
    const FolderNode *kept = qv::test::folderAt(scanned, QStringLiteral("K"));
    const FolderNode *removed = qv::test::folderAt(scanned, QStringLiteral("D"));
    QVERIFY(kept && removed);
    // K and D start out equal, so the difference is what the scan saw of the extras:
    // desktop.ini.bak, a._b and the last name, which makes three. The hidden names are missing
    // from this count but still block the deletion below.
    QCOMPARE(removed->totalFilesCount, kept->totalFilesCount + scannedMore);

    // Every name that is not noise is named (the first five), in rsync's
    // order of listing: files before folders.
    const QString script =
        writeScript(temp, {pair(root + "/K", root + "/D")}, {PlannedAction::keepADeleteB}, &settings);
    const qv::test::SandboxedRun held = qv::test::runBashSandboxed(script, rootPath);
    QCOMPARE(held.exitCode, 1);
    const QByteArrayList out = held.out.split('\n');
    // The output starts with one other line, so the reason is at index 1, the five listed entries
    // at 2 to 6, and the summary at 7.
    QVERIFY2(out.at(1).endsWith("lacks these entries or holds them with another size:"), held.out.constData());
    // Only membership is checked, so the five may come in any order. A noise name among them would
    // fail.
    for (const QByteArray &line : out.mid(2, 5))
        QVERIFY2(counted.contains(line), line.constData());
    // Six counted lines minus the five listed gives "... and 1 more".
    QCOMPARE(out.at(7), "    ... and " + QByteArray::number(counted.size() - 5) + " more");
    QVERIFY(QFileInfo::exists(rootPath + QStringLiteral("/D")));

    // With the noise names only left over, the deletion goes ahead.
    for (const auto &entry : names) {
        // Removes exactly the entries that blocked the deletion. The slash that marks a folder is
        // stripped to get its path.
        if (!entry.noise)
            QVERIFY(qv::test::removeDeepTree(rootPath + QStringLiteral("/D/sub/")
                                             + QString(entry.name).remove(QLatin1Char('/'))));
    }
    // The same script file runs again without being rewritten, so the new outcome comes from the
    // state of the tree alone.
    const qv::test::SandboxedRun deleted = qv::test::runBashSandboxed(script, rootPath);
    QCOMPARE(deleted.exitCode, 0);
    QVERIFY(!QFileInfo::exists(rootPath + QStringLiteral("/D")));
    // The kept copy must still be there after the deletion.
    QVERIFY(QFileInfo::exists(rootPath + QStringLiteral("/K/sub/b")));
}

// Supplies main with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestActionScriptRun)
#include "tst_action_script_run.moc"
