/*
 * Checks the tree pane that shows one source at a time, together with the controller behind it.
 * The scanned pair of folders is made once and shared; each test builds its own controller, gives
 * it a session and then puts a widget on top. Input goes in from both ends, through clicks on the
 * widget and through setters of the controller, and the other end must follow. The last two tests
 * are about column widths and compare them with the fonts and title sizes of the running platform.
 */
#include "ScannedPair.h"
#include "TreeText.h"
#include "desktop/AnalyzerController.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/SingleTreeWidget.h"
#include "engine/ComparisonEngine.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

using namespace qv;
using qv::ui::FolderTreeModel;
using qv::ui::SingleTreeWidget;

namespace {

QTreeView *tree(const QWidget &widget)
{
    return widget.findChild<QTreeView *>(QStringLiteral("tree"));
}

// Both segments are found by object name, so these lookups do not depend on their captions.
QPushButton *segment(const QWidget &widget, bool sourceA)
{
    return widget.findChild<QPushButton *>(sourceA ? QStringLiteral("sourceA") : QStringLiteral("sourceB"));
}

QString rootName(const QWidget &widget)
{
    return tree(widget)->model()->index(0, 0).data().toString();
}

// The cast is unchecked and relies on the view using FolderTreeModel directly, with no proxy in
// between. An empty path stands for the root row; a folder that is not shown gives an invalid
// index.
QModelIndex indexOf(const QWidget &widget, const QString &rel)
{
    return static_cast<const FolderTreeModel *>(tree(widget)->model())->indexForPath(rel);
}

} // namespace

class TestSingleTreeWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void switchesBetweenSources();
    void showUnique();
    void choosingARowSelectsItsFolder();
    void expandsTwoLevels();
    void oneVolumeHidesTheSegments();
    void narrowPaneKeepsFolderNames();
    void counterpartDraggedKeepsItsTitle();

private:
    void show(QWidget &widget);

    // Built with the test object, before initTestCase() runs. The tests take sessions, paths and
    // matches from it and make their changes in their own controllers.
    qv::test::ScannedPair m_pair;
};

void TestSingleTreeWidget::initTestCase()
{
    qv::test::pinLocale();
    // A failure here keeps the other tests from running, so they need not check the pair again.
    QVERIFY(m_pair.isValid());
}

// Visibility and row rectangles mean something only once the window is on screen. A failed wait
// returns from this helper alone and is recorded as a failure of the running test.
void TestSingleTreeWidget::show(QWidget &widget)
{
    widget.resize(800, 700);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

void TestSingleTreeWidget::switchesBetweenSources()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    SingleTreeWidget widget(&controller);
    show(widget);
    QVERIFY(segment(widget, true)->isVisible() && segment(widget, false)->isVisible());
    QVERIFY(segment(widget, true)->isChecked());
    QCOMPARE(rootName(widget), QStringLiteral("Alpha"));

    QSignalSpy layouts(&controller, &AnalyzerController::layoutChanged);
    QTest::mouseClick(segment(widget, false), Qt::LeftButton);
    QCOMPARE(controller.activeTreeSide(), 1);
    // One click gives one layoutChanged. The count stays at 1 after the second click below, which
    // shows that choosing the active side again sends no signal.
    QCOMPARE(layouts.count(), 1);
    QVERIFY(segment(widget, false)->isChecked());
    QVERIFY(!segment(widget, true)->isChecked());
    QCOMPARE(rootName(widget), QStringLiteral("Beta"));

    // The checked segment again changes nothing.
    QTest::mouseClick(segment(widget, false), Qt::LeftButton);
    QCOMPARE(layouts.count(), 1);
    QVERIFY(segment(widget, false)->isChecked());

    // Now the other way round: the controller changes, and the segments and the tree have to
    // follow without a click.
    controller.setActiveTreeSide(0);
    QVERIFY(segment(widget, true)->isChecked());
    QCOMPARE(rootName(widget), QStringLiteral("Alpha"));
}

void TestSingleTreeWidget::showUnique()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    SingleTreeWidget widget(&controller);
    show(widget);
    auto *box = widget.findChild<QCheckBox *>(QStringLiteral("showUnique"));
    QCOMPARE(box->text(), QStringLiteral("Show Unique"));
    QVERIFY(!indexOf(widget, QStringLiteral("Notes")).isValid());

    QSignalSpy filters(&controller, &AnalyzerController::filtersChanged);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(controller.showUniqueFolders());
    QCOMPARE(filters.count(), 1);
    // The index is looked up again, as a model index must not be kept across a change of the
    // model.
    QVERIFY(indexOf(widget, QStringLiteral("Notes")).isValid());

    controller.setShowUniqueFolders(false);
    QVERIFY(!box->isChecked());
    // One signal for the click and one for the setter. The box following the controller must not
    // add a third.
    QCOMPARE(filters.count(), 2);
}

void TestSingleTreeWidget::choosingARowSelectsItsFolder()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    SingleTreeWidget widget(&controller);
    show(widget);
    // Assistive tools toggle a segment without clicking it.
    const auto side = [&widget](const QString &text) {
        for (QPushButton *button : widget.findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        // The cast gives both return statements the same type; with a bare nullptr the lambda's
        // return type could not be deduced.
        return static_cast<QPushButton *>(nullptr);
    };
    QVERIFY(side(QStringLiteral("Source B")));
    // toggle() emits toggled() but not clicked(), so this passes only if the widget reacts to the
    // state of the button.
    side(QStringLiteral("Source B"))->toggle();
    QCOMPARE(controller.activeTreeSide(), 1);
    const QModelIndex docs = indexOf(widget, QStringLiteral("Docs"));
    QVERIFY(docs.isValid());
    QSignalSpy selections(&controller, &AnalyzerController::selectionChanged);
    // Item views receive mouse events on their viewport, and visualRect() is in viewport
    // coordinates, so the point needs no mapping.
    QTest::mouseClick(tree(widget)->viewport(), Qt::LeftButton, {}, tree(widget)->visualRect(docs).center());
    QCOMPARE(selections.count(), 1);
    QVERIFY(controller.selectedNode());
    // The full path tells the sides apart, since a folder named Docs exists in both.
    QCOMPARE(controller.selectedNode()->path, m_pair.pathB + QStringLiteral("/Docs"));
    QVERIFY(controller.selectedMatch());
    QCOMPARE(controller.selectedMatch()->id, m_pair.match(QStringLiteral("Docs"), QStringLiteral("Docs"))->id);
}

void TestSingleTreeWidget::expandsTwoLevels()
{
    AnalyzerController controller;
    controller.setShowUniqueFolders(true);
    controller.applySession(m_pair.session());
    SingleTreeWidget widget(&controller);
    show(widget);
    // The empty string is the root, the other three are its children. The name doubles as the
    // failure message.
    for (const char *rel : {"", "Archive", "Old", "Photos"})
        QVERIFY2(tree(widget)->isExpanded(indexOf(widget, QLatin1String(rel))), rel);
}

void TestSingleTreeWidget::oneVolumeHidesTheSegments()
{
    AnalysisSession session;
    session.mode = AnalysisMode::singleVolume;
    session.folderAPath = m_pair.pathA;
    session.scannedNodesA = m_pair.foldersA;
    const ComparisonResult result =
        ComparisonEngine(AnalyzerSettings()).findInternalDuplicates(m_pair.foldersA, 0, MatchScope::internalA, nullptr);
    session.matches = result.matches;
    session.summary = result.summary;
    AnalyzerController controller;
    // Side B is made active before a session that fills only side A. The tree must show Alpha all
    // the same, with no segment visible to switch back by.
    controller.setActiveTreeSide(1);
    controller.applySession(session);
    SingleTreeWidget widget(&controller);
    show(widget);
    QVERIFY(!segment(widget, true)->isVisible());
    QVERIFY(!segment(widget, false)->isVisible());
    QCOMPARE(rootName(widget), QStringLiteral("Alpha"));
    QVERIFY(indexOf(widget, QStringLiteral("Archive")).isValid());
}

// Beside the pair view the tree gets about 500 pixels: the counterpart
// column gives way so that the folder names show whole, and widens to
// show its own texts whole when the pane does.
void TestSingleTreeWidget::narrowPaneKeepsFolderNames()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    SingleTreeWidget widget(&controller);
    widget.resize(480, 600);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QTreeView *view = tree(widget);
    const QHeaderView *header = view->header();
    const int em = header->fontMetrics().averageCharWidth();
    // Retried because the columns may settle only after the window is exposed.
    QTRY_VERIFY(qv::test::textsCut(view, 0, 100).isEmpty());
    // Some counterpart text must be cut at this width, which proves that column 2 is the one that
    // gave way.
    QVERIFY(!qv::test::textsCut(view, 2, 100).isEmpty());
    const int narrow = header->sectionSize(2);
    // The column has two lower bounds: six average characters and the room its own title needs.
    QVERIFY(narrow >= 6 * em);
    QVERIFY(narrow >= header->sectionSizeHint(2));

    widget.resize(1000, 600);
    QTRY_VERIFY(qv::test::textsCut(view, 2, 100).isEmpty());
    QVERIFY(qv::test::textsCut(view, 0, 100).isEmpty());
    QVERIFY(header->sectionSize(2) > narrow);
    // The columns fill the pane, and no more.
    QCOMPARE(header->length(), view->viewport()->width());
}

// The counterpart column keeps the width it is dragged to, but not one
// that would cut its title.
void TestSingleTreeWidget::counterpartDraggedKeepsItsTitle()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    SingleTreeWidget widget(&controller);
    show(widget);
    QTreeView *view = tree(widget);
    QHeaderView *header = view->header();
    QTRY_VERIFY(qv::test::textsCut(view, 2, 100).isEmpty());
    // Grabs the last pixel of column 2: with a position of 500 and a size of 200 that is 699. The
    // pointer then goes half the way and the whole way, so 40 means moves to 719 and 739. The
    // position is read on each call, as an earlier drag shifts the edge.
    const auto drag = [header](int by) {
        const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
        const int middle = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, middle));
        QTest::mouseMove(header->viewport(), QPoint(edge + by / 2, middle));
        QTest::mouseMove(header->viewport(), QPoint(edge + by, middle));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + by, middle));
    };
    // Taken before the drag, which changes the size it is based on.
    const int wide = header->sectionSize(2) + 40;
    drag(40);
    QCOMPARE(header->sectionSize(2), wide);
    // A resize of the pane keeps it.
    widget.resize(widget.width() + 10, widget.height());
    // Waits until the columns fill the resized pane; checking the width earlier could pass before
    // the resize has been handled.
    QTRY_COMPARE(header->length(), view->viewport()->width());
    QCOMPARE(header->sectionSize(2), wide);

    // This aims one pixel left of the column's own start, so without a lower bound nothing would
    // remain of it.
    drag(-wide);
    QTRY_VERIFY(header->sectionSize(2) >= header->sectionSizeHint(2));
    QCOMPARE(qv::test::textsCut(view, 2, 100, 8), QStringList());
    // Shows that the drag did narrow the column and was not simply ignored.
    QVERIFY(header->sectionSize(2) < wide);
    QCOMPARE(header->length(), view->viewport()->width());
}

QTEST_MAIN(TestSingleTreeWidget)
#include "tst_single_tree_widget.moc"
