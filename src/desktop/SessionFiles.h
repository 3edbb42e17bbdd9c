#pragma once

#include "desktop/AnalyzerController.h"
#include "results/AnalysisSession.h"

#include <QObject>
#include <QString>

#include <optional>

template<typename T> class QFutureWatcher;

namespace qv::ui {

/// Reads and writes the main window's session files on the thread pool, one
/// file at a time, so that the window answers while a large file is read
/// or written. Results come back on the GUI thread through watchers owned
/// by this object: once it is gone, nothing of a late result is touched.
class SessionFiles : public QObject {
    Q_OBJECT

public:
    enum class Task { none, opening, saving };

    /// What reading a file gave: a session with its trees, or the text of
    /// why not.
    struct Opened {
        std::optional<AnalysisSession> session;
        HierarchyTrees trees;
        QString error;
    };
    struct Saved {
        bool ok = false;
        QString error;
    };

    explicit SessionFiles(QObject *parent = nullptr);
    ~SessionFiles() override;

    Task task() const { return m_task; }
    /// Starts reading `path`; false, doing nothing, while a file is read or
    /// written. The trees come filtered ahead for the folder filter given.
    bool open(const QString &path, bool showUniqueFolders = false, const QString &searchText = {});
    /// Starts writing `session` to `path`, atomically; false while a file
    /// is read or written.
    bool save(AnalysisSession session, const QString &path);
    /// The file being read is no longer wanted: its session is dropped when
    /// the reading ends, and nothing is announced.
    void abandonOpen();

signals:
    /// After the task has ended (task() is none again).
    /// The trees are the session's, built on the pool as well.
    void opened(const qv::AnalysisSession &session, const qv::HierarchyTrees &trees);
    void openFailed(const QString &error);
    void saved();
    void saveFailed(const QString &error);

private:
    void takeOpened();
    void takeSaved();

    Task m_task = Task::none;
    bool m_openAbandoned = false;
    QFutureWatcher<Opened> *m_openWatcher;
    QFutureWatcher<Saved> *m_saveWatcher;
};

} // namespace qv::ui
