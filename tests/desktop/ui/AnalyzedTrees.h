#pragma once

// Real folder trees, analysed by the real controller, for the tests of the
// views that list matches.

#include "desktop/AnalyzerController.h"
#include "engine/ComparisonEngine.h"
#include "results/AnalysisSession.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <optional>

namespace qv::test {

/// Source A and Source B with one pair of every kind below the roots:
/// Photos an exact duplicate (B holds a second copy in Old/Photos, which
/// also gives an internal duplicate in B), Docs with more files in B, Music
/// with more files in A, and Work diverged.
class AnalyzedTrees {
public:
    AnalyzedTrees()
    {
        pinLocale();
        const QStringList photos = {QStringLiteral("p1.jpg=4000"), QStringLiteral("p2.jpg=4000"),
                                    QStringLiteral("p3.jpg=4000")};
        QStringList a, b;
        for (const QString &photo : photos) {
            a << QStringLiteral("Photos/") + photo;
            b << QStringLiteral("Photos/") + photo << QStringLiteral("Old/Photos/") + photo;
        }
        b << QStringLiteral("Old/notes.txt=10");
        a << QStringLiteral("Docs/d1.txt=2000") << QStringLiteral("Docs/d2.txt=2000");
        b << QStringLiteral("Docs/d1.txt=2000") << QStringLiteral("Docs/d2.txt=2000")
          << QStringLiteral("Docs/d3.txt=2000");
        a << QStringLiteral("Music/m1.mp3=3000") << QStringLiteral("Music/m2.mp3=3000")
          << QStringLiteral("Music/m3.mp3=3000");
        b << QStringLiteral("Music/m1.mp3=3000") << QStringLiteral("Music/m2.mp3=3000");
        for (int i = 1; i <= 4; ++i) {
            a << QStringLiteral("Work/w%1.txt=1500").arg(i);
            b << QStringLiteral("Work/w%1.txt=1500").arg(i);
        }
        a << QStringLiteral("Work/w5.txt=1500");
        b << QStringLiteral("Work/w6.txt=1500");
        m_ok = m_dir.isValid() && makeTree(pathA(), a) && makeTree(pathB(), b);
    }

    QString pathA() const { return m_dir.filePath(QStringLiteral("srcA")); }
    QString pathB() const { return m_dir.filePath(QStringLiteral("srcB")); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    bool isValid() const { return m_ok; }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

/// Scans `a` and `b` (or `a` alone) with the real scanner, compares them
/// with the real engine and hands the results to the controller as a loaded
/// session does. False when a scan fails.
inline bool analyze(AnalyzerController &controller, const QString &a, const QString &b = {})
{
    AnalysisSession session;
    session.mode = b.isEmpty() ? AnalysisMode::singleVolume : AnalysisMode::dualVolume;
    session.folderAPath = a;
    session.folderBPath = b;
    session.scannedNodesA = scanFolders(a, session.settings);
    if (!b.isEmpty())
        session.scannedNodesB = scanFolders(b, session.settings);
    if (session.scannedNodesA.isEmpty() || (!b.isEmpty() && session.scannedNodesB.isEmpty()))
        return false;
    const ComparisonEngine engine(session.settings);
    const std::atomic<bool> cancel{false};
    const ComparisonResult result =
        b.isEmpty() ? engine.findInternalDuplicates(session.scannedNodesA, 0.0, MatchScope::internalA, &cancel)
                    : engine.compare(session.scannedNodesA, session.scannedNodesB, true, 0.0, {}, &cancel);
    session.matches = result.matches;
    session.summary = result.summary;
    controller.applySession(session);
    return controller.hasResults();
}

/// The match between the folders at these paths below the fixture's
/// temporary folder ("srcA/Photos", "srcB/Old/Photos").
inline std::optional<FolderMatch> matchBetween(const AnalyzerController &controller, const QString &pathA,
                                               const QString &pathB)
{
    for (const FolderMatch &match : controller.matches()) {
        if (match.folderA.path.endsWith(QLatin1Char('/') + pathA) && match.folderB.path.endsWith(QLatin1Char('/') + pathB))
            return match;
    }
    return std::nullopt;
}

inline QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces);
}

/// The row of `list` carrying this match id, or null.
inline QListWidgetItem *rowFor(QListWidget *list, const QUuid &id)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == idText(id))
            return list->item(i);
    }
    return nullptr;
}

inline void clickRow(QListWidget *list, QListWidgetItem *item)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

inline void clickRow(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

/// Handles the modal dialogs that `trigger` opens, one handler per dialog
/// in the order they appear; each handler must close its dialog. False when
/// not every dialog appeared and was handled in time.
inline bool withModalDialogs(const std::function<void()> &trigger,
                             QList<std::function<void(QWidget *)>> handlers, int timeoutMs = 10000)
{
    QWidget *const outer = QApplication::activeModalWidget();
    QPointer<QWidget> seen;
    const int wanted = int(handlers.size());
    int done = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (handlers.isEmpty() || clock.elapsed() > timeoutMs) {
            poll.stop();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == outer || modal == seen || !modal->isVisible())
            return;
        seen = modal;
        // Run apart from this timer: a handler may open the next dialog,
        // whose own event loop must still see this timer fire.
        QTimer::singleShot(0, modal, [handler = handlers.takeFirst(), modal, &done] {
            handler(modal);
            ++done;
        });
    });
    poll.start();
    trigger();
    return QTest::qWaitFor([&] { return done == wanted; }, timeoutMs);
}

/// Types `path` into a file dialog's name field and presses Return.
inline void typeFileName(QWidget *dialog, const QString &path)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->clear();
    QTest::keyClicks(field, path);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace qv::test
