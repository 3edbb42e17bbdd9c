/*
 * Drives the match list through an AnalyzerController and checks what the user would see: row
 * texts, current row, tool tips and scroll position. The first tests share one controller, one
 * view and one analysis made in initTestCase, so what a test changes there is still in force for
 * the next. The later tests set up their own controller on the stack, fed from small folders in a
 * temporary directory or from a session built in memory. Rows are looked up by match id after a
 * change, since sorting, filtering and staging may move or rebuild them.
 */
#include "desktop/ui/MatchListWidget.h"

#include "AnalyzedTrees.h"
#include "desktop/MatchRowText.h"
#include "desktop/OneLineText.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/LinkedTreeWidget.h"
#include "engine/platform/Platform.h"

#include <QScrollBar>
#include <QSignalSpy>

using namespace qv;
using namespace qv::ui;

namespace {

/// Folder `name` in "a" and an exact copy of it in "b/Old" below `dir`, with
/// one other file on each side so that the roots themselves differ.
bool makeCopiedFolder(const QTemporaryDir &dir, const QString &name)
{
    // For name "N" the entries become "N/a.avi=3000" in a and "Old/N/a.avi=3000" in b, so the two
    // folders agree inside and differ only in their parent.
    QStringList a, b;
    for (const QString &file : {QStringLiteral("a.avi=3000"), QStringLiteral("b.avi=3000")}) {
        a << name + QLatin1Char('/') + file;
        b << QStringLiteral("Old/") + name + QLatin1Char('/') + file;
    }
    // The second tree is made only if the first succeeded. Callers rely on the result giving
    // exactly one row in the list.
    return test::makeTree(dir.filePath(QStringLiteral("a")), a + QStringList{QStringLiteral("x.txt=1")})
           && test::makeTree(dir.filePath(QStringLiteral("b")), b + QStringList{QStringLiteral("y.txt=2")});
}

} // namespace

// Qt Test runs the private slots in the order declared here, initTestCase first. A slot whose name
// ends in _data fills the table for the slot it is named after, which then runs once per table
// row.
class TestMatchListWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsFollowTheVisibleMatches();
    void stagedTag_data();
    void stagedTag();
    void choosingARowSelectsItsMatch();
    void rebuildKeepsTheSelection();
    void followsSelectionMadeElsewhere();
    void toolTipsShowPathsLiterally();
    void oneLineText_data();
    void oneLineText();
    void namesWithLineBreaksStayOnTheirLine();
    void searchShowsTheFirstResults();
    void noResultsNoRows();

private:
    test::AnalyzedTrees m_trees;
    // Child of the test object, which deletes it.
    AnalyzerController *m_controller = nullptr;
    MatchListWidget *m_view = nullptr;
    // Found inside m_view and owned by its widget tree, so it is valid only as long as m_view is.
    MatchRowView *m_list = nullptr;
};

void TestMatchListWidget::initTestCase()
{
    // A failure in this function makes Qt Test skip all the other tests, so they can use the
    // members without checking them again.
    QVERIFY(m_trees.isValid());
    m_controller = new AnalyzerController(this);
    m_view = new MatchListWidget(m_controller);
    m_view->resize(600, 500);
    m_view->show();
    m_view->activateWindow();
    // The window has to be active, as hasFocus() in rebuildKeepsTheSelection is true only in an
    // active window.
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    m_list = m_view->findChild<MatchRowView *>();
    QVERIFY(m_list);
    // Analyzing after the view exists makes the rows depend on the view following the controller,
    // not on what it read when constructed.
    QVERIFY(test::analyze(*m_controller, m_trees.pathA(), m_trees.pathB()));
}

void TestMatchListWidget::rowsFollowTheVisibleMatches()
{
    const QList<FolderMatch> &visible = m_controller->visibleMatches();
    QCOMPARE(visible.size(), 6);
    QCOMPARE(m_list->model()->rowCount(), visible.size());
    for (int i = 0; i < visible.size(); ++i) {
        const FolderMatch &match = visible.at(i);
        const QModelIndex row = m_list->model()->index(i, 0);
        // The model's order is the controller's order: row i carries the id of visible match i as
        // text.
        QCOMPARE(row.data(Qt::UserRole).toString(), test::idText(match.id));
        QCOMPARE(row.data(Qt::SizeHintRole).toSize(), QSize(0, 48));
        QVERIFY(!row.data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    // Every kind of pair, with its own numbers.
    const struct {
        const char *a;
        const char *b;
        QString text;
    } rows[] = {
        {"srcA/Photos", "srcB/Old/Photos",
         QStringLiteral("Photos \u27F7 Photos\nDuplicate \u00B7 100% \u00B7 3 files \u00B7 ")
             + platform::formatByteSize(12000)},
        {"srcA/Docs", "srcB/Docs",
         QStringLiteral("Docs \u27F7 Docs\nB has +files \u00B7 67% \u00B7 2 files \u00B7 ")
             + platform::formatByteSize(6000)},
        {"srcA/Music", "srcB/Music",
         QStringLiteral("Music \u27F7 Music\nA has +files \u00B7 67% \u00B7 2 files \u00B7 ")
             + platform::formatByteSize(6000)},
        {"srcA/Work", "srcB/Work",
         QStringLiteral("Work \u27F7 Work\nDiverged \u00B7 67% \u00B7 4 files \u00B7 ")
             + platform::formatByteSize(7500)},
    };
    for (const auto &row : rows) {
        // Looked up by the two paths, so the expected texts hold in any sort order. The checks
        // stop the test before an empty optional is dereferenced and print the A path of the
        // failing pair.
        const std::optional<FolderMatch> match = test::matchBetween(*m_controller, row.a, row.b);
        QVERIFY2(match, row.a);
        const QModelIndex item = test::rowFor(m_list, match->id);
        QVERIFY2(item.isValid(), row.a);
        QCOMPARE(test::rowText(item), row.text);
    }
}

void TestMatchListWidget::stagedTag_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("tag");
    // The tag names the side that would change, not the one that is kept: keepADeleteB gives
    // "Delete B" and syncAtoB gives "Update B". The two leading spaces belong to the tag.
    QTest::newRow("keep A") << int(PlannedAction::keepADeleteB) << QStringLiteral("  [Delete B]");
    QTest::newRow("keep B") << int(PlannedAction::keepBDeleteA) << QStringLiteral("  [Delete A]");
    QTest::newRow("update B") << int(PlannedAction::syncAtoB) << QStringLiteral("  [Update B]");
    QTest::newRow("update A") << int(PlannedAction::syncBtoA) << QStringLiteral("  [Update A]");
}

void TestMatchListWidget::stagedTag()
{
    QFETCH(int, action);
    QFETCH(QString, tag);
    const std::optional<FolderMatch> match = test::matchBetween(*m_controller, "srcA/Docs", "srcB/Docs");
    QVERIFY(match);
    const QString untagged = test::rowText(test::rowFor(m_list, match->id));
    // Also catches an action left staged by an earlier test or table row, which would spoil the
    // comparison below.
    QVERIFY(!untagged.contains(QLatin1Char('[')));

    m_controller->setPlannedAction(match->id, action);
    QCOMPARE(test::rowText(test::rowFor(m_list, match->id)), untagged + tag);
    // Staging noAction takes the tag away again, and leaves the shared controller ready for the
    // next table row.
    m_controller->setPlannedAction(match->id, int(PlannedAction::noAction));
    QCOMPARE(test::rowText(test::rowFor(m_list, match->id)), untagged);
}

void TestMatchListWidget::choosingARowSelectsItsMatch()
{
    // Two rows, so that whatever was selected before, the second click has to move the selection,
    // from Music to Work. The B path comes from the A path: "srcA/Music" gives "srcB/Music".
    for (const char *a : {"srcA/Music", "srcA/Work"}) {
        const std::optional<FolderMatch> match =
            test::matchBetween(*m_controller, a, QString(a).replace("srcA", "srcB"));
        QVERIFY(match);
        test::clickRow(m_list, test::rowFor(m_list, match->id));
        QCOMPARE(m_controller->selectedMatchId(), match->id);
        QCOMPARE(m_list->currentIndex(), test::rowFor(m_list, match->id));
    }
}

void TestMatchListWidget::rebuildKeepsTheSelection()
{
    const std::optional<FolderMatch> work = test::matchBetween(*m_controller, "srcA/Work", "srcB/Work");
    QVERIFY(work);
    m_controller->setSelectedMatchId(work->id);
    m_view->rebuild();
    // Created after the selection and the explicit rebuild, so the count of 0 below covers just
    // the sorting, staging, filtering and focus changes that follow.
    QSignalSpy selection(m_controller, &AnalyzerController::selectionChanged);

    // The selected row stays current through rebuilds of every cause.
    m_controller->setSortKey(int(MatchSortKey::name));
    m_controller->setPlannedAction(work->id, int(PlannedAction::syncAtoB));
    QCOMPARE(m_list->currentIndex(), test::rowFor(m_list, work->id));
    // Only the first line is compared, because the tag staged above is appended to the second.
    QCOMPARE(test::rowText(m_list->currentIndex()).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Work \u27F7 Work"));

    // Filtered out: no current row, and the controller keeps its selection.
    m_controller->setSearchText(QStringLiteral("  PHOT "));
    // Neither the blanks around the text nor its case may matter. The Work row is not among the
    // three left.
    QCOMPARE(m_list->model()->rowCount(), 3);
    QCOMPARE(m_list->currentIndex(), QModelIndex());
    // Keyboard focus passing to the list selects nothing by itself.
    m_list->clearFocus();
    // On gaining focus without a current row, a Qt item view by default makes its first row
    // current. The focus is cleared beforehand so that a real focus-in event arrives here.
    m_list->setFocus(Qt::TabFocusReason);
    QVERIFY(m_list->hasFocus());
    m_controller->setSearchText(QString());
    QCOMPARE(m_list->currentIndex(), test::rowFor(m_list, work->id));
    QCOMPARE(selection.count(), 0);
    QCOMPARE(m_controller->selectedMatchId(), work->id);

    // Later tests use the same controller, so it is left sorted by category and with nothing
    // staged.
    m_controller->setSortKey(int(MatchSortKey::category));
    m_controller->clearPlannedActions();
}

void TestMatchListWidget::followsSelectionMadeElsewhere()
{
    const std::optional<FolderMatch> docs = test::matchBetween(*m_controller, "srcA/Docs", "srcB/Docs");
    QVERIFY(docs);
    QSignalSpy selection(m_controller, &AnalyzerController::selectionChanged);
    m_controller->setSelectedMatchId(docs->id);
    QCOMPARE(m_list->currentIndex(), test::rowFor(m_list, docs->id));
    QVERIFY(m_list->selectionModel()->isSelected(m_list->currentIndex()));
    // Clearing the selected node must clear the match as well, both as current row and as
    // highlighted row.
    m_controller->setSelectedNode(nullptr);
    QCOMPARE(m_list->currentIndex(), QModelIndex());
    QVERIFY(m_list->selectionModel()->selectedIndexes().isEmpty());
    // One signal for selecting Docs and one for clearing. A view that answered by setting the
    // selection itself could raise the count.
    QCOMPARE(selection.count(), 2);
}

void TestMatchListWidget::toolTipsShowPathsLiterally()
{
    // Rows show names only; their tool tips tell same-named pairs apart by
    // their paths, markup in a name shown as the characters it is.
    QTemporaryDir dir;
    // Holds what rich text would alter: tags, an ampersand, and two spaces in a row that would
    // collapse without white-space:pre.
    const QString name = QStringLiteral("<b>Tom & Jerry<i>  1");
    QVERIFY(makeCopiedFolder(dir, name));
    AnalyzerController controller;
    // Declared after the controller it points to, so it is destroyed first.
    MatchListWidget view(&controller);
    view.show();
    QVERIFY(test::analyze(controller, dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));
    auto *list = view.findChild<MatchRowView *>();
    QCOMPARE(list->model()->rowCount(), 1);
    const QModelIndex row = list->model()->index(0, 0);
    // The row text keeps the name unescaped; only the tool tip is rich text.
    QVERIFY(test::rowText(row).startsWith(name + QStringLiteral(" \u27F7 ") + name + QLatin1Char('\n')));
    // Written out by hand, so the expected name does not come from the escaping function itself.
    const QString escaped = QStringLiteral("&lt;b&gt;Tom &amp; Jerry&lt;i&gt;  1");
    QCOMPARE(row.data(Qt::ToolTipRole).toString(),
             QStringLiteral("<p style='white-space:pre'>Folder A: ")
                 + dir.filePath(QStringLiteral("a/")).toHtmlEscaped() + escaped + QStringLiteral("<br>Folder B: ")
                 + dir.filePath(QStringLiteral("b/Old/")).toHtmlEscaped() + escaped + QStringLiteral("</p>"));
}

void TestMatchListWidget::oneLineText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("Photos 2019 \u00E9t\u00E9")
                           << QStringLiteral("Photos 2019 \u00E9t\u00E9");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a\u23CEb");
    // The pair gives one mark, whereas in the next row a CR without LF counts as a break of its
    // own, four characters giving four marks.
    QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb") << QStringLiteral("a\u23CEb");
    QTest::newRow("CR, VT, FF, NEL") << QStringLiteral("\r\v\f\u0085") << QStringLiteral("\u23CE\u23CE\u23CE\u23CE");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029") << QStringLiteral("a\u23CEb\u23CE");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a\u21E5b");
    // Control characters without a symbol of their own become a backslash, x and two upper-case
    // hex digits. The "[0m" after the escape is ordinary text and stays.
    QTest::newRow("escape, DEL and a C1 code")
        << QStringLiteral("\x1B[0m\x7F\u009B") << QStringLiteral("\\x1B[0m\\x7F\\x9B");
    // Built from a QChar to get a string of length 1 holding NUL. The code is padded to two
    // digits.
    QTest::newRow("NUL") << QString(QChar(0)) << QStringLiteral("\\x00");
}

void TestMatchListWidget::oneLineText()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // The qualifier is needed: inside this class the plain name finds the test slot, which hides
    // the function.
    QCOMPARE(ui::oneLineText(name), shown);
}

void TestMatchListWidget::namesWithLineBreaksStayOnTheirLine()
{
    // A name holding a line break shows it as a mark on the row's first
    // line, in the match list and in the linked tree alike.
    QTemporaryDir dir;
    const QString name = QStringLiteral("Tax\n2019\treturns");
    const QString shown = QStringLiteral("Tax\u23CE2019\u21E5returns");
    QVERIFY(makeCopiedFolder(dir, name));
    AnalyzerController controller;
    MatchListWidget list(&controller);
    LinkedTreeWidget tree(&controller);
    list.show();
    tree.show();
    QVERIFY(test::analyze(controller, dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));

    const QAbstractItemModel *rows = list.findChild<MatchRowView *>()->model();
    QCOMPARE(rows->rowCount(), 1);
    const QStringList lines = test::rowText(rows->index(0, 0)).split(QLatin1Char('\n'));
    // One line for the names and one for the details. Raw line breaks in both names would make it
    // four.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), shown + QStringLiteral(" \u27F7 ") + shown);
    QVERIFY(rows->index(0, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Old/") + shown));

    const QAbstractItemModel *groups = tree.findChild<MatchTreeView *>()->model();
    QCOMPARE(test::rowText(groups->index(0, 0)), shown);
    // The child row below the group shows the counterpart with its path from the root of B, hence
    // "Old/".
    QCOMPARE(test::rowText(groups->index(0, 0, groups->index(0, 0))), QStringLiteral("\u27F7  Old/") + shown);
    // So do the folder trees, name and counterpart.
    FolderTreeModel folders;
    folders.setRoot(controller.filteredTreeB());
    // Lookup goes by the real name with its line break; only the displayed text has the marks.
    const QModelIndex folder = folders.indexForPath(QStringLiteral("Old/") + name);
    QCOMPARE(folder.data().toString(), shown);
    QVERIFY(folder.siblingAtColumn(2).data().toString().endsWith(shown));
    // The search still finds the name as it is.
    controller.setSearchText(QStringLiteral("tax\n2019"));
    QCOMPARE(rows->rowCount(), 1);
}

void TestMatchListWidget::searchShowsTheFirstResults()
{
    // Eighty pairs, far more than the views show at once.
    AnalysisSession session;
    for (int i = 0; i < 80; ++i) {
        FolderMatch match;
        // Padded to two digits, "Folder 00" to "Folder 79", so that "folder 1" finds exactly 10 to
        // 19. Unpadded, "Folder 1" would match too and make eleven.
        match.folderA.name = QStringLiteral("Folder %1").arg(i, 2, 10, QLatin1Char('0'));
        match.folderA.relativePathFromRoot = match.folderA.name;
        match.folderA.path = QStringLiteral("/mnt/a/") + match.folderA.name;
        // Side B starts as a copy, keeping name and relative path, then gets its own id and path.
        match.folderB = match.folderA;
        match.folderB.id = QUuid::createUuid();
        match.folderB.path = QStringLiteral("/mnt/b/") + match.folderB.name;
        session.matches << match;
    }
    session.summary = ScanSummary{};
    AnalyzerController controller;
    MatchListWidget list(&controller);
    LinkedTreeWidget tree(&controller);
    for (QWidget *view : {static_cast<QWidget *>(&list), static_cast<QWidget *>(&tree)}) {
        view->resize(500, 300);
        view->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // The session goes in directly, so the /mnt paths need not exist on disk.
    controller.applySession(session);
    // Nothing selected, so that no current row pulls the view anywhere.
    controller.setSelectedMatchId(QUuid());

    const QList<QAbstractItemView *> views = {list.findChild<MatchRowView *>(), tree.findChild<MatchTreeView *>()};
    for (QAbstractItemView *view : views) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // Proves that the view had something to scroll; otherwise the 0 expected after the search
        // would mean nothing.
        QVERIFY(view->verticalScrollBar()->value() > 0);
    }
    controller.setSearchText(QStringLiteral("folder 1"));
    for (QAbstractItemView *view : views) {
        QCOMPARE(view->model()->rowCount(), 10);
        // Lets pending layout and scrolling work finish before the position is read.
        QCoreApplication::processEvents();
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        const QRect first = view->visualRect(view->model()->index(0, 0));
        // A scroll value of 0 alone is not enough: the first row must also start within the
        // visible area. The class name tells which of the two views failed.
        QVERIFY2(first.top() >= 0 && first.top() < view->viewport()->height(), view->metaObject()->className());
    }
}

void TestMatchListWidget::noResultsNoRows()
{
    AnalyzerController controller;
    MatchListWidget view(&controller);
    // Without any analysis the model exists and is simply empty.
    QCOMPARE(view.findChild<MatchRowView *>()->model()->rowCount(), 0);
    QCOMPARE(plannedActionShortLabel(int(PlannedAction::noAction)), QStringLiteral("None"));
    // The number 7 gets the same label as noAction.
    QCOMPARE(plannedActionShortLabel(7), QStringLiteral("None"));
}

// Because the class is declared in this source file, the moc output has to be included at its end,
// or its meta-object code would be missing at link time.
QTEST_MAIN(TestMatchListWidget)
#include "tst_match_list_widget.moc"
