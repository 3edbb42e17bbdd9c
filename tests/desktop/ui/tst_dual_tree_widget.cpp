/*
 * Checks how two side-by-side folder trees follow one AnalyzerController: which rows exist, which
 * are expanded, which row is current in each tree, and how captions and panes share the space. The
 * tests build their own controller and widget, hand the controller the session of a shared scanned
 * pair, and then act through mouse clicks or controller setters. Results are read back from the
 * views, the controller and signal spies. Rows are named by relative path, where an empty string
 * is the root folder. Some tests apply the session before the widget is built and others after, so
 * both the initial fill and the later update are exercised.
 */
#include "ScannedPair.h"
#include "TreeText.h"
#include "desktop/AnalyzerController.h"
#include "desktop/ui/DualTreeWidget.h"
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/FolderTreeModel.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace qv;
using qv::ui::DualTreeWidget;
using qv::ui::FolderTreeModel;

namespace {

QTreeView *tree(const QWidget &widget, bool treeA)
{
    // The object names tie the tests to the widget: findChild searches all descendants and returns
    // null if a name no longer matches.
    return widget.findChild<QTreeView *>(treeA ? QStringLiteral("treeA") : QStringLiteral("treeB"));
}

QModelIndex indexOf(const QTreeView *view, const QString &rel)
{
    // The cast is unchecked, so the view must hold a FolderTreeModel directly; a proxy model in
    // between would make it undefined behaviour. The tests read an invalid result as "this folder
    // has no row".
    return static_cast<const FolderTreeModel *>(view->model())->indexForPath(rel);
}

// The current row's relative path, "-" when there is none.
QString currentPath(const QTreeView *view)
{
    const QModelIndex current = view->currentIndex();
    // The root's relative path is an empty string, so "no current row" needs a different marker to
    // keep the two apart.
    return current.isValid() ? current.data(FolderTreeModel::RelativePathRole).toString() : QStringLiteral("-");
}

// Clicks a row as a user would, through the viewport, because that is the widget that receives a
// view's mouse events. A failing QVERIFY2 returns from this helper only; the calling test goes on
// to its next line.
void clickRow(QTreeView *view, const QString &rel)
{
    const QModelIndex index = indexOf(view, rel);
    QVERIFY2(index.isValid(), qPrintable(rel));
    // scrollTo also expands collapsed ancestors. Without it a nested row such as "Photos/2019"
    // could be hidden, and visualRect would give no valid rectangle to click.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    QVERIFY2(rect.isValid(), qPrintable(rel));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// "Alpha" and its expanded descendants, as relative paths ("" is the root).
QStringList expandedPaths(const QTreeView *view)
{
    QStringList out;
    const QAbstractItemModel *model = view->model();
    // A stack of folders still to visit replaces recursion. The visiting order does not matter,
    // since the result is sorted before it is returned.
    std::vector<QModelIndex> pending;
    if (model->rowCount() > 0)
        pending.push_back(model->index(0, 0));
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        if (view->isExpanded(index))
            out << index.data(FolderTreeModel::RelativePathRole).toString();
        // Children are visited even below a collapsed folder, so a folder still marked as expanded
        // under a collapsed parent is listed too.
        for (int row = 0; row < model->rowCount(index); ++row)
            pending.push_back(model->index(row, 0, index));
    }
    out.sort();
    return out;
}

} // namespace

// QtTest runs initTestCase first and then the private slots in the order they are declared; a slot
// ending in _data supplies the rows for the test it is named after. Helpers such as show()
// therefore belong in the plain private section, where they are not run as tests.
class TestDualTreeWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyBeforeResults();
    void captionsAndColumns();
    void longCaptionKeepsTheHalves();
    void lowWindowKeepsTreeRows_data();
    void lowWindowKeepsTreeRows();
    void captionOfARootFolder();
    void counterpartRule_data();
    void counterpartRule();
    void counterpartFilteredOut();
    void expandAndCollapse();
    void showUniqueCheckBox();

private:
    void show(QWidget &widget);

    // Shared by all tests. A test that needs another folder path changes its own copy of the
    // session, so the others still see the original.
    qv::test::ScannedPair m_pair;
};

void TestDualTreeWidget::initTestCase()
{
    qv::test::pinLocale();
    // A failure here keeps QtTest from running the test functions, which all depend on the scanned
    // pair.
    QVERIFY(m_pair.isValid());
}

void TestDualTreeWidget::show(QWidget &widget)
{
    widget.resize(1200, 900);
    widget.show();
    // Geometry, row rectangles and clicks are only meaningful once the window is exposed. A
    // failure leaves this helper but does not stop the calling test.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

void TestDualTreeWidget::emptyBeforeResults()
{
    // The controller is declared before the widget that receives its address, so it is destroyed
    // after it. The other tests keep the same order.
    AnalyzerController controller;
    DualTreeWidget widget(&controller);
    show(widget);
    QCOMPARE(tree(widget, true)->model()->rowCount(), 0);
    QCOMPARE(tree(widget, false)->model()->rowCount(), 0);
    // Both buttons have to cope with models that have no rows, not even a root.
    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("expandMatched")), Qt::LeftButton);
    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("collapseAll")), Qt::LeftButton);
    QCOMPARE(tree(widget, true)->model()->rowCount(), 0);

    // Nothing kept by the filter leaves the trees empty too.
    controller.applySession(m_pair.session());
    controller.setSearchText(QStringLiteral("no such folder"));
    QCOMPARE(tree(widget, true)->model()->rowCount(), 0);
    QCOMPARE(tree(widget, false)->model()->rowCount(), 0);
}

void TestDualTreeWidget::captionsAndColumns()
{
    AnalyzerController controller;
    DualTreeWidget widget(&controller);
    controller.applySession(m_pair.session());
    show(widget);
    QCOMPARE(widget.findChild<ui::ElidedLabel *>(QStringLiteral("treeACaption"))->fullText(),
             QStringLiteral("Source A \u2014 Alpha"));
    QCOMPARE(widget.findChild<ui::ElidedLabel *>(QStringLiteral("treeBCaption"))->fullText(),
             QStringLiteral("Source B \u2014 Beta"));
    // The column layout survives the rebuilds.
    controller.setSearchText(QStringLiteral("docs"));
    controller.setSearchText(QString());
    for (const bool side : {true, false}) {
        const QHeaderView *header = tree(widget, side)->header();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::ResizeToContents);
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::Interactive);
        QCOMPARE(header->sectionResizeMode(4), QHeaderView::ResizeToContents);
        // Every folder and counterpart shows whole in a pane of 600 pixels,
        // and the columns fill it.
        QTreeView *view = tree(widget, side);
        // The comparison is retried while events are processed, because column widths may settle
        // only after the window is shown. The text checks below rely on the final widths.
        QTRY_COMPARE(header->length(), view->viewport()->width());
        QCOMPARE(qv::test::textsCut(view, 0, 100), QStringList());
        QCOMPARE(qv::test::textsCut(view, 2, 100), QStringList());
    }
}

void TestDualTreeWidget::longCaptionKeepsTheHalves()
{
    AnalysisSession session = m_pair.session();
    // Only the last path component goes into the caption, so the 300 letters appear there without
    // "/media/".
    session.folderBPath = QStringLiteral("/media/") + QString(300, QLatin1Char('b'));
    AnalyzerController controller;
    controller.applySession(session);
    DualTreeWidget widget(&controller);
    show(widget);
    // A top-level layout does not let its window be smaller than its minimum size, so a caption
    // demanding room for its whole text would push the width past 1200.
    QCOMPARE(widget.width(), 1200);
    QCOMPARE(widget.findChild<ui::ElidedLabel *>(QStringLiteral("treeBCaption"))->fullText(),
             QStringLiteral("Source B \u2014 ") + QString(300, QLatin1Char('b')));
    // Two pixels of difference are allowed, so halves of 599 and 601 pass while 598 and 602 do
    // not.
    QVERIFY(qAbs(tree(widget, true)->width() - tree(widget, false)->width()) <= 2);
}

void TestDualTreeWidget::lowWindowKeepsTreeRows_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("leastDetail");
    // What a window of 1220 by 800 leaves the view: the detail keeps 210.
    QTest::newRow("430 high") << 430 << 210;
    // And one of 1024 by 700: the detail gives way, down to 120.
    QTest::newRow("310 high") << 310 << 120;
}

// The pair page scrolls in its pane instead of pushing the trees down to a
// row or two.
void TestDualTreeWidget::lowWindowKeepsTreeRows()
{
    QFETCH(int, height);
    QFETCH(int, leastDetail);
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    // The selection is made before the widget exists, so the widget has to pick it up while being
    // built. first() requires the session to contain at least one match.
    controller.setSelectedMatchId(controller.matches().first().id);
    DualTreeWidget widget(&controller);
    widget.resize(1220, height);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    for (const bool side : {true, false}) {
        const QTreeView *view = tree(widget, side);
        // The viewport excludes the header, so this counts real room for rows: with a row height
        // of 24 pixels it must be at least 96 high.
        QVERIFY2(view->viewport()->height() >= 4 * view->sizeHintForRow(0),
                 qPrintable(QString::number(view->viewport()->height())));
    }
    const auto *pane = widget.findChild<QScrollArea *>(QStringLiteral("detailPane"));
    QVERIFY(pane);
    QVERIFY2(pane->height() >= leastDetail, qPrintable(QString::number(pane->height())));
    // The page inside the scroll area keeps its minimum height even when the pane is lower, so it
    // is scrolled rather than squashed.
    QVERIFY(pane->widget()->height() >= pane->widget()->minimumSizeHint().height());
}

void TestDualTreeWidget::captionOfARootFolder()
{
    AnalysisSession session = m_pair.session();
    // The root path has no last component to show, so the caption has to fall back to the slash
    // itself.
    session.folderAPath = QStringLiteral("/");
    AnalyzerController controller;
    controller.applySession(session);
    DualTreeWidget widget(&controller);
    show(widget);
    QCOMPARE(widget.findChild<ui::ElidedLabel *>(QStringLiteral("treeACaption"))->fullText(),
             QStringLiteral("Source A \u2014 /"));
}

void TestDualTreeWidget::counterpartRule_data()
{
    QTest::addColumn<bool>("inTreeA");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("currentA");
    QTest::addColumn<QString>("currentB");

    // The rows give the clicked tree and folder, then the expected current row in A and in B, with
    // "-" for none.
    QTest::newRow("exact pair, chosen in A") << true << "Photos/2019"
                                             << "Photos/2019"
                                             << "Pictures/2019";
    QTest::newRow("exact pair, chosen in B") << false << "Pictures/2019"
                                             << "Photos/2019"
                                             << "Pictures/2019";
    QTest::newRow("superset pair, chosen in A") << true << "Docs"
                                                << "Docs"
                                                << "Docs";
    QTest::newRow("diverged pair, chosen in B") << false << "Music"
                                                << "Music"
                                                << "Music";
    // Both folders of this pair lie in A, and a tree has just one current row. It moves from the
    // clicked "Archive" to its partner "Old", while B has nothing to show.
    QTest::newRow("duplicate inside A, its folder A") << true << "Archive"
                                                      << "Old"
                                                      << "-";
    QTest::newRow("duplicate inside A, its folder B") << true << "Old"
                                                      << "Archive"
                                                      << "-";
    QTest::newRow("folder without a match") << true << "Photos"
                                            << "Photos"
                                            << "-";
    QTest::newRow("root of B") << false << ""
                               << "-"
                               << "";
}

void TestDualTreeWidget::counterpartRule()
{
    QFETCH(bool, inTreeA);
    QFETCH(QString, clicked);
    QFETCH(QString, currentA);
    QFETCH(QString, currentB);

    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DualTreeWidget widget(&controller);
    show(widget);
    // Created after the setup, so that only signals caused by the click are counted.
    QSignalSpy selections(&controller, &AnalyzerController::selectionChanged);

    clickRow(tree(widget, inTreeA), clicked);
    QCOMPARE(currentPath(tree(widget, true)), currentA);
    QCOMPARE(currentPath(tree(widget, false)), currentB);

    // The controller keeps the folder the user chose, once: the highlighted
    // counterpart does not answer.
    QCOMPARE(selections.count(), 1);
    const auto node = controller.selectedNode();
    QVERIFY(node);
    // This is the clicked folder, not necessarily the current row: after a click on "Archive" tree
    // A stands on "Old", yet the controller still holds "Archive".
    QCOMPARE(node->relativePathFromRoot, clicked);
    // "Photos/2019" in A gives pathA followed by "/Photos/2019"; the root gives the bare path with
    // no trailing slash.
    QCOMPARE(node->path, (inTreeA ? m_pair.pathA : m_pair.pathB) + (clicked.isEmpty() ? QString() : "/" + clicked));
    QCOMPARE(controller.selectedMatchId(), node->match ? node->match->id : QUuid());

    // The highlighted counterpart is visible: its ancestors are expanded.
    for (const bool side : {true, false}) {
        const QTreeView *view = tree(widget, side);
        // For "Pictures/2019" this checks "Pictures" and then the root. A tree without a current
        // row has an invalid parent at once, so the loop does not run. In the clicked tree
        // scrollTo has already opened the ancestors, so the check matters most for the other one.
        for (QModelIndex up = view->currentIndex().parent(); up.isValid(); up = up.parent())
            QVERIFY(view->isExpanded(up));
    }
}

void TestDualTreeWidget::counterpartFilteredOut()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    controller.setShowUniqueFolders(true);
    DualTreeWidget widget(&controller);
    show(widget);
    // Hand tree B a folder list without the counterpart.
    controller.setSearchText(QStringLiteral("o"));
    QTreeView *treeB = tree(widget, false);
    QVERIFY(treeB->model()->rowCount() > 0);
    // "Pictures/2019" contains no "o", while "Photos/2019" does and can still be clicked in tree
    // A.
    QVERIFY(!indexOf(treeB, QStringLiteral("Pictures/2019")).isValid());
    // Taken before the click, to show that a missing counterpart leaves tree B's expansion as it
    // was.
    const QStringList expandedBefore = expandedPaths(treeB);

    clickRow(tree(widget, true), QStringLiteral("Photos/2019"));
    QCOMPARE(currentPath(treeB), QStringLiteral("-"));
    QCOMPARE(expandedPaths(treeB), expandedBefore);
    QVERIFY(controller.selectedNode());
    QCOMPARE(controller.selectedNode()->relativePathFromRoot, QStringLiteral("Photos/2019"));
}

void TestDualTreeWidget::expandAndCollapse()
{
    AnalyzerController controller;
    controller.setShowUniqueFolders(true);
    controller.applySession(m_pair.session());
    DualTreeWidget widget(&controller);
    show(widget);
    // Matched folders (Archive, Old) stay collapsed; the way to them opens.
    QCOMPARE(expandedPaths(tree(widget, true)), (QStringList{"", "Photos"}));
    QCOMPARE(expandedPaths(tree(widget, false)), (QStringList{"", "Pictures"}));

    // Only tree A is opened fully, so the button is tried on one tree with everything expanded and
    // on one in its initial state. The root stays open in both, which keeps the top-level folders
    // in view.
    tree(widget, true)->expandAll();
    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("collapseAll")), Qt::LeftButton);
    QCOMPARE(expandedPaths(tree(widget, true)), QStringList{""});
    QCOMPARE(expandedPaths(tree(widget, false)), QStringList{""});

    QTest::mouseClick(widget.findChild<QPushButton *>(QStringLiteral("expandMatched")), Qt::LeftButton);
    QCOMPARE(expandedPaths(tree(widget, true)), (QStringList{"", "Photos"}));
    QCOMPARE(expandedPaths(tree(widget, false)), (QStringList{"", "Pictures"}));
}

void TestDualTreeWidget::showUniqueCheckBox()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DualTreeWidget widget(&controller);
    show(widget);
    auto *box = widget.findChild<QCheckBox *>(QStringLiteral("showUnique"));
    QCOMPARE(box->text(), QStringLiteral("Show Unique Folders"));
    QVERIFY(!box->isChecked());
    QVERIFY(!indexOf(tree(widget, true), QStringLiteral("Notes")).isValid());

    QSignalSpy filters(&controller, &AnalyzerController::filtersChanged);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(controller.showUniqueFolders());
    // The count is cumulative: one for the click here, and two after the controller is changed
    // directly below. A third would mean that updating the box had triggered another filter
    // change.
    QCOMPARE(filters.count(), 1);
    QVERIFY(indexOf(tree(widget, true), QStringLiteral("Notes")).isValid());

    // A change made elsewhere sets the box without a second call back.
    controller.setShowUniqueFolders(false);
    QVERIFY(!box->isChecked());
    QCOMPARE(filters.count(), 2);
    QVERIFY(!indexOf(tree(widget, true), QStringLiteral("Notes")).isValid());
}

// Generates main() with an application object and runs the class above. The moc output is included
// after it because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestDualTreeWidget)
#include "tst_dual_tree_widget.moc"
