#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class FolderSelectorBar;
class ResultsDashboard;
class SessionFiles;
class ScanningOverlay;
class WelcomeWidget;

/// The one top-level window. It keeps no state of its own besides its
/// widgets: the page, the enabled actions and the status line are
/// recomputed from the controller by `syncState`.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    /// Page indices of the stack, in order.
    enum Page { WelcomePage = 0, ScanningPage = 1, DashboardPage = 2, ErrorPage = 3 };

    explicit MainWindow(QWidget *parent = nullptr);

    AnalyzerController *controller() const { return m_controller; }

    /// What Open does once its dialog has closed: reads the file on the
    /// pool, with a busy sign in the status bar, then applies the session
    /// or shows "Open Failed". Nothing happens while a file is read or
    /// written, or while an analysis runs.
    void openSessionFile(const QString &path);
    /// What Save does once its dialog has closed: writes the current
    /// results on the pool, then shows "Save Failed" if that failed.
    void saveSessionFile(const QString &path);
    /// A session file is being read or written.
    bool isBusyWithSessionFile() const;
    /// A session file is being read: nothing of it is wanted once the
    /// window has closed, and nothing waits for it.
    bool isReadingSessionFile() const;

protected:
    void changeEvent(QEvent *event) override;
    /// While a session is saved the window stays until it is written; a
    /// session being read is dropped.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void syncState();
    void openSavedSession();
    void saveSession();
    void exportMarkdownReport();
    void openSettings();
    void showAbout();

private:
    void buildMenusAndToolbar();
    QWidget *buildErrorPage();
    void buildBusyIndicator();
    void beginFileTask(const QString &text);
    void endFileTask();
    QAction *addViewAction(QMenu *menu, const QString &title, int layoutMode, int digit);
    void restyleLabels();

    AnalyzerController *m_controller;
    FolderSelectorBar *m_selectorBar = nullptr;
    QStackedWidget *m_pages = nullptr;
    WelcomeWidget *m_welcomePage = nullptr;
    ScanningOverlay *m_scanningPage = nullptr;
    ResultsDashboard *m_dashboardPage = nullptr;
    QLabel *m_errorLabel = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_runAction = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_settingsAction = nullptr;
    QLabel *m_statusLabel = nullptr;
    /// What the status line shows while there are no results to describe.
    QString m_hardwareLine;
    bool m_restyling = false;
    SessionFiles *m_files = nullptr;
    QWidget *m_busyIndicator = nullptr;
    QLabel *m_busyLabel = nullptr;
    bool m_closeWhenSaved = false;
};

} // namespace qv::ui
