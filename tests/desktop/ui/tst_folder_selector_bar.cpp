/*
 * Drives the folder selector bar together with a real controller and checks both directions:
 * clicks, drops and dialog choices on the bar must reach the controller, and changes made on the
 * controller must show in the bar's widgets. Several tests start real analysis runs on a small
 * temporary tree, and wait for a phase or cancel the run before the controller goes out of scope.
 * The helpers find buttons, answer the modal folder dialog from a timer and send drags through the
 * window, because none of these can be reached by a plain call on the bar.
 */
#include "desktop/AnalyzerController.h"
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/FolderDropCard.h"
#include "desktop/ui/FolderSelectorBar.h"
#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace qv;
using namespace qv::ui;

namespace {

// Upper limit for a run to reach a phase, and for the thread pool to drain at the end. The waits
// return as soon as their condition holds, so a passing test does not take this long.
constexpr int kRunTimeoutMs = 20000;

// "Fotos-Übersicht" in Latin-1: a folder name that is not valid UTF-8.
const QByteArray kLatin1Name("Fotos-\xDC"
                             "bersicht",
                             15);

// Compares the whole text and gives null when no button has it. It suits the two mode segments,
// whose texts stay the same; the run button changes its text during a run and is found by
// runButton instead.
QPushButton *buttonWithText(const QWidget &bar, const QString &text)
{
    for (QPushButton *button : bar.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Identifies the button by its exact tool tip, so a change of that wording makes this return null.
QPushButton *swapButton(const QWidget &bar)
{
    for (QPushButton *button : bar.findChildren<QPushButton *>()) {
        if (button->toolTip() == QStringLiteral("Swap Source A and Source B"))
            return button;
    }
    return nullptr;
}

QPushButton *runButton(const QWidget &bar)
{
    for (QPushButton *button : bar.findChildren<QPushButton *>()) {
        // A button without this dynamic property returns an invalid variant, which converts to
        // false, so it is passed over.
        if (button->property("higPrimary").toBool())
            return button;
    }
    return nullptr;
}

// Gives the label's full text, so that a path shortened on screen still compares equal to the one
// that was set.
QString shownPath(const FolderDropCard *card)
{
    return card->findChild<ElidedLabel *>(QStringLiteral("pathLabel"))->fullText();
}

// Runs `act` (which opens a modal dialog) and hands the folder dialog that
// appears to `answer` once it is up. False when no dialog appeared.
bool withFolderDialog(const std::function<void()> &act, const std::function<void(QFileDialog *)> &answer)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    // act() does not return while the dialog is open, because the dialog runs its own event loop.
    // The timer fires inside that loop, which is the one place from which the dialog can be
    // answered.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The active modal widget may be missing, of another kind or not yet visible. The next
        // tick, 10 ms later, looks again.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping comes before answering: if answer() lets events run, another tick would answer
        // the same dialog a second time.
        poll.stop();
        seen = true;
        answer(dialog);
    });
    poll.start();
    // The answer has to close the dialog, or this call does not come back.
    act();
    // A dialog that never opened leaves the timer running; let it look once
    // more so that a late dialog cannot outlive the test.
    QApplication::processEvents();
    poll.stop();
    return seen;
}

// Builds a drag of one folder from raw path bytes, percent-encoded as in a file manager's list.
// The caller must hold on to the result until the events that point to it have been handled.
std::unique_ptr<QMimeData> folderDrag(const QByteArray &pathBytes)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("text/uri-list"), "file://" + pathBytes.toPercentEncoding("/") + "\r\n");
    return mime;
}

// Delivers a drag and a drop to the bar's window at the centre of `card`, the
// way a drag from another program arrives: the window picks the widget that
// accepts drops under the point. True when the drop was accepted.
bool dropOnto(FolderSelectorBar &bar, FolderDropCard *card, const QMimeData *mime)
{
    // A native window handle exists only once the window has been created, so the bar must be
    // shown before this is called.
    QWindow *window = bar.window()->windowHandle();
    // The events go to the window, so the card's centre is converted to window coordinates.
    const QPoint at = card->mapTo(bar.window(), card->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(window, &enter);
    // A refused drag ends here without a drop event, so callers get false whether the enter or the
    // drop was turned down.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

bool waitForPhase(const AnalyzerController &controller, AnalysisPhase phase)
{
    // qWaitFor keeps the event loop running while it polls, so results posted from other threads
    // can arrive. It gives false when the phase is not reached in time. The controller reports its
    // phase as an int, hence the cast.
    return QTest::qWaitFor([&] { return controller.phase() == int(phase); }, kRunTimeoutMs);
}

} // namespace

// The tests declare the controller before the bar. Locals are destroyed in reverse order, so the
// bar, which was given the controller's address, goes first.
class TestFolderSelectorBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // A and B hold files of the same names and sizes, which gives a comparison something to
        // work on. C is an empty folder that serves as a choice different from both.
        QVERIFY(qv::test::makeTree(
            m_root.path(), {"A/x/one.bin=2000", "A/x/two.bin=2000", "B/x/one.bin=2000", "B/x/two.bin=2000", "C/"}));
        m_a = m_root.filePath(QStringLiteral("A"));
        m_b = m_root.filePath(QStringLiteral("B"));
        m_latin1 = qv::platform::encodeFileName(m_root.path()) + '/' + kLatin1Name;
        QCOMPARE(::mkdir(m_latin1.constData(), 0755), 0);
    }

    void cleanupTestCase()
    {
        // Work still in the pool could be reading the tree, so it has to end before the folders
        // are removed.
        QThreadPool::globalInstance()->waitForDone(kRunTimeoutMs);
        ::rmdir(m_latin1.constData());
    }

    void controlsFollowPhaseAndMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hasA");
        QTest::addColumn<bool>("hasB");
        QTest::addColumn<QString>("reach"); // idle, busy, ready, failed
        // Run needs folder A, in mode 0 also folder B, and no run in progress. Results or a
        // failure do not block another run.
        QTest::addColumn<bool>("runEnabled");

        QTest::newRow("two volumes, nothing chosen") << 0 << false << false << "idle" << false;
        QTest::newRow("two volumes, only A") << 0 << true << false << "idle" << false;
        QTest::newRow("two volumes, only B") << 0 << false << true << "idle" << false;
        QTest::newRow("two volumes, both") << 0 << true << true << "idle" << true;
        QTest::newRow("single volume, A") << 1 << true << false << "idle" << true;
        // B alone is set here: it does not count in single-volume mode, so Run stays disabled.
        QTest::newRow("single volume, nothing") << 1 << false << true << "idle" << false;
        QTest::newRow("two volumes, running") << 0 << true << true << "busy" << false;
        QTest::newRow("single volume, running") << 1 << true << false << "busy" << false;
        QTest::newRow("two volumes, results") << 0 << true << true << "ready" << true;
        QTest::newRow("single volume, results") << 1 << true << false << "ready" << true;
        // After a failure the chosen folders are kept and the run can be started again.
        QTest::newRow("two volumes, failed") << 0 << true << true << "failed" << true;
    }

    void controlsFollowPhaseAndMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, hasA);
        QFETCH(bool, hasB);
        QFETCH(QString, reach);
        QFETCH(bool, runEnabled);

        AnalyzerController controller;
        // The bar is built before the mode and paths are set, so its widgets have to follow the
        // controller's changes and cannot pass by reading the state once at construction.
        FolderSelectorBar bar(&controller);
        controller.setMode(mode);
        // Nothing creates "missing", so a run on it ends in the Failed phase. The path itself is
        // still taken and shown on the card.
        const QString a = reach == QStringLiteral("failed") ? m_root.filePath(QStringLiteral("missing")) : m_a;
        if (hasA)
            controller.setFolderAPath(a);
        if (hasB)
            controller.setFolderBPath(m_b);
        // The busy rows do not wait after this, so the widgets are examined while the run is on.
        if (reach != QStringLiteral("idle"))
            controller.startAnalysis();
        if (reach == QStringLiteral("ready"))
            QVERIFY(waitForPhase(controller, AnalysisPhase::Ready));
        if (reach == QStringLiteral("failed"))
            QVERIFY(waitForPhase(controller, AnalysisPhase::Failed));

        const bool single = mode == 1;
        const bool busy = reach == QStringLiteral("busy");
        // Confirms that the controller is in the state the row asks for before the widgets are
        // judged by it. Ready and Failed both count as not busy.
        QCOMPARE(controller.isBusy(), busy);

        QPushButton *compare = buttonWithText(bar, QStringLiteral("Compare Two Volumes"));
        QPushButton *singleSegment = buttonWithText(bar, QStringLiteral("Analyze Single Volume"));
        QVERIFY(compare && singleSegment);
        QCOMPARE(compare->isChecked(), !single);
        QCOMPARE(singleSegment->isChecked(), single);
        QCOMPARE(compare->isEnabled(), !busy);
        QCOMPARE(singleSegment->isEnabled(), !busy);

        auto *check = bar.findChild<QCheckBox *>();
        QCOMPARE(check->text(), QStringLiteral("Also detect internal duplicates within each drive"));
        // The bar is not shown in this test, so isVisible() would be false for every child.
        // isVisibleTo tells whether the widget would appear if the bar did.
        QCOMPARE(check->isVisibleTo(&bar), !single);
        QCOMPARE(check->isEnabled(), !busy);
        // The option starts switched on, and neither the mode nor a run changes it.
        QVERIFY(check->isChecked());

        // With a single volume the first card stands for the only folder and takes a neutral
        // title. Card B keeps its title even while hidden.
        QCOMPARE(bar.cardA()->titleLabel()->text(),
                 single ? QStringLiteral("VOLUME / FOLDER") : QStringLiteral("SOURCE A"));
        QCOMPARE(bar.cardB()->titleLabel()->text(), QStringLiteral("SOURCE B"));
        QCOMPARE(shownPath(bar.cardA()), hasA ? a : QStringLiteral("No folder selected"));
        QCOMPARE(shownPath(bar.cardB()), hasB ? m_b : QStringLiteral("No folder selected"));
        QCOMPARE(bar.cardB()->isVisibleTo(&bar), !single);
        for (FolderDropCard *card : {bar.cardA(), bar.cardB()}) {
            // The cards are locked during a run in both ways, button and drops, so the folders
            // cannot change under it.
            QCOMPARE(card->chooseButton()->isEnabled(), !busy);
            QCOMPARE(card->acceptDrops(), !busy);
        }

        QPushButton *swap = swapButton(bar);
        QVERIFY(swap);
        QCOMPARE(swap->isVisibleTo(&bar), !single);
        QCOMPARE(swap->isEnabled(), !busy);
        QCOMPARE(swap->accessibleName(), QStringLiteral("Swap Source A and Source B"));

        QPushButton *run = runButton(bar);
        QCOMPARE(run->isEnabled(), runEnabled);
        QCOMPARE(run->text(), busy ? QStringLiteral("Analyzing…") : QStringLiteral("Run Analyzer"));
        // Stops the run that the busy rows leave going; the other rows have none left at this
        // point.
        controller.cancelAnalysis();
    }

    void segmentsAndCheckBoxWriteTheController()
    {
        AnalyzerController controller;
        FolderSelectorBar bar(&controller);
        // Set while card B is in use, to see below that switching to a single volume does not
        // clear it.
        controller.setFolderBPath(m_b);

        QTest::mouseClick(buttonWithText(bar, QStringLiteral("Analyze Single Volume")), Qt::LeftButton);
        QCOMPARE(controller.mode(), 1);
        // The hidden card B keeps its path, in the controller and on the card.
        QCOMPARE(controller.folderBPath(), m_b);
        QCOMPARE(shownPath(bar.cardB()), m_b);
        QTest::mouseClick(buttonWithText(bar, QStringLiteral("Compare Two Volumes")), Qt::LeftButton);
        QCOMPARE(controller.mode(), 0);
        // Assistive tools toggle a segment without clicking it.
        buttonWithText(bar, QStringLiteral("Analyze Single Volume"))->toggle();
        QCOMPARE(controller.mode(), 1);
        // This segment is unchecked by now, so toggle() checks it. That emits toggled but not
        // clicked, so a bar that listened to clicks alone would remain in mode 1.
        buttonWithText(bar, QStringLiteral("Compare Two Volumes"))->toggle();
        QCOMPARE(controller.mode(), 0);

        auto *check = bar.findChild<QCheckBox *>();
        // Created after the mode changes, so it counts only the two changes of the option below.
        QSignalSpy inputs(&controller, &AnalyzerController::inputsChanged);
        check->click();
        QCOMPARE(controller.includeIntraVolumeDuplicates(), false);
        // Changes the option from the other side: the check box has to follow the controller.
        controller.setIncludeIntraVolumeDuplicates(true);
        QVERIFY(check->isChecked());
        // One signal for the click and one for the setter. The check box catching up with the
        // controller must not cause a third.
        QCOMPARE(inputs.count(), 2);
    }

    void swapExchangesBothCards()
    {
        AnalyzerController controller;
        FolderSelectorBar bar(&controller);
        controller.setFolderAPath(m_a);
        controller.setFolderBPath(m_b);
        // Starts counting after both folders are set, so that only the swap is counted.
        QSignalSpy inputs(&controller, &AnalyzerController::inputsChanged);

        QTest::mouseClick(swapButton(bar), Qt::LeftButton);
        // Both paths change under a single signal. Setting them one after the other would report
        // twice, the first time with folder B on both sides.
        QCOMPARE(inputs.count(), 1);
        QCOMPARE(controller.folderAPath(), m_b);
        QCOMPARE(controller.folderBPath(), m_a);
        QCOMPARE(shownPath(bar.cardA()), m_b);
        QCOMPARE(shownPath(bar.cardB()), m_a);
    }

    void runButtonDuringARun()
    {
        AnalyzerController controller;
        FolderSelectorBar bar(&controller);
        controller.setFolderAPath(m_a);
        controller.setFolderBPath(m_b);
        QPushButton *run = runButton(bar);

        QTest::mouseClick(run, Qt::LeftButton);
        // Checked without letting events run in between: the click itself must put the controller
        // and the button into the busy state, so a second click cannot start another run.
        QVERIFY(controller.isBusy());
        QVERIFY(!run->isEnabled());
        QCOMPARE(run->text(), QStringLiteral("Analyzing…"));

        QVERIFY(waitForPhase(controller, AnalysisPhase::Ready));
        QVERIFY(controller.hasResults());
        // The button recovers by itself when the run ends; nothing else touches the bar.
        QVERIFY(run->isEnabled());
        QCOMPARE(run->text(), QStringLiteral("Run Analyzer"));
    }

    void dropsReachTheController()
    {
        AnalyzerController controller;
        FolderSelectorBar bar(&controller);
        bar.resize(1000, bar.sizeHint().height());
        bar.show();
        // dropOnto needs the native window and cards that the layout has placed, and both exist
        // only after the bar is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));

        const auto intoA = folderDrag(qv::platform::encodeFileName(m_a));
        QVERIFY(dropOnto(bar, bar.cardA(), intoA.get()));
        QCOMPARE(controller.folderAPath(), m_a);

        // The Latin-1 folder goes through the whole chain of drag, card, controller and label, and
        // must come out with the same bytes.
        const auto latin1 = folderDrag(m_latin1);
        QVERIFY(dropOnto(bar, bar.cardB(), latin1.get()));
        QCOMPARE(qv::platform::encodeFileName(controller.folderBPath()), m_latin1);
        QCOMPARE(qv::platform::encodeFileName(shownPath(bar.cardB())), m_latin1);

        // While a run is on, the cards take no drops.
        controller.startAnalysis();
        // C differs from the folder already set, so a drop that slipped through would show up as a
        // changed path.
        const auto other = folderDrag(qv::platform::encodeFileName(m_root.filePath(QStringLiteral("C"))));
        QVERIFY(!dropOnto(bar, bar.cardA(), other.get()));
        QCOMPARE(controller.folderAPath(), m_a);
        controller.cancelAnalysis();
    }

    void browsingUsesQtsFolderDialog_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("cardB");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("caption");

        QTest::newRow("source A") << 0 << false << true << "Select Source A (Reference Folder or Volume)";
        QTest::newRow("source B") << 0 << true << true << "Select Source B (Comparison Folder or Volume)";
        QTest::newRow("single volume") << 1 << false << true << "Select Volume or Backup Folder";
        // The caption is that of source A, but the dialog is dismissed and the controller must
        // keep its path.
        QTest::newRow("cancelled") << 0 << false << false << "Select Source A (Reference Folder or Volume)";
    }

    void browsingUsesQtsFolderDialog()
    {
        QFETCH(int, mode);
        QFETCH(bool, cardB);
        QFETCH(bool, accept);
        QFETCH(QString, caption);

        AnalyzerController controller;
        FolderSelectorBar bar(&controller);
        bar.show();
        controller.setMode(mode);
        controller.setFolderAPath(m_a);
        // A and B are both set and differ, so the start folder reveals which card the dialog was
        // opened for.
        controller.setFolderBPath(m_b);
        FolderDropCard *card = cardB ? bar.cardB() : bar.cardA();
        const QString chosen = m_root.filePath(QStringLiteral("C"));

        QString title;
        QString startFolder;
        // The click on the Choose button opens the dialog and returns once it is closed. Title and
        // start folder are therefore copied out while it is still up.
        const bool opened = withFolderDialog([&] { QTest::mouseClick(card->chooseButton(), Qt::LeftButton); },
                                             [&](QFileDialog *dialog) {
                                                 title = dialog->windowTitle();
                                                 // Read before setDirectory below, which would
                                                 // replace the folder the dialog opened in.
                                                 startFolder = dialog->directory().absolutePath();
                                                 if (!accept) {
                                                     dialog->reject();
                                                     return;
                                                 }
                                                 dialog->setDirectory(chosen);
                                                 // Qt's own dialog, so its Choose button is there to press.
                                                 auto *box = dialog->findChild<QDialogButtonBox *>();
                                                 // No entry is selected, so Open picks the folder
                                                 // being shown, which is C. The button is found by
                                                 // its standard role, because its label may differ.
                                                 box->button(QDialogButtonBox::Open)->click();
                                             });
        // Comes first because title and startFolder stay empty when no dialog appeared.
        QVERIFY(opened);
        QCOMPARE(title, caption);
        QCOMPARE(startFolder, cardB ? m_b : m_a);
        // A cancelled dialog leaves the path that was set before it opened.
        const QString expected = accept ? chosen : (cardB ? m_b : m_a);
        QCOMPARE(cardB ? controller.folderBPath() : controller.folderAPath(), expected);
    }

    void noDialogWhileRunning()
    {
        AnalyzerController controller;
        FolderSelectorBar bar(&controller);
        bar.show();
        controller.setFolderAPath(m_a);
        controller.setFolderBPath(m_b);
        controller.startAnalysis();
        // The double click goes to the card itself, since the disabled button would swallow a
        // click. Should a dialog open after all, it is rejected, so the test fails instead of
        // hanging.
        const bool opened = withFolderDialog([&] { QTest::mouseDClick(bar.cardA(), Qt::LeftButton); },
                                             [](QFileDialog *dialog) { dialog->reject(); });
        QVERIFY(!opened);
        controller.cancelAnalysis();
    }

private:
    QTemporaryDir m_root;
    QString m_a;
    QString m_b;
    // Full path of the Latin-1 folder as bytes, used both for drags and for removing it at the
    // end.
    QByteArray m_latin1;
};

QTEST_MAIN(TestFolderSelectorBar)
#include "tst_folder_selector_bar.moc"
