#include "desktop/ui/MainWindow.h"

#include "desktop/AnalyzerController.h"
#include "desktop/Theme.h"
#include "desktop/ui/FailureBox.h"
#include "desktop/ui/FolderSelectorBar.h"
#include "desktop/ui/ResultsDashboard.h"
#include "desktop/ui/ScanningOverlay.h"
#include "desktop/ui/SecondaryText.h"
#include "desktop/ui/SettingsDialog.h"
#include "desktop/ui/WelcomeWidget.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformGui.h"
#include "results/AnalysisSession.h"
#include "results/AtomicFile.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

/// True when the JSON document at `path` is an object that holds at least
/// one member of a session document. The session reader accepts any object
/// (missing members take their defaults), so `{}` or a JSON file picked by
/// mistake would otherwise open as an empty analysis.
bool holdsSessionMembers(const QString &path)
{
    static const char *const members[] = {
        "version", "createdAt", "mode", "folderAPath", "folderBPath", "includeIntraVolumeDuplicates",
        "settings", "summary", "matches", "scannedNodesA", "scannedNodesB", "plannedActions",
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const char *member : members) {
        if (root.contains(QLatin1String(member)))
            return true;
    }
    return false;
}

/// A session read from a document without any session member has nothing
/// but defaults; only then is the document looked at again.
bool looksEmpty(const AnalysisSession &session)
{
    return !session.summary && session.matches.isEmpty() && session.scannedNodesA.isEmpty()
        && session.scannedNodesB.isEmpty() && session.plannedActions.isEmpty() && session.folderAPath.isEmpty()
        && session.folderBPath.isEmpty();
}

QString lastComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

/// The save dialog of this platform adds no extension of its own: the
/// default suffix follows the chosen filter, and is added before the dialog
/// asks about overwriting.
QString askSavePath(QWidget *parent, const QString &caption, const QString &defaultName,
                    const QStringList &filters, const QStringList &suffixes)
{
    QFileDialog dialog(parent, caption, defaultName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffixes.value(0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters, suffixes](const QString &f) {
        dialog.setDefaultSuffix(suffixes.value(int(filters.indexOf(f)), suffixes.value(0)));
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_controller(new AnalyzerController(this))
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
    m_pages->addWidget(m_welcomePage);
    m_pages->addWidget(m_scanningPage);
    m_pages->addWidget(m_dashboardPage);
    m_pages->addWidget(buildErrorPage());

    m_hardwareLine = platform::hardwareProfile().summaryLine();
    m_statusLabel = new QLabel(m_hardwareLine, this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setFont(hig::smallFont());
    statusBar()->addPermanentWidget(m_statusLabel);
    restyleLabels();

    connect(m_controller, &AnalyzerController::phaseChanged, this, &MainWindow::syncState);
    connect(m_controller, &AnalyzerController::inputsChanged, this, &MainWindow::syncState);
    connect(m_controller, &AnalyzerController::resultsChanged, this, &MainWindow::syncState);

    // The clear buttons Qt puts into text fields carry no name of their own.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        for (QToolButton *clear : edit->findChildren<QToolButton *>()) {
            if (clear->accessibleName().isEmpty())
                clear->setAccessibleName(QStringLiteral("Clear %1").arg(edit->accessibleName()).trimmed());
        }
    }

    platform::applyDarkTitleBar(this);
    syncState();
}

void MainWindow::buildMenusAndToolbar()
{
    const auto icon = [](int glyph, const QColor &color) { return hig::symbolIcon(glyph, color, 16); };

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_openAction = fileMenu->addAction(icon(10, hig::labelColor()), QStringLiteral("Open Saved Scan…"));
    m_openAction->setShortcut(QKeySequence::Open);
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openSavedSession);
    m_saveAction = fileMenu->addAction(icon(11, hig::labelColor()), QStringLiteral("Save Scan Results…"));
    m_saveAction->setShortcut(QKeySequence::Save);
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveSession);
    fileMenu->addSeparator();
    m_exportAction = fileMenu->addAction(icon(12, hig::labelColor()), QStringLiteral("Export Markdown Report…"));
    m_exportAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    connect(m_exportAction, &QAction::triggered, this, &MainWindow::exportMarkdownReport);
    fileMenu->addSeparator();
    // No shortcut: the standard Preferences key has no binding on this
    // platform, so the menu and the toolbar lead here.
    m_settingsAction = fileMenu->addAction(icon(13, hig::labelColor()), QStringLiteral("Settings…"));
    m_settingsAction->setMenuRole(QAction::PreferencesRole);
    connect(m_settingsAction, &QAction::triggered, this, &MainWindow::openSettings);

    QMenu *analysisMenu = menuBar()->addMenu(QStringLiteral("&Analysis"));
    m_runAction = analysisMenu->addAction(icon(8, hig::accent()), QStringLiteral("Run Analyzer"));
    m_runAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    connect(m_runAction, &QAction::triggered, m_controller, &AnalyzerController::startAnalysis);
    m_cancelAction = analysisMenu->addAction(icon(9, hig::systemRed()), QStringLiteral("Cancel Analysis"));
    m_cancelAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+.")));
    connect(m_cancelAction, &QAction::triggered, m_controller, &AnalyzerController::cancelAnalysis);
    analysisMenu->addSeparator();
    QAction *findAction = analysisMenu->addAction(QStringLiteral("Find in Results…"));
    findAction->setShortcut(QKeySequence::Find);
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
    toolbar->addAction(m_openAction);
    toolbar->addAction(m_saveAction);
    toolbar->addAction(m_exportAction);
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    toolbar->addAction(m_settingsAction);
    // The buttons that appear when the window is too narrow for every item
    // show only an arrow.
    if (auto *more = toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More Toolbar Items"));
    if (auto *more = menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(QStringLiteral("More Menus"));
}

QAction *MainWindow::addViewAction(QMenu *menu, const QString &title, int layoutMode, int digit)
{
    QAction *action = menu->addAction(title);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(digit)));
    connect(action, &QAction::triggered, this, [this, layoutMode] { m_controller->setLayoutMode(layoutMode); });
    return action;
}

QWidget *MainWindow::buildErrorPage()
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("errorPage"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *icon = new QLabel(page);
    icon->setPixmap(hig::symbolIcon(26, hig::systemRed(), 44).pixmap(44, 44));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Analysis Failed"), page);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(hig::boldFont(3));
    layout->addWidget(title);
    m_errorLabel = new QLabel(page);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), page);
    dismiss->setFixedWidth(120);
    connect(dismiss, &QPushButton::clicked, m_controller, &AnalyzerController::dismissError);
    row->addWidget(dismiss);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

void MainWindow::restyleLabels()
{
    showInSecondaryColor(m_statusLabel);
    showInSecondaryColor(m_errorLabel);
}

void MainWindow::syncState()
{
    const bool busy = m_controller->isBusy();
    const bool results = m_controller->hasResults();
    m_openAction->setEnabled(!busy);
    m_saveAction->setEnabled(!busy && results);
    m_exportAction->setEnabled(!busy && results);
    m_runAction->setEnabled(m_controller->canStartAnalysis());
    m_cancelAction->setEnabled(busy);

    switch (m_controller->phase()) {
    case int(AnalysisPhase::Idle):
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
    default:
        break;
    }

    if (results) {
        const ScanSummary &s = *m_controller->summary();
        m_statusLabel->setText(QStringLiteral("Completed in %1 · Scanned %2 + %3 files%4")
                                   .arg(QStringLiteral("%1s").arg(s.durationSeconds, 0, 'f', 1),
                                        QString::number(s.filesScannedA), QString::number(s.filesScannedB),
                                        s.scannedInParallel ? QStringLiteral(" · Parallel Dual-Drive I/O")
                                                            : QString()));
    }
}

void MainWindow::openSavedSession()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Saved Scan Results"), QString(),
                                                      QStringLiteral("Quorvel Sessions (*.quorvelscan *.json);;"
                                                                     "All Files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    std::optional<AnalysisSession> session = AnalysisSession::loadFromFile(path, &error);
    if (session && looksEmpty(*session) && !holdsSessionMembers(path)) {
        session.reset();
        error = QStringLiteral("The file holds no Quorvel session.");
    }
    if (!session) {
        showFailureBox(this, QStringLiteral("Open Failed"),
                       QStringLiteral("Could not open session file:\n%1").arg(error));
        return;
    }
    m_controller->applySession(*session);
}

void MainWindow::saveSession()
{
    if (!m_controller->hasResults())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm"));
    const QString nameA = lastComponent(m_controller->folderAPath());
    const QString nameB = lastComponent(m_controller->folderBPath());
    const QString defaultName =
        m_controller->mode() == int(AnalysisMode::singleVolume)
            ? QStringLiteral("Scan_%1_%2.quorvelscan").arg(nameA.isEmpty() ? QStringLiteral("Volume") : nameA, stamp)
            : QStringLiteral("Scan_%1_vs_%2_%3.quorvelscan")
                  .arg(nameA.isEmpty() ? QStringLiteral("SourceA") : nameA,
                       nameB.isEmpty() ? QStringLiteral("SourceB") : nameB, stamp);
    const QString path = askSavePath(this, QStringLiteral("Save Scan Results"), defaultName,
                                     {QStringLiteral("Quorvel Session (*.quorvelscan)"), QStringLiteral("JSON (*.json)")},
                                     {QStringLiteral("quorvelscan"), QStringLiteral("json")});
    if (path.isEmpty())
        return;
    QString error;
    if (!m_controller->sessionSnapshot().saveToFile(path, &error))
        showFailureBox(this, QStringLiteral("Save Failed"), error);
}

void MainWindow::exportMarkdownReport()
{
    const QString text = m_controller->markdownReport();
    if (text.isEmpty())
        return;
    const QString defaultName = QStringLiteral("QuorvelScanReport_%1.md")
                                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    const QString path = askSavePath(this, QStringLiteral("Export Backup Analysis Report"), defaultName,
                                     {QStringLiteral("Markdown (*.md)"), QStringLiteral("Text Files (*.txt)")},
                                     {QStringLiteral("md"), QStringLiteral("txt")});
    if (path.isEmpty())
        return;
    // Whole or not at all: a full disk leaves an earlier report untouched.
    QString error;
    if (!saveFileAtomically(path, text.toUtf8(), &error))
        showFailureBox(this, QStringLiteral("Export Failed"), error);
}

void MainWindow::openSettings()
{
    SettingsDialog dialog(m_controller->settings(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_controller->setSettings(dialog.currentSettings());
}

void MainWindow::showAbout()
{
    const platform::HardwareProfile profile = platform::hardwareProfile();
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
                 QString::number(profile.performanceCores), esc(profile.cryptoBackend),
                 esc(profile.filesystemBackend), esc(profile.uiIntegration));
    QMessageBox::about(this, QStringLiteral("About Quorvel"), body);
}

void MainWindow::changeEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange) && !m_restyling) {
        // Replacing the style sheet re-polishes every widget, which sends
        // further palette events; they must not restyle again.
        m_restyling = true;
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            hig::applyAppStyleSheet(app);
        platform::applyDarkTitleBar(this);
        restyleLabels();
        m_restyling = false;
    }
    QMainWindow::changeEvent(event);
}

} // namespace qv::ui
