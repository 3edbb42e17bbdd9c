#pragma once

// Real folder trees, analysed by the real controller, for the tests of the
// views that list matches.

#include "desktop/AnalyzerController.h"
#include "desktop/ui/MatchViews.h"
#include "results/AnalysisSession.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

/// Runs the real analysis of `a` against `b` (or of `a` alone) and waits
/// for its results.
inline bool analyze(AnalyzerController &controller, const QString &a, const QString &b = {})
{
    controller.setMode(int(b.isEmpty() ? AnalysisMode::singleVolume : AnalysisMode::dualVolume));
    controller.setFolderAPath(a);
    controller.setFolderBPath(b);
    controller.startAnalysis();
    const auto settled = [&controller] {
        return controller.phase() == int(AnalysisPhase::Ready) || controller.phase() == int(AnalysisPhase::Failed);
    };
    return QTest::qWaitFor(settled, 30000) && controller.phase() == int(AnalysisPhase::Ready);
}

/// The match between the folders at these paths below the fixture's
/// temporary folder ("srcA/Photos", "srcB/Old/Photos").
inline std::optional<FolderMatch> matchBetween(const AnalyzerController &controller, const QString &pathA,
                                               const QString &pathB)
{
    for (const FolderMatch &match : controller.matches()) {
        if (match.folderA.path.endsWith(QLatin1Char('/') + pathA)
            && match.folderB.path.endsWith(QLatin1Char('/') + pathB))
            return match;
    }
    return std::nullopt;
}

inline QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces);
}

/// The row of `list` carrying this match id, or an invalid index.
inline QModelIndex rowFor(QAbstractItemView *list, const QUuid &id)
{
    const QAbstractItemModel *model = list->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->index(i, 0).data(Qt::UserRole).toString() == idText(id))
            return model->index(i, 0);
    }
    return {};
}

/// The display text of a row.
inline QString rowText(const QModelIndex &row, int column = 0)
{
    return row.siblingAtColumn(column).data(Qt::DisplayRole).toString();
}

inline void clickRow(QAbstractItemView *view, const QModelIndex &row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
}

/// Handles the modal dialogs that `trigger` opens, one handler per dialog
/// in the order they appear; each handler must close its dialog. False when
/// a dialog did not appear, an unexpected one did, or one stayed open too
/// long; such dialogs are closed, so that `trigger` always returns.
inline bool withModalDialogs(const std::function<void()> &trigger, QList<std::function<void(QWidget *)>> handlers,
                             int timeoutMs = 10000)
{
    QWidget *const outer = QApplication::activeModalWidget();
    // Every dialog handled so far: one that is still closing may be the
    // active modal widget again for a moment.
    QList<QPointer<QWidget>> seen;
    const int wanted = int(handlers.size());
    int done = 0;
    bool failed = false;
    QElapsedTimer clock;
    clock.start();
    const auto closeModal = [](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    };
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == outer || !modal->isVisible())
            return;
        if (seen.contains(modal)) {
            if (clock.elapsed() > timeoutMs) {
                failed = true;
                closeModal(modal);
            }
            return;
        }
        seen << modal;
        if (handlers.isEmpty()) {
            failed = true;
            QTimer::singleShot(0, modal, [modal, closeModal] { closeModal(modal); });
            return;
        }
        // Run apart from this timer: a handler may open the next dialog,
        // whose own event loop must still see this timer fire.
        QTimer::singleShot(0, modal, [handler = handlers.takeFirst(), modal, &done] {
            handler(modal);
            ++done;
        });
    });
    poll.start();
    trigger();
    return QTest::qWaitFor([&] { return done == wanted; }, timeoutMs) && !failed;
}

/// Enters `path` as the file name of a file dialog and presses its accept
/// button (set as text: typing would open the name completer, which takes
/// the Return key for itself).
inline void acceptFileName(QWidget *dialog, const QString &path)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(field && buttons);
    field->setText(path);
    for (QAbstractButton *button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            QVERIFY(button->isEnabled());
            button->click();
            return;
        }
    }
    QFAIL("the file dialog has no accept button");
}

} // namespace qv::test
