/*
 * Checks an item model that shows a folder hierarchy as a tree of five columns, using hand-made
 * nodes for edge cases and trees built from a scanned pair of folders for realistic content. The
 * tests hand the model a root, read it back through indexes, roles and header data as a view
 * would, and map between paths, indexes and nodes. Expected rows are written as indented text
 * lines, so a whole tree is compared at once. Qt's model tester watches two of the tests and
 * checks the model's consistency across resets.
 */
#include "ScannedPair.h"
#include "desktop/HierarchyTree.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/FolderTreeModel.h"
#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QIcon>
#include <QTest>
#include <QTextDocument>

using namespace qv;
using qv::ui::FolderTreeModel;

namespace {

// Makes one node without children, by default unmatched. For "b/c" the id is "b/c", the name "c"
// and the path "/media/disk/Top/b/c". An empty path makes the root, with id "root", name "Top" and
// no slash after its path.
std::shared_ptr<HierarchyTreeNode> node(const QString &rel, int status = int(HierarchyNodeStatus::unmatched),
                                        int count = 0)
{
    auto n = std::make_shared<HierarchyTreeNode>();
    n->id = rel.isEmpty() ? QStringLiteral("root") : rel;
    n->relativePathFromRoot = rel;
    n->name = rel.isEmpty() ? QStringLiteral("Top") : rel.section(QLatin1Char('/'), -1);
    n->path = QStringLiteral("/media/disk/Top") + (rel.isEmpty() ? QString() : QLatin1Char('/') + rel);
    n->status = status;
    n->count = count;
    return n;
}

// One line per row, depth first through index() and rowCount(), checking
// parent() on the way: indent, then the five display texts.
QStringList dump(const FolderTreeModel &model, const QModelIndex &parent = {}, int depth = 0)
{
    // Recursion goes one level down for each level of folders, so this is meant for small trees. A
    // row without children ends it, because rowCount() is then 0.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // A mismatch adds a line of its own instead of stopping, so it shows up in the comparison
        // with the expected lines.
        if (model.parent(index) != parent)
            lines << QStringLiteral("wrong parent");
        QStringList cells;
        // data() without a role asks for the display text, and the number of cells follows the
        // model's own column count.
        for (int column = 0; column < model.columnCount(index); ++column)
            cells << model.index(row, column, parent).data().toString();
        lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(QStringLiteral(" | "));
        lines += dump(model, index, depth + 1);
    }
    return lines;
}

} // namespace

// The tests that need a model create their own and leave m_pair as it is, so their order does not
// matter. Only initTestCase has to come first.
class TestFolderTreeModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyModels();
    void topLevelIndexRules_data();
    void topLevelIndexRules();
    void rowsAndTextsOfScannedTrees_data();
    void rowsAndTextsOfScannedTrees();
    void rolesOfScannedTree_data();
    void rolesOfScannedTree();
    void indexForPath_data();
    void indexForPath();
    void nodeStatusText_data();
    void nodeStatusText();
    void toolTipKeepsNamesLiteral();
    void headerData_data();
    void headerData();
    void passesItemModelTesterAcrossResets();
    void deepTreeNeedsNoDeepStack();

private:
    // Source of the folder lists of both sides and of the matches between them, from which the
    // scanned trees are built.
    qv::test::ScannedPair m_pair;
};

void TestFolderTreeModel::initTestCase()
{
    // The expected texts hold numbers such as "18.6 KiB", whose decimal sign can depend on the
    // locale.
    qv::test::pinLocale();
    // A failure here makes Qt Test skip the test functions, so they can use m_pair without
    // checking it again.
    QVERIFY(m_pair.isValid());
}

void TestFolderTreeModel::emptyModels()
{
    FolderTreeModel model;
    // Attached while the model is still empty, so it also sees the changes to a root and back to
    // none.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    // The empty path names the root, but without a root it must give an invalid index.
    QVERIFY(!model.indexForPath(QString()).isValid());

    // A root without children is one top-level row with no rows below it.
    model.setRoot(node(QString()));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);

    // A null root is allowed and empties the model, which must then answer just as it did when
    // new.
    model.setRoot(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.indexForPath(QString()).isValid());
    // An invalid index stands for no node, so the result is null and not the root.
    QVERIFY(!model.nodeAt(QModelIndex()));
}

// The root is the single top-level row, with columns 0 to 4. One step outside that range, in
// either direction, must give an invalid index.
void TestFolderTreeModel::topLevelIndexRules_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("valid");
    QTest::newRow("root, first column") << 0 << 0 << true;
    QTest::newRow("root, last column") << 0 << 4 << true;
    QTest::newRow("second top-level row") << 1 << 0 << false;
    QTest::newRow("sixth column") << 0 << 5 << false;
    QTest::newRow("negative row") << -1 << 0 << false;
    QTest::newRow("negative column") << 0 << -1 << false;
}

void TestFolderTreeModel::topLevelIndexRules()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, valid);
    FolderTreeModel model;
    auto root = node(QString());
    // Gives the root a child, so that row 1 at the top level is refused although the tree holds a
    // second node.
    root->children << node(QStringLiteral("a"));
    model.setRoot(root);
    const QModelIndex index = model.index(row, column);
    QCOMPARE(index.isValid(), valid);
    if (valid) {
        // Each column of a row leads to the same node. The comparison is of pointers, so a copy
        // with equal content would not pass.
        QCOMPARE(model.nodeAt(index), root);
        QVERIFY(!model.parent(index).isValid());
    }
}

void TestFolderTreeModel::rowsAndTextsOfScannedTrees_data()
{
    QTest::addColumn<bool>("isTreeA");
    QTest::addColumn<QStringList>("expected");
    // Counts and sizes include the folders below: 2 + 2 + 3 + 1 + 2 + 3 = 13 files in Alpha. Its
    // five matched subfolders are Archive, Docs, Music, Old and Photos/2019, so deeper levels
    // count too. Archive and Old match each other inside the same tree, while the Mail folders in
    // them still read "Unique".
    QTest::newRow("tree A") << true
                            << QStringList{"Alpha | 5 matched subfolders | — | 13 | 18.6 KiB",
                                           "  Archive | Exact Match | ⟷ Old | 2 | 2.2 KiB",
                                           "    Mail | Unique | — | 2 | 2.2 KiB",
                                           "  Docs | Subset (-1) | ⟷ Docs | 2 | 2.4 KiB",
                                           "  Music | Diverged | ⟷ Music | 3 | 6.2 KiB",
                                           "  Notes | Unique | — | 1 | 900 bytes",
                                           "  Old | Exact Match | ⟷ Archive | 2 | 2.2 KiB",
                                           "    Mail | Unique | — | 2 | 2.2 KiB",
                                           "  Photos | 1 matched subfolder | — | 3 | 4.7 KiB",
                                           "    2019 | Exact Match | ⟷ Pictures/2019 | 3 | 4.7 KiB"};
    // The same pairs seen from the other side: Docs has 3 files here and 2 in Alpha, so it reads
    // "Superset (+1)" where Alpha says "Subset (-1)".
    QTest::newRow("tree B") << false << QStringList{"Beta | 3 matched subfolders | — | 10 | 15.5 KiB",
                                                    "  Docs | Superset (+1) | ⟷ Docs | 3 | 3.8 KiB",
                                                    "  Music | Diverged | ⟷ Music | 3 | 6.3 KiB",
                                                    "  Pictures | 1 matched subfolder | — | 4 | 5.5 KiB",
                                                    "    2019 | Exact Match | ⟷ Photos/2019 | 3 | 4.7 KiB",
                                                    "    Misc | Unique | — | 1 | 800 bytes"};
}

void TestFolderTreeModel::rowsAndTextsOfScannedTrees()
{
    QFETCH(bool, isTreeA);
    QFETCH(QStringList, expected);
    FolderTreeModel model;
    // isTreeA picks the folder list and also tells the builder from which side to read the
    // matches, so the two have to agree.
    model.setRoot(buildHierarchyTree(isTreeA ? m_pair.foldersA : m_pair.foldersB, m_pair.result.matches, isTreeA, 0));
    QCOMPARE(dump(model), expected);
}

void TestFolderTreeModel::rolesOfScannedTree_data()
{
    QTest::addColumn<QString>("rel");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<bool>("alignedRight");

    // font: "medium" (application font, weight 500), "small semibold",
    // "mono" or "" (none); foreground: "secondary", "status" or "" (none).
    const int unmatched = int(HierarchyNodeStatus::unmatched);
    const int contains = int(HierarchyNodeStatus::containsMatches);
    const int identical = int(HierarchyNodeStatus::identical);
    // Docs in tree A has this status: the other side holds one file more, which the status column
    // words as "Subset (-1)".
    const int older = int(HierarchyNodeStatus::otherSideNewer);
    // A folder that merely contains matches keeps the view's own font and text colour for its
    // name.
    QTest::newRow("root folder") << "" << 0 << contains << ""
                                 << "" << false;
    QTest::newRow("root status") << "" << 1 << contains << "small semibold"
                                 << "status" << false;
    QTest::newRow("root counterpart") << "" << 2 << contains << ""
                                      << "secondary" << false;
    QTest::newRow("root files") << "" << 3 << contains << "mono"
                                << "secondary" << true;
    QTest::newRow("root size") << "" << 4 << contains << "mono"
                               << "secondary" << true;
    // A folder with a match of its own stands out by its weight alone; the text colour is left to
    // the view.
    QTest::newRow("matched folder") << "Photos/2019" << 0 << identical << "medium"
                                    << "" << false;
    QTest::newRow("matched status") << "Photos/2019" << 1 << identical << "small semibold"
                                    << "status" << false;
    QTest::newRow("subset folder") << "Docs" << 0 << older << "medium"
                                   << "" << false;
    QTest::newRow("subset size") << "Docs" << 4 << older << "mono"
                                 << "secondary" << true;
    // An unmatched folder is dimmed with the secondary colour and gets no font of its own.
    QTest::newRow("unmatched folder") << "Notes" << 0 << unmatched << ""
                                      << "secondary" << false;
    // The status text of an unmatched folder has the status colour but not the small semibold font
    // that the other statuses get.
    QTest::newRow("unmatched status") << "Notes" << 1 << unmatched << ""
                                      << "status" << false;
    QTest::newRow("unmatched files") << "Notes" << 3 << unmatched << "mono"
                                     << "secondary" << true;
    // Mail is dimmed by its own status, although its parent Archive is an exact match.
    QTest::newRow("unmatched below a match") << "Archive/Mail" << 0 << unmatched << ""
                                             << "secondary" << false;
}

void TestFolderTreeModel::rolesOfScannedTree()
{
    QFETCH(QString, rel);
    QFETCH(int, column);
    QFETCH(int, status);
    QFETCH(QString, font);
    QFETCH(QString, foreground);
    QFETCH(bool, alignedRight);

    FolderTreeModel model;
    model.setRoot(buildHierarchyTree(m_pair.foldersA, m_pair.result.matches, true, 0));
    const QModelIndex first = model.indexForPath(rel);
    QVERIFY(first.isValid());
    // indexForPath gives column 0, so the row's wanted column is reached from there.
    const QModelIndex index = first.siblingAtColumn(column);

    // Asked on the row's own column: the id, path and status roles have to answer outside the
    // folder column as well.
    QCOMPARE(index.data(FolderTreeModel::NodeIdRole).toString(), rel.isEmpty() ? QStringLiteral("root") : rel);
    QCOMPARE(index.data(FolderTreeModel::RelativePathRole).toString(), rel);
    QCOMPARE(index.data(FolderTreeModel::StatusRole).toInt(), status);

    const QVariant fontValue = index.data(Qt::FontRole);
    if (font.isEmpty()) {
        // An invalid variant leaves the choice to the view. Returning some default font here would
        // override the one the view uses.
        QVERIFY(!fontValue.isValid());
    } else {
        QFont wanted;
        if (font == QLatin1String("medium")) {
            wanted = QApplication::font();
            wanted.setWeight(QFont::Medium);
        } else if (font == QLatin1String("small semibold")) {
            wanted = qv::ui::hig::smallFont();
            wanted.setWeight(QFont::DemiBold);
        } else {
            wanted = qv::ui::hig::monoFont(-1);
        }
        QCOMPARE(fontValue.value<QFont>(), wanted);
    }

    const QVariant brush = index.data(Qt::ForegroundRole);
    // No brush means that the view draws the text in its palette's own colour.
    if (foreground.isEmpty())
        QVERIFY(!brush.isValid());
    else
        QCOMPARE(brush.value<QBrush>().color(), foreground == QLatin1String("status")
                                                    ? qv::ui::hig::nodeStatusColor(status)
                                                    : qv::ui::hig::secondaryLabelColor());

    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    // In this table only columns 3 and 4, the files and the size, ask for an alignment; the others
    // must leave it unset.
    QCOMPARE(alignment.isValid(), alignedRight);
    if (alignedRight)
        QCOMPARE(alignment.toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // Only the folder column carries the status glyph.
    const QVariant icon = index.data(Qt::DecorationRole);
    QCOMPARE(icon.isValid(), column == 0);
    if (column == 0)
        QVERIFY(!icon.value<QIcon>().isNull());

    const auto n = model.nodeAt(index);
    QVERIFY(n);
    // The tip belongs to the row: it is the same in whichever column the pointer rests.
    QCOMPARE(index.data(Qt::ToolTipRole), first.data(Qt::ToolTipRole));
    QTextDocument tip;
    tip.setHtml(index.data(Qt::ToolTipRole).toString());
    // The tip renders as three lines. For Docs the last two start with "2 files" and read "Status:
    // Subset (-1)". Passing the values to arg() in one call fills the places in a single pass, so
    // a percent sign in a path is not taken for a placeholder.
    QCOMPARE(tip.toPlainText(), QStringLiteral("%1\n%2 files \u00b7 %3\nStatus: %4")
                                    .arg(n->path, QString::number(n->totalFilesCount),
                                         qv::platform::formatByteSize(n->totalByteSize), qv::ui::nodeStatusText(*n)));
}

void TestFolderTreeModel::indexForPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedId");
    // The row tells apart nodes that share an id, and -1 marks a path that must not be found.
    QTest::addColumn<int>("expectedRow");
    QTest::newRow("empty path is the root") << ""
                                            << "root" << 0;
    // A scanned system volume has a top-level folder called "root", whose
    // id is "root" as well.
    QTest::newRow("folder called root") << "root"
                                        << "root" << 4;
    QTest::newRow("first child") << "a"
                                 << "a" << 0;
    QTest::newRow("second child") << "b"
                                  << "b" << 1;
    QTest::newRow("grandchild") << "b/c"
                                << "b/c" << 0;
    QTest::newRow("absent") << "zzz"
                            << "" << -1;
    // The lookup respects case, since "b" and "B" can be two different folders on one disk.
    QTest::newRow("differs in case") << "B"
                                     << "" << -1;
    // The root answers to its own relative path as well as to the empty one.
    QTest::newRow("the root under its own relative path") << "top"
                                                          << "root" << 0;
    // Rows 2 and 3 both have the path "dup". The lookup returns the one at row 3.
    QTest::newRow("later node of a repeated path wins") << "dup"
                                                        << "dup-second" << 3;
}

void TestFolderTreeModel::indexForPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedId);
    QFETCH(int, expectedRow);

    // A root whose relative path is not empty, as in a hand-edited session.
    auto root = node(QStringLiteral("top"));
    // node() derived the id "top" from the path, so the usual root id is put back.
    root->id = QStringLiteral("root");
    auto b = node(QStringLiteral("b"));
    b->children << node(QStringLiteral("b/c"));
    auto first = node(QStringLiteral("dup"));
    auto second = node(QStringLiteral("dup"));
    second->id = QStringLiteral("dup-second");
    // This order fixes the row numbers in the table: a is 0, b is 1, the two dup nodes are 2 and
    // 3, and the folder called root is 4.
    root->children << node(QStringLiteral("a")) << b << first << second << node(QStringLiteral("root"));
    FolderTreeModel model;
    model.setRoot(root);

    const QModelIndex index = model.indexForPath(path);
    QCOMPARE(index.isValid(), expectedRow >= 0);
    if (expectedRow < 0)
        return;
    QCOMPARE(index.column(), 0);
    QCOMPARE(index.row(), expectedRow);
    QCOMPARE(index.data(FolderTreeModel::NodeIdRole).toString(), expectedId);
    // The way back through parent() and row() has to end at the same index, otherwise a view given
    // the index would point at another item.
    QCOMPARE(model.index(index.row(), 0, model.parent(index)), index);
}

// The statuses are written as plain numbers, so the table also pins which number stands for which
// text. Only statuses 1, 2 and 4 use the count.
void TestFolderTreeModel::nodeStatusText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("identical") << 0 << 0 << "Exact Match";
    QTest::newRow("this side newer") << 1 << 12 << "Superset (+12)";
    // The count itself is positive; the sign comes from the status.
    QTest::newRow("other side newer") << 2 << 3 << "Subset (-3)";
    QTest::newRow("diverged") << 3 << 0 << "Diverged";
    // A count of 1 takes the singular.
    QTest::newRow("one matched subfolder") << 4 << 1 << "1 matched subfolder";
    QTest::newRow("three matched subfolders") << 4 << 3 << "3 matched subfolders";
    QTest::newRow("unmatched") << 5 << 0 << "Unique";
    // Numbers outside 0 to 5 fall back to the text for unmatched, whatever the count is.
    QTest::newRow("unknown status") << 9 << 4 << "Unique";
    QTest::newRow("negative status") << -1 << 4 << "Unique";
}

void TestFolderTreeModel::nodeStatusText()
{
    QFETCH(int, status);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(qv::ui::nodeStatusText(*node(QStringLiteral("x"), status, count)), expected);
}

void TestFolderTreeModel::toolTipKeepsNamesLiteral()
{
    auto root = node(QString());
    // Name and path contain tags, an ampersand and a double space, which HTML would interpret or
    // collapse if they were not escaped.
    root->name = QStringLiteral("<b>bold</b> & co");
    root->path = QStringLiteral("/media/<i>x</i>/a  b");
    FolderTreeModel model;
    model.setRoot(root);
    const QModelIndex index = model.index(0, 0);
    // The display text stays raw. Escaping it there would put "&lt;b&gt;" on the screen.
    QCOMPARE(index.data().toString(), root->name);
    // Shown as rich text made from escaped names, never as markup taken from
    // the names themselves.
    const QString tip = index.data(Qt::ToolTipRole).toString();
    // Qt has to recognise the tip as rich text, or it would show the escape sequences literally.
    QVERIFY(Qt::mightBeRichText(tip));
    QVERIFY(!tip.contains(QStringLiteral("<i>")));
    QTextDocument document;
    document.setHtml(tip);
    // Only the first line holds the path. It must come back character for character, the two
    // spaces included.
    QCOMPARE(document.toPlainText().section(QLatin1Char('\n'), 0, 0), root->path);
}

void TestFolderTreeModel::headerData_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    // An invalid variant means that the model gives no answer for that section, orientation and
    // role.
    QTest::addColumn<QVariant>("expected");
    const int h = Qt::Horizontal;
    const int display = Qt::DisplayRole;
    const int align = Qt::TextAlignmentRole;
    const QVariant right = int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("folder") << 0 << h << display << QVariant(QStringLiteral("Folder"));
    QTest::newRow("status") << 1 << h << display << QVariant(QStringLiteral("Status"));
    QTest::newRow("counterpart") << 2 << h << display << QVariant(QStringLiteral("Counterpart"));
    QTest::newRow("files") << 3 << h << display << QVariant(QStringLiteral("Files"));
    QTest::newRow("size") << 4 << h << display << QVariant(QStringLiteral("Size"));
    // Columns end at 4, so section 5 has no title.
    QTest::newRow("sixth section") << 5 << h << display << QVariant();
    QTest::newRow("files aligned right") << 3 << h << align << right;
    QTest::newRow("size aligned right") << 4 << h << align << right;
    QTest::newRow("folder not aligned") << 0 << h << align << QVariant();
    // The rows have no headers: a vertical header gets neither text nor alignment, even for a
    // section that has both when horizontal.
    QTest::newRow("vertical") << 0 << int(Qt::Vertical) << display << QVariant();
    QTest::newRow("vertical alignment") << 3 << int(Qt::Vertical) << align << QVariant();
    QTest::newRow("tool tip") << 0 << h << int(Qt::ToolTipRole) << QVariant();
}

void TestFolderTreeModel::headerData()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    FolderTreeModel model;
    const QVariant value = model.headerData(section, Qt::Orientation(orientation), role);
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value.toString(), expected.toString());
}

void TestFolderTreeModel::passesItemModelTesterAcrossResets()
{
    FolderTreeModel model;
    // There are no checks after the resets below, because the tester itself reports a failure to
    // Qt Test when the model breaks a rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRoot(buildHierarchyTree(m_pair.foldersA, m_pair.result.matches, true, 0));
    // The unfiltered tree is a temporary that nothing holds after this statement, so the model has
    // to live on the filtered one alone.
    model.setRoot(buildHierarchyTree(m_pair.foldersB, m_pair.result.matches, false, 0)
                      ->filteredCopy(false, QStringLiteral("docs")));
    // Going from a filtered to a full tree and then to none means that each reset replaces rows
    // from another tree.
    model.setRoot(buildHierarchyTree(m_pair.foldersB, m_pair.result.matches, false, 0));
    model.setRoot(nullptr);
}

void TestFolderTreeModel::deepTreeNeedsNoDeepStack()
{
    // Far deeper than a recursion over the items would survive. The ids are
    // short stand-ins: real relative paths of such depth would not fit.
    constexpr int depth = 300000;
    auto root = node(QString());
    // A raw pointer is enough to follow the end of the chain, as each node is owned by its
    // parent's list of children.
    HierarchyTreeNode *last = root.get();
    for (int i = 1; i <= depth; ++i) {
        // Each node gets one child, from "d1" down to "d300000", so the tree is as deep as it has
        // nodes below the root.
        auto child = node(QStringLiteral("d%1").arg(i));
        last->children << child;
        last = child.get();
    }
    FolderTreeModel model;
    model.setRoot(root);
    // Finding the last node proves that the model has taken in the whole chain and that neither
    // setting the root nor the lookup uses up the stack.
    const QModelIndex deepest = model.indexForPath(QStringLiteral("d%1").arg(depth));
    QVERIFY(deepest.isValid());
    QCOMPARE(model.nodeAt(deepest).get(), last);
    // The parent of the deepest node, "d300000", is "d299999".
    QCOMPARE(model.parent(deepest).data(FolderTreeModel::RelativePathRole).toString(),
             QStringLiteral("d%1").arg(depth - 1));
    // The local pointer keeps the nodes alive here, so this drops only what the model holds, and
    // the same tree can be set again. At the end of the test the model goes first and root last,
    // so the whole chain is freed within this test too.
    model.setRoot(nullptr);
    model.setRoot(root);
}

// This main creates a QApplication before the tests run, which the application font and the icons
// need.
QTEST_MAIN(TestFolderTreeModel)
#include "tst_folder_tree_model.moc"
