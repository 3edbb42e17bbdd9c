/*
 * Drives a whole MainWindow through its actions, shortcuts and dialogs and checks what it shows,
 * saves, opens and exports. Each test function, and each data row of one, gets a fresh window from
 * init(), while the temporary folder with the pair of sources is made once and shared. Dialogs
 * block the call that opens them, so a ModalScript with the answers is always set up before the
 * trigger. Session files are read and written on the thread pool, and tests wait for the window to
 * stop being busy before they look at the outcome.
 */
#include "desktop/AnalyzerController.h"
#include "desktop/DesktopFixture.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/FolderSelectorBar.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/MainWindow.h"
#include "desktop/ui/StatCard.h"
#include "engine/platform/Platform.h"
#include "results/AnalysisSession.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QToolBar>
#include <QTreeView>

using namespace qv;
using namespace qv::ui;
using qv::test::ModalScript;
using qv::test::typeAndAccept;

namespace {

// The situation a row of enablingAndPagesByPhase() brings the window into before it looks at
// actions, page and status line.
enum class Step { Start, FoldersChosen, Running, Ready, CancelledAfterResults, Failed, Dismissed, NoSummary };

// The report and the scripts carry the time they were made.
QString withoutTimestamps(const QString &text)
{
    // Whole lines go, chosen by their first characters, so two texts made at different times
    // compare equal while every other line still has to match.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("# Generated on: ")) || line.startsWith(QLatin1String("- **Date**: "));
    });
    return lines.join(QLatin1Char('\n'));
}

// The path the dialog proposes or holds; an empty string when nothing is selected.
QString askedPath(QFileDialog *dialog)
{
    return dialog->selectedFiles().value(0);
}

/// "title|text" of a failure box, which it then closes. Its text carries
/// error texts and must show literally: a box that would render markup
/// reads differently, so no expected text matches it.
QString readFailureBox(QMessageBox *box)
{
    // Everything is read before the click on Ok, which closes the box.
    const QString text = box->windowTitle() + QLatin1Char('|') + box->text();
    const bool plain = box->textFormat() == Qt::PlainText;
    box->button(QMessageBox::Ok)->click();
    return plain ? text : QStringLiteral("(as markup) ") + text;
}

} // namespace

// QTest::addColumn and QFETCH handle a Step through its meta type.
Q_DECLARE_METATYPE(Step)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowShell();
    void enablingAndPagesByPhase_data();
    void enablingAndPagesByPhase();
    void statusLine_data();
    void statusLine();
    void failureAfterResultsDropsTheCompletionLine();
    void viewShortcuts();
    void findInResults();
    void tabbingIntoATreeKeepsTheSelection_data();
    void tabbingIntoATreeKeepsTheSelection();
    void defaultSessionNames_data();
    void defaultSessionNames();
    void saveAndOpenRoundTrip();
    void openFailed_data();
    void openFailed();
    void exportReport();
    void exportFailedParentIsAFile();
    void exportFailedOnAFullDisk();
    void settingsDialog_data();
    void settingsDialog();
    void aboutBox();
    void paletteChangeRestyles();
    void closingDuringAScanEndsPromptly();
    void openKeepsTheWindowAlive();
    void closingWhileOpeningTouchesNothing();
    void closingWhileSavingWaitsForTheFile();
    void saveFailed();
    void everyControlHasAName();

private:
    // Finds an action by its exact visible text, including the ellipsis character and any "&".
    QAction *action(const QString &text) const;
    // The pages as the tests expect them: 0 before a run and after a cancelled or dismissed one, 1
    // while running, 2 with results, 3 after a failure.
    int page() const { return m_window->findChild<QStackedWidget *>(QStringLiteral("pages"))->currentIndex(); }
    QString status() const { return m_window->findChild<QLabel *>(QStringLiteral("statusLabel"))->text(); }
    // Belongs to the current window. A test that replaces m_window has to ask again, as the
    // earlier pointer is dead.
    AnalyzerController *controller() const { return m_window->controller(); }
    /// Runs `trigger`, lets `handle` answer the save dialog, and waits until it did.
    bool saveThrough(const std::function<void()> &trigger, const QString &name);
    // Answers the open dialog with `path` and waits for the reading to end. Returns the text of
    // the failure box, or an empty string when none was shown.
    QString openThrough(const QString &path);

    // Shared by all tests and kept until the end, so files made by one test are still there for
    // the next; tests use their own names or remove leftovers first.
    QTemporaryDir m_dir;
    MainWindow *m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    qv::test::pinLocale();
    // The scripts reach into QFileDialog as a widget, to read its filters and to type a name. A
    // native dialog has no such widgets.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_dir.isValid());
    QVERIFY(qv::test::makeBackupPair(m_dir.path()));
    // The save dialog is expected to start in the current folder; defaultSessionNames() compares
    // against it.
    QDir::setCurrent(m_dir.path());
}

void TestMainWindow::init()
{
    m_window = new MainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// Some tests delete the window themselves and leave m_window null, which delete accepts.
void TestMainWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

QAction *TestMainWindow::action(const QString &text) const
{
    for (QAction *a : m_window->findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    // Ends the whole test program, not just the running test, so callers can use the returned
    // pointer unchecked.
    qFatal("no action %s", qPrintable(text));
}

// False when the dialog never came, in which case it does not wait, or when the file is still
// being written after 15 seconds. It does not tell whether the writing succeeded; callers look for
// the file.
bool TestMainWindow::saveThrough(const std::function<void()> &trigger, const QString &name)
{
    ModalScript script;
    script.then<QFileDialog>([name](QFileDialog *dialog) { typeAndAccept(dialog, name); });
    trigger();
    // The file is written on the pool once the dialog has closed.
    return script.done() && QTest::qWaitFor([this] { return !m_window->isBusyWithSessionFile(); }, 15000);
}

QString TestMainWindow::openThrough(const QString &path)
{
    // Filled by reference from the script, so it is declared first and outlives it.
    QString boxText;
    ModalScript script;
    script
        .then<QFileDialog>([path](QFileDialog *dialog) {
            // A failed check in here returns from the lambda only, but is still recorded against
            // the running test.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Saved Scan Results"));
            QCOMPARE(dialog->nameFilters(), QStringList({QStringLiteral("Quorvel Sessions (*.quorvelscan *.json)"),
                                                         QStringLiteral("All Files (*)")}));
            typeAndAccept(dialog, path);
        })
        .then<QMessageBox>([&boxText](QMessageBox *box) { boxText = readFailureBox(box); });
    // Returns once the file dialog has closed. The message box step stays unused when the file
    // opens well, which is why done() is not asked here.
    action(QStringLiteral("Open Saved Scan…"))->trigger();
    // The file is read on the pool once the dialog has closed; a failure
    // box comes after that.
    if (!QTest::qWaitFor([this] { return !m_window->isBusyWithSessionFile(); }, 15000))
        return QStringLiteral("(still reading)");
    return boxText;
}

void TestMainWindow::windowShell()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(m_window->minimumSize(), QSize(960, 680));
    QCOMPARE(m_window->size(), QSize(1220, 800));
    QStringList menus;
    for (QAction *menu : m_window->menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, QStringList({QStringLiteral("&File"), QStringLiteral("&Analysis"), QStringLiteral("&View"),
                                 QStringLiteral("&Help")}));
    // Standard keys are built from their role, not from letters, so the comparison follows the
    // bindings of the platform. An empty sequence asserts that the action has no shortcut.
    const QList<std::pair<QString, QKeySequence>> shortcuts = {
        {QStringLiteral("Open Saved Scan…"), QKeySequence(QKeySequence::Open)},
        {QStringLiteral("Save Scan Results…"), QKeySequence(QKeySequence::Save)},
        {QStringLiteral("Export Markdown Report…"), QKeySequence(QStringLiteral("Ctrl+Shift+E"))},
        {QStringLiteral("Settings…"), QKeySequence()},
        {QStringLiteral("Run Analyzer"), QKeySequence(QStringLiteral("Ctrl+R"))},
        {QStringLiteral("Cancel Analysis"), QKeySequence(QStringLiteral("Ctrl+."))},
        {QStringLiteral("Find in Results…"), QKeySequence(QKeySequence::Find)},
        {QStringLiteral("About Quorvel"), QKeySequence()},
    };
    for (const auto &[text, keys] : shortcuts)
        QCOMPARE(action(text)->shortcut(), keys);

    auto *toolbar = m_window->findChild<QToolBar *>(QStringLiteral("mainToolbar"));
    QVERIFY(toolbar && !toolbar->isMovable() && !toolbar->isFloatable());
    QStringList items;
    // A separator is an action without text and is written as "|", so one comparison covers both
    // the order and the grouping of the buttons.
    for (QAction *a : toolbar->actions())
        items << (a->text().isEmpty() ? QStringLiteral("|") : a->text());
    QCOMPARE(items, QStringList({QStringLiteral("Open Saved Scan…"), QStringLiteral("Save Scan Results…"),
                                 QStringLiteral("Export Markdown Report…"), QStringLiteral("|"),
                                 QStringLiteral("Settings…")}));
}

// One row for each situation: which actions are enabled, then the index of the visible page. Save
// and export share a column because they must be enabled together, and Cancel is available only
// while a run is going.
void TestMainWindow::enablingAndPagesByPhase_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("saveExport");
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("expectedPage");
    QTest::newRow("start") << Step::Start << true << false << false << false << 0;
    // Choosing both folders enables the run but does not leave the first page.
    QTest::newRow("folders chosen") << Step::FoldersChosen << true << false << true << false << 0;
    QTest::newRow("running") << Step::Running << false << false << false << true << 1;
    QTest::newRow("ready") << Step::Ready << true << true << true << false << 2;
    QTest::newRow("cancelled after results") << Step::CancelledAfterResults << true << false << true << false << 0;
    QTest::newRow("failed") << Step::Failed << true << false << true << false << 3;
    QTest::newRow("dismissed") << Step::Dismissed << true << false << true << false << 0;
    // Results without a summary still show on the results page, but there is nothing to save or
    // export.
    QTest::newRow("session without summary") << Step::NoSummary << true << false << true << false << 2;
}

void TestMainWindow::enablingAndPagesByPhase()
{
    QFETCH(Step, step);
    QFETCH(bool, open);
    QFETCH(bool, saveExport);
    QFETCH(bool, run);
    QFETCH(bool, cancel);
    QFETCH(int, expectedPage);

    // The status line falls back on this text whenever there is no completion line to show.
    const QString hardware = platform::hardwareProfile().summaryLine();
    AnalyzerController *c = controller();
    const QString missing = m_dir.filePath(QStringLiteral("no such folder"));
    QString completion;
    switch (step) {
    case Step::Start:
        break;
    case Step::FoldersChosen:
        c->setFolderAPath(m_dir.filePath(QStringLiteral("DriveA")));
        c->setFolderBPath(m_dir.filePath(QStringLiteral("DriveB")));
        break;
    case Step::Running:
        c->setFolderAPath(m_dir.filePath(QStringLiteral("DriveA")));
        c->setFolderBPath(m_dir.filePath(QStringLiteral("DriveB")));
        // The scan goes on in the background, so the checks after the switch see the window in the
        // middle of a run.
        QVERIFY(qv::test::clickButton(m_window, QStringLiteral("Run Analyzer")));
        break;
    case Step::Ready:
        QVERIFY(qv::test::analyzePair(c, m_dir.path()));
        break;
    case Step::CancelledAfterResults:
        QVERIFY(qv::test::analyzePair(c, m_dir.path()));
        // Kept because cancelling a second run must leave the line of the first one standing,
        // although the page goes back to 0 and saving is disabled.
        completion = status();
        action(QStringLiteral("Run Analyzer"))->trigger();
        QCOMPARE(page(), 1);
        action(QStringLiteral("Cancel Analysis"))->trigger();
        break;
    case Step::Failed:
    case Step::Dismissed:
        c->setFolderAPath(missing);
        c->setFolderBPath(m_dir.filePath(QStringLiteral("DriveB")));
        c->startAnalysis();
        // The failure is reported from the event loop, so the phase is polled and not read once.
        QTRY_COMPARE(c->phase(), int(AnalysisPhase::Failed));
        QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("errorLabel"))->text(), c->errorMessage());
        QVERIFY(!c->errorMessage().isEmpty());
        if (step == Step::Dismissed)
            QVERIFY(qv::test::clickButton(m_window, QStringLiteral("Dismiss")));
        break;
    case Step::NoSummary: {
        QVERIFY(qv::test::analyzePair(c, m_dir.path()));
        // Taken before the window goes, since the controller and its results go with it.
        AnalysisSession session = c->sessionSnapshot();
        session.summary.reset();
        delete m_window;
        m_window = new MainWindow;
        m_window->show();
        // Asks for the controller anew: `c` still points to the one deleted with the first window.
        controller()->applySession(session);
        break;
    }
    }

    QCOMPARE(action(QStringLiteral("Open Saved Scan…"))->isEnabled(), open);
    QCOMPARE(action(QStringLiteral("Save Scan Results…"))->isEnabled(), saveExport);
    QCOMPARE(action(QStringLiteral("Export Markdown Report…"))->isEnabled(), saveExport);
    QCOMPARE(action(QStringLiteral("Run Analyzer"))->isEnabled(), run);
    QCOMPARE(action(QStringLiteral("Cancel Analysis"))->isEnabled(), cancel);
    QCOMPARE(page(), expectedPage);
    // After a cancel the earlier line stays; otherwise, with no results, the hardware line shows.
    // The line for Ready depends on the measured time and is left to statusLine().
    if (step == Step::CancelledAfterResults)
        QCOMPARE(status(), completion);
    else if (step != Step::Ready)
        QCOMPARE(status(), hardware);
    // Lets the run end before cleanup() deletes the window; closing during a scan has a test of
    // its own.
    if (step == Step::Running)
        QTRY_VERIFY(!controller()->isBusy());
}

void TestMainWindow::statusLine_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<QString>("expected");
    // One decimal is shown: 12.34 becomes 12.3, and 0.05 in the next row is rounded up to 0.1. The
    // second row also adds the part about parallel reading.
    QTest::newRow("sequential") << 12.34 << false << "Completed in 12.3s · Scanned 120 + 130 files";
    QTest::newRow("parallel") << 0.05 << true
                              << "Completed in 0.1s · Scanned 120 + 130 files · Parallel Dual-Drive I/O";
}

void TestMainWindow::statusLine()
{
    QFETCH(double, seconds);
    QFETCH(bool, parallel);
    QFETCH(QString, expected);
    // Before there are results, the line describes the hardware.
    QCOMPARE(status(), platform::hardwareProfile().summaryLine());

    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    // A real run comes first, with the expected text built from its own summary because its
    // duration differs each time.
    const ScanSummary real = *controller()->summary();
    QCOMPARE(status(), QStringLiteral("Completed in %1s · Scanned %2 + %3 files")
                           .arg(QString::number(real.durationSeconds, 'f', 1))
                           .arg(real.filesScannedA)
                           .arg(real.filesScannedB));

    // The exact texts need fixed numbers, so the summary is overwritten in a snapshot and applied
    // as if it came from a file.
    AnalysisSession session = controller()->sessionSnapshot();
    session.summary->durationSeconds = seconds;
    session.summary->filesScannedA = 120;
    session.summary->filesScannedB = 130;
    session.summary->scannedInParallel = parallel;
    controller()->applySession(session);
    QCOMPARE(status(), expected);
}

void TestMainWindow::failureAfterResultsDropsTheCompletionLine()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    // Makes sure there is a completion line to lose. Unlike a cancelled run, a failed one must not
    // leave it standing.
    QVERIFY(status().startsWith(QStringLiteral("Completed in ")));
    controller()->setFolderAPath(m_dir.filePath(QStringLiteral("no such folder")));
    controller()->startAnalysis();
    QTRY_COMPARE(controller()->phase(), int(AnalysisPhase::Failed));
    QCOMPARE(page(), 3);
    QCOMPARE(status(), platform::hardwareProfile().summaryLine());
}

void TestMainWindow::viewShortcuts()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    // Key events reach shortcuts only in the active window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    const LayoutMode modes[] = {LayoutMode::dualTree, LayoutMode::decisionStudio, LayoutMode::linkedTree,
                                LayoutMode::singleTree, LayoutMode::matchList};
    // Ctrl with a digit picks the entry one below it: 3 reads modes[2], the linked tree. The order
    // of the array is therefore the order of the shortcuts.
    for (int digit = 5; digit >= 1; --digit) {
        QTest::keyClick(m_window, Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
        QCOMPARE(controller()->layoutMode(), int(modes[digit - 1]));
    }

    // With a single volume there is no second tree, so Ctrl+1 has to give the single tree instead.
    // The layout is first set to the match list so that the key has something to change.
    controller()->setMode(int(AnalysisMode::singleVolume));
    controller()->setLayoutMode(int(LayoutMode::matchList));
    QTest::keyClick(m_window, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(controller()->layoutMode(), int(LayoutMode::singleTree));
}

void TestMainWindow::findInResults()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    auto *search = m_window->findChild<QLineEdit *>(QStringLiteral("searchField"));
    // The field must not have the focus yet, or the shortcut would prove nothing.
    QVERIFY(search && !search->hasFocus());
    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(search->hasFocus());
    // Typed into whatever has the focus, as a user would, so the text arrives in the search only
    // if the shortcut really led there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("music"));
    QCOMPARE(controller()->searchText(), QStringLiteral("music"));
}

// The second column is the object name by which the test finds the tree in the window.
void TestMainWindow::tabbingIntoATreeKeepsTheSelection_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("tree");
    QTest::newRow("dual tree, tree A") << int(LayoutMode::dualTree) << QStringLiteral("treeA");
    QTest::newRow("dual tree, tree B") << int(LayoutMode::dualTree) << QStringLiteral("treeB");
    QTest::newRow("single tree") << int(LayoutMode::singleTree) << QStringLiteral("tree");
}

// A search rebuilds the trees, which leaves them without a current row;
// the keyboard focus arriving in one later is no choice of a folder.
void TestMainWindow::tabbingIntoATreeKeepsTheSelection()
{
    QFETCH(int, layout);
    QFETCH(QString, tree);
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    controller()->setLayoutMode(layout);
    // A selection made in the controller, not by a click, so that any later change must come from
    // the focus.
    const QUuid chosen = controller()->matches().first().id;
    controller()->setSelectedMatchId(chosen);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    auto *view = m_window->findChild<QTreeView *>(tree);
    QVERIFY(view && view->isVisible());

    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(m_window->findChild<QLineEdit *>(QStringLiteral("searchField"))->hasFocus());
    // One letter and its removal leave the search empty again, so all rows return, but the trees
    // have been rebuilt on the way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // Waits for exactly the state under test: rows present and no current one.
    QTRY_VERIFY(view->model()->rowCount() > 0 && !view->currentIndex().isValid());
    // Tabs through the window as far as the tree. The limit of 40 ends the loop when the tree
    // cannot be reached, and the comparison below then fails.
    for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != view; ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);
    // Lets queued events run, so a selection that follows the focus with a delay would show up in
    // the check.
    QCoreApplication::processEvents();
    QCOMPARE(controller()->selectedMatchId(), chosen);
    QVERIFY(controller()->selectedMatch());

    // The keys then move from the top row, and that is a choice.
    QTest::keyClick(view, Qt::Key_Down);
    QVERIFY(controller()->selectedNode());
    // The selected node and the current row must be the same folder, compared by relative path.
    QCOMPARE(controller()->selectedNode()->relativePathFromRoot,
             view->currentIndex().data(FolderTreeModel::RelativePathRole).toString());
}

// Mode 0 compares two folders and 1 looks at one. A drive root has no folder name to put in the
// file name, so "/" is replaced by SourceA, SourceB or Volume, depending on its place.
void TestMainWindow::defaultSessionNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("folderA");
    QTest::addColumn<QString>("folderB");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("two folders") << 0 << "/media/old/Photos"
                                 << "/media/new/Backup"
                                 << "Scan_Photos_vs_Backup_";
    QTest::newRow("A at a drive root") << 0 << "/"
                                       << "/media/new/Backup"
                                       << "Scan_SourceA_vs_Backup_";
    QTest::newRow("B at a drive root") << 0 << "/media/old/Photos"
                                       << "/"
                                       << "Scan_Photos_vs_SourceB_";
    QTest::newRow("single volume") << 1 << "/media/old/Photos"
                                   << ""
                                   << "Scan_Photos_";
    QTest::newRow("single volume at a root") << 1 << "/"
                                             << ""
                                             << "Scan_Volume_";
}

void TestMainWindow::defaultSessionNames()
{
    QFETCH(int, mode);
    QFETCH(QString, folderA);
    QFETCH(QString, folderB);
    QFETCH(QString, prefix);
    AnalysisSession session;
    session.mode = AnalysisMode(mode);
    session.folderAPath = folderA;
    session.folderBPath = folderB;
    // An empty summary is enough: without one the save action is disabled and no dialog would
    // open.
    session.summary = ScanSummary();
    controller()->applySession(session);

    QString proposed;
    ModalScript script;
    script.then<QFileDialog>([&proposed](QFileDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Scan Results"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("quorvelscan"));
        QCOMPARE(dialog->nameFilters(),
                 QStringList({QStringLiteral("Quorvel Session (*.quorvelscan)"), QStringLiteral("JSON (*.json)")}));
        // Read before the dialog is dismissed. Rejecting it means that no file is written, so only
        // the proposal is tested.
        proposed = askedPath(dialog);
        dialog->reject();
    });
    action(QStringLiteral("Save Scan Results…"))->trigger();
    QVERIFY(script.done());
    QCOMPARE(QFileInfo(proposed).absolutePath(), QDir::currentPath());
    // The prefix is escaped and followed by a year of four digits, then month and day, an
    // underscore, hours and minutes. The pattern is anchored at both ends, so extra text in the
    // name fails it.
    const QRegularExpression shape(
        QStringLiteral("^%1\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.quorvelscan$").arg(QRegularExpression::escape(prefix)));
    QVERIFY2(shape.match(QFileInfo(proposed).fileName()).hasMatch(), qPrintable(proposed));
}

void TestMainWindow::saveAndOpenRoundTrip()
{
    AnalyzerController *c = controller();
    QVERIFY(qv::test::analyzePair(c, m_dir.path()));
    // Two kinds of match get different actions, so that the scripts have something to say and a
    // mixed-up plan would be noticed.
    for (const FolderMatch &m : c->matches()) {
        if (m.category == MatchCategory::exactDuplicate && m.scope == MatchScope::crossVolume)
            c->setPlannedAction(m.id, int(PlannedAction::keepADeleteB));
        if (m.category == MatchCategory::sourceBIsSuperset)
            c->setPlannedAction(m.id, int(PlannedAction::syncBtoA));
    }
    const QHash<QUuid, int> planned = c->plannedActions();
    // Guards against comparing empty plans, which would be equal whatever the file holds.
    QVERIFY(planned.size() >= 2);
    // Format 0 is the bash script and 1 the PowerShell one. Both are taken without their time
    // lines, since the reopened session makes them again later.
    const QString bash = withoutTimestamps(c->actionScript(0));
    const QString powerShell = withoutTimestamps(c->actionScript(1));
    const QString report = withoutTimestamps(c->markdownReport());

    // Typed without an extension: the dialog adds the session suffix.
    const QString typed = m_dir.filePath(QStringLiteral("saved/round trip"));
    // The folder has to exist before the dialog can accept a file name in it.
    QVERIFY(QDir().mkpath(QFileInfo(typed).absolutePath()));
    QVERIFY(saveThrough([this] { action(QStringLiteral("Save Scan Results…"))->trigger(); }, typed));
    const QString saved = typed + QStringLiteral(".quorvelscan");
    QVERIFY(QFileInfo::exists(saved));

    // Kept as a list, so the order of the matches is compared later along with their ids.
    QList<QUuid> ids;
    for (const FolderMatch &m : c->matches())
        ids << m.id;
    // A new window starts without results, so what it shows afterwards can come only from the
    // file. `c` is dead from here until it is fetched again.
    delete m_window;
    m_window = new MainWindow;
    m_window->show();
    // An empty string means that no failure box appeared.
    QCOMPARE(openThrough(saved), QString());

    c = controller();
    QCOMPARE(c->phase(), int(AnalysisPhase::Ready));
    QList<QUuid> reopened;
    for (const FolderMatch &m : c->matches())
        reopened << m.id;
    QCOMPARE(reopened, ids);
    QCOMPARE(c->plannedActions(), planned);
    QCOMPARE(withoutTimestamps(c->actionScript(0)), bash);
    QCOMPARE(withoutTimestamps(c->actionScript(1)), powerShell);
    QCOMPARE(withoutTimestamps(c->markdownReport()), report);
    QCOMPARE(page(), 2);
    QVERIFY(action(QStringLiteral("Save Scan Results…"))->isEnabled());
}

// An empty reason stands for any text that is not empty: the message for malformed JSON comes from
// the parser and is not pinned. The other rows are well-formed JSON that holds no session and must
// be refused with a fixed text.
void TestMainWindow::openFailed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("{\"matches\": [") << "";
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << "Invalid JSON root object.";
    QTest::newRow("empty object") << QByteArray("{}") << "The file holds no Quorvel session.";
    QTest::newRow("other JSON") << QByteArray("{\"name\": \"tool\", \"dependencies\": {\"a\": 1}}")
                                << "The file holds no Quorvel session.";
}

// A file that cannot be opened must leave the present results, the plan and the phase as they
// were.
void TestMainWindow::openFailed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    AnalyzerController *c = controller();
    QVERIFY(qv::test::analyzePair(c, m_dir.path()));
    const QUuid staged = c->matches().first().id;
    c->setPlannedAction(staged, int(PlannedAction::keepADeleteB));
    const QList<FolderMatch> before = c->matches();

    const QString path = m_dir.filePath(QStringLiteral("broken.json"));
    {
        // The block closes the file, and so writes its content out, before the window reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Watches from here on, so the signals of the analysis above are not counted.
    QSignalSpy results(c, &AnalyzerController::resultsChanged);
    const QString box = openThrough(path);
    QVERIFY2(box.startsWith(QStringLiteral("Open Failed|Could not open session file:\n")), qPrintable(box));
    // Everything after the first line break. For "Open Failed|Could not open session
    // file:\nInvalid JSON root object." that is "Invalid JSON root object."
    const QString shown = box.section(QLatin1Char('\n'), 1);
    QVERIFY(!shown.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(shown, reason);
    // Not even a signal: a listener would otherwise rebuild its view for results that did not
    // change.
    QCOMPARE(results.count(), 0);
    QCOMPARE(c->matches().size(), before.size());
    QCOMPARE(c->matches().first().id, before.first().id);
    QCOMPARE(c->plannedAction(staged), int(PlannedAction::keepADeleteB));
    QCOMPARE(c->phase(), int(AnalysisPhase::Ready));
}

void TestMainWindow::exportReport()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    const QString typed = m_dir.filePath(QStringLiteral("report"));
    // A report left from before would make the dialog ask whether to replace it, and could pass
    // for the new one.
    QFile::remove(typed + QStringLiteral(".md"));
    ModalScript script;
    script.then<QFileDialog>([typed](QFileDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Backup Analysis Report"));
        QCOMPARE(dialog->nameFilters(),
                 QStringList({QStringLiteral("Markdown (*.md)"), QStringLiteral("Text Files (*.txt)")}));
        const QString proposed = QFileInfo(askedPath(dialog)).fileName();
        // The proposed name carries only the day, without the time that session names have.
        QVERIFY2(QRegularExpression(QStringLiteral("^QuorvelScanReport_\\d{4}-\\d\\d-\\d\\d\\.md$"))
                     .match(proposed)
                     .hasMatch(),
                 qPrintable(proposed));
        typeAndAccept(dialog, typed);
    });
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // The call returns after the dialog has closed. The file is read right below without waiting,
    // so the export has to be finished by then.
    QTest::keyClick(m_window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(script.done());
    const QByteArray written = qv::test::readFile(typed + QStringLiteral(".md"));
    // Line ends are a bare line feed on every platform.
    QVERIFY(!written.contains('\r'));
    QCOMPARE(withoutTimestamps(QString::fromUtf8(written)), withoutTimestamps(controller()->markdownReport()));
}

void TestMainWindow::exportFailedParentIsAFile()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    const QString parent = m_dir.filePath(QStringLiteral("plain file"));
    // A plain file of ten bytes stands where the path of the report needs a folder.
    QVERIFY(qv::test::writeFile(parent, 10));
    QString box;
    ModalScript script;
    script
        .then<QFileDialog>(
            [parent](QFileDialog *dialog) { typeAndAccept(dialog, parent + QStringLiteral("/report.md")); })
        .then<QMessageBox>([&box](QMessageBox *message) { box = readFailureBox(message); });
    action(QStringLiteral("Export Markdown Report…"))->trigger();
    QVERIFY2(box.startsWith(QStringLiteral("Export Failed|")), qPrintable(box));
    // The box must give a reason after its title.
    QVERIFY(box.size() > QStringLiteral("Export Failed|").size());
    // The file in the way must keep its content.
    QCOMPARE(qv::test::readFile(parent), QByteArray(10, 'x'));
}

void TestMainWindow::exportFailedOnAFullDisk()
{
    const QString mountPoint = m_dir.filePath(QStringLiteral("small disk"));
    QVERIFY(QDir().mkpath(mountPoint));
    // Mounting needs rights that many machines do not give. Any result but 0, also when the
    // command cannot be started, skips the test.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint})
        != 0)
        QSKIP("mounting a small tmpfs is not allowed here");
    // Made only after the mount succeeded. It also runs when a check below returns early, so the
    // temporary folder can be removed at the end.
    const auto unmount = qScopeGuard([mountPoint] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });

    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    const QString target = mountPoint + QStringLiteral("/report.md");
    // An earlier report of 100 bytes, written while there is still room.
    QVERIFY(qv::test::writeFile(target, 100, 'e'));
    // Fill the disk so that the new report no longer fits.
    QFile filler(mountPoint + QStringLiteral("/filler"));
    // Unbuffered, so each write goes to the disk and a lack of space shows in its result at once.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1024, 'f');
    // The disk takes 64 KiB, so at most 64 of these blocks fit. A short write or an error ends the
    // loop.
    while (filler.write(block) == block.size()) { }
    filler.close();

    QString box;
    ModalScript script;
    script
        .then<QFileDialog>([target](QFileDialog *dialog) { typeAndAccept(dialog, target); })
        // The dialog asks before replacing the earlier report.
        .then<QMessageBox>([](QMessageBox *replace) { replace->button(QMessageBox::Yes)->click(); })
        .then<QMessageBox>([&box](QMessageBox *message) { box = readFailureBox(message); });
    action(QStringLiteral("Export Markdown Report…"))->trigger();
    QVERIFY2(box.startsWith(QStringLiteral("Export Failed|")), qPrintable(box));
    // The failed export must leave the earlier report whole, so the target cannot be emptied
    // before the new text is safely written.
    QCOMPARE(qv::test::readFile(target), QByteArray(100, 'e'));
}

void TestMainWindow::settingsDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expectedMinFiles");
    QTest::newRow("done") << "Done" << 7;
    // Cancel must keep the default, which is read from fresh settings and not repeated as a
    // number. The 7 entered by the test has to differ from it, or this row would prove nothing.
    QTest::newRow("cancel") << "Cancel" << AnalyzerSettings().minFilesThreshold;
}

void TestMainWindow::settingsDialog()
{
    QFETCH(QString, button);
    QFETCH(int, expectedMinFiles);
    ModalScript script;
    script.then<QDialog>([button](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Analysis Settings"));
        auto *spin = dialog->findChild<QSpinBox *>();
        QVERIFY(spin);
        // Both rows enter the same value; only the button decides whether it reaches the
        // controller.
        spin->setValue(7);
        QTest::mouseClick(qv::test::buttonWithText(dialog, button), Qt::LeftButton);
    });
    action(QStringLiteral("Settings…"))->trigger();
    QVERIFY(script.done());
    QCOMPARE(controller()->settings().minFilesThreshold, expectedMinFiles);
}

void TestMainWindow::aboutBox()
{
    const platform::HardwareProfile profile = platform::hardwareProfile();
    QString text;
    ModalScript script;
    script.then<QMessageBox>([&text](QMessageBox *box) {
        // The raw markup of the box. Unlike the failure boxes this one is meant to be rendered, so
        // values put into it have to be escaped.
        text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    action(QStringLiteral("About Quorvel"))->trigger();
    QVERIFY(text.startsWith(QStringLiteral("About Quorvel|<h3>Quorvel 2.0</h3>")));
    // Both values are filled in by one call of arg(), so a percent sign and digit in the first
    // could not be taken for the place of the second.
    QVERIFY(text.contains(QStringLiteral("<b>Hardware Acceleration Profile:</b><br>OS: %1 (%2)<br>")
                              .arg(profile.osName.toHtmlEscaped(), profile.cpuArchitecture.toHtmlEscaped())));
    QVERIFY(text.contains(QStringLiteral("CPU: %1 logical threads (%2 performance cores)<br>")
                              .arg(profile.logicalThreads)
                              .arg(profile.performanceCores)));
    QVERIFY(text.contains(QStringLiteral("UI Integration: %1</p>").arg(profile.uiIntegration.toHtmlEscaped())));
    // Shown, the inserted values read as they are (this one holds a "&").
    QTextDocument shown;
    // Cuts off the title, then renders the markup as the box does. A value escaped twice, or not
    // at all, would no longer read as the original here.
    shown.setHtml(text.section(QLatin1Char('|'), 1));
    QVERIFY(shown.toPlainText().contains(QStringLiteral("UI Integration: ") + profile.uiIntegration));
}

void TestMainWindow::paletteChangeRestyles()
{
    const QPalette light = QApplication::palette();
    // The palette belongs to the application, not the window, so it has to be put back for later
    // tests even when a check fails.
    const auto restore = qScopeGuard([light] { QApplication::setPalette(light); });
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 240));
    QApplication::setPalette(dark);
    // The style sheet follows the palette change through the event loop, so it is polled.
    QTRY_VERIFY(qApp->styleSheet().contains(QStringLiteral("rgba(255,255,255,28)")));
    // The summary cards take the dark card colour too.
    const QList<StatCard *> cards = m_window->findChildren<StatCard *>();
    QVERIFY(!cards.isEmpty());
    // The expected colour is asked for while the dark palette is set; kept from before, it would
    // be the light one.
    for (StatCard *card : cards)
        QVERIFY2(card->styleSheet().contains(hig::cardBackground().name()), qPrintable(card->styleSheet()));
    QApplication::setPalette(light);
    // The way back is checked as well, so the styling cannot be something that happens only once.
    QTRY_VERIFY(qApp->styleSheet().contains(QStringLiteral("rgba(0,0,0,24)")));
}

void TestMainWindow::closingDuringAScanEndsPromptly()
{
    // Enough folders that the scan is still walking when the window goes.
    const QString big = m_dir.filePath(QStringLiteral("big"));
    // Each round makes a chain of four folders, such as A/d7/e/f/g, which gives 1600 folders in
    // all.
    for (int i = 0; i < 400; ++i)
        QVERIFY(QDir().mkpath(QStringLiteral("%1/A/d%2/e/f/g").arg(big).arg(i)));
    AnalyzerController *c = controller();
    c->setFolderAPath(big + QStringLiteral("/A"));
    c->setFolderBPath(m_dir.filePath(QStringLiteral("DriveB")));
    c->startAnalysis();
    // Without a scan under way the rest would test only an ordinary close.
    QVERIFY(c->isBusy());
    m_window->close();
    delete m_window;
    m_window = nullptr;
    // The worker has to notice that it is no longer wanted and stop within ten seconds.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    // Delivers whatever the worker still posted; nothing of it may reach the deleted window.
    QCoreApplication::processEvents();
}

void TestMainWindow::openKeepsTheWindowAlive()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    const QString path = m_dir.filePath(QStringLiteral("alive.quorvelscan"));
    // Called directly, without the dialog, which is not what is tested here.
    m_window->saveSessionFile(path);
    QTRY_VERIFY(!m_window->isBusyWithSessionFile());
    QList<QUuid> saved;
    for (const FolderMatch &m : controller()->matches())
        saved << m.id;

    delete m_window;
    m_window = new MainWindow;
    m_window->show();
    // With both folders chosen, Run Analyzer would be enabled, so finding it disabled below is due
    // to the reading.
    controller()->setFolderAPath(m_dir.filePath(QStringLiteral("DriveA")));
    controller()->setFolderBPath(m_dir.filePath(QStringLiteral("DriveB")));
    m_window->openSessionFile(path);
    // Reading: a busy sign, and nothing that would start another file or
    // replace the results.
    QVERIFY(m_window->isReadingSessionFile());
    auto *busy = m_window->findChild<QWidget *>(QStringLiteral("fileBusy"));
    // Checked straight after the call, before the event loop can deliver the end of the reading.
    QVERIFY(busy && busy->isVisible());
    QVERIFY(busy->findChild<QLabel *>()->text().contains(QStringLiteral("alive.quorvelscan")));
    // The texts hold an ellipsis character and are therefore decoded as UTF-8 for the lookup.
    for (const char *text : {"Open Saved Scan…", "Save Scan Results…", "Export Markdown Report…", "Run Analyzer"})
        QVERIFY2(!action(QString::fromUtf8(text))->isEnabled(), text);
    QVERIFY(!m_window->findChild<FolderSelectorBar *>()->isEnabled());
    // A second Open and a Save meanwhile are ignored.
    m_window->openSessionFile(m_dir.filePath(QStringLiteral("no such file")));
    m_window->saveSessionFile(m_dir.filePath(QStringLiteral("meanwhile.quorvelscan")));

    QTRY_VERIFY(!m_window->isBusyWithSessionFile());
    QVERIFY(!busy->isVisible());
    QCOMPARE(controller()->phase(), int(AnalysisPhase::Ready));
    QList<QUuid> opened;
    for (const FolderMatch &m : controller()->matches())
        opened << m.id;
    // The matches come from the first file, in their saved order, so neither call disturbed the
    // reading.
    QCOMPARE(opened, saved);
    QCOMPARE(page(), 2);
    // The ignored save must not run later either, once the window is free again.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("meanwhile.quorvelscan"))));
    QVERIFY(action(QStringLiteral("Open Saved Scan…"))->isEnabled());
    QVERIFY(m_window->findChild<FolderSelectorBar *>()->isEnabled());
}

void TestMainWindow::closingWhileOpeningTouchesNothing()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    const QString path = m_dir.filePath(QStringLiteral("closing.quorvelscan"));
    m_window->saveSessionFile(path);
    QTRY_VERIFY(!m_window->isBusyWithSessionFile());

    delete m_window;
    m_window = new MainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // No event loop runs between this call and the close, so the result of the reading cannot have
    // been delivered yet.
    m_window->openSessionFile(path);
    QVERIFY(m_window->isReadingSessionFile());
    // The window closes at once and goes; the reading ends on its own.
    QVERIFY(m_window->close());
    QVERIFY(!m_window->isVisible());
    delete m_window;
    m_window = nullptr;
    // The reading outlives the window. Waiting for it and then running the events gives a late
    // result the chance to arrive with no window left to take it.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
}

void TestMainWindow::closingWhileSavingWaitsForTheFile()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    const QString path = m_dir.filePath(QStringLiteral("on close.quorvelscan"));
    // Otherwise a file left from before would satisfy the checks at the end.
    QFile::remove(path);
    m_window->saveSessionFile(path);
    QVERIFY(m_window->isBusyWithSessionFile());
    // The close is refused while the file is being written, as leaving now could lose it. The
    // window remembers the request and closes by itself once the writing ends, without a second
    // call.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(QFileInfo::exists(path));
    // Loading it back shows that the file is complete and not merely present.
    QVERIFY(AnalysisSession::loadFromFile(path).has_value());
}

void TestMainWindow::saveFailed()
{
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    // A folder of that name cannot be made: a file is in the way.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QVERIFY(qv::test::makeTree(m_dir.path(), {QStringLiteral("blocker=1")}));
    QString box;
    ModalScript script;
    // The box appears only when the pool reports the failure, after saveSessionFile() has
    // returned, so the script is ready beforehand and then waited for.
    script.then<QMessageBox>([&box](QMessageBox *shown) { box = readFailureBox(shown); });
    m_window->saveSessionFile(blocker + QStringLiteral("/inside.quorvelscan"));
    QTRY_VERIFY(script.done());
    QVERIFY2(box.startsWith(QStringLiteral("Save Failed|")), qPrintable(box));
    QVERIFY(box.size() > QStringLiteral("Save Failed|").size());
    QVERIFY(!m_window->isBusyWithSessionFile());
    // After the failure the results are still there and saving can be tried again elsewhere.
    QVERIFY(action(QStringLiteral("Save Scan Results…"))->isEnabled());
}

void TestMainWindow::everyControlHasAName()
{
    // What a screen reader announces: the accessible name, else the text.
    QVERIFY(qv::test::analyzePair(controller(), m_dir.path()));
    // Collects every nameless control, so that one run reports them all with class, object name
    // and parent class.
    QStringList nameless;
    // The controls come from findChildren() on the window, so each has a parent to name.
    const auto check = [&nameless](QWidget *control, const QString &text) {
        if (control->accessibleName().isEmpty() && text.isEmpty())
            nameless << QStringLiteral("%1 (%2) in %3")
                            .arg(QLatin1String(control->metaObject()->className()), control->objectName(),
                                 QLatin1String(control->parent()->metaObject()->className()));
    };
    for (QAbstractButton *button : m_window->findChildren<QAbstractButton *>()) {
        // A table's corner button stays hidden with the table's row numbers.
        if (!(button->isHidden() && qobject_cast<QAbstractItemView *>(button->parentWidget())))
            check(button, button->text());
    }
    // Views and, below, line edits have no caption of their own, so an empty text is passed and
    // only the accessible name counts.
    for (QAbstractItemView *view : m_window->findChildren<QAbstractItemView *>()) {
        // Headers and a combo box's popup list are announced as part of
        // their table or box.
        if (!qobject_cast<QHeaderView *>(view) && !view->parent()->inherits("QComboBoxPrivateContainer"))
            check(view, QString());
    }
    // The field inside an editable combo box is left out, as the box itself carries the name.
    for (QLineEdit *edit : m_window->findChildren<QLineEdit *>()) {
        if (!qobject_cast<QComboBox *>(edit->parent()))
            check(edit, QString());
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
