/*
 * Runs analyses of small folder trees and checks what a ScanningOverlay shows in each phase:
 * title, phase pill, path line and counters. A Recorder listens to the same controller signals as
 * the overlay and stores a snapshot of the labels after each one. Tests wait for the run to end
 * and then look through the snapshots by phase, so short-lived texts are not missed. The order of
 * construction matters: controller, then overlay, then Recorder.
 */
#include "desktop/AnalyzerController.h"
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/ScanningOverlay.h"
#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace qv;
using namespace qv::ui;

namespace {

// The upper limit for a single wait. Waits end as soon as their condition holds, so the full time
// is only spent when something fails.
constexpr int kRunTimeoutMs = 30000;

// What the overlay showed after one controller signal, with the phase then.
struct Shown {
    // An AnalysisPhase as an int, the form in which the controller reports it.
    int phase = 0;
    QString title;
    QString pill;
    QString path;
    QString counters;
};

// Reads the labels by object name, without a null check, so the overlay must keep these names. The
// path comes from fullText() because an elided label may display a shortened text that depends on
// its width. The phase is supplied by the caller and only stored.
Shown shownBy(const ScanningOverlay &overlay, int phase)
{
    return {phase, overlay.findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
            overlay.findChild<QLabel *>(QStringLiteral("phasePill"))->text(),
            overlay.findChild<ElidedLabel *>(QStringLiteral("pathLabel"))->fullText(),
            overlay.findChild<QLabel *>(QStringLiteral("countersLabel"))->text()};
}

// Records what the overlay shows after every signal it listens to; connected
// after the overlay, so it sees the overlay's refresh already done.
class Recorder {
public:
    // Qt calls slots in the order they were connected, which is why the overlay has to exist
    // first. The lambda keeps this and a reference to the overlay, so a Recorder must not be
    // copied or moved and both must outlive the run.
    Recorder(AnalyzerController &controller, const ScanningOverlay &overlay)
    {
        auto record = [&controller, &overlay, this] { shown.append(shownBy(overlay, controller.phase())); };
        QObject::connect(&controller, &AnalyzerController::phaseChanged, &controller, record);
        QObject::connect(&controller, &AnalyzerController::progressUpdated, &controller, record);
    }

    // Keeps the order of arrival, so first() and last() of the result are the earliest and latest
    // snapshots of the phase. The list is empty if the phase never occurred.
    QList<Shown> inPhase(AnalysisPhase phase) const
    {
        QList<Shown> result;
        for (const Shown &s : shown) {
            if (s.phase == int(phase))
                result.append(s);
        }
        return result;
    }

    // For texts that must appear at some point in a phase, where their position among the
    // snapshots isn't fixed. The whole path line has to match.
    bool anyPath(AnalysisPhase phase, const QString &path) const
    {
        for (const Shown &s : inPhase(phase)) {
            if (s.path == path)
                return true;
        }
        return false;
    }

    QList<Shown> shown;
};

// qWaitFor() keeps processing events while it waits, so reports queued by the worker thread are
// delivered. It returns false on a timeout.
bool waitForPhase(const AnalyzerController &controller, AnalysisPhase phase)
{
    return QTest::qWaitFor([&] { return controller.phase() == int(phase); }, kRunTimeoutMs);
}

// Builds the expected counters line: counters(4, 3, 6000) gives "4 files · 3 folders · " followed
// by the formatted size of 6000 bytes.
QString counters(int files, int folders, qint64 bytes)
{
    return QStringLiteral("%1 files · %2 folders · %3").arg(files).arg(folders).arg(platform::formatByteSize(bytes));
}

} // namespace

// Each test has its own controller on the stack. What they share are the trees under m_root, which
// they scan but don't change.
class TestScanningOverlay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qv::test::pinLocale();
        QVERIFY(m_root.isValid());
        // Two copies of one folder inside A, so the single-volume run has a
        // duplicate to find; B holds one more copy.
        QVERIFY(qv::test::makeTree(m_root.path(), {"A/one/p.bin=1500", "A/one/q.bin=1500", "A/two/p.bin=1500",
                                                   "A/two/q.bin=1500", "B/one/p.bin=1500", "B/one/q.bin=1500"}));
        m_a = m_root.filePath(QStringLiteral("A"));
        m_b = m_root.filePath(QStringLiteral("B"));
    }

    // A worker may still be reading the tree after its test has ended, so the pool is drained
    // before the destructor of m_root removes the directory.
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(kRunTimeoutMs); }

    void initialTextsStandUntilTheFirstSignal()
    {
        AnalyzerController controller;
        ScanningOverlay overlay(&controller);
        // The 0 only fills the phase field, which this test doesn't look at.
        const Shown shown = shownBy(overlay, 0);
        QCOMPARE(shown.title, QStringLiteral("Analyzing Backups..."));
        QCOMPARE(shown.pill, QStringLiteral("Metadata Crawl"));
        QCOMPARE(shown.path, QStringLiteral("Initializing..."));
        QCOMPARE(shown.counters, QString());
        // A signal outside a run changes nothing.
        controller.cancelAnalysis();
        QCOMPARE(shownBy(overlay, 0).title, QStringLiteral("Analyzing Backups..."));
    }

    void singleVolumeRun()
    {
        AnalyzerController controller;
        ScanningOverlay overlay(&controller);
        Recorder recorder(controller, overlay);
        // Mode 1 is the single-volume run, so only folder A is given a path.
        controller.setMode(1);
        controller.setFolderAPath(m_a);
        controller.startAnalysis();
        QVERIFY(waitForPhase(controller, AnalysisPhase::Ready));

        // A single volume is scanned in the ScanningA phase too, but under a title that doesn't
        // mention a source.
        const QList<Shown> scanning = recorder.inPhase(AnalysisPhase::ScanningA);
        QVERIFY(!scanning.isEmpty());
        for (const Shown &s : scanning) {
            QCOMPARE(s.title, QStringLiteral("Scanning Volume..."));
            QCOMPARE(s.pill, QStringLiteral("Bulk Metadata I/O"));
        }
        // Before the scanner reports, the path line falls back to the status.
        QCOMPARE(scanning.first().path, QStringLiteral("Starting filesystem metadata crawl..."));
        QCOMPARE(scanning.first().counters, counters(0, 0, 0));
        QVERIFY(recorder.anyPath(AnalysisPhase::ScanningA, QStringLiteral("Scanning volume...")));
        // A, one and two: three folders, four files of 1500 bytes.
        const Shown last = scanning.last();
        QCOMPARE(last.path, QStringLiteral("Indexing complete"));
        // The scanned root counts as a folder itself, and 4 × 1500 bytes make 6000.
        QCOMPARE(last.counters, counters(4, 3, 6000));

        const QList<Shown> comparing = recorder.inPhase(AnalysisPhase::Comparing);
        QVERIFY(!comparing.isEmpty());
        QCOMPARE(comparing.first().title, QStringLiteral("Comparing Folder Trees..."));
        QCOMPARE(comparing.first().pill, QStringLiteral("Fingerprinting & Diff"));
        QCOMPARE(comparing.first().path, QStringLiteral("Finding internal duplicates in volume..."));
        // While comparing there are no counts to show, and the counters label carries a sentence
        // instead.
        QCOMPARE(comparing.first().counters, QStringLiteral("Running subsumption pruning & superset analysis..."));

        // Ready keeps what the last running phase showed.
        const Shown ready = shownBy(overlay, controller.phase());
        QCOMPARE(ready.title, comparing.last().title);
        QCOMPARE(ready.path, comparing.last().path);
        QCOMPARE(ready.counters, comparing.last().counters);
        QVERIFY(controller.hasResults());
    }

    // Both trees lie under m_root and so on the same drive. The two scans must then run one after
    // the other, and the parallel phase must not occur at all.
    void twoVolumesOnOneDrive()
    {
        AnalyzerController controller;
        ScanningOverlay overlay(&controller);
        Recorder recorder(controller, overlay);
        controller.setFolderAPath(m_a);
        controller.setFolderBPath(m_b);
        controller.startAnalysis();
        QVERIFY(waitForPhase(controller, AnalysisPhase::Ready));

        QVERIFY(recorder.inPhase(AnalysisPhase::ScanningParallel).isEmpty());
        // This loop would also pass without any snapshot. The check after it, which needs a
        // matching path in the same phase, is what proves there were some.
        for (const Shown &s : recorder.inPhase(AnalysisPhase::ScanningA))
            QCOMPARE(s.title, QStringLiteral("Scanning Source A..."));
        QVERIFY(recorder.anyPath(AnalysisPhase::ScanningA,
                                 QStringLiteral("Scanning Source A (same physical drive — sequential I/O)...")));
        QCOMPARE(recorder.inPhase(AnalysisPhase::ScanningA).last().counters, counters(4, 3, 6000));

        const QList<Shown> scanningB = recorder.inPhase(AnalysisPhase::ScanningB);
        QVERIFY(!scanningB.isEmpty());
        for (const Shown &s : scanningB) {
            QCOMPARE(s.title, QStringLiteral("Scanning Source B..."));
            QCOMPARE(s.pill, QStringLiteral("Bulk Metadata I/O"));
        }
        // B's own progress is shown, never A's: B has two folders and two files.
        QCOMPARE(scanningB.first().path, QStringLiteral("Scanning Source B..."));
        QCOMPARE(scanningB.last().path, QStringLiteral("Indexing complete"));
        QCOMPARE(scanningB.last().counters, counters(2, 2, 3000));

        QVERIFY(recorder.anyPath(AnalysisPhase::Comparing, QStringLiteral("Comparing Source A and Source B...")));
        for (const Shown &s : recorder.inPhase(AnalysisPhase::Comparing))
            QCOMPARE(s.title, QStringLiteral("Comparing Folder Trees..."));
    }

    void twoDrivesInParallel()
    {
        // A second device for B: the shared-memory file system, when it is one.
        QTemporaryDir other(QStringLiteral("/dev/shm/qv-overlay-XXXXXX"));
        // The directory is invalid where /dev/shm doesn't exist, and it may also be on the same
        // volume as m_root. In both cases the test is skipped, because a parallel scan needs two
        // devices.
        if (!other.isValid() || platform::isSameVolume(m_root.path(), other.path()))
            QSKIP("no second volume to scan in parallel");
        QVERIFY(qv::test::makeTree(other.path(), {"B/one/p.bin=1500", "B/one/q.bin=1500"}));

        AnalyzerController controller;
        ScanningOverlay overlay(&controller);
        Recorder recorder(controller, overlay);
        controller.setFolderAPath(m_a);
        controller.setFolderBPath(other.filePath(QStringLiteral("B")));
        controller.startAnalysis();
        QVERIFY(waitForPhase(controller, AnalysisPhase::Ready));

        const QList<Shown> parallel = recorder.inPhase(AnalysisPhase::ScanningParallel);
        QVERIFY(!parallel.isEmpty());
        for (const Shown &s : parallel) {
            QCOMPARE(s.title, QStringLiteral("Scanning Source A & B in Parallel..."));
            QCOMPARE(s.pill, QStringLiteral("Parallel Dual-Drive I/O"));
        }
        // No progress yet: both sides of the path line are empty, without the
        // status text.
        QCOMPARE(parallel.first().path, QStringLiteral("A:   |  B: "));
        const Shown last = parallel.last();
        QCOMPARE(last.path, QStringLiteral("A: Indexing complete  |  B: Indexing complete"));
        // In parallel both sides share one line, which leaves out the folder counts: 4 × 1500
        // bytes for A and 2 × 1500 for B.
        QCOMPARE(last.counters, QStringLiteral("A: 4 files (%1)  ·  B: 2 files (%2)")
                                    .arg(platform::formatByteSize(6000), platform::formatByteSize(3000)));
    }

    void cancelActsDuringTheScanOfALargeTree()
    {
        // Sixteen thousand folders: the scan is still busy, walking or
        // fingerprinting, when its first report arrives.
        QTemporaryDir big;
        QVERIFY(big.isValid());
        QDir dir(big.path());
        for (int i = 0; i < 40; ++i) {
            const QString top = QStringLiteral("t%1").arg(i);
            QVERIFY(dir.mkdir(top));
            for (int j = 0; j < 400; ++j)
                QVERIFY(dir.mkdir(top + QStringLiteral("/f%1").arg(j)));
        }

        AnalyzerController controller;
        ScanningOverlay overlay(&controller);
        // Takes the push button without naming it, so the text check that follows confirms that it
        // is the Cancel button.
        auto *cancel = overlay.findChild<QPushButton *>();
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        controller.setMode(1);
        controller.setFolderAPath(big.path());

        // Cancel is clicked from the first progress report: the GUI thread is
        // free while the worker scans, and the click acts at once.
        Shown atCancel;
        bool busyAtCancel = false;
        // The lambda only stores what it sees and the checks come later. A failing QVERIFY returns
        // from the function it is in, which would be the lambda and not the test.
        bool idleAfterClick = false;
        // Declared before the connect call so that the lambda can refer to its own connection and
        // end it.
        QMetaObject::Connection once;
        once = QObject::connect(&controller, &AnalyzerController::progressUpdated, &controller, [&] {
            // Disconnected first, so a further report can't click again or overwrite the snapshot.
            // The overlay was connected earlier and has already refreshed for this report.
            QObject::disconnect(once);
            atCancel = shownBy(overlay, controller.phase());
            busyAtCancel = controller.isBusy();
            QTest::mouseClick(cancel, Qt::LeftButton);
            // Read right after the click, with no return to the event loop in between, so
            // cancelling has to reach Idle within the click itself.
            idleAfterClick = controller.phase() == int(AnalysisPhase::Idle);
        });
        controller.startAnalysis();
        QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, kRunTimeoutMs));
        QVERIFY(busyAtCancel);
        QVERIFY(idleAfterClick);
        QCOMPARE(atCancel.title, QStringLiteral("Scanning Volume..."));
        QVERIFY(!atCancel.counters.contains(QLatin1Char(',')));

        // The worker stops on its own; nothing of the cancelled run arrives.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(kRunTimeoutMs));
        // Delivers whatever the worker had queued before it stopped. Without this, a late result
        // would stay in the queue and the checks below would pass without having seen it.
        QCoreApplication::processEvents();
        QCOMPARE(controller.phase(), int(AnalysisPhase::Idle));
        QVERIFY(!controller.hasResults());
        // Going back to Idle doesn't reset the labels: they must still read as they did just
        // before the click.
        const Shown after = shownBy(overlay, controller.phase());
        QCOMPARE(after.title, atCancel.title);
        QCOMPARE(after.path, atCancel.path);
        QCOMPARE(after.counters, atCancel.counters);
    }

private:
    // Its destructor deletes the directory with both trees, after cleanupTestCase() has waited for
    // the workers.
    QTemporaryDir m_root;
    QString m_a;
    QString m_b;
};

QTEST_MAIN(TestScanningOverlay)
#include "tst_scanning_overlay.moc"
