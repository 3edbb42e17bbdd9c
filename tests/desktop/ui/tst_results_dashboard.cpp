/*
 * Drives a ResultsDashboard with simulated mouse and key input and checks that its widgets and the
 * AnalyzerController agree. The folder pair is written once to a temporary directory, and before
 * each test init() has a new controller analyze it and builds a new dashboard on top, so no filter
 * or selection carries over between tests. A test acts on one side, by using a widget or calling a
 * controller setter, and then reads the other: filters, visible matches, checked states and the
 * page of the view stack. Widgets are found by object name through child(), so those names must
 * match the ones the dashboard sets.
 */
#include "desktop/AnalyzerController.h"
#include "desktop/DesktopFixture.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/ResultsDashboard.h"
#include "desktop/ui/SingleTreeWidget.h"
#include "desktop/ui/StatCard.h"
#include "engine/platform/Platform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace qv;
using namespace qv::ui;

namespace {

// Stands for "no filter" as a std::optional<int>, the type the filter getters are compared with.
// It also gives both branches of the conditional in pillsSetTheCategory() the same type.
std::optional<int> none()
{
    return std::nullopt;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. It calls initTestCase(), init()
// and cleanup() itself around them, and a slot ending in _data supplies the rows for the test of
// the same name.
class TestResultsDashboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cardTextsFollowTheSummary();
    void cardClicksToggleFilters_data();
    void cardClicksToggleFilters();
    void cardClearsAPillFilter();
    void internalCardAndScopeCombo();
    void pillsSetTheCategory_data();
    void pillsSetTheCategory();
    void layoutSegmentsSwitchPagesAndKeepState();
    void everyLayoutFollowsTheOneSelection();
    void searchTypedKeyByKey();
    void hiddenLayoutCatchesUpWhenShown();
    void sortAndScopeCombos();
    void singleVolumeHidesDriveControls();
    void emptyAnalysisShowsEmptyState();
    void focusSearchSelectsText();
    void controlRowFitsTheWindow_data();
    void controlRowFitsTheWindow();

private:
    // Searches the whole widget tree below the dashboard by type and object name, so a widget of
    // another type under that name counts as missing. A miss ends the test program through
    // qFatal(), which is why callers use the result without a null check.
    template<typename T> T *child(const char *name) const
    {
        T *widget = m_dashboard->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    // Page 0 is the empty state, and each layout's page sits at its mode value plus one: matchList
    // is mode 4 and page 5.
    QStackedWidget *stack() const { return child<QStackedWidget>("viewStack"); }
    int countOf(MatchCategory category) const;

    // Filled once in initTestCase() and scanned again by each init(). A test that changed these
    // folders would change the results of the tests after it.
    QTemporaryDir m_dir;
    // Has m_window as its Qt parent and must not be deleted separately. Like the dashboard
    // pointer, it is only valid between init() and cleanup().
    AnalyzerController *m_controller = nullptr;
    ResultsDashboard *m_dashboard = nullptr;
    QWidget *m_window = nullptr;
};

// The locale is pinned before anything formats a number or a size, because the tests compare
// displayed texts with expected strings.
void TestResultsDashboard::initTestCase()
{
    qv::test::pinLocale();
    QVERIFY(m_dir.isValid());
    QVERIFY(qv::test::makeBackupPair(m_dir.path()));
}

// The analysis finishes before the dashboard exists, so the dashboard has to pick up results that
// are already there. The tests on live changes call the controller again afterwards.
void TestResultsDashboard::init()
{
    m_window = new QWidget;
    m_controller = new AnalyzerController(m_window);
    QVERIFY(qv::test::analyzePair(m_controller, m_dir.path()));
    m_dashboard = new ResultsDashboard(m_controller, m_window);
    m_window->resize(1220, 700);
    // A child widget reports isVisible() as true only once its top-level window is shown, and
    // several tests rely on isVisible().
    m_window->show();
}

// Deleting the window also deletes the objects parented to it, so nothing else needs freeing.
void TestResultsDashboard::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// Counts over all matches, not just the visible ones. It therefore equals the visible count only
// while the category is the sole filter in force.
int TestResultsDashboard::countOf(MatchCategory category) const
{
    int n = 0;
    // The comparison yields a bool, which adds 1 for a match of this category and 0 otherwise.
    for (const FolderMatch &m : m_controller->matches())
        n += m.category == category;
    return n;
}

void TestResultsDashboard::cardTextsFollowTheSummary()
{
    // A copy, so the expected numbers stay those of the analysis when applySession() replaces the
    // session at the end.
    const ScanSummary s = *m_controller->summary();
    // Guards the comparisons below: with a zero count in the fixture, a card that was never filled
    // could still show the expected number. The internal count of B is left out, as it may be
    // zero.
    QVERIFY(s.exactDuplicatesCount > 0 && s.sourceBSupersetCount > 0 && s.sourceASupersetCount > 0
            && s.divergedCount > 0 && s.internalAMatchesCount > 0);
    QVERIFY(child<QWidget>("cardRow")->isVisible());

    auto *exact = child<StatCard>("exactCard");
    QCOMPARE(exact->title(), QStringLiteral("Exact Duplicates"));
    QCOMPARE(exact->value(), QString::number(s.exactDuplicatesCount));
    QCOMPARE(exact->detail(),
             QStringLiteral("~%1 redundant").arg(platform::formatByteSize(s.potentialReclaimableBytes)));
    QVERIFY(exact->detailVisible());
    auto *bCard = child<StatCard>("bUpToDateCard");
    QCOMPARE(bCard->title(), QStringLiteral("Drive B Up-to-Date"));
    QCOMPARE(bCard->value(), QString::number(s.sourceBSupersetCount));
    QCOMPARE(bCard->detail(), QStringLiteral("Supersets (+files in B)"));
    auto *aCard = child<StatCard>("aUpToDateCard");
    QCOMPARE(aCard->title(), QStringLiteral("Drive A Up-to-Date"));
    QCOMPARE(aCard->value(), QString::number(s.sourceASupersetCount));
    auto *diverged = child<StatCard>("divergedCard");
    QCOMPARE(diverged->value(), QString::number(s.divergedCount));
    QCOMPARE(diverged->detail(), QStringLiteral("Branched / partial"));
    auto *internal = child<StatCard>("internalCard");
    QVERIFY(internal->isVisible());
    // The card shows the sum while its detail line splits it: 2 in A and 0 in B would read "2"
    // with "2 in A · 0 in B".
    QCOMPARE(internal->value(), QString::number(s.internalAMatchesCount + s.internalBMatchesCount));
    QCOMPARE(internal->detail(),
             QStringLiteral("%1 in A · %2 in B").arg(s.internalAMatchesCount).arg(s.internalBMatchesCount));

    // Nothing reclaimable: the exact card loses its detail line.
    AnalysisSession session = m_controller->sessionSnapshot();
    // Only the byte total changes, and the number of exact duplicates stays above zero. So it is
    // the bytes that decide whether the detail line is shown, and the existing card has to update
    // in place.
    session.summary->potentialReclaimableBytes = 0;
    m_controller->applySession(session);
    QVERIFY(!exact->detailVisible());
}

// Pairs each card with the category it filters by, stored as an int because that is what the
// controller's filter holds. The internal card has no row here since it acts on the scope filter.
void TestResultsDashboard::cardClicksToggleFilters_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("category");
    QTest::newRow("exact") << "exactCard" << int(MatchCategory::exactDuplicate);
    QTest::newRow("B up to date") << "bUpToDateCard" << int(MatchCategory::sourceBIsSuperset);
    QTest::newRow("A up to date") << "aUpToDateCard" << int(MatchCategory::sourceAIsSuperset);
    QTest::newRow("diverged") << "divergedCard" << int(MatchCategory::diverged);
}

// The first click sets the card's category and the second removes it, with exactly one
// filtersChanged signal per click. A second signal for the same click would fail the counts.
void TestResultsDashboard::cardClicksToggleFilters()
{
    QFETCH(QString, card);
    QFETCH(int, category);
    auto *statCard = child<StatCard>(qPrintable(card));
    QSignalSpy filters(m_controller, &AnalyzerController::filtersChanged);

    QTest::mouseClick(statCard, Qt::LeftButton);
    QCOMPARE(m_controller->categoryFilter(), std::optional<int>(category));
    QCOMPARE(filters.count(), 1);
    QVERIFY(statCard->isSelected());
    // Selection is exclusive: in the "exact" row only exactCard may report selected, and the other
    // three must not.
    for (const char *other : {"exactCard", "bUpToDateCard", "aUpToDateCard", "divergedCard"})
        QCOMPARE(child<StatCard>(other)->isSelected(), card == QLatin1String(other));
    QVERIFY(!child<QPushButton>("allPill")->isChecked());
    // No scope or search filter is set in this test, so the visible matches are exactly those of
    // the category.
    QCOMPARE(m_controller->visibleMatches().size(), countOf(MatchCategory(category)));

    QTest::mouseClick(statCard, Qt::LeftButton);
    QCOMPARE(m_controller->categoryFilter(), none());
    QCOMPARE(filters.count(), 2);
    QVERIFY(!statCard->isSelected());
    QVERIFY(child<QPushButton>("allPill")->isChecked());
    QCOMPARE(m_controller->visibleMatches().size(), m_controller->matches().size());
}

// Cards and pills are two views of one category filter. A card click must clear that filter even
// when a pill set it, so a card can't rely on remembering its own clicks.
void TestResultsDashboard::cardClearsAPillFilter()
{
    QTest::mouseClick(child<QPushButton>("exactPill"), Qt::LeftButton);
    // 0 is the value of MatchCategory::exactDuplicate.
    QCOMPARE(m_controller->categoryFilter(), std::optional<int>(0));
    QVERIFY(child<StatCard>("exactCard")->isSelected());

    QTest::mouseClick(child<StatCard>("exactCard"), Qt::LeftButton);
    QCOMPARE(m_controller->categoryFilter(), none());
    QVERIFY(child<QPushButton>("allPill")->isChecked());
    QVERIFY(!child<QPushButton>("exactPill")->isChecked());
}

// The internal card is selected for either internal scope, but a click on it only ever asks for
// internalA or for no scope. From internalB a click moves to internalA, from internalA it clears
// the scope, and from no scope it sets internalA.
void TestResultsDashboard::internalCardAndScopeCombo()
{
    auto *scope = child<QComboBox>("scopeCombo");
    auto *internal = child<StatCard>("internalCard");
    // The entry is found by its text, so the test doesn't depend on its position. findText()
    // returns -1 for a missing text, and the scope check that follows would then fail.
    scope->setCurrentIndex(scope->findText(QStringLiteral("Internal in Source B")));
    QCOMPARE(m_controller->scopeFilter(), std::optional<int>(int(MatchScope::internalB)));
    QVERIFY(internal->isSelected());

    QTest::mouseClick(internal, Qt::LeftButton);
    QCOMPARE(m_controller->scopeFilter(), std::optional<int>(int(MatchScope::internalA)));
    QVERIFY(internal->isSelected());
    QCOMPARE(scope->currentText(), QStringLiteral("Internal in Source A"));

    // The combo shows the filter in force, so "Scope: All" is a real change.
    scope->setCurrentIndex(scope->findText(QStringLiteral("Scope: All")));
    QCOMPARE(m_controller->scopeFilter(), none());
    QVERIFY(!internal->isSelected());

    // Two clicks starting from no scope: the first sets internalA and the second clears it again,
    // and the combo has to follow both back to "Scope: All".
    QTest::mouseClick(internal, Qt::LeftButton);
    QTest::mouseClick(internal, Qt::LeftButton);
    QCOMPARE(m_controller->scopeFilter(), none());
    QCOMPARE(scope->currentText(), QStringLiteral("Scope: All"));
}

// The category column is a plain int, so the "all" row uses -1 to mean that no filter is expected.
void TestResultsDashboard::pillsSetTheCategory_data()
{
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");
    QTest::newRow("exact") << "exactPill"
                           << "Exact Duplicates" << 0;
    QTest::newRow("B newer") << "bNewerPill"
                             << "B Newer" << 1;
    QTest::newRow("A newer") << "aNewerPill"
                             << "A Newer" << 2;
    QTest::newRow("diverged") << "divergedPill"
                              << "Diverged" << 3;
    QTest::newRow("all") << "allPill"
                         << "All Matches" << -1;
}

void TestResultsDashboard::pillsSetTheCategory()
{
    QFETCH(QString, pill);
    QFETCH(QString, text);
    QFETCH(int, category);
    // The "all" pill is already checked when there is no filter. Setting the diverged category
    // first gives its click something to clear.
    if (category < 0)
        m_controller->setCategoryFilter(3);
    auto *button = child<QPushButton>(qPrintable(pill));
    QCOMPARE(button->text(), text);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_controller->categoryFilter(), category < 0 ? none() : std::optional<int>(category));
    QVERIFY(button->isChecked());
    // Adds up the checked states as 0 or 1. A total of 1, with the clicked pill known to be
    // checked, shows that the other four are off.
    int checked = 0;
    for (const char *name : {"allPill", "exactPill", "bNewerPill", "aNewerPill", "divergedPill"})
        checked += child<QPushButton>(name)->isChecked();
    QCOMPARE(checked, 1);
}

void TestResultsDashboard::layoutSegmentsSwitchPagesAndKeepState()
{
    m_controller->setCategoryFilter(int(MatchCategory::exactDuplicate));
    // Taken after the filter is set, so the selected match is one that the filter shows. The
    // layout switches below then have no reason to drop it.
    const QUuid selected = m_controller->visibleMatches().first().id;
    m_controller->setSelectedMatchId(selected);

    const struct {
        const char *segment;
        LayoutMode mode;
    } segments[] = {
        {"decisionStudioSegment", LayoutMode::decisionStudio},
        {"linkedTreeSegment", LayoutMode::linkedTree},
        {"singleTreeSegment", LayoutMode::singleTree},
        {"matchListSegment", LayoutMode::matchList},
        {"dualTreeSegment", LayoutMode::dualTree},
    };
    for (const auto &s : segments) {
        // A click must move the controller's mode, the stack page and the checked segment
        // together, while leaving the filter and the selection as they were.
        auto *segment = child<QPushButton>(s.segment);
        QTest::mouseClick(segment, Qt::LeftButton);
        QCOMPARE(m_controller->layoutMode(), int(s.mode));
        QCOMPARE(stack()->currentIndex(), int(s.mode) + 1);
        QVERIFY(segment->isChecked());
        QCOMPARE(m_controller->categoryFilter(), std::optional<int>(0));
        QCOMPARE(m_controller->selectedMatchId(), selected);
    }

    // Assistive tools toggle a segment or pill without clicking it.
    child<QPushButton>("linkedTreeSegment")->toggle();
    // toggle() emits toggled() but not clicked(). A handler tied to clicked() alone would leave
    // the mode at dualTree, where the loop above ended.
    QCOMPARE(m_controller->layoutMode(), int(LayoutMode::linkedTree));
    child<QPushButton>("divergedPill")->toggle();
    QCOMPARE(m_controller->categoryFilter(), std::optional<int>(int(MatchCategory::diverged)));
    m_controller->setCategoryFilter(int(MatchCategory::exactDuplicate));

    // A layout set elsewhere is followed by the segments too.
    m_controller->setLayoutMode(int(LayoutMode::matchList));
    QVERIFY(child<QPushButton>("matchListSegment")->isChecked());
    QCOMPARE(stack()->currentIndex(), 5);
}

void TestResultsDashboard::everyLayoutFollowsTheOneSelection()
{
    // Each layout's page holds a pair detail view bound to the controller's
    // selection: after a selection change, the shown page names the pair.
    for (const FolderMatch &match : m_controller->matches()) {
        // With equal names on both sides, one label would satisfy both checks, so such a pair
        // could not show that A and B are each named.
        if (match.folderA.name == match.folderB.name)
            continue;
        m_controller->setSelectedMatchId(match.id);
        for (int mode = 0; mode <= 4; ++mode) {
            m_controller->setLayoutMode(mode);
            QWidget *page = stack()->currentWidget();
            bool namesA = false;
            bool namesB = false;
            for (QLabel *label : page->findChildren<QLabel *>()) {
                // Visibility is judged relative to the page, so labels the layout keeps hidden
                // don't count as naming the pair.
                if (!label->isVisibleTo(page))
                    continue;
                // The two names may be in different labels or inside longer texts, so each flag is
                // collected over all of the page's visible labels.
                namesA = namesA || label->text().contains(match.folderA.name);
                namesB = namesB || label->text().contains(match.folderB.name);
            }
            // The message carries the layout and the pair, as the failing line alone wouldn't tell
            // which pass of the two loops it was.
            QVERIFY2(
                namesA && namesB,
                qPrintable(QStringLiteral("layout %1, %2 ⟷ %3").arg(mode).arg(match.folderA.name, match.folderB.name)));
        }
    }
}

// The filter follows the field on each key without a delay: six letters give six filtersChanged
// signals, Backspace gives the seventh, and the counts are read with no waiting in between.
void TestResultsDashboard::searchTypedKeyByKey()
{
    auto *search = child<QLineEdit>("searchField");
    QCOMPARE(search->placeholderText(), QStringLiteral("Search folders or paths…"));
    QSignalSpy filters(m_controller, &AnalyzerController::filtersChanged);
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("Laptop"));
    QCOMPARE(filters.count(), 6);
    QCOMPARE(m_controller->searchText(), QStringLiteral("Laptop"));
    const QList<FolderMatch> visible = m_controller->visibleMatches();
    QVERIFY(!visible.isEmpty());
    // This contains() is case-sensitive and looks for lower case although "Laptop" was typed, so
    // it also shows that the search itself ignores case.
    for (const FolderMatch &m : visible)
        QVERIFY(m.folderB.name.contains(QStringLiteral("laptop")));

    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(m_controller->searchText(), QStringLiteral("Lapto"));
    QCOMPARE(filters.count(), 7);
    search->clear();
    QCOMPARE(m_controller->searchText(), QString());
    QCOMPARE(m_controller->visibleMatches().size(), m_controller->matches().size());
}

// A hidden layout is not rebuilt on each key; it shows the search's rows
// once it is switched to.
void TestResultsDashboard::hiddenLayoutCatchesUpWhenShown()
{
    // Side 1 is where the test expects both Music and Photos-from-laptop, the two folders it looks
    // up in the single tree.
    m_controller->setActiveTreeSide(1);
    // The single tree is shown once before being hidden, so its model is already filled. The one
    // reset counted later then belongs to the search and not to a first load.
    QTest::mouseClick(child<QPushButton>("singleTreeSegment"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("dualTreeSegment"), Qt::LeftButton);
    QCOMPARE(stack()->currentIndex(), int(LayoutMode::dualTree) + 1);
    // Looked up inside the SingleTreeWidget, so a view called "tree" in another layout can't be
    // picked by mistake.
    auto *singleTree = m_dashboard->findChild<SingleTreeWidget *>()->findChild<QTreeView *>(QStringLiteral("tree"));
    // The cast holds only while the view uses the FolderTreeModel directly. A proxy model put in
    // between would make it invalid.
    auto *singleModel = static_cast<const FolderTreeModel *>(singleTree->model());
    QVERIFY(singleModel->indexForPath(QStringLiteral("Music")).isValid());
    QSignalSpy hiddenResets(singleModel, &QAbstractItemModel::modelReset);
    // Serves as the control: six resets here show that the keys did reach the shown tree, so zero
    // resets in the hidden one means the work was put off.
    QSignalSpy shownResets(child<QTreeView>("treeB")->model(), &QAbstractItemModel::modelReset);

    auto *search = child<QLineEdit>("searchField");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("laptop"));
    QCOMPARE(shownResets.count(), 6);
    QCOMPARE(hiddenResets.count(), 0);

    QTest::mouseClick(child<QPushButton>("singleTreeSegment"), Qt::LeftButton);
    // The six skipped updates are made up by a single rebuild, which uses the search text as it
    // stands now.
    QCOMPARE(hiddenResets.count(), 1);
    QVERIFY(singleModel->indexForPath(QStringLiteral("Photos-from-laptop")).isValid());
    QVERIFY(!singleModel->indexForPath(QStringLiteral("Music")).isValid());
}

void TestResultsDashboard::sortAndScopeCombos()
{
    auto *sort = child<QComboBox>("sortCombo");
    const QStringList sortTexts = {QStringLiteral("Sort: Category"), QStringLiteral("Sort: Total Size"),
                                   QStringLiteral("Sort: File Count"), QStringLiteral("Sort: Similarity"),
                                   QStringLiteral("Sort: Name")};
    QCOMPARE(sort->count(), sortTexts.size());
    // Counting down makes each step a real change when the combo starts at index 0.
    // setCurrentIndex() emits nothing for the index already set, so counting up would begin with a
    // step that tests nothing.
    for (int i = sortTexts.size() - 1; i >= 0; --i) {
        QCOMPARE(sort->itemText(i), sortTexts.at(i));
        sort->setCurrentIndex(i);
        QCOMPARE(m_controller->sortKey(), i);
    }
    // Entry 1 sorts by the combined size of both folders, largest first. Neighbours are compared
    // with >=, so pairs of equal size may come in either order.
    sort->setCurrentIndex(1);
    const QList<FolderMatch> bySize = m_controller->visibleMatches();
    for (qsizetype i = 1; i < bySize.size(); ++i)
        QVERIFY(bySize[i - 1].folderA.totalByteSize + bySize[i - 1].folderB.totalByteSize
                >= bySize[i].folderA.totalByteSize + bySize[i].folderB.totalByteSize);

    auto *scope = child<QComboBox>("scopeCombo");
    const QStringList scopeTexts = {QStringLiteral("Scope: All"), QStringLiteral("Cross-Volume (A ⟷ B)"),
                                    QStringLiteral("Internal in Source A"), QStringLiteral("Internal in Source B")};
    for (int i = 0; i < scopeTexts.size(); ++i)
        QCOMPARE(scope->itemText(i), scopeTexts.at(i));
    // The combo index runs one ahead of the scope value because entry 0 means no filter: index 1
    // sets scope 0, which is crossVolume.
    scope->setCurrentIndex(1);
    QCOMPARE(m_controller->scopeFilter(), std::optional<int>(0));
    for (const FolderMatch &m : m_controller->visibleMatches())
        QCOMPARE(m.scope, MatchScope::crossVolume);
    scope->setCurrentIndex(0);
    QCOMPARE(m_controller->scopeFilter(), none());
}

// Switches the existing controller to one volume and runs it again, so the dashboard has to change
// its titles and hide controls while in use rather than when built.
void TestResultsDashboard::singleVolumeHidesDriveControls()
{
    m_controller->setMode(int(AnalysisMode::singleVolume));
    m_controller->setFolderAPath(m_dir.filePath(QStringLiteral("DriveA")));
    QVERIFY(qv::test::runToEnd(m_controller));
    // Without matches the stack would show the empty state, and the page check at the end could
    // not succeed.
    QVERIFY(!m_controller->matches().isEmpty());

    QCOMPARE(child<StatCard>("bUpToDateCard")->title(), QStringLiteral("Folder B Up-to-Date"));
    QCOMPARE(child<StatCard>("aUpToDateCard")->title(), QStringLiteral("Folder A Up-to-Date"));
    QVERIFY(!child<StatCard>("internalCard")->isVisible());
    QVERIFY(!child<QComboBox>("scopeCombo")->isVisible());
    QVERIFY(!child<QPushButton>("dualTreeSegment")->isVisible());

    // The dual tree has no segment in this mode, so a request for it must end in the single tree,
    // with the controller, the segment and the page all agreeing.
    m_controller->setLayoutMode(int(LayoutMode::dualTree));
    QCOMPARE(m_controller->layoutMode(), int(LayoutMode::singleTree));
    QVERIFY(child<QPushButton>("singleTreeSegment")->isChecked());
    QCOMPARE(stack()->currentIndex(), int(LayoutMode::singleTree) + 1);
}

void TestResultsDashboard::emptyAnalysisShowsEmptyState()
{
    // The snapshot keeps its summary for now. It is used again at the end, where the summary is
    // removed as well.
    AnalysisSession session = m_controller->sessionSnapshot();
    session.matches.clear();
    session.plannedActions.clear();
    m_controller->applySession(session);
    for (int mode = 0; mode <= 4; ++mode) {
        m_controller->setLayoutMode(mode);
        // An analysis without matches stays on page 0 whichever layout is asked for.
        QCOMPARE(stack()->currentIndex(), 0);
    }
    QVERIFY(stack()->currentWidget()->findChild<QLabel *>() != nullptr);

    // Filters that hide every match keep the layout's page.
    QVERIFY(qv::test::analyzePair(m_controller, m_dir.path()));
    m_controller->setLayoutMode(int(LayoutMode::matchList));
    // matches() is still filled here and only visibleMatches() is empty, so the page choice must
    // depend on the former.
    m_controller->setSearchText(QStringLiteral("no folder is called this"));
    QVERIFY(m_controller->visibleMatches().isEmpty());
    QCOMPARE(stack()->currentIndex(), 5);

    // This snapshot still has no matches, and now it has no summary either. The cards then have
    // nothing to show and their row is hidden.
    session.summary.reset();
    m_controller->applySession(session);
    QVERIFY(!child<QWidget>("cardRow")->isVisible());
}

// The existing text must end up selected as well as focused, so that the next key typed replaces
// it.
void TestResultsDashboard::focusSearchSelectsText()
{
    auto *search = child<QLineEdit>("searchField");
    search->setText(QStringLiteral("Music"));
    // Keyboard focus needs an active window. Activation may arrive later from the window system,
    // hence the retrying check below instead of a single one.
    m_window->activateWindow();
    m_dashboard->focusSearch();
    QTRY_VERIFY(search->hasFocus());
    QCOMPARE(search->selectedText(), QStringLiteral("Music"));
}

// A search width of -1 means the exact width isn't checked for that row. Only the fit and the
// order of the controls are.
void TestResultsDashboard::controlRowFitsTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("searchWidth");
    // The window's initial and smallest widths.
    QTest::newRow("initial") << 1220 << 230;
    QTest::newRow("smallest") << 960 << -1;
}

void TestResultsDashboard::controlRowFitsTheWindow()
{
    QFETCH(int, width);
    QFETCH(int, searchWidth);
    auto *search = child<QLineEdit>("searchField");
    // Listed from left to right, since each widget is compared with the one before it. geometry()
    // is relative to the parent, so the widgets need a common parent for this to mean anything.
    QList<QWidget *> row;
    for (const char *name :
         {"dualTreeSegment", "decisionStudioSegment", "linkedTreeSegment", "singleTreeSegment", "matchListSegment"})
        row << child<QPushButton>(name);
    row << search << child<QComboBox>("sortCombo");
    for (int layout = 0; layout < 5; ++layout) {
        m_controller->setLayoutMode(layout);
        // The dashboard itself is resized, not the window, so the width under test is exactly the
        // one in the data row.
        m_dashboard->resize(width, 600);
        // Lets pending layout work run before the widths and positions are read. Otherwise they
        // could still belong to the previous layout.
        QCoreApplication::processEvents();
        QCOMPARE(m_dashboard->minimumSizeHint().width() <= width, true);
        if (searchWidth > 0)
            QCOMPARE(search->width(), searchWidth);
        // Segments, search field and sort box side by side, none under another.
        for (qsizetype i = 1; i < row.size(); ++i)
            QVERIFY2(row.at(i - 1)->geometry().right() < row.at(i)->geometry().left(),
                     qPrintable(QStringLiteral("layout %1: %2").arg(layout).arg(row.at(i)->objectName())));
        // right() is the last pixel inside a widget, left + width - 1. In a dashboard 960 wide,
        // 959 is the largest value that passes.
        QVERIFY(row.last()->geometry().right() < m_dashboard->width());
    }
}

QTEST_MAIN(TestResultsDashboard)
#include "tst_results_dashboard.moc"
