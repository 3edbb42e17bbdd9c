/*
 * Builds the main window and links user commands to the controller, which runs analyses and holds
 * results, and to the session file object, which reads and writes scans. Commands go out through
 * menu and toolbar actions; answers come back as signals that end in `syncState`, which picks the
 * page, the enabled actions and the status text. A session file passes through three steps: a
 * dialog gives a path, the file object accepts the task, and one of its four signals ends it.
 * `beginFileTask` and `endFileTask` bracket that time, in which commands that would replace
 * results are disabled. Closing the window depends on the same task state.
 */
#include "desktop/ui/MainWindow.h"

#include "desktop/AnalyzerController.h"
#include "desktop/SessionFiles.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/FailureBox.h"
#include "desktop/ui/FolderSelectorBar.h"
#include "desktop/ui/ResultsDashboard.h"
#include "desktop/ui/ScanningOverlay.h"
#include "desktop/ui/SettingsDialog.h"
#include "desktop/ui/WelcomeWidget.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformGui.h"
#include "results/AnalysisSession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

// Gives the text after the last slash: "/data/photos" gives "photos", while "/data/photos/" and
// "/" give an empty string. `saveSession` puts a fixed word in place of an empty result.
QString lastComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

/// The save dialog of this platform adds no extension of its own: the
/// default suffix follows the chosen filter, and is added before the dialog
/// asks about overwriting.
QString askSavePath(QWidget *parent, const QString &caption, const QString &defaultName, const QStringList &filters,
                    const QStringList &suffixes)
{
    // `filters` and `suffixes` are parallel lists: entry i of one belongs to entry i of the other,
    // so they must be changed together.
    QFileDialog dialog(parent, caption, defaultName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // The signal below comes only when the user changes the filter, so the suffix of the first one
    // has to be set here.
    dialog.setDefaultSuffix(suffixes.value(0));
    // Choosing the second of two filters gives index 1 and so the second suffix. A filter text
    // that is not in the list gives index -1, for which `value` falls back to the first suffix
    // instead of reading out of range.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters, suffixes](const QString &f) {
        dialog.setDefaultSuffix(suffixes.value(int(filters.indexOf(f)), suffixes.value(0)));
    });
    // An empty string means that the dialog was cancelled; both callers stop on it without a
    // message.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

// The order of the steps matters. The controller exists before the menus connect to it, the page
// stack before the error page that is parented to it, and both labels before `restyleLabels`
// touches them. Signals are connected only after all the widgets that `syncState` writes to have
// been made.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_controller(new AnalyzerController(this))
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(960, 680);
    resize(1220, 800);

    buildMenusAndToolbar();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_selectorBar = new FolderSelectorBar(m_controller, central);
    layout->addWidget(m_selectorBar);
    auto *divider = new QFrame(central);
    divider->setProperty("higDivider", true);
    layout->addWidget(divider);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    m_welcomePage = new WelcomeWidget(m_pages);
    m_scanningPage = new ScanningOverlay(m_controller, m_pages);
    m_dashboardPage = new ResultsDashboard(m_controller, m_pages);
    // The stack numbers its pages in the order they are added, and `syncState` selects them by the
    // `Page` values. A page added or moved here needs the same change in that enum, or the wrong
    // page is shown.
    m_pages->addWidget(m_welcomePage);
    m_pages->addWidget(m_scanningPage);
    m_pages->addWidget(m_dashboardPage);
    m_pages->addWidget(buildErrorPage());

    // Kept in a member because `syncState` puts it back into the status line when an analysis has
    // failed.
    m_hardwareLine = platform::hardwareProfile().summaryLine();
    m_statusLabel = new QLabel(m_hardwareLine, this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setFont(hig::smallFont());
    statusBar()->addPermanentWidget(m_statusLabel);
    buildBusyIndicator();
    restyleLabels();

    m_files = new SessionFiles(this);
    connect(m_files, &SessionFiles::opened, this, [this](const AnalysisSession &session, const HierarchyTrees &trees) {
        // Runs `syncState`, which asks the file object for its task. The actions come back only if
        // that task already reads as none when this signal arrives; the same holds for the three
        // handlers below.
        endFileTask();
        // The session replaces inputs, results and layout with seven signals
        // in a row, and a view shown by one of the first would rebuild on
        // the way and again on the later ones. The pages are hidden for it,
        // so that each view shown afterwards rebuilds once, before it paints.
        const bool shown = m_pages->isVisible();
        m_pages->hide();
        m_controller->applySession(session, trees);
        m_pages->setVisible(shown);
    });
    connect(m_files, &SessionFiles::openFailed, this, [this](const QString &error) {
        endFileTask();
        showFailureBox(this, QStringLiteral("Open Failed"),
                       QStringLiteral("Could not open session file:\n%1").arg(error));
    });
    connect(m_files, &SessionFiles::saved, this, [this] {
        endFileTask();
        // This close passes through `closeEvent` a second time and gets through there because no
        // save is running any more.
        if (m_closeWhenSaved)
            close();
    });
    connect(m_files, &SessionFiles::saveFailed, this, [this](const QString &error) {
        // A window that was to close once saved stays: its results are not
        // on disk.
        m_closeWhenSaved = false;
        endFileTask();
        showFailureBox(this, QStringLiteral("Save Failed"), error);
    });

    // `syncState` takes nothing from the signal that called it and reads the full state again, so
    // the order in which these three arrive does not matter. File tasks are not among them, which
    // is why `beginFileTask` and `endFileTask` call it themselves.
    connect(m_controller, &AnalyzerController::phaseChanged, this, &MainWindow::syncState);
    connect(m_controller, &AnalyzerController::inputsChanged, this, &MainWindow::syncState);
    connect(m_controller, &AnalyzerController::resultsChanged, this, &MainWindow::syncState);

    // The clear buttons Qt puts into text fields carry no name of their own.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        // The search covers only widgets that exist by now, so it has to stay after the selector
        // bar and all pages are built. A text field created later gets no name from here.
        for (QToolButton *clear : edit->findChildren<QToolButton *>()) {
            // A button that already has a name keeps it. A field named "Search" gives "Clear
            // Search"; a field without a name gives "Clear", with the trailing space trimmed off.
            if (clear->accessibleName().isEmpty())
                clear->setAccessibleName(QStringLiteral("Clear %1").arg(edit->accessibleName()).trimmed());
        }
    }

    platform::applyDarkTitleBar(this);
    // Actions start out enabled in Qt, so without this first call Save, Export and Cancel would be
    // offered before there is anything to save or cancel.
    syncState();
}

// Creates the actions that `syncState` switches on and off, so it must run before the first call
// of that method. Qt ignores the shortcut of a disabled action, so disabling one blocks its menu
// entry, toolbar button and key together.
void MainWindow::buildMenusAndToolbar()
{
    const auto icon = [](int glyph, const QColor &color) { return hig::symbolIcon(glyph, color, 16); };

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_openAction =
        fileMenu->addAction(icon(hig::glyph::trayWithUpArrow, hig::labelColor()), QStringLiteral("Open Saved Scan…"));
    m_openAction->setShortcut(QKeySequence::Open);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openSavedSession);
    m_saveAction = fileMenu->addAction(icon(hig::glyph::boxWithDownArrow, hig::labelColor()),
                                       QStringLiteral("Save Scan Results…"));
    m_saveAction->setShortcut(QKeySequence::Save);
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveSession);
    fileMenu->addSeparator();
    m_exportAction =
        fileMenu->addAction(icon(hig::glyph::document, hig::labelColor()), QStringLiteral("Export Markdown Report…"));
    m_exportAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    connect(m_exportAction, &QAction::triggered, this, &MainWindow::exportMarkdownReport);
    fileMenu->addSeparator();
    // No shortcut: the standard Preferences key has no binding on this
    // platform, so the menu and the toolbar lead here.
    m_settingsAction = fileMenu->addAction(icon(hig::glyph::twoRings, hig::labelColor()), QStringLiteral("Settings…"));
    m_settingsAction->setMenuRole(QAction::PreferencesRole);
    connect(m_settingsAction, &QAction::triggered, this, &MainWindow::openSettings);

    QMenu *analysisMenu = menuBar()->addMenu(QStringLiteral("&Analysis"));
    m_runAction = analysisMenu->addAction(icon(hig::glyph::play, hig::accent()), QStringLiteral("Run Analyzer"));
    m_runAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // Goes straight to the controller with no check of file tasks on the way. For this action, the
    // enabled state set in `syncState` is what keeps a run from starting while a session file is
    // read or written.
    connect(m_runAction, &QAction::triggered, m_controller, &AnalyzerController::startAnalysis);
    m_cancelAction =
        analysisMenu->addAction(icon(hig::glyph::stop, hig::systemRed()), QStringLiteral("Cancel Analysis"));
    m_cancelAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+.")));
    connect(m_cancelAction, &QAction::triggered, m_controller, &AnalyzerController::cancelAnalysis);
    analysisMenu->addSeparator();
    QAction *findAction = analysisMenu->addAction(QStringLiteral("Find in Results…"));
    findAction->setShortcut(QKeySequence::Find);
    // The dashboard page does not exist yet while the menus are built. The lambda reads the member
    // when the action is triggered; connecting to the pointer directly would take the null it
    // holds now.
    connect(findAction, &QAction::triggered, this, [this] { m_dashboardPage->focusSearch(); });

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    addViewAction(viewMenu, QStringLiteral("Dual Tree"), int(LayoutMode::dualTree), 1);
    addViewAction(viewMenu, QStringLiteral("Decision Studio"), int(LayoutMode::decisionStudio), 2);
    addViewAction(viewMenu, QStringLiteral("Linked Tree"), int(LayoutMode::linkedTree), 3);
    addViewAction(viewMenu, QStringLiteral("Single Tree"), int(LayoutMode::singleTree), 4);
    addViewAction(viewMenu, QStringLiteral("Match List"), int(LayoutMode::matchList), 5);

    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction *aboutAction = helpMenu->addAction(QStringLiteral("About Quorvel"));
    aboutAction->setMenuRole(QAction::AboutRole);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);

    QToolBar *toolbar = addToolBar(QStringLiteral("Main Toolbar"));
    toolbar->setObjectName(QStringLiteral("mainToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(16, 16));
    // These are the same action objects as in the File menu, so one `setEnabled` call changes both
    // places.
    toolbar->addAction(m_openAction);
    toolbar->addAction(m_saveAction);
    toolbar->addAction(m_exportAction);
    auto *spacer = new QWidget(toolbar);
    // The empty widget takes up all spare width and so pushes the Settings button to the far end
    // of the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    toolbar->addAction(m_settingsAction);
    // The buttons that appear when the window is too narrow for every item
    // show only an arrow.
    if (auto *more = toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More Toolbar Items"));
    // Both object names searched for are internal to Qt. If a button is not found under its name,
    // the pointer is null and the naming is skipped.
    if (auto *more = menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(QStringLiteral("More Menus"));
}

// The digit becomes the shortcut, so 3 gives Ctrl+3, and must be unique among the calls: Qt
// triggers neither of two actions that share a key. The mode is captured by value because the
// lambda outlives this call.
QAction *MainWindow::addViewAction(QMenu *menu, const QString &title, int layoutMode, int digit)
{
    QAction *action = menu->addAction(title);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(digit)));
    connect(action, &QAction::triggered, this, [this, layoutMode] { m_controller->setLayoutMode(layoutMode); });
    return action;
}

// Needs `m_pages` as parent and sets `m_errorLabel`, which `syncState` and `restyleLabels` use
// without a null check. The caller adds the returned page to the stack.
QWidget *MainWindow::buildErrorPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("errorPage"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *icon = new QLabel(page);
    icon->setPixmap(hig::symbolIcon(hig::glyph::warning, hig::systemRed(), 44).pixmap(44, 44));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Analysis Failed"), page);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(hig::boldFont(3));
    layout->addWidget(title);
    m_errorLabel = new QLabel(page);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    // Plain text, so that a message containing angle brackets is shown as it is and not read as
    // markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), page);
    dismiss->setFixedWidth(120);
    // The button does not change the page itself. The page goes when a controller signal brings
    // `syncState` to a phase other than failed.
    connect(dismiss, &QPushButton::clicked, m_controller, &AnalyzerController::dismissError);
    row->addWidget(dismiss);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

void MainWindow::buildBusyIndicator()
{
    m_busyIndicator = new QWidget(this);
    m_busyIndicator->setObjectName(QStringLiteral("fileBusy"));
    auto *row = new QHBoxLayout(m_busyIndicator);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *bar = new QProgressBar(m_busyIndicator);
    // No range: the reader and the writer tell nothing of their progress.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(90, 12);
    row->addWidget(bar);
    m_busyLabel = new QLabel(m_busyIndicator);
    m_busyLabel->setTextFormat(Qt::PlainText);
    m_busyLabel->setFont(hig::smallFont());
    row->addWidget(m_busyLabel);
    bar->setAccessibleName(QStringLiteral("Session file in progress"));
    // `addWidget` places the indicator on the left of the status bar, apart from the permanent
    // status label on the right, so both can be seen at once.
    statusBar()->addWidget(m_busyIndicator);
    m_busyIndicator->hide();
}

// Call this only after the file object has accepted a task: `syncState` reads the task from it,
// and only a signal from that task leads to `endFileTask`. Without an accepted task the busy sign
// would stay up.
void MainWindow::beginFileTask(const QString &text)
{
    m_busyLabel->setText(text);
    m_busyIndicator->show();
    syncState();
}

void MainWindow::endFileTask()
{
    m_busyIndicator->hide();
    syncState();
}

// Reading and writing both count. `m_files` must be set, which is why `syncState` tests the
// pointer first.
bool MainWindow::isBusyWithSessionFile() const
{
    return m_files->task() != SessionFiles::Task::none;
}

bool MainWindow::isReadingSessionFile() const
{
    return m_files->task() == SessionFiles::Task::opening;
}

// Runs once at construction and again after each palette change handled in `changeEvent`. A new
// label in the secondary colour belongs here too, or it misses those later changes.
void MainWindow::restyleLabels()
{
    hig::showInSecondaryColor(m_statusLabel);
    hig::showInSecondaryColor(m_errorLabel);
}

// Can be called at any time and any number of times, since it derives everything anew. During an
// analysis Cancel is enabled while Open, Save and Export are not. During a file task Open, Save,
// Export, Run and the selector bar are all disabled.
void MainWindow::syncState()
{
    const bool busy = m_controller->isBusy();
    const bool results = m_controller->hasResults();
    // While a session file is read or written, nothing may start another
    // one or replace the results; the results can still be looked at.
    const bool filing = m_files && isBusyWithSessionFile();
    m_openAction->setEnabled(!busy && !filing);
    m_saveAction->setEnabled(!busy && results && !filing);
    m_exportAction->setEnabled(!busy && results && !filing);
    m_runAction->setEnabled(m_controller->canStartAnalysis() && !filing);
    m_cancelAction->setEnabled(busy);
    m_selectorBar->setEnabled(!filing);

    switch (m_controller->phase()) {
    case int(AnalysisPhase::Idle):
        // Decided by the matches and not by `hasResults`: an idle controller with an empty match
        // list leads to the welcome page, whereas the ready phase below shows the dashboard even
        // with no matches.
        m_pages->setCurrentIndex(m_controller->matches().isEmpty() ? WelcomePage : DashboardPage);
        break;
    case int(AnalysisPhase::ScanningA):
    case int(AnalysisPhase::ScanningB):
    case int(AnalysisPhase::ScanningParallel):
    case int(AnalysisPhase::Comparing):
        m_pages->setCurrentIndex(ScanningPage);
        break;
    case int(AnalysisPhase::Ready):
        m_pages->setCurrentIndex(DashboardPage);
        break;
    case int(AnalysisPhase::Failed):
        m_errorLabel->setText(m_controller->errorMessage());
        m_pages->setCurrentIndex(ErrorPage);
        // The completion line of an earlier run would contradict the page.
        m_statusLabel->setText(m_hardwareLine);
        break;
    // A phase value not listed above leaves the current page as it is.
    default:
        break;
    }

    if (results) {
        // The summary is dereferenced without a check, so this relies on `hasResults` being true
        // only when there is one.
        const ScanSummary &s = *m_controller->summary();
        // With 12.34 seconds, 1500 and 1498 files and a parallel scan the line reads "Completed in
        // 12.3s · Scanned 1500 + 1498 files · Parallel Dual-Drive I/O". Without a parallel scan
        // the last part is empty and the line ends at "files".
        m_statusLabel->setText(
            QStringLiteral("Completed in %1 · Scanned %2 + %3 files%4")
                .arg(QStringLiteral("%1s").arg(s.durationSeconds, 0, 'f', 1), QString::number(s.filesScannedA),
                     QString::number(s.filesScannedB),
                     s.scannedInParallel ? QStringLiteral(" · Parallel Dual-Drive I/O") : QString()));
    }
}

void MainWindow::openSavedSession()
{
    // Checked before the dialog, so that nobody picks a file in vain. `openSessionFile` checks
    // again, because events are still handled while the dialog is open and the state may have
    // changed.
    if (isBusyWithSessionFile())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Saved Scan Results"), QString(),
                                                      QStringLiteral("Quorvel Sessions (*.quorvelscan *.json);;"
                                                                     "All Files (*)"));
    if (path.isEmpty())
        return;
    openSessionFile(path);
}

void MainWindow::openSessionFile(const QString &path)
{
    // The busy test comes first, so during an analysis `open` is not called at all. If `open`
    // returns false, no task has begun and the busy sign must not appear. The current filter
    // settings go along with the path; the `opened` signal later delivers the trees together with
    // the session.
    if (m_controller->isBusy() || !m_files->open(path, m_controller->showUniqueFolders(), m_controller->searchText()))
        return;
    beginFileTask(QStringLiteral("Opening \u201C%1\u201D\u2026").arg(lastComponent(path)));
}

void MainWindow::saveSession()
{
    if (!m_controller->hasResults() || isBusyWithSessionFile())
        return;
    // The time is written with dashes, 14-05 for 14:05, because Windows does not allow a colon in
    // a file name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm"));
    const QString nameA = lastComponent(m_controller->folderAPath());
    const QString nameB = lastComponent(m_controller->folderBPath());
    // Folders "photos" and "/" give "Scan_photos_vs_SourceB_" followed by the time stamp and the
    // extension. All parts go in through one `arg` call, which replaces the markers in a single
    // pass, so a folder that is itself named "%2" stays as it is.
    const QString defaultName =
        m_controller->mode() == int(AnalysisMode::singleVolume)
            ? QStringLiteral("Scan_%1_%2.quorvelscan").arg(nameA.isEmpty() ? QStringLiteral("Volume") : nameA, stamp)
            : QStringLiteral("Scan_%1_vs_%2_%3.quorvelscan")
                  .arg(nameA.isEmpty() ? QStringLiteral("SourceA") : nameA,
                       nameB.isEmpty() ? QStringLiteral("SourceB") : nameB, stamp);
    const QString path =
        askSavePath(this, QStringLiteral("Save Scan Results"), defaultName,
                    {QStringLiteral("Quorvel Session (*.quorvelscan)"), QStringLiteral("JSON (*.json)")},
                    {QStringLiteral("quorvelscan"), QStringLiteral("json")});
    if (path.isEmpty())
        return;
    saveSessionFile(path);
}

void MainWindow::saveSessionFile(const QString &path)
{
    // Tested again although `saveSession` has tested the results: its dialog lets events through,
    // and this public method can also be called without it.
    if (!m_controller->hasResults() || m_controller->isBusy())
        return;
    // The snapshot shares the controller's lists: taking it costs little,
    // and what is staged later is not part of this file.
    if (!m_files->save(m_controller->sessionSnapshot(), path))
        return;
    // Reached only once the save has been accepted, so a `saved` or `saveFailed` signal is there
    // to take the busy sign down.
    beginFileTask(QStringLiteral("Saving \u201C%1\u201D\u2026").arg(lastComponent(path)));
}

// The task decides what happens: a running save holds the window back, a running read is given up
// and the window closes, and with no task it closes at once.
void MainWindow::closeEvent(QCloseEvent *event)
{
    switch (m_files->task()) {
    case SessionFiles::Task::saving:
        // The results are being written: the window goes once they are.
        m_closeWhenSaved = true;
        m_busyLabel->setText(m_busyLabel->text() + QStringLiteral(" The window closes when it is saved."));
        // Ignoring the event keeps the window open. The `saved` handler closes it later, while
        // `saveFailed` clears the flag so that a later successful save does not close the window
        // unexpectedly.
        event->ignore();
        return;
    case SessionFiles::Task::opening:
        // Nothing is lost by dropping a session half read.
        m_files->abandonOpen();
        break;
    case SessionFiles::Task::none:
        break;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::exportMarkdownReport()
{
    // The text is made before the dialog opens, so the file holds the report as it was when the
    // command was chosen. An empty report ends the command without a dialog.
    const QString text = m_controller->markdownReport();
    if (text.isEmpty())
        return;
    // The name carries only the day, so a second export on the same day proposes the same name
    // again.
    const QString defaultName = QStringLiteral("QuorvelScanReport_%1.md")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    const QString path = askSavePath(this, QStringLiteral("Export Backup Analysis Report"), defaultName,
                                     {QStringLiteral("Markdown (*.md)"), QStringLiteral("Text Files (*.txt)")},
                                     {QStringLiteral("md"), QStringLiteral("txt")});
    if (path.isEmpty())
        return;
    // Whole or not at all: a full disk leaves an earlier report untouched.
    QString error;
    // Written directly in this call and not as a file task: there is no busy sign, and the window
    // does not respond until the write has ended.
    if (!platform::replaceFile(path, text.toUtf8(), &error))
        showFailureBox(this, QStringLiteral("Export Failed"), error);
}

void MainWindow::openSettings()
{
    SettingsDialog dialog(m_controller->settings(), this);
    // `setSettings` is called only when the dialog was accepted; cancelling it makes no such call.
    if (dialog.exec() == QDialog::Accepted)
        m_controller->setSettings(dialog.currentSettings());
}

void MainWindow::showAbout()
{
    const platform::HardwareProfile profile = platform::hardwareProfile();
    // The body is HTML, so system texts are escaped: a less-than sign or an ampersand in a CPU or
    // OS name would otherwise be read as markup. The two counts are plain digits and need no
    // escaping.
    const auto esc = [](const QString &text) { return text.toHtmlEscaped(); };
    const QString body =
        QStringLiteral("<h3>Quorvel 2.0</h3>"
                       "<p>A cross-platform duplicate analyzer for backup folders and external drives on macOS, "
                       "Windows and Linux.</p>"
                       "<p><b>Hardware Acceleration Profile:</b><br>"
                       "OS: %1 (%2)<br>"
                       "CPU: %3 logical threads (%4 performance cores)<br>"
                       "Crypto: %5<br>"
                       "Filesystem: %6<br>"
                       "UI Integration: %7</p>")
            .arg(esc(profile.osName), esc(profile.cpuArchitecture), QString::number(profile.logicalThreads),
                 QString::number(profile.performanceCores), esc(profile.cryptoBackend), esc(profile.filesystemBackend),
                 esc(profile.uiIntegration));
    QMessageBox::about(this, QStringLiteral("About Quorvel"), body);
}

void MainWindow::changeEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    // The flag holds back only the restyling. Nested palette events still reach the base class at
    // the end, as every other event does.
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange) && !m_restyling) {
        // Replacing the style sheet re-polishes every widget, which sends
        // further palette events; they must not restyle again.
        m_restyling = true;
        // The cast gives null if the application object is not a `QApplication`; the style sheet
        // is then left alone and the remaining steps still run.
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            hig::applyAppStyleSheet(app);
        platform::applyDarkTitleBar(this);
        restyleLabels();
        m_restyling = false;
    }
    QMainWindow::changeEvent(event);
}

} // namespace qv::ui
