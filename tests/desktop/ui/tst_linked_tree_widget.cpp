/*
 * Runs a LinkedTreeWidget on a real AnalyzerController and reads its rows back through the tree's
 * model. Folder groups are the top level and their matches the children, and each row carries a
 * match id as text under Qt::UserRole, which is how the tests find rows again. One controller and
 * one view, filled by a single analysis in initTestCase(), serve most of the tests, so a test that
 * filters the results has to put the filters back. Tests that need other results, or none, build
 * their own pair.
 */
#include "desktop/ui/LinkedTreeWidget.h"

#include "AnalyzedTrees.h"
#include "desktop/theme/Theme.h"
#include "engine/platform/Platform.h"

#include <QSignalSpy>

using namespace qv;
using namespace qv::ui;

namespace {

// Looks only at the second level. A group row also carries the id of its first match, so a search
// that included the top level would return the group instead of the match. An unknown id gives an
// invalid index, whose parent is invalid as well.
QModelIndex childFor(QTreeView *tree, const QUuid &id)
{
    const QAbstractItemModel *model = tree->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex group = model->index(i, 0);
        for (int j = 0; j < model->rowCount(group); ++j) {
            if (model->index(j, 0, group).data(Qt::UserRole).toString() == test::idText(id))
                return model->index(j, 0, group);
        }
    }
    return {};
}

// Counts groups, not matches: two matches that share a folder add one here.
int topLevelCount(QTreeView *tree)
{
    return tree->model()->rowCount();
}

} // namespace

class TestLinkedTreeWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void groupsAndRows();
    void rowTexts_data();
    void rowTexts();
    void choosingARowSelectsItsMatch();
    void rebuildNeverMovesTheSelection();
    void followsSelectionMadeElsewhere();
    void rootFoldersShownByName();
    void noResultsNoRows();

private:
    test::AnalyzedTrees m_trees;
    AnalyzerController *m_controller = nullptr;
    LinkedTreeWidget *m_view = nullptr;
    // Found inside m_view and owned by it; valid only as long as the view lives.
    MatchTreeView *m_tree = nullptr;
};

void TestLinkedTreeWidget::initTestCase()
{
    QVERIFY(m_trees.isValid());
    m_controller = new AnalyzerController(this);
    // The view is built before the analysis runs, so its rows have to arrive by following the
    // controller, not by reading finished results in the constructor.
    m_view = new LinkedTreeWidget(m_controller);
    m_view->resize(700, 500);
    m_view->show();
    m_tree = m_view->findChild<MatchTreeView *>();
    QVERIFY(m_tree);
    QVERIFY(test::analyze(*m_controller, m_trees.pathA(), m_trees.pathB()));
}

void TestLinkedTreeWidget::groupsAndRows()
{
    const QAbstractItemModel *model = m_tree->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Source Folder / Linked Counterpart"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Relation"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Size"));

    const QList<FolderMatchGroup> &groups = m_controller->matchGroups();
    // Four folders of source A (Photos, Docs, Music, Work) and the internal pair of source B make
    // the five. A change to the test folders changes this number, and also the 5 in
    // rebuildNeverMovesTheSelection().
    QCOMPARE(groups.size(), 5);
    QCOMPARE(topLevelCount(m_tree), groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        const QModelIndex row = model->index(i, 0);
        const FolderMatchGroup &group = groups.at(i);
        QVERIFY(m_tree->isExpanded(row));
        QCOMPARE(test::rowText(row, 0), group.folder.relativePathFromRoot);
        QCOMPARE(test::rowText(row, 2), platform::formatByteSize(group.folder.totalByteSize));
        QCOMPARE(row.siblingAtColumn(2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // The group row borrows the id of its first match; choosing the row then selects that
        // match.
        QCOMPARE(row.data(Qt::UserRole).toString(), test::idText(group.matches.first().id));
        QCOMPARE(model->rowCount(row), group.matches.size());
        for (int j = 0; j < group.matches.size(); ++j)
            QCOMPARE(model->index(j, 0, row).data(Qt::UserRole).toString(), test::idText(group.matches.at(j).id));
    }

    // srcA/Photos is folder A of two matches; the internal pair in B is a group of its own.
    const std::optional<FolderMatch> photos = test::matchBetween(*m_controller, "srcA/Photos", "srcB/Photos");
    QVERIFY(photos);
    // The parent of a match row is its group row, and column 1 there holds the count, with a
    // singular form for one match.
    QCOMPARE(test::rowText(childFor(m_tree, photos->id).parent(), 1), QStringLiteral("2 linked matches"));
    const std::optional<FolderMatch> internal = test::matchBetween(*m_controller, "srcB/Photos", "srcB/Old/Photos");
    QVERIFY(internal);
    QCOMPARE(test::rowText(childFor(m_tree, internal->id).parent(), 1), QStringLiteral("1 linked match"));
}

// Columns a and b name the match by its two folders, the others hold the texts of its row. The
// counterpart is given relative to its own source root, so srcB/Old/Photos reads Old/Photos after
// the arrow. Sizes are wrapped in qint64 because a streamed value must have exactly the type of
// its column.
void TestLinkedTreeWidget::rowTexts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("counterpart");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("duplicate") << "srcA/Photos"
                               << "srcB/Old/Photos" << QStringLiteral("\u27F7  Old/Photos")
                               << QStringLiteral("Duplicate \u00B7 100%") << qint64(12000);
    QTest::newRow("B superset") << "srcA/Docs"
                                << "srcB/Docs" << QStringLiteral("\u27F7  Docs")
                                << QStringLiteral("B has +files \u00B7 67%") << qint64(6000);
    QTest::newRow("A superset") << "srcA/Music"
                                << "srcB/Music" << QStringLiteral("\u27F7  Music")
                                << QStringLiteral("A has +files \u00B7 67%") << qint64(6000);
    QTest::newRow("diverged") << "srcA/Work"
                              << "srcB/Work" << QStringLiteral("\u27F7  Work") << QStringLiteral("Diverged \u00B7 67%")
                              << qint64(7500);
}

void TestLinkedTreeWidget::rowTexts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, counterpart);
    QFETCH(QString, relation);
    QFETCH(qint64, bytes);
    const std::optional<FolderMatch> match = test::matchBetween(*m_controller, a, b);
    QVERIFY(match);
    const QModelIndex row = childFor(m_tree, match->id);
    QVERIFY(row.isValid());
    QCOMPARE(test::rowText(row, 0), counterpart);
    QCOMPARE(test::rowText(row, 1), relation);
    // The expected size goes through the same formatter as the row, so the test pins the byte
    // count and not the wording of the unit.
    QCOMPARE(test::rowText(row, 2), platform::formatByteSize(bytes));
    QCOMPARE(row.siblingAtColumn(1).data(Qt::ForegroundRole).value<QBrush>().color(),
             hig::categoryColor(int(match->category)));
    QVERIFY(!row.data(Qt::DecorationRole).value<QIcon>().isNull());
}

void TestLinkedTreeWidget::choosingARowSelectsItsMatch()
{
    const std::optional<FolderMatch> music = test::matchBetween(*m_controller, "srcA/Music", "srcB/Music");
    const std::optional<FolderMatch> old = test::matchBetween(*m_controller, "srcA/Photos", "srcB/Old/Photos");
    QVERIFY(music && old);

    // Two different rows are clicked in turn, so at least one click has to change the selection,
    // whatever was selected before.
    test::clickRow(m_tree, childFor(m_tree, music->id));
    QCOMPARE(m_controller->selectedMatchId(), music->id);
    test::clickRow(m_tree, childFor(m_tree, old->id));
    QCOMPARE(m_controller->selectedMatchId(), old->id);

    // A folder row selects the first match of its group, and stays current.
    const QModelIndex group = childFor(m_tree, old->id).parent();
    test::clickRow(m_tree, group);
    QCOMPARE(test::idText(m_controller->selectedMatchId()),
             m_tree->model()->index(0, 0, group).data(Qt::UserRole).toString());
    // A match selected in the controller normally moves the current row to its child row. After a
    // click on the group the view must not do that, or the group could never stay current.
    QCOMPARE(m_tree->currentIndex(), group);
}

void TestLinkedTreeWidget::rebuildNeverMovesTheSelection()
{
    const std::optional<FolderMatch> work = test::matchBetween(*m_controller, "srcA/Work", "srcB/Work");
    QVERIFY(work);
    test::clickRow(m_tree, childFor(m_tree, work->id));
    QCOMPARE(m_controller->selectedMatchId(), work->id);
    // Created after the click, so it counts only what the filters cause.
    QSignalSpy selection(m_controller, &AnalyzerController::selectionChanged);

    m_controller->setSearchText(QStringLiteral("docs"));
    // The chosen Work row is now filtered out of the tree, yet the controller must keep it
    // selected.
    QCOMPARE(topLevelCount(m_tree), 1);
    m_controller->setCategoryFilter(int(MatchCategory::sourceBIsSuperset));
    // Both filters are cleared again for the checks below and for the later tests, which share
    // this controller.
    m_controller->setCategoryFilter(std::nullopt);
    m_controller->setSearchText(QString());
    QCOMPARE(topLevelCount(m_tree), 5);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(m_controller->selectedMatchId(), work->id);
    // Back to five groups, the rebuilt tree must find the row of the kept selection by itself.
    QCOMPARE(m_tree->currentIndex(), childFor(m_tree, work->id));
}

void TestLinkedTreeWidget::followsSelectionMadeElsewhere()
{
    const std::optional<FolderMatch> music = test::matchBetween(*m_controller, "srcA/Music", "srcB/Music");
    QVERIFY(music);
    QSignalSpy selection(m_controller, &AnalyzerController::selectionChanged);
    m_controller->setSelectedMatchId(music->id);
    QCOMPARE(m_tree->currentIndex(), childFor(m_tree, music->id));
    // Selecting no node clears the match too, and the tree must drop its current row instead of
    // keeping a stale one.
    m_controller->setSelectedNode(nullptr);
    QCOMPARE(m_tree->currentIndex(), QModelIndex());
    // One signal for each of the two calls. If the view answered a change by selecting something
    // itself, the count would be higher.
    QCOMPARE(selection.count(), 2);
}

void TestLinkedTreeWidget::rootFoldersShownByName()
{
    // Source B is itself a copy of Source A's Photos; Source A's root
    // matches a folder of a second analysis the other way round.
    QTemporaryDir dir;
    const QStringList photos = {QStringLiteral("p1.jpg=4000"), QStringLiteral("p2.jpg=4000")};
    QStringList nested;
    for (const QString &photo : photos)
        nested << QStringLiteral("Photos/") + photo;
    QVERIFY(test::makeTree(dir.filePath(QStringLiteral("nested")), nested));
    QVERIFY(test::makeTree(dir.filePath(QStringLiteral("flat")), photos));

    AnalyzerController controller;
    LinkedTreeWidget view(&controller);
    view.show();
    auto *tree = view.findChild<MatchTreeView *>();
    // Fetched once and used across both analyses, so the widget has to refill this model and not
    // replace it.
    const QAbstractItemModel *model = tree->model();
    // The match is nested/Photos against the root of flat. A root has no relative path to show, so
    // its row must fall back on the folder name, "flat".
    QVERIFY(test::analyze(controller, dir.filePath(QStringLiteral("nested")), dir.filePath(QStringLiteral("flat"))));
    QCOMPARE(topLevelCount(tree), 1);
    QCOMPARE(test::rowText(model->index(0, 0)), QStringLiteral("Photos"));
    QCOMPARE(test::rowText(model->index(0, 0, model->index(0, 0))), QStringLiteral("\u27F7  flat"));

    // With the sources swapped the root is the group and Photos the counterpart. The count of 1
    // also shows that the rows of the first analysis are gone.
    QVERIFY(test::analyze(controller, dir.filePath(QStringLiteral("flat")), dir.filePath(QStringLiteral("nested"))));
    QCOMPARE(topLevelCount(tree), 1);
    QCOMPARE(test::rowText(model->index(0, 0)), QStringLiteral("flat"));
    QCOMPARE(test::rowText(model->index(0, 0, model->index(0, 0))), QStringLiteral("\u27F7  Photos"));
}

// No analysis has run on this controller, so the tree has to cope with an empty list of groups.
void TestLinkedTreeWidget::noResultsNoRows()
{
    AnalyzerController controller;
    LinkedTreeWidget view(&controller);
    QCOMPARE(topLevelCount(view.findChild<MatchTreeView *>()), 0);
}

QTEST_MAIN(TestLinkedTreeWidget)
#include "tst_linked_tree_widget.moc"
