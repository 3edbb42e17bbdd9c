/*
 * Checks how a folder tree is built from scanned folders and their matches, how it is filtered,
 * and how filter text is looked up. Test rows are short strings: folders() turns paths into
 * records, matchesOf() finds both ends of each match in those records, and buildHierarchyTree()
 * gets the result. dump() turns the tree back into indented lines, so a whole tree is compared as
 * one string list. The deep chain test walks its tree with a loop instead, because dump()
 * recurses.
 */
#include "desktop/HierarchyTree.h"
#include "desktop/SearchNeedle.h"
#include "engine/platform/Platform.h"
#include "results/ResultVocabulary.h"

#include <QTest>
#include <QThread>

using namespace qv;

namespace {

// Indexed by the numeric node status in dump(), so the order must follow the values of
// HierarchyNodeStatus. A new status needs a name here, or dump() reads past the end.
const char *const kStatusNames[] = {"identical", "thisSideNewer",   "otherSideNewer",
                                    "diverged",  "containsMatches", "unmatched"};

// Folder records of one side from relative paths; "/" is the root, named
// after the side.
QList<FolderNode> folders(const QString &side, const QStringList &relativePaths)
{
    QList<FolderNode> out;
    for (const QString &entry : relativePaths) {
        FolderNode folder;
        folder.relativePathFromRoot = entry == QLatin1String("/") ? QString() : entry;
        // The last path section is the name, so "u/v/w" is named "w".
        folder.name = folder.relativePathFromRoot.isEmpty() ? side : entry.section(QLatin1Char('/'), -1);
        folder.path = QStringLiteral("/mnt/") + side
                      + (folder.relativePathFromRoot.isEmpty() ? QString() : QLatin1Char('/') + entry);
        folder.totalFilesCount = 1;
        out << folder;
    }
    return out;
}

// Returns a reference into the list, so the list must outlive it. If a path is repeated, the first
// record is returned. An unknown path is a mistake in the test row and aborts the run.
const FolderNode &folderAt(const QList<FolderNode> &list, const QString &relativePath)
{
    const QString wanted = relativePath == QLatin1String("/") ? QString() : relativePath;
    for (const FolderNode &folder : list) {
        if (folder.relativePathFromRoot == wanted)
            return folder;
    }
    qFatal("no folder %s", qPrintable(relativePath));
}

// Matches from "<first> <second> <category> <scope> [onlyA onlyB]": both
// folders come from A for internalA, from B for internalB, else A then B.
QList<FolderMatch> matchesOf(const QStringList &lines, const QList<FolderNode> &a, const QList<FolderNode> &b)
{
    QList<FolderMatch> out;
    for (const QString &line : lines) {
        // Splits at single spaces, so folder names in a match line cannot contain one. The first
        // four words are required.
        const QStringList part = line.split(QLatin1Char(' '));
        FolderMatch match;
        match.category = matchCategoryFromString(part.at(2));
        match.scope = matchScopeFromString(part.at(3));
        // The scope decides where each name is looked up: "r s diverged internalB" takes both from
        // b, while a crossVolume line takes the first from a and the second from b.
        const QList<FolderNode> &first = match.scope == MatchScope::internalB ? b : a;
        const QList<FolderNode> &second = match.scope == MatchScope::internalA ? a : b;
        match.folderA = folderAt(first, part.at(0));
        match.folderB = folderAt(second, part.at(1));
        // The two counts come as a pair. A line of four words leaves both at the defaults of
        // FolderMatch.
        if (part.size() > 5) {
            match.onlyInAFilesCount = part.at(4).toInt();
            match.onlyInBFilesCount = part.at(5).toInt();
        }
        out << match;
    }
    return out;
}

// One line per node, depth first: indent, id, status, count, counterpart.
QStringList dump(const std::shared_ptr<HierarchyTreeNode> &root)
{
    QStringList lines;
    // A named std::function lets the lambda call itself through its own reference capture. It uses
    // one stack level per folder level, so it suits only shallow trees.
    std::function<void(const HierarchyTreeNode &, int)> walk = [&](const HierarchyTreeNode &node, int depth) {
        // A folder at depth 3 is indented by six spaces, as in "      u/v/w diverged 0 b2".
        QString line = QString(depth * 2, QLatin1Char(' ')) + node.id + QLatin1Char(' ')
                       + QLatin1String(kStatusNames[node.status]) + QLatin1Char(' ') + QString::number(node.count);
        if (!node.counterpart.isEmpty())
            line += QLatin1Char(' ') + node.counterpart;
        lines << line;
        for (const auto &child : node.children)
            walk(*child, depth + 1);
    };
    // A null tree gives an empty list, which is how rows expect "no tree".
    if (root)
        walk(*root, 0);
    return lines;
}

} // namespace

// Qt Test calls each private slot as a test. A slot ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class TestHierarchyTree : public QObject {
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void nodeCopiesFolderAndMatch();
    void filteredCopy_data();
    void filteredCopy();
    void filteredCopyOfUnmatchedTree();
    void deepTreeNeedsNoDeepStack();
    void searchNeedle_data();
    void searchNeedle();
};

void TestHierarchyTree::build_data()
{
    // Column names and types must agree with the QFETCH lines in build(), which look them up by
    // name at run time.
    QTest::addColumn<QStringList>("foldersA");
    QTest::addColumn<QStringList>("foldersB");
    QTest::addColumn<QStringList>("matches");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("isTreeA");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    const int dual = int(AnalysisMode::dualVolume);
    const int single = int(AnalysisMode::singleVolume);

    QTest::newRow("no folders") << none << none << none << dual << true << none;
    // x is in two matches but is one folder, so the root counts 1, not 2.
    QTest::newRow("later match of a folder wins")
        << QStringList{"/", "x"} << QStringList{"/", "y", "z"}
        << QStringList{"x y exactDuplicate crossVolume", "x z diverged crossVolume"} << dual << true
        << QStringList{"root containsMatches 1", "  x diverged 0 z"};
    QTest::newRow("tree B of a cross match")
        << QStringList{"/", "x"} << QStringList{"/", "y", "z"} << QStringList{"x y exactDuplicate crossVolume"} << dual
        << false << QStringList{"root containsMatches 1", "  y identical 0 x", "  z unmatched 0"};
    QTest::newRow("internalA marks both folders in tree A")
        << QStringList{"/", "p", "q"} << QStringList{"/", "r"} << QStringList{"p q exactDuplicate internalA"} << dual
        << true << QStringList{"root containsMatches 2", "  p identical 0 q", "  q identical 0 p"};
    QTest::newRow("internalA marks nothing in tree B")
        << QStringList{"/", "p", "q"} << QStringList{"/", "r"} << QStringList{"p q exactDuplicate internalA"} << dual
        << false << QStringList{"root unmatched 0", "  r unmatched 0"};
    QTest::newRow("internalB marks tree B only")
        << QStringList{"/", "p"} << QStringList{"/", "r", "s"} << QStringList{"r s diverged internalB"} << dual << false
        << QStringList{"root containsMatches 2", "  r diverged 0 s", "  s diverged 0 r"};
    // The counts "1 4" mean one file only in A and four only in B. The superset is B, so the node
    // shows 4, and from A the other side is newer.
    QTest::newRow("B superset seen from A") << QStringList{"/", "old"} << QStringList{"/", "new"}
                                            << QStringList{"old new sourceBIsSuperset crossVolume 1 4"} << dual << true
                                            << QStringList{"root containsMatches 1", "  old otherSideNewer 4 new"};
    // Same match as above: the status flips with the side, the count stays 4.
    QTest::newRow("B superset seen from B") << QStringList{"/", "old"} << QStringList{"/", "new"}
                                            << QStringList{"old new sourceBIsSuperset crossVolume 1 4"} << dual << false
                                            << QStringList{"root containsMatches 1", "  new thisSideNewer 4 old"};
    // Both ends of the match are in one tree, so they get opposite statuses with the same count of
    // 6.
    QTest::newRow("A superset seen from both sides in one volume")
        << QStringList{"/", "big", "small"} << none << QStringList{"big small sourceAIsSuperset internalA 6 0"}
        << single << false
        << QStringList{"root containsMatches 2", "  big thisSideNewer 6 small", "  small otherSideNewer 6 big"};
    QTest::newRow("one volume ignores the tree side")
        << QStringList{"/", "p", "q"} << none << QStringList{"p q exactDuplicate internalA"} << single << false
        << QStringList{"root containsMatches 2", "  p identical 0 q", "  q identical 0 p"};
    // The root has an empty relative path, so the counterpart falls back to the folder name.
    QTest::newRow("counterpart that is a root shows its name")
        << QStringList{"/", "m"} << QStringList{"/"} << QStringList{"m / exactDuplicate crossVolume"} << dual << true
        << QStringList{"root containsMatches 1", "  m identical 0 VolB"};
    // Below u lie u/v, u/v/w and u/k, hence 3, and the root also has 3 because u itself is not
    // matched. u/v keeps its own diverged status with count 0 although a matched folder lies below
    // it.
    QTest::newRow("matched folders below are counted at every level")
        << QStringList{"/", "u", "u/v", "u/v/w", "u/k", "n"} << QStringList{"/", "b1", "b2", "b3"}
        << QStringList{"u/v b1 diverged crossVolume", "u/v/w b2 diverged crossVolume",
                       "u/k b3 exactDuplicate crossVolume"}
        << dual << true << QStringList{"root containsMatches 3", "  n unmatched 0",       "  u containsMatches 3",
                                       "    u/k identical 0 b3", "    u/v diverged 0 b1", "      u/v/w diverged 0 b2"};
    QTest::newRow("children ordered by name ignoring case")
        << QStringList{"/", "b", "A", "c"} << none << none << dual << true
        << QStringList{"root unmatched 0", "  A unmatched 0", "  b unmatched 0", "  c unmatched 0"};
    // x was not scanned, so x/y is dropped rather than moved up to the root.
    QTest::newRow("folders without a scanned parent are left out")
        << QStringList{"/", "x/y", "z"} << none << none << dual << true
        << QStringList{"root unmatched 0", "  z unmatched 0"};
    // The root then keeps its own path "top" as id instead of "root", and "other" is dropped
    // because it does not lie below it.
    QTest::newRow("first folder is the root when none has an empty path")
        << QStringList{"top", "top/a", "other"} << none << none << dual << true
        << QStringList{"top unmatched 0", "  top/a unmatched 0"};
    // Both d records become nodes, but d/e goes under just the first of them.
    QTest::newRow("a repeated relative path places its children once")
        << QStringList{"/", "d", "d", "d/e"} << none << none << dual << true
        << QStringList{"root unmatched 0", "  d unmatched 0", "    d/e unmatched 0", "  d unmatched 0"};
}

void TestHierarchyTree::build()
{
    QFETCH(QStringList, foldersA);
    QFETCH(QStringList, foldersB);
    QFETCH(QStringList, matches);
    QFETCH(int, mode);
    QFETCH(bool, isTreeA);
    QFETCH(QStringList, expected);

    const QList<FolderNode> a = folders(QStringLiteral("VolA"), foldersA);
    const QList<FolderNode> b = folders(QStringLiteral("VolB"), foldersB);
    const QList<FolderMatch> list = matchesOf(matches, a, b);
    // In single volume mode the folders come from A whatever isTreeA says, while the flag is still
    // passed on unchanged.
    const QList<FolderNode> &shown = isTreeA || mode == int(AnalysisMode::singleVolume) ? a : b;
    const auto root = buildHierarchyTree(shown, list, isTreeA, mode);
    QCOMPARE(root == nullptr, expected.isEmpty());
    QCOMPARE(dump(root), expected);
}

void TestHierarchyTree::nodeCopiesFolderAndMatch()
{
    QList<FolderNode> a = folders(QStringLiteral("VolA"), {"/", "Fotos"});
    // Differs from the 1 that folders() sets, and the byte size below does not fit in 32 bits, so
    // a lost or truncated value shows up.
    a[1].totalFilesCount = 7;
    a[1].totalByteSize = 123456789012;
    const QList<FolderNode> b = folders(QStringLiteral("VolB"), {"/", "Copy"});
    const QList<FolderMatch> list = matchesOf({"Fotos Copy exactDuplicate crossVolume"}, a, b);

    const auto root = buildHierarchyTree(a, list, true, int(AnalysisMode::dualVolume));
    // A failed check returns from the test, so the lines below do not dereference a null root.
    QVERIFY(root);
    QCOMPARE(root->id, QStringLiteral("root"));
    QCOMPARE(root->name, QStringLiteral("VolA"));
    QCOMPARE(root->path, QStringLiteral("/mnt/VolA"));
    QVERIFY(!root->match);
    QCOMPARE(root->children.size(), 1);
    const HierarchyTreeNode &node = *root->children.at(0);
    QCOMPARE(node.id, QStringLiteral("Fotos"));
    QCOMPARE(node.relativePathFromRoot, QStringLiteral("Fotos"));
    QCOMPARE(node.path, QStringLiteral("/mnt/VolA/Fotos"));
    QCOMPARE(node.totalFilesCount, 7);
    QCOMPARE(node.totalByteSize, Q_INT64_C(123456789012));
    QVERIFY(node.match);
    QCOMPARE(node.match->id, list.at(0).id);
}

void TestHierarchyTree::filteredCopy_data()
{
    QTest::addColumn<bool>("showUnique");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // The counts in these lists are those of the full tree: filtering drops nodes but does not
    // recount, so the root stays at 2 in every row that keeps it.
    const QStringList matchedOnly{"root containsMatches 2", "  Docs identical 0 d", "  Photos containsMatches 1",
                                  "    Photos/2019 identical 0 p"};
    const QStringList everything{"root containsMatches 2",          "  Docs identical 0 d",
                                 "    Docs/photos-old unmatched 0", "  Music unmatched 0",
                                 "  Photos containsMatches 1",      "    Photos/2019 identical 0 p",
                                 "    Photos/2020 unmatched 0"};
    // Docs has no "photos" in its path but stays as the parent of Docs/photos-old. Photos/2020
    // stays because its relative path contains the needle. Music goes.
    const QStringList photosAll{"root containsMatches 2",          "  Docs identical 0 d",
                                "    Docs/photos-old unmatched 0", "  Photos containsMatches 1",
                                "    Photos/2019 identical 0 p",   "    Photos/2020 unmatched 0"};

    QTest::newRow("matched folders and their ancestors") << false << QString() << matchedOnly;
    QTest::newRow("whole tree") << true << QString() << everything;
    QTest::newRow("spaces only are no filter") << false << QStringLiteral("   ") << matchedOnly;
    // Docs/photos-old contains the needle but is unmatched, so it goes when unique folders are
    // hidden, and Docs goes with it.
    QTest::newRow("needle keeps matching folders below a match")
        << false << QStringLiteral("photos")
        << QStringList{"root containsMatches 2", "  Photos containsMatches 1", "    Photos/2019 identical 0 p"};
    QTest::newRow("needle with unique folders") << true << QStringLiteral("photos") << photosAll;
    QTest::newRow("needle is trimmed and ignores case") << true << QStringLiteral("  PHOTOS ") << photosAll;
    // The needle spans the slash, so neither folder name contains it alone.
    QTest::newRow("needle in a relative path only")
        << true << QStringLiteral("docs/ph")
        << QStringList{"root containsMatches 2", "  Docs identical 0 d", "    Docs/photos-old unmatched 0"};
    // Every test path starts with "/mnt/", so searching absolute paths would keep the whole tree.
    QTest::newRow("absolute paths and counterparts are not searched") << true << QStringLiteral("mnt") << QStringList{};
    QTest::newRow("nothing passes") << true << QStringLiteral("zzz") << QStringList{};
}

void TestHierarchyTree::filteredCopy()
{
    QFETCH(bool, showUnique);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);

    const QList<FolderNode> a = folders(
        QStringLiteral("VolA"), {"/", "Photos", "Photos/2019", "Photos/2020", "Docs", "Docs/photos-old", "Music"});
    const QList<FolderNode> b = folders(QStringLiteral("VolB"), {"/", "p", "d"});
    const auto root = buildHierarchyTree(
        a, matchesOf({"Photos/2019 p exactDuplicate crossVolume", "Docs d exactDuplicate crossVolume"}, a, b), true,
        int(AnalysisMode::dualVolume));
    const QStringList before = dump(root);

    const auto copy = root->filteredCopy(showUnique, filter);
    QCOMPARE(dump(copy), expected);
    // A copy shares no node with the tree it came from, which stays whole.
    QCOMPARE(dump(root), before);
    QVERIFY(!copy || copy != root);
}

// Without a match and with unique folders hidden, not even the root is kept and the copy is null.
// The needle "Y" hits only x/y, yet x and the root stay as its ancestors.
void TestHierarchyTree::filteredCopyOfUnmatchedTree()
{
    const QList<FolderNode> a = folders(QStringLiteral("VolA"), {"/", "x", "x/y"});
    const auto root = buildHierarchyTree(a, {}, true, int(AnalysisMode::dualVolume));
    QVERIFY(root);
    QVERIFY(!root->filteredCopy(false, QString()));
    QCOMPARE(dump(root->filteredCopy(true, QStringLiteral("Y"))),
             (QStringList{"root unmatched 0", "  x unmatched 0", "    x/y unmatched 0"}));
}

void TestHierarchyTree::deepTreeNeedsNoDeepStack()
{
    // A chain of folders thousands of levels deep, built, filtered and
    // destroyed on a thread with a small stack: nothing may recurse per level.
    constexpr int depth = 4000;
    QStringList paths{"/"};
    QString path;
    for (int i = 0; i < depth; ++i) {
        path += path.isEmpty() ? QStringLiteral("d") : QStringLiteral("/d");
        paths << path;
    }
    const QList<FolderNode> a = folders(QStringLiteral("VolA"), paths);
    const QList<FolderNode> b = folders(QStringLiteral("VolB"), {"/", "x"});
    // Only the deepest folder is matched, so the filtered copy must keep the entire chain above it
    // to reach it.
    const QList<FolderMatch> list = matchesOf({path + QStringLiteral(" x diverged crossVolume")}, a, b);

    // Written by the worker and read after wait() has returned, so no lock is needed.
    int levels = 0;
    int rootCount = 0;
    bool keptBottom = false;
    QThread *thread = QThread::create([&] {
        auto root = buildHierarchyTree(a, list, true, int(AnalysisMode::dualVolume));
        rootCount = root->count;
        auto copy = root->filteredCopy(false, QStringLiteral("d"));
        for (const HierarchyTreeNode *node = copy.get(); node; ++levels) {
            // Overwritten at every level, so the value left after the loop belongs to the deepest
            // node.
            keptBottom = node->status == int(HierarchyNodeStatus::diverged);
            node = node->children.isEmpty() ? nullptr : node->children.at(0).get();
        }
        // Released here so that both destructions run on the small stack too.
        root.reset();
        copy.reset();
    });
    // Must be set before start(). 128 KiB over 4001 levels leaves about 32 bytes per level, too
    // little for a call frame each.
    thread->setStackSize(128 * 1024);
    thread->start();
    QVERIFY(thread->wait(60000));
    delete thread;
    QCOMPARE(rootCount, 1);
    // One more than depth, for the root.
    QCOMPARE(levels, depth + 1);
    QVERIFY(keptBottom);
}

void TestHierarchyTree::searchNeedle_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    QTest::newRow("empty needle") << QString() << QStringLiteral("anything") << true;
    QTest::newRow("trimmed, any case") << QStringLiteral(" PHOTOS ") << QStringLiteral("My Photos 2019") << true;
    QTest::newRow("absent") << QStringLiteral("docs") << QStringLiteral("Photos") << false;
    QTest::newRow("non-ASCII text") << QStringLiteral("\u00e4rger") << QStringLiteral("\u00c4RGER") << true;
    // Lower-casing, not case folding: a long s is not an s, while the
    // Kelvin sign lower-cases to k.
    QTest::newRow("long s needle") << QStringLiteral("\u017f") << QStringLiteral("s") << false;
    QTest::newRow("Kelvin sign in the text") << QStringLiteral("k") << QStringLiteral("\u212a") << true;
    // Full case folding would turn the sharp s into "ss" and find a match.
    QTest::newRow("sharp s does not expand") << QStringLiteral("STRASSE") << QStringLiteral("Stra\u00dfe") << false;
    // The byte e9 followed by "t" is not valid UTF-8, but the readable part of the name must still
    // be found.
    QTest::newRow("a name with bytes that are not UTF-8")
        << QStringLiteral("FOTOS") << platform::decodeFileName(QByteArray("Fotos \xe9t\xe9")) << true;
}

void TestHierarchyTree::searchNeedle()
{
    QFETCH(QString, filter);
    QFETCH(QString, text);
    QFETCH(bool, found);
    const SearchNeedle needle(filter);
    QCOMPARE(needle.isEmpty(), filter.trimmed().isEmpty());
    // An empty needle accepts any text, and that is decided by isEmpty() here, without calling
    // foundIn().
    QCOMPARE(needle.isEmpty() || needle.foundIn(text), found);
}

// Provides a main() without a GUI application, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHierarchyTree)
#include "tst_hierarchy_tree.moc"
