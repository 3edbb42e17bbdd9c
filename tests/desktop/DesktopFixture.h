#pragma once

// Fixtures of the desktop tests: a pair of small backup drives on disk, a
// real analysis run to its end, and a driver for modal dialogs.

#include "desktop/AnalyzerController.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace qv::test {

/// Two drives below `root`: DriveA and DriveB. B holds an exact copy of A's
/// Photos under another name, a newer superset of A's Documents, a diverged
/// copy of A's Music and an older subset of A's Projects; A also holds a
/// second copy of its Photos inside itself.
inline bool makeBackupPair(const QString &root)
{
    return makeTree(root, {
                              QStringLiteral("DriveA/Photos/a.jpg=4000"),
                              QStringLiteral("DriveA/Photos/b.jpg=5000"),
                              QStringLiteral("DriveA/Photos/c.jpg=6000"),
                              QStringLiteral("DriveA/Old/Photos copy/a.jpg=4000"),
                              QStringLiteral("DriveA/Old/Photos copy/b.jpg=5000"),
                              QStringLiteral("DriveA/Old/Photos copy/c.jpg=6000"),
                              QStringLiteral("DriveA/Documents/x.txt=2000"),
                              QStringLiteral("DriveA/Documents/y.txt=2100"),
                              QStringLiteral("DriveA/Documents/z.txt=2200"),
                              QStringLiteral("DriveA/Music/t1.mp3=3000"),
                              QStringLiteral("DriveA/Music/t2.mp3=3100"),
                              QStringLiteral("DriveA/Music/t3.mp3=3200"),
                              QStringLiteral("DriveA/Music/t4.mp3=3300"),
                              QStringLiteral("DriveA/Music/onlyA.mp3=3400"),
                              QStringLiteral("DriveA/Projects/p1.c=1500"),
                              QStringLiteral("DriveA/Projects/p2.c=1600"),
                              QStringLiteral("DriveA/Projects/p3.c=1700"),
                              QStringLiteral("DriveA/Projects/p4.c=1800"),
                              QStringLiteral("DriveB/Photos-from-laptop/a.jpg=4000"),
                              QStringLiteral("DriveB/Photos-from-laptop/b.jpg=5000"),
                              QStringLiteral("DriveB/Photos-from-laptop/c.jpg=6000"),
                              QStringLiteral("DriveB/Documents/x.txt=2000"),
                              QStringLiteral("DriveB/Documents/y.txt=2100"),
                              QStringLiteral("DriveB/Documents/z.txt=2200"),
                              QStringLiteral("DriveB/Documents/w.txt=2300"),
                              QStringLiteral("DriveB/Music/t1.mp3=3000"),
                              QStringLiteral("DriveB/Music/t2.mp3=3100"),
                              QStringLiteral("DriveB/Music/t3.mp3=3200"),
                              QStringLiteral("DriveB/Music/t4.mp3=3333"),
                              QStringLiteral("DriveB/Music/onlyB.mp3=3500"),
                              QStringLiteral("DriveB/Projects/p1.c=1500"),
                              QStringLiteral("DriveB/Projects/p2.c=1600"),
                              QStringLiteral("DriveB/Projects/p3.c=1700"),
                          });
}

/// Runs the real analysis of the controller's inputs to its end.
inline bool runToEnd(AnalyzerController *controller, int timeoutMs = 20000)
{
    controller->startAnalysis();
    return QTest::qWaitFor([controller] { return !controller->isBusy(); }, timeoutMs)
           && controller->phase() == int(AnalysisPhase::Ready);
}

inline bool analyzePair(AnalyzerController *controller, const QString &root)
{
    controller->setMode(int(AnalysisMode::dualVolume));
    controller->setFolderAPath(root + QStringLiteral("/DriveA"));
    controller->setFolderBPath(root + QStringLiteral("/DriveB"));
    return runToEnd(controller);
}

/// Answers the modal dialogs of one test in order: each step runs once, on
/// the first active modal widget of its type that no earlier step handled.
/// A step may open a nested dialog and wait for it (a later step answers it)
/// before it closes its own. `done` tells whether every step ran. Dialogs still open at the deadline are
/// rejected, so a test never hangs in a dialog nobody answers.
class ModalScript : public QObject {
public:
    explicit ModalScript(int timeoutMs = 15000)
        : m_deadline(timeoutMs)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    template<typename T> ModalScript &then(std::function<void(T *)> step)
    {
        m_steps.push_back({[](QWidget *widget) { return qobject_cast<T *>(widget) != nullptr; },
                           [step](QWidget *widget) { step(qobject_cast<T *>(widget)); }});
        return *this;
    }

    /// Every step has run.
    bool done() const { return m_next == m_steps.size(); }

private:
    struct Step {
        std::function<bool(QWidget *)> fits;
        std::function<void(QWidget *)> run;
    };

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (m_deadline.hasExpired()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        for (const QPointer<QWidget> &seen : m_handled) {
            if (seen == modal)
                return;
        }
        if (done() || !m_steps[m_next].fits(modal))
            return;
        m_handled.append(modal);
        // Run from a timer of its own: a step that waits in a nested dialog
        // keeps this one polling (a timer never fires inside its own slot).
        QTimer::singleShot(0, this, [this, step = m_next++, target = QPointer<QWidget>(modal)] {
            if (target)
                m_steps[step].run(target);
        });
    }

    QTimer m_timer;
    QDeadlineTimer m_deadline;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QList<QPointer<QWidget>> m_handled;
};

/// Answers a file dialog as a person would: goes to the folder of `path`
/// and types its last part key by key, then accepts. A path whose folder is
/// not a folder is put into the name field whole.
inline void typeAndAccept(QFileDialog *dialog, const QString &path)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    const QFileInfo info(path);
    if (QFileInfo(info.absolutePath()).isDir()) {
        dialog->setDirectory(info.absolutePath());
        edit->clear();
        QTest::keyClicks(edit, info.fileName());
    } else {
        edit->setText(path);
    }
    static_cast<QDialog *>(dialog)->accept();
}

/// The button of `parent` that shows `text` (its "&&" shows as "&"), or null.
inline QAbstractButton *buttonWithText(QWidget *parent, const QString &text)
{
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>()) {
        QString shown = button->text();
        if (shown.replace(QLatin1String("&&"), QLatin1String("&")) == text)
            return button;
    }
    return nullptr;
}

/// Clicks the button of `parent` that shows `text`; false, with a warning,
/// when there is none.
inline bool clickButton(QWidget *parent, const QString &text)
{
    QAbstractButton *button = buttonWithText(parent, text);
    if (!button) {
        qWarning("no button \"%s\"", qPrintable(text));
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace qv::test
