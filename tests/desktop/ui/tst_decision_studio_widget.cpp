/*
 * Operates DecisionStudioWidget on a real analysis and checks both directions: clicks on rows,
 * segments and buttons must reach the controller, and changes in the controller must show in the
 * queue, the segments and the summary. One widget and one controller serve most tests, and init()
 * resets plan, pill and text filter between them, but not the selection. Tests that need an empty
 * state or a very large plan build their own pair. Widgets are found by their visible text, so a
 * changed label has to be changed here too.
 */
#include "desktop/ui/DecisionStudioWidget.h"

#include "AnalyzedTrees.h"
#include "desktop/ui/ActionPlanDialog.h"
#include "engine/platform/Platform.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSplitter>
#include <QThreadPool>

using namespace qv;
using namespace qv::ui;

namespace {

// text() returns the label as it was set, so an ampersand shown on the button must be given
// doubled, as in "Review && Export Plan…".
QPushButton *button(QWidget *parent, const QString &text)
{
    for (QPushButton *candidate : parent->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Several starts can be given because a label such as the summary changes its wording with its
// state. The first label that begins with any of them is returned, or null.
QLabel *labelStartingWith(QWidget *parent, const QStringList &starts)
{
    for (QLabel *label : parent->findChildren<QLabel *>()) {
        for (const QString &start : starts) {
            if (label->text().startsWith(start))
                return label;
        }
    }
    return nullptr;
}

// The exact button labels of the five decisions; tests go through the list to check that one
// segment is checked and the others are not.
const QStringList kSegments = {QStringLiteral("No Action"), QStringLiteral("Keep A, Delete B"),
                               QStringLiteral("Keep B, Delete A"), QStringLiteral("Update B from A"),
                               QStringLiteral("Update A from B")};

/// The names of the queue's rows, in order ("Docs ⟷ Docs").
QStringList rowNames(QAbstractItemView *queue)
{
    QStringList names;
    // A row's text has two lines, the folder names and then the kind with the size; only the first
    // is kept.
    for (int i = 0; i < queue->model()->rowCount(); ++i)
        names << test::rowText(queue->model()->index(i, 0)).section(QLatin1Char('\n'), 0, 0);
    return names;
}

int rowCount(QAbstractItemView *queue)
{
    return queue->model()->rowCount();
}

} // namespace

class TestDecisionStudioWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void withoutResults();
    void queueRowsInResultOrder();
    void queueFollowsSelectionWithoutMovingIt();
    void pills_data();
    void pills();
    void textFilterSearchesNamesAndPaths_data();
    void textFilterSearchesNamesAndPaths();
    void decisionSegments();
    void autoStageButtons();
    void summaryAgreesWithTheScript();
    void reviewOpensThePlan();
    void largePlanIsCountedOnThePool();
    void fitsTheSmallestWindow();

private:
    MatchRowView *queue() const { return m_studio->findChild<MatchRowView *>(); }
    QLineEdit *filterField() const
    {
        // Told apart from any other line edit in the widget by its placeholder text.
        for (QLineEdit *field : m_studio->findChildren<QLineEdit *>()) {
            if (field->placeholderText() == QStringLiteral("Filter triage queue\u2026"))
                return field;
        }
        return nullptr;
    }
    // Finds the summary in either state, with or without staged actions. It is looked up anew at
    // each call.
    QLabel *summary() const
    {
        return labelStartingWith(m_studio, {QStringLiteral("Staged:"), QStringLiteral("No actions staged yet")});
    }

    test::AnalyzedTrees m_trees;
    AnalyzerController *m_controller = nullptr;
    DecisionStudioWidget *m_studio = nullptr;
};

void TestDecisionStudioWidget::initTestCase()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_trees.isValid());
    m_controller = new AnalyzerController(this);
    // Created and shown before the analysis runs, so the queue has to fill from the controller's
    // signals and not from results present at construction.
    m_studio = new DecisionStudioWidget(m_controller);
    m_studio->resize(1100, 720);
    m_studio->show();
    QVERIFY(test::analyze(*m_controller, m_trees.pathA(), m_trees.pathB()));
}

void TestDecisionStudioWidget::init()
{
    // Plan, pill and filter text each influence which rows are listed, so all three are reset. The
    // selected match stays as the previous test left it.
    m_controller->clearPlannedActions();
    button(m_studio, QStringLiteral("All"))->click();
    filterField()->clear();
}

void TestDecisionStudioWidget::withoutResults()
{
    AnalyzerController controller;
    DecisionStudioWidget studio(&controller);
    studio.show();
    QCOMPARE(rowCount(studio.findChild<MatchRowView *>()), 0);
    QVERIFY(
        labelStartingWith(&studio, {QStringLiteral("No actions staged yet \u2014 select a match below to decide")}));
    QVERIFY(!button(&studio, QStringLiteral("Review && Export Plan\u2026"))->isEnabled());
    for (const QString &segment : kSegments)
        QVERIFY(!button(&studio, segment)->isEnabled());
    // The dynamic property "higCard" marks the card frames. Those that contain a label must be
    // hidden while there is no match to describe.
    for (QFrame *card : studio.findChildren<QFrame *>()) {
        if (card->findChild<QLabel *>() && card->property("higCard").toBool())
            QVERIFY(!card->isVisible());
    }
}

void TestDecisionStudioWidget::queueRowsInResultOrder()
{
    const QList<FolderMatch> &matches = m_controller->matches();
    // Checked before the loop, which then compares row i with match i, so both the number and the
    // order of the rows are fixed.
    QCOMPARE(rowCount(queue()), matches.size());
    for (int i = 0; i < matches.size(); ++i) {
        const FolderMatch &match = matches.at(i);
        const QModelIndex row = queue()->model()->index(i, 0);
        QCOMPARE(row.data(Qt::UserRole).toString(), test::idText(match.id));
        QCOMPARE(row.data(Qt::SizeHintRole).toSize(), QSize(0, 48));
    }
    // Folder B's size, also where folder A is the larger side.
    const std::optional<FolderMatch> music = test::matchBetween(*m_controller, "srcA/Music", "srcB/Music");
    QVERIFY(music);
    // Music holds 3 x 3000 = 9000 bytes in A and 2 x 3000 = 6000 in B; the row must show 6000.
    QCOMPARE(test::rowText(test::rowFor(queue(), music->id)),
             QStringLiteral("Music \u27F7 Music\nA has +files \u00B7 ") + platform::formatByteSize(6000));
}

void TestDecisionStudioWidget::queueFollowsSelectionWithoutMovingIt()
{
    // New results select the first match, and its row is current.
    QCOMPARE(m_controller->selectedMatchId(), m_controller->matches().first().id);
    QCOMPARE(queue()->currentIndex().row(), 0);

    const std::optional<FolderMatch> work = test::matchBetween(*m_controller, "srcA/Work", "srcB/Work");
    QVERIFY(work);
    // A real mouse click on the row, so the path from the view to the controller's selection is
    // covered too.
    test::clickRow(queue(), test::rowFor(queue(), work->id));
    QCOMPARE(m_controller->selectedMatchId(), work->id);

    // Created after the click, so it counts only what the rebuild emits. Filling the model again
    // must not look like a new choice by the user.
    QSignalSpy selection(m_controller, &AnalyzerController::selectionChanged);
    m_studio->rebuildQueue();
    QCOMPARE(queue()->currentIndex(), test::rowFor(queue(), work->id));
    QCOMPARE(selection.count(), 0);

    // A selection made in another layout moves the current row along.
    const std::optional<FolderMatch> music = test::matchBetween(*m_controller, "srcA/Music", "srcB/Music");
    QVERIFY(music);
    m_controller->setSelectedMatchId(music->id);
    QCOMPARE(queue()->currentIndex(), test::rowFor(queue(), music->id));
    m_controller->setSelectedMatchId(work->id);
    QCOMPARE(queue()->currentIndex(), test::rowFor(queue(), work->id));
    // Drops the signals of the two deliberate selections above; the next count is about the filter
    // alone.
    selection.clear();

    // Hidden by the filter: no current row, still on the canvas.
    button(m_studio, QStringLiteral("Dup"))->click();
    // Work is diverged and not a duplicate, so this pill hides its row. The queue must not move on
    // to another row and select that instead.
    QCOMPARE(queue()->currentIndex(), QModelIndex());
    QCOMPARE(m_controller->selectedMatchId(), work->id);
    QVERIFY(labelStartingWith(m_studio, {QStringLiteral("Folders Have Diverged")}));
    QCOMPARE(selection.count(), 0);

    // Nothing selected (a folder without a match was chosen): the first row
    // becomes current and selected.
    button(m_studio, QStringLiteral("All"))->click();
    m_controller->setSelectedNode(nullptr);
    m_studio->rebuildQueue();
    QCOMPARE(queue()->currentIndex().row(), 0);
    QCOMPARE(m_controller->selectedMatchId(), m_controller->matches().first().id);
}

// The expected names are those of folder A, in queue order, with Docs staged by the test itself.
void TestDecisionStudioWidget::pills_data()
{
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QStringList>("names");
    // Docs is staged; Photos appears three times (two copies in B).
    QTest::newRow("All") << "All" << QStringList{"Photos", "Photos", "Photos", "Docs", "Music", "Work"};
    QTest::newRow("Undecided") << "Undecided" << QStringList{"Photos", "Photos", "Photos", "Music", "Work"};
    QTest::newRow("Dup") << "Dup" << QStringList{"Photos", "Photos", "Photos"};
    // Both directions count as a superset: Docs has more files in B, Music has more in A.
    QTest::newRow("Superset") << "Superset" << QStringList{"Docs", "Music"};
    QTest::newRow("Staged") << "Staged" << QStringList{"Docs"};
}

void TestDecisionStudioWidget::pills()
{
    QFETCH(QString, pill);
    QFETCH(QStringList, names);
    const std::optional<FolderMatch> docs = test::matchBetween(*m_controller, "srcA/Docs", "srcB/Docs");
    QVERIFY(docs);
    m_controller->setPlannedAction(docs->id, int(PlannedAction::syncBtoA));
    button(m_studio, pill)->click();
    QVERIFY(button(m_studio, pill)->isChecked());
    QStringList shown;
    // Keeps what stands left of the arrow, so "Docs ⟷ Docs" becomes "Docs".
    for (const QString &row : rowNames(queue()))
        shown << row.section(QStringLiteral(" \u27F7 "), 0, 0);
    QCOMPARE(shown, names);
}

void TestDecisionStudioWidget::textFilterSearchesNamesAndPaths_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("rows");
    // Surrounding spaces and letter case are ignored, so this finds the one Music row.
    QTest::newRow("name, any case, spaces") << "  MUS " << 1;
    // Old/Photos in B takes part in two matches, one with srcA/Photos and one with srcB/Photos.
    QTest::newRow("relative path of B") << "old/" << 2;
    QTest::newRow("kind text is not searched") << "duplicate" << 0;
    // The name srcA occurs only in the absolute paths, which shows that paths are searched
    // relative to their root.
    QTest::newRow("root name is not searched") << "srcA" << 0;
    QTest::newRow("spaces only") << "   " << 6;
}

void TestDecisionStudioWidget::textFilterSearchesNamesAndPaths()
{
    QFETCH(QString, needle);
    QFETCH(int, rows);
    QLineEdit *field = filterField();
    QVERIFY(field);
    // Typed key by key, as a user would, into the field that init() has emptied.
    QTest::keyClicks(field, needle);
    QCOMPARE(rowCount(queue()), rows);
}

void TestDecisionStudioWidget::decisionSegments()
{
    const std::optional<FolderMatch> work = test::matchBetween(*m_controller, "srcA/Work", "srcB/Work");
    QVERIFY(work);
    // Selecting the match makes the segments act on it; the decisions below all concern this one
    // pair.
    test::clickRow(queue(), test::rowFor(queue(), work->id));
    QVERIFY(button(m_studio, QStringLiteral("No Action"))->isChecked());
    QVERIFY(labelStartingWith(m_studio, {QStringLiteral("Sync Before Deleting")}));

    QPushButton *keepB = button(m_studio, QStringLiteral("Keep B, Delete A"));
    keepB->click();
    QCOMPARE(m_controller->plannedAction(work->id), int(PlannedAction::keepBDeleteA));
    // Exactly one segment may be checked, the one just clicked.
    for (const QString &segment : kSegments)
        QCOMPARE(button(m_studio, segment)->isChecked(), segment == keepB->text());
    QVERIFY(test::rowText(test::rowFor(queue(), work->id)).endsWith(QStringLiteral("  \u2713 Delete A")));
    // Deleting A frees the size of Work in A, 5 x 1500 = 7500 bytes, and not that of the copy in
    // B.
    QCOMPARE(summary()->text(), QStringLiteral("Staged: 1 deletion(s), 0 sync(s) \u00B7 Reclaimable: ")
                                    + platform::formatByteSize(work->folderA.totalByteSize));
    QVERIFY(button(m_studio, QStringLiteral("Review && Export Plan\u2026"))->isEnabled());

    // The staged segment clicked again stays checked and stages nothing new.
    QSignalSpy changed(m_controller, &AnalyzerController::plannedActionsChanged);
    keepB->click();
    QVERIFY(keepB->isChecked());
    QCOMPARE(changed.count(), 0);

    button(m_studio, QStringLiteral("No Action"))->click();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!test::rowText(test::rowFor(queue(), work->id)).contains(QChar(0x2713)));
    QCOMPARE(summary()->text(), QStringLiteral("No actions staged yet \u2014 select a match below to decide"));
    QVERIFY(!button(m_studio, QStringLiteral("Review && Export Plan\u2026"))->isEnabled());

    // Assistive tools toggle a segment or pill without clicking it.
    button(m_studio, QStringLiteral("Update A from B"))->toggle();
    QCOMPARE(m_controller->plannedAction(work->id), int(PlannedAction::syncBtoA));
    QVERIFY(button(m_studio, QStringLiteral("Update A from B"))->isChecked());
    QVERIFY(!button(m_studio, QStringLiteral("No Action"))->isChecked());
    button(m_studio, QStringLiteral("Staged"))->toggle();
    // Only Work is staged at this point, so the Staged pill leaves one row.
    QCOMPARE(rowNames(queue()).size(), 1);
}

void TestDecisionStudioWidget::autoStageButtons()
{
    QSignalSpy changed(m_controller, &AnalyzerController::plannedActionsChanged);
    button(m_studio, QStringLiteral("Auto-Stage Exact Duplicates"))->click();
    button(m_studio, QStringLiteral("Auto-Sync Supersets"))->click();
    // One signal per button, although the first stages three matches and the second two.
    QCOMPARE(changed.count(), 2);
    for (const FolderMatch &match : m_controller->matches()) {
        const int action = m_controller->plannedAction(match.id);
        // A superset is synchronized towards the side with fewer files, so nothing is deleted for
        // it. A diverged pair is left for the user to decide.
        switch (match.category) {
        case MatchCategory::exactDuplicate:
            QCOMPARE(action, int(PlannedAction::keepADeleteB));
            break;
        case MatchCategory::sourceBIsSuperset:
            QCOMPARE(action, int(PlannedAction::syncBtoA));
            break;
        case MatchCategory::sourceAIsSuperset:
            QCOMPARE(action, int(PlannedAction::syncAtoB));
            break;
        case MatchCategory::diverged:
            QCOMPARE(action, int(PlannedAction::noAction));
            break;
        }
    }
    button(m_studio, QStringLiteral("Staged"))->click();
    // Three duplicates and two supersets make 5 of the 6 rows; Work stays undecided.
    QCOMPARE(rowCount(queue()), 5);
}

void TestDecisionStudioWidget::summaryAgreesWithTheScript()
{
    // The three Photos pairs share their folders, so the number of staged decisions need not equal
    // the number of deletions the script carries out.
    button(m_studio, QStringLiteral("Auto-Stage Exact Duplicates"))->click();
    button(m_studio, QStringLiteral("Auto-Sync Supersets"))->click();
    const QStringList lines = m_controller->actionScript(0).split(QLatin1Char('\n'));
    const auto header = [&lines](const QString &key) {
        for (const QString &line : lines) {
            if (line.startsWith(key))
                return line.mid(key.size());
        }
        return QString();
    };
    // Lines are trimmed first because a skip note may be indented in the script.
    const qsizetype skipped = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.trimmed().startsWith(QStringLiteral("# Skipped: "));
    });
    QString expected =
        QStringLiteral("Staged: %1 deletion(s), %2 sync(s) \u00B7 Reclaimable: %3")
            .arg(header(QStringLiteral("# Staged Deletions: ")), header(QStringLiteral("# Staged Synchronizations: ")),
                 header(QStringLiteral("# Estimated Space Reclaimed: ")));
    // The summary mentions skipped actions only when there are some.
    if (skipped > 0)
        expected += QStringLiteral(" \u00B7 %1 skipped").arg(skipped);
    QCOMPARE(summary()->text(), expected);
}

void TestDecisionStudioWidget::reviewOpensThePlan()
{
    button(m_studio, QStringLiteral("Auto-Stage Exact Duplicates"))->click();
    QString title;
    // The click does not return until the dialog closes, so the handler has to close it. "Clear
    // All Staged" does that and empties the plan as well.
    QVERIFY(test::withModalDialogs([this] { button(m_studio, QStringLiteral("Review && Export Plan\u2026"))->click(); },
                                   {[&title](QWidget *modal) {
                                       QVERIFY(qobject_cast<ActionPlanDialog *>(modal));
                                       title = modal->windowTitle();
                                       button(modal, QStringLiteral("Clear All Staged"))->click();
                                   }}));
    QCOMPARE(title, QStringLiteral("Staged Action Plan"));
    QCOMPARE(summary()->text(), QStringLiteral("No actions staged yet \u2014 select a match below to decide"));
    // The dialog must be gone once closed, so that opening the plan repeatedly does not pile up
    // children of the widget.
    QVERIFY(m_studio->findChildren<ActionPlanDialog *>().isEmpty());
}

void TestDecisionStudioWidget::largePlanIsCountedOnThePool()
{
    // More exact duplicates than the summary counts at once; the count
    // arrives from the pool, and the rows are tagged at once.
    AnalysisSession session;
    for (int i = 0; i < 1200; ++i) {
        FolderMatch match;
        match.folderA.name = QStringLiteral("F%1").arg(i);
        match.folderA.relativePathFromRoot = match.folderA.name;
        match.folderA.path = QStringLiteral("/qv-test-absent/a/") + match.folderA.name;
        match.folderA.totalByteSize = 1000;
        match.folderB = match.folderA;
        // Copying folder A copied its id too; B needs one of its own to count as a different
        // folder.
        match.folderB.id = QUuid::createUuid();
        match.folderB.path = QStringLiteral("/qv-test-absent/b/") + match.folderB.name;
        session.matches << match;
    }
    session.summary = ScanSummary{};
    AnalyzerController controller;
    DecisionStudioWidget studio(&controller);
    studio.show();
    controller.applySession(session);
    // Finds the label again at each call, since its text changes while the test waits.
    const auto summaryText = [&studio] {
        return labelStartingWith(&studio, {QStringLiteral("Staged:"), QStringLiteral("No actions staged yet")})->text();
    };
    // Applying a session without planned actions must leave the plan empty.
    QCOMPARE(summaryText(), QStringLiteral("No actions staged yet \u2014 select a match below to decide"));

    button(&studio, QStringLiteral("Auto-Stage Exact Duplicates"))->click();
    auto *rows = studio.findChild<MatchRowView *>()->model();
    // The last of the 1200 rows is read before any event is processed, so the tags cannot depend
    // on the count from the pool.
    QVERIFY(test::rowText(rows->index(1199, 0)).endsWith(QStringLiteral("  \u2713 Delete B")));
    // A decision taken back while the count runs is in the count shown.
    controller.setPlannedAction(session.matches.first().id, int(PlannedAction::noAction));
    // One of 1200 deletions is taken back, which leaves 1199 x 1000 = 1199000 bytes.
    const QString expected = QStringLiteral("Staged: 1199 deletion(s), 0 sync(s) \u00B7 Reclaimable: ")
                             + platform::formatByteSize(1199 * 1000);
    // Keeps the event loop running until the text matches or the time is up, because the result
    // from the pool arrives as an event.
    QTRY_COMPARE(summaryText(), expected);
    QVERIFY(button(&studio, QStringLiteral("Review && Export Plan\u2026"))->isEnabled());
    // No older count lands on top of it afterwards.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    // With the pool idle, an outdated result could only still be waiting as an event. Processing
    // events gives it the chance to appear before the text is compared again.
    QCoreApplication::processEvents();
    QCOMPARE(summaryText(), expected);
}

void TestDecisionStudioWidget::fitsTheSmallestWindow()
{
    // The main window can be made 960 pixels wide: the action bar, the queue
    // and the cards beside it (the pair view below them aside) fit there,
    // and every decision, checked and so drawn bold, is still readable.
    auto *splitter = m_studio->findChild<QSplitter *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(splitter);
    int cards = 0;
    for (QFrame *card : m_studio->findChildren<QFrame *>()) {
        // Takes only cards placed directly in the scrolled content of the second pane; the widest
        // one decides.
        if (card->property("higCard").toBool()
            && card->parentWidget() == qobject_cast<QScrollArea *>(splitter->widget(1))->widget())
            cards = std::max(cards, card->minimumSizeHint().width());
    }
    // Without this, a search that matched no card would give width 0 and let the check below pass
    // for nothing.
    QVERIFY(cards > 0);
    const int rightMargins = 14 + 14;
    // The fixed parts take 1 + 28 = 29 pixels, so the queue pane and the widest card together may
    // need at most 931 of the 960.
    const int width = queue()->parentWidget()->minimumSizeHint().width() + 1 + rightMargins + cards;
    QVERIFY2(width <= 960, qPrintable(QString::number(width)));
    for (QFrame *bar : m_studio->findChildren<QFrame *>()) {
        if (bar->property("higBar").toBool())
            QVERIFY2(bar->minimumSizeHint().width() <= 960,
                     qPrintable(QString::number(bar->minimumSizeHint().width())));
    }

    m_studio->resize(960, 680);
    for (const QString &text : kSegments) {
        QPushButton *segment = button(m_studio, text);
        // Checking a segment changes its font weight and so the width it needs. The events are
        // processed first so that the layout has settled when the widths are compared.
        segment->click();
        QCoreApplication::processEvents();
        QVERIFY(segment->isChecked());
        QVERIFY2(segment->width() >= segment->sizeHint().width(), qPrintable(text));
    }
    // The widget is shared, so it gets back the size set in initTestCase().
    m_studio->resize(1100, 720);
}

// Supplies main() with a QApplication, which widgets need, and runs the slots in the order of
// their declaration.
QTEST_MAIN(TestDecisionStudioWidget)
#include "tst_decision_studio_widget.moc"
