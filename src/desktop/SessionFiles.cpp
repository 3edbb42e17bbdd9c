#include "desktop/SessionFiles.h"

#include "engine/platform/Platform.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace qv::ui {

namespace {

/// The root members of a session document: those that a session with
/// every optional member set writes, so that the writer alone names them.
const QStringList &sessionMembers()
{
    static const QStringList members = [] {
        AnalysisSession full;
        full.folderAPath = QStringLiteral("a");
        full.folderBPath = QStringLiteral("b");
        full.summary = ScanSummary();
        full.plannedActions.insert(QUuid::createUuid(), PlannedAction::keepADeleteB);
        return full.toJsonObject().keys();
    }();
    return members;
}

/// True when `json` is an object that holds at least one member of a
/// session document. The session reader accepts any object (missing
/// members take their defaults), so `{}` or a JSON file picked by mistake
/// would otherwise open as an empty analysis.
bool holdsSessionMembers(const QByteArray &json)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QStringList &members = sessionMembers();
    return std::any_of(members.cbegin(), members.cend(),
                       [&root](const QString &member) { return root.contains(member); });
}

/// A session read from a document without any session member has nothing
/// but defaults; only then is the document looked at again.
bool looksEmpty(const AnalysisSession &session)
{
    return !session.summary && session.matches.isEmpty() && session.scannedNodesA.isEmpty()
           && session.scannedNodesB.isEmpty() && session.plannedActions.isEmpty() && session.folderAPath.isEmpty()
           && session.folderBPath.isEmpty();
}

// Both run on a pool thread and touch nothing but their arguments.
SessionFiles::Opened readSession(const QString &path, bool showUniqueFolders, const QString &searchText)
{
    SessionFiles::Opened opened;
    // The loader refuses a file over the size limit before reading it; the
    // bytes are read again, through the platform, only for an empty session.
    opened.session = AnalysisSession::loadFromFile(path, &opened.error);
    if (opened.session && looksEmpty(*opened.session)) {
        QByteArray bytes;
        if (!platform::readWholeFile(path, &bytes, &opened.error) || !holdsSessionMembers(bytes)) {
            opened.session.reset();
            if (opened.error.isEmpty())
                opened.error = QStringLiteral("The file holds no Quorvel session.");
        }
    }
    // Building the trees takes a while for a large session: here it keeps
    // the window answering.
    if (opened.session) {
        opened.trees = AnalyzerController::treesOfSession(*opened.session);
        // The filter the window will ask for once the session is shown.
        AnalyzerController::filterAhead(opened.trees, showUniqueFolders, searchText);
    }
    return opened;
}

SessionFiles::Saved writeSession(const AnalysisSession &session, const QString &path)
{
    SessionFiles::Saved saved;
    saved.ok = session.saveToFile(path, &saved.error);
    return saved;
}

} // namespace

SessionFiles::SessionFiles(QObject *parent)
    : QObject(parent)
    , m_openWatcher(new QFutureWatcher<Opened>(this))
    , m_saveWatcher(new QFutureWatcher<Saved>(this))
{
    connect(m_openWatcher, &QFutureWatcher<Opened>::finished, this, &SessionFiles::takeOpened);
    connect(m_saveWatcher, &QFutureWatcher<Saved>::finished, this, &SessionFiles::takeSaved);
}

SessionFiles::~SessionFiles() = default;

bool SessionFiles::open(const QString &path, bool showUniqueFolders, const QString &searchText)
{
    if (m_task != Task::none)
        return false;
    m_task = Task::opening;
    m_openAbandoned = false;
    m_openWatcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), readSession, path, showUniqueFolders, searchText));
    return true;
}

bool SessionFiles::save(AnalysisSession session, const QString &path)
{
    if (m_task != Task::none)
        return false;
    m_task = Task::saving;
    m_saveWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), writeSession, std::move(session), path));
    return true;
}

void SessionFiles::abandonOpen()
{
    if (m_task == Task::opening)
        m_openAbandoned = true;
}

void SessionFiles::takeOpened()
{
    // Taken out of the future, so that the session is not held twice.
    Opened opened = m_openWatcher->future().takeResult();
    m_task = Task::none;
    if (m_openAbandoned)
        return;
    if (opened.session)
        emit this->opened(*opened.session, opened.trees);
    else
        emit openFailed(opened.error);
}

void SessionFiles::takeSaved()
{
    const Saved result = m_saveWatcher->result();
    m_task = Task::none;
    if (result.ok)
        emit saved();
    else
        emit saveFailed(result.error);
}

} // namespace qv::ui
