/*
 * Runs whole analyses through AnalyzerController on real folder trees and checks the reported
 * phases, the order of signals and the results left behind. The trees are built once in
 * initTestCase() and shared by the test cases, which point a controller of their own at them. A
 * start returns at once; workers in the global thread pool then scan and compare, and what they
 * hand back arrives through the event loop. The tests therefore either spin that loop until a
 * phase is reached, or hold it back to fix the moment at which they cancel, replace or destroy a
 * run. drainWorkers() afterwards flushes late hand-backs, so that a check for "nothing arrived"
 * means something.
 */
#include "SignalRecorder.h"

#include "desktop/AnalyzerController.h"
#include "desktop/ui/MainWindow.h"
#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

// Upper bound for one wait, not a delay: the waiting macros go on as soon as their condition
// holds, so a large value costs time only when a test fails.
constexpr int kTimeoutMs = 30000;
constexpr int kIdle = int(AnalysisPhase::Idle);
constexpr int kReady = int(AnalysisPhase::Ready);
constexpr int kFailed = int(AnalysisPhase::Failed);

// Entries as the recorder logs them: the phase as one digit, a space, then the status text. The
// tests cut the first two characters with mid(2) where they need the bare text, so the prefix must
// stay two characters long.
const QString kStart = QStringLiteral("1 Starting filesystem metadata crawl...");
const QString kSequentialA = QStringLiteral("1 Scanning Source A (same physical drive \u2014 sequential I/O)...");
const QString kSequentialB = QStringLiteral("2 Scanning Source B...");
const QString kParallel =
    QStringLiteral("3 Distinct physical drives detected \u2014 scanning Source A & Source B in parallel...");
const QString kCompareDual = QStringLiteral("4 Comparing Source A and Source B...");
const QString kVolume = QStringLiteral("1 Scanning volume...");
const QString kCompareSingle = QStringLiteral("4 Finding internal duplicates in volume...");

// The byte 0xE9 followed by "t", or standing at the end, is not valid UTF-8, so this name survives
// only where paths keep their raw bytes. The explicit length counts bytes: five letters, a space
// and three more make 9.
const QByteArray kOddName("Fotos \xe9t\xe9", 9);

// A source with photos (also under a name that is not UTF-8), documents and
// work files; `newer` adds files, so that B's folders are supersets of A's.
bool makeSource(const QString &root, const QString &photosFolder, bool newer)
{
    QStringList entries{photosFolder + "/p1.jpg=2000", photosFolder + "/p2.jpg=2100", photosFolder + "/p3.jpg=2200",
                        "Docs/d1.txt=1500", "Docs/d2.txt=1600"};
    // Docs is the folder that grows. The photo folders stay equal on both sides, which is why
    // twoVolumes() expects exactDuplicate for them and sourceBIsSuperset for Docs.
    if (newer)
        entries << "Docs/d3.txt=1700";
    if (!test::makeTree(root, entries))
        return false;
    // The odd folder is a sibling of the photos folder: "Backup/Photos" gives "Backup/Fotos ..."
    // in raw bytes. The replacement runs over the whole path, so root must not contain "Photos"
    // itself. mkdir() makes one level and fails on an existing folder, so makeTree() has to create
    // the parent first and each root can be filled once.
    const QByteArray odd = QFile::encodeName(root + QLatin1Char('/') + photosFolder).replace("Photos", kOddName);
    return ::mkdir(odd.constData(), 0755) == 0 && test::writeFileBytes(odd + "/a.raw", 4000)
           && test::writeFileBytes(odd + "/b.raw", 4100);
}

// Waits, bounded, until every pool task has ended, then delivers what they
// queued, so that late hand-backs of an old run have surely arrived.
bool drainWorkers()
{
    // The wait comes first because a task that is still running could post more after the events
    // were sent. Waiting does not turn the event loop, so the hand-backs stay queued until the
    // next call.
    if (!QThreadPool::globalInstance()->waitForDone(kTimeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

// The phase log with the comparison engine's own stage texts dropped.
QStringList phasesWithoutStages(const QStringList &phases)
{
    // The number of stage texts is up to the engine, so the first entry of phase 4 stands for all
    // of them. For example "1 x", "4 a", "4 b", "5 y" becomes "1 x", "4 a", "5 y". The flag is
    // never reset, so a log should cover a single comparison.
    QStringList out;
    bool comparing = false;
    for (const QString &entry : phases) {
        if (entry.startsWith(QLatin1String("4 "))) {
            if (comparing)
                continue;
            comparing = true;
        }
        out << entry;
    }
    return out;
}

// The order of the two paths counts: a pair stored the other way round is not found. The result
// points at an element of the list rather than a copy, so it is used before the controller's
// matches change; null means no such pair.
const FolderMatch *findMatch(const AnalyzerController &c, const QString &relativeA, const QString &relativeB)
{
    for (const FolderMatch &m : c.matches()) {
        if (m.folderA.relativePathFromRoot == relativeA && m.folderB.relativePathFromRoot == relativeB)
            return &m;
    }
    return nullptr;
}

// Looks at direct children, not deeper levels, and needs a node that is not null. The returned
// pointer owns nothing and is good as long as the tree is kept alive.
const HierarchyTreeNode *childNamed(const std::shared_ptr<HierarchyTreeNode> &node, const QString &name)
{
    for (const auto &child : node->children) {
        if (child->name == name)
            return child.get();
    }
    return nullptr;
}

} // namespace

// One test object serves all cases, so its members are fixtures to be read, not changed.
// unlistableRoot() alters permissions and for that reason builds its own folder. The slots ending
// in _data supply the rows for the slot of the same name, which runs once for each row.
class TestAnalysisRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void startNeedsInputs();
    void singleVolume_data();
    void singleVolume();
    void twoVolumes_data();
    void twoVolumes();
    void failures_data();
    void failures();
    void unlistableRoot_data();
    void unlistableRoot();
    void cancelDuringComparison();
    void cancelAndRestart_data();
    void cancelAndRestart();
    void sessionAppliedDuringRun();
    void destroyedDuringRun_data();
    void destroyedDuringRun();

private:
    /// A folder on another device than the temporary folder, or empty.
    QString otherDevice();

    QTemporaryDir m_dir;
    // Null when there is no folder on a second device. Cases that need two devices then skip
    // themselves or leave out their rows.
    std::unique_ptr<QTemporaryDir> m_shm;
    // Root of the large tree, used where a run has to be interrupted.
    QString m_big;
};

void TestAnalysisRun::initTestCase()
{
    test::pinLocale();
    QVERIFY(m_dir.isValid());
    QVERIFY(makeSource(m_dir.filePath("A"), "Photos", false));
    QVERIFY(makeSource(m_dir.filePath("B"), "Backup/Photos", true));
    // Photos and Copy/Photos hold the same names and sizes, so one volume contains a duplicate
    // pair. The tree has five files in all, the number that cancelAndRestart() counts on.
    QVERIFY(test::makeTree(m_dir.filePath("Single"), {"Photos/p1=2000", "Photos/p2=2100", "Copy/Photos/p1=2000",
                                                      "Copy/Photos/p2=2100", "Other/o=3000"}));
    // Enough folders that a scan is still running when the test acts on it.
    QStringList many;
    // The first arg() fills both places marked %1 and the second fills %2, so i = 7 gives
    // "old-run-7/f7=1007". The word "old" in these names and in the root lets cancelAndRestart()
    // recognise progress that came from the abandoned run.
    for (int i = 0; i < 1500; ++i)
        many << QStringLiteral("old-run-%1/f%1=%2").arg(i).arg(1000 + i);
    m_big = m_dir.filePath("oldroot");
    QVERIFY(test::makeTree(m_big, many));

    m_shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quorvel-run-XXXXXX"));
    // /dev/shm may be missing, or may be the very device that holds the temporary folder. Both
    // cases are treated as having no second device, since a test of parallel scans would otherwise
    // run sequentially.
    if (m_shm->isValid() && !platform::isSameVolume(m_dir.path(), m_shm->path())) {
        QVERIFY(makeSource(m_shm->filePath("B"), "Backup/Photos", true));
        QVERIFY(test::writeFile(m_shm->filePath("file"), 10));
    } else {
        m_shm.reset();
    }
    // A plain file where a folder is expected: the path exists and has a device, yet cannot be
    // scanned.
    QVERIFY(test::writeFile(m_dir.filePath("file"), 10));
}

void TestAnalysisRun::cleanupTestCase()
{
    // QTemporaryDir cannot remove names that are not valid UTF-8.
    QVERIFY(test::removeDeepTree(m_dir.path()));
    if (m_shm)
        QVERIFY(test::removeDeepTree(m_shm->path()));
}

// Runs after every test function and data row. Without it a worker left over from a cancelled run
// could still be reading the trees during the next case, or while cleanupTestCase() removes them.
void TestAnalysisRun::cleanup()
{
    QVERIFY(drainWorkers());
}

QString TestAnalysisRun::otherDevice()
{
    return m_shm ? m_shm->path() : QString();
}

void TestAnalysisRun::startNeedsInputs()
{
    AnalyzerController c;
    test::SignalRecorder recorder(c);
    // Nothing is set at this point. The signals of this call are cleared below, so its check is
    // that the phase is still Idle further down.
    c.startAnalysis();
    c.setFolderAPath(m_dir.filePath("Single"));
    recorder.clear();
    c.startAnalysis(); // two volumes and no B: nothing happens
    QCOMPARE(recorder.signalNames, QStringList());
    QCOMPARE(c.phase(), kIdle);

    // The same folder A is now enough, because one volume needs no B.
    c.setMode(int(AnalysisMode::singleVolume));
    recorder.clear();
    c.startAnalysis();
    // The event loop has not turned since the start, so these three signals come from
    // startAnalysis() itself: the new phase, then the old results and the staged actions being
    // cleared.
    QCOMPARE(recorder.signalNames, (QStringList{"phaseChanged", "resultsChanged", "plannedActionsChanged"}));
    QCOMPARE(recorder.phases, QStringList{kStart});
    QVERIFY(c.isBusy() && !c.canStartAnalysis());
    recorder.clear();
    c.startAnalysis(); // busy: nothing happens
    QCOMPARE(recorder.signalNames, QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(c.phase(), kReady, kTimeoutMs);

    // Cancel has no guard: while idle it still emits.
    recorder.clear();
    // The finished run left the phase at Ready; this call takes it to Idle with a single signal.
    c.cancelAnalysis();
    QCOMPARE(recorder.signalNames, QStringList{"phaseChanged"});
    QCOMPARE(c.phase(), kIdle);
}

void TestAnalysisRun::singleVolume_data()
{
    QTest::addColumn<bool>("dualTreeWhenDone");
    QTest::newRow("layout left alone") << false;
    // The mode may change while a run is under way; the dual tree cannot
    // show the results of one volume.
    QTest::newRow("dual tree becomes single tree") << true;
}

void TestAnalysisRun::singleVolume()
{
    QFETCH(bool, dualTreeWhenDone);
    AnalyzerController c;
    // An earlier analysis with a staged action: a start clears both.
    AnalysisSession previous;
    // The action is keyed by the id of the match, so both have to come from the same FolderMatch
    // object.
    previous.matches = {FolderMatch{}};
    previous.plannedActions.insert(previous.matches.at(0).id, PlannedAction::syncAtoB);
    previous.summary = ScanSummary{};
    c.applySession(previous);
    c.setMode(int(AnalysisMode::singleVolume));
    c.setFolderAPath(m_dir.filePath("Single"));
    test::SignalRecorder recorder(c);
    c.startAnalysis();
    // Checked before any hand-back can be delivered: the old results go at the start, not when new
    // ones replace them.
    QVERIFY(!c.hasResults() && c.matches().isEmpty() && c.plannedActions().isEmpty());
    QVERIFY(c.selectedMatchId().isNull());
    if (dualTreeWhenDone) {
        // The last two calls decide what the run finds when it ends: mode dualVolume with the
        // layout dualTree, although it was started for a single volume. The event loop does not
        // turn between these calls, so the run cannot finish in the middle of them.
        c.setMode(int(AnalysisMode::dualVolume));
        c.setLayoutMode(int(ui::LayoutMode::dualTree));
        c.setMode(int(AnalysisMode::singleVolume));
        c.setLayoutMode(int(ui::LayoutMode::decisionStudio));
        c.setMode(int(AnalysisMode::dualVolume));
        c.setLayoutMode(int(ui::LayoutMode::dualTree));
    }
    const int layoutBefore = c.layoutMode();
    // Drops the signals of the start and of the mode changes. That is why the expected phases
    // below begin with kVolume and not with kStart.
    recorder.clear();
    QTRY_COMPARE_WITH_TIMEOUT(c.phase(), kReady, kTimeoutMs);

    QStringList seen = phasesWithoutStages(recorder.phases);
    QCOMPARE(seen.takeLast(), QStringLiteral("5 ") + c.statusText());
    QCOMPARE(seen, (QStringList{kVolume, kCompareSingle}));
    const QStringList results{"resultsChanged", "selectionChanged", "phaseChanged"};
    // Four entries, one more than the closing three, to show what came just before the results.
    // The layout has to change first, so that no listener sees single volume results while the
    // dual tree is still set. In the other row the fourth entry is unimportant and is cut off with
    // mid(1).
    const QStringList tail = recorder.signalNames.mid(recorder.signalNames.size() - 4);
    if (dualTreeWhenDone) {
        QCOMPARE(tail, QStringList{"layoutChanged"} + results);
        QCOMPARE(c.layoutMode(), int(ui::LayoutMode::singleTree));
    } else {
        QCOMPARE(tail.mid(1), results);
        QVERIFY(!recorder.signalNames.contains(QStringLiteral("layoutChanged")));
        QCOMPARE(c.layoutMode(), layoutBefore);
    }

    QVERIFY(c.hasResults());
    QVERIFY(c.scannedNodesB().isEmpty());
    // Photos, Copy, Copy/Photos and Other are four folders; the root makes five.
    QCOMPARE(c.scannedNodesA().size(), 5);
    // The test does not prescribe which of the two equal folders becomes side A, so both orders
    // are tried.
    const FolderMatch *copy = findMatch(c, "Photos", "Copy/Photos");
    if (!copy)
        copy = findMatch(c, "Copy/Photos", "Photos");
    QVERIFY(copy);
    QCOMPARE(copy->scope, MatchScope::internalA);
    QCOMPARE(c.selectedMatchId(), c.matches().constFirst().id);
    QVERIFY(!c.summary()->scannedInParallel);
    if (!dualTreeWhenDone) {
        // Both trees come from the one volume.
        c.setShowUniqueFolders(true);
        QVERIFY(c.filteredTreeA());
        QCOMPARE(c.filteredTreeB()->children.size(), c.filteredTreeA()->children.size());
        QCOMPARE(childNamed(c.filteredTreeB(), "Photos")->status, int(HierarchyNodeStatus::identical));
    }
}

void TestAnalysisRun::twoVolumes_data()
{
    QTest::addColumn<bool>("otherDeviceForB");
    QTest::addColumn<bool>("parallelSetting");
    QTest::addColumn<QStringList>("phases");

    // Here the setting is on but A and B share a device, so the run must still be sequential.
    // Together the rows show that parallel scanning needs both the setting and two devices.
    QTest::newRow("one device: sequential")
        << false << true << QStringList{kStart, kSequentialA, kSequentialB, kCompareDual};
    QTest::newRow("two devices, parallel off: sequential")
        << true << false << QStringList{kStart, kSequentialA, kSequentialB, kCompareDual};
    QTest::newRow("two devices: parallel") << true << true << QStringList{kStart, kParallel, kCompareDual};
}

void TestAnalysisRun::twoVolumes()
{
    QFETCH(bool, otherDeviceForB);
    QFETCH(bool, parallelSetting);
    QFETCH(QStringList, phases);
    if (otherDeviceForB && otherDevice().isEmpty())
        QSKIP("needs /dev/shm on another device than the temporary folder");

    AnalyzerController c;
    c.setFolderAPath(m_dir.filePath("A"));
    // initTestCase() puts a B of the same content on each device, so the expectations on matches
    // hold for every row.
    c.setFolderBPath((otherDeviceForB ? otherDevice() : m_dir.path()) + QStringLiteral("/B"));
    AnalyzerSettings settings;
    settings.parallelDistinctVolumes = parallelSetting;
    c.setSettings(settings);
    test::SignalRecorder recorder(c);
    c.startAnalysis();
    QTRY_COMPARE_WITH_TIMEOUT(c.phase(), kReady, kTimeoutMs);

    QStringList seen = phasesWithoutStages(recorder.phases);
    // The last status text stays with Ready.
    QCOMPARE(seen.takeLast(), QStringLiteral("5 ") + c.statusText());
    QCOMPARE(seen, phases);
    const QStringList tail = recorder.signalNames.mid(recorder.signalNames.size() - 3);
    QCOMPARE(tail, (QStringList{"resultsChanged", "selectionChanged", "phaseChanged"}));
    QVERIFY(!recorder.signalNames.contains(QStringLiteral("layoutChanged")));

    QVERIFY(c.hasResults());
    // The summary has to agree with the phase log: true in the last row and false in the other
    // two.
    QCOMPARE(c.summary()->scannedInParallel, otherDeviceForB && parallelSetting);
    QVERIFY(c.summary()->durationSeconds > 0.0);
    QCOMPARE(c.summary()->foldersScannedA, int(c.scannedNodesA().size()));
    QVERIFY(!c.scannedNodesB().isEmpty());
    QCOMPARE(c.selectedMatchId(), c.matches().constFirst().id);
    QCOMPARE(c.layoutMode(), int(ui::LayoutMode::dualTree));

    const FolderMatch *photos = findMatch(c, "Photos", "Backup/Photos");
    QVERIFY(photos);
    QCOMPARE(photos->category, MatchCategory::exactDuplicate);
    // The decoded form is what matches and nodes carry as text. The encodeFileName() check further
    // down closes the circle: the path of the node must give back the very bytes that mkdir() was
    // given.
    const QString odd = platform::decodeFileName(kOddName);
    QVERIFY(findMatch(c, odd, "Backup/" + odd));
    const FolderMatch *docs = findMatch(c, "Docs", "Docs");
    QVERIFY(docs);
    QCOMPARE(docs->category, MatchCategory::sourceBIsSuperset);

    // The trees hold the results, the odd name with its bytes.
    const auto treeA = c.filteredTreeA();
    const auto treeB = c.filteredTreeB();
    QVERIFY(treeA && treeB);
    const HierarchyTreeNode *oddNode = childNamed(treeA, odd);
    QVERIFY(oddNode);
    QCOMPARE(platform::encodeFileName(oddNode->path), QFile::encodeName(m_dir.filePath("A/")) + kOddName);
    QCOMPARE(oddNode->status, int(HierarchyNodeStatus::identical));
    // B has d3.txt in addition to d1.txt and d2.txt, so the status on B's side is thisSideNewer.
    QCOMPARE(childNamed(treeB, "Docs")->status, int(HierarchyNodeStatus::thisSideNewer));
}

void TestAnalysisRun::failures_data()
{
    QTest::addColumn<QString>("rootA");
    QTest::addColumn<QString>("rootB");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("phases");

    const QString missing = m_dir.filePath("missing");
    // The log ends with the phase that failed. No entry for Source B may follow, which shows that
    // the sequential run stops at the first error.
    QTest::newRow("A missing: B is not scanned")
        << missing << m_dir.filePath("B") << missing << QStringList{kStart, kSequentialA};
    QTest::newRow("B missing") << m_dir.filePath("A") << missing << missing
                               << QStringList{kStart, kSequentialA, kSequentialB};
    if (otherDevice().isEmpty())
        return;
    // Files are not directories but lie on a device each, so the scans run
    // in parallel and both fail.
    QTest::newRow("both fail in parallel: A's text") << otherDevice() + "/file" << m_dir.filePath("file")
                                                     << otherDevice() + "/file" << QStringList{kStart, kParallel};
    QTest::newRow("B fails in parallel") << otherDevice() + "/B" << m_dir.filePath("file") << m_dir.filePath("file")
                                         << QStringList{kStart, kParallel};
}

void TestAnalysisRun::failures()
{
    QFETCH(QString, rootA);
    QFETCH(QString, rootB);
    QFETCH(QString, failing);
    QFETCH(QStringList, phases);

    AnalyzerController c;
    c.setFolderAPath(rootA);
    c.setFolderBPath(rootB);
    test::SignalRecorder recorder(c);
    c.startAnalysis();
    QTRY_COMPARE_WITH_TIMEOUT(c.phase(), kFailed, kTimeoutMs);
    QCOMPARE(c.errorMessage(), QStringLiteral("Selected path is not a valid directory: ") + failing);
    QStringList seen = recorder.phases;
    // Failed keeps the last status text just as Ready does, so the final log entry is built from
    // the controller's current text and removed before the phases are compared.
    QCOMPARE(seen.takeLast(), QStringLiteral("6 ") + c.statusText());
    QCOMPARE(seen, phases);
    QVERIFY(!c.hasResults());

    recorder.clear();
    // Dismissing leads from Failed back to Idle with one signal and empties the message.
    c.dismissError();
    QCOMPARE(recorder.signalNames, QStringList{"phaseChanged"});
    QCOMPARE(c.phase(), kIdle);
    QVERIFY(c.errorMessage().isEmpty());
}

// The message differs by mode: a single volume is not called Source A. The %1 is filled with the
// locked path, which is known only once the test has made its folder.
void TestAnalysisRun::unlistableRoot_data()
{
    QTest::addColumn<bool>("singleVolume");
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QString>("message");
    QTest::newRow("single volume") << true << "A"
                                   << "Directory cannot be read: %1";
    QTest::newRow("Source A") << false << "A"
                              << "Source A directory cannot be read: %1";
    QTest::newRow("Source B") << false << "B"
                              << "Source B directory cannot be read: %1";
}

void TestAnalysisRun::unlistableRoot()
{
    QFETCH(bool, singleVolume);
    QFETCH(QString, locked);
    QFETCH(QString, message);
    if (::geteuid() == 0) {
        // Root lists every folder: the case runs again as a user who may not.
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/setpriv")))
            QSKIP("cannot run the test as an unprivileged user here");
        // One child runs every case; each case here reads its own line.
        static const test::ProcessResult child =
            test::runProgramUnprivileged(QCoreApplication::applicationFilePath(), {QStringLiteral("unlistableRoot")});
        // The line that QTest prints for a passed row, with the tag of the current row. The exit
        // code alone would not do, because a row that was skipped in the child also leaves it at
        // 0.
        const QByteArray passed =
            "PASS   : TestAnalysisRun::unlistableRoot(" + QByteArray(QTest::currentDataTag()) + ")";
        QVERIFY2(child.exitCode == 0 && child.out.contains(passed), (child.out + child.err).constData());
        return;
    }

    // A root that could not be listed would scan as an empty folder.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(test::makeTree(dir.filePath("A"), {"Photos/p1.jpg=2000", "Photos/p2.jpg=2100"}));
    QVERIFY(test::makeTree(dir.filePath("B"), {"Photos/p1.jpg=2000", "Photos/p2.jpg=2100"}));
    const QString lockedPath = dir.filePath(locked);
    // Without read and execute rights the folder is still a directory, but its owner cannot list
    // it. This sets the case apart from the paths in failures(), which are no directories at all.
    QVERIFY(QFile::setPermissions(lockedPath, QFileDevice::WriteOwner));
    // Declared after dir and so destroyed before it, also when a check returns early. The rights
    // are back by the time QTemporaryDir removes the tree.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(lockedPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    // A real window is used here because the test also follows the error to the page the user
    // sees.
    ui::MainWindow window;
    window.show();
    AnalyzerController &c = *window.controller();
    c.setMode(int(singleVolume ? AnalysisMode::singleVolume : AnalysisMode::dualVolume));
    c.setFolderAPath(dir.filePath("A"));
    // Set in every row; with a single volume it has no part in the expected result.
    c.setFolderBPath(dir.filePath("B"));
    test::SignalRecorder recorder(c);
    c.startAnalysis();
    QTRY_COMPARE_WITH_TIMEOUT(c.phase(), kFailed, kTimeoutMs);
    QCOMPARE(c.errorMessage(), message.arg(lockedPath));
    // Refused before any scan began.
    QCOMPARE(recorder.phases, (QStringList{kStart, QStringLiteral("6 ") + kStart.mid(2)}));
    QVERIFY(!c.hasResults());

    const QWidget *page = window.findChild<QStackedWidget *>(QStringLiteral("pages"))->currentWidget();
    QCOMPARE(page->objectName(), QStringLiteral("errorPage"));
    QStringList texts;
    // Gathers every label that has text, so the page must show the title and the message and
    // nothing else.
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("Analysis Failed"), message.arg(lockedPath)}));
}

void TestAnalysisRun::cancelDuringComparison()
{
    AnalyzerController c;
    c.setFolderAPath(m_dir.filePath("A"));
    c.setFolderBPath(m_dir.filePath("B"));
    // Cancelled the moment the comparison is reported, before its results
    // can arrive.
    connect(&c, &AnalyzerController::phaseChanged, &c, [&c] {
        if (c.phase() == int(AnalysisPhase::Comparing))
            c.cancelAnalysis();
    });
    c.startAnalysis();
    QTRY_COMPARE_WITH_TIMEOUT(c.phase(), kIdle, kTimeoutMs);
    // Idle alone proves little, since the comparison may still be at work. Once its late results
    // have been delivered, the checks below show that they were dropped.
    QVERIFY(drainWorkers());
    QCOMPARE(c.phase(), kIdle);
    QVERIFY(c.statusText().isEmpty());
    QVERIFY(!c.hasResults());
    QVERIFY(c.matches().isEmpty() && c.scannedNodesA().isEmpty());
    QVERIFY(!c.filteredTreeA());
}

void TestAnalysisRun::cancelAndRestart_data()
{
    QTest::addColumn<bool>("oldRunQueuedEverything");
    QTest::newRow("old worker still running") << false;
    QTest::newRow("old worker done, its hand-backs queued") << true;
}

void TestAnalysisRun::cancelAndRestart()
{
    QFETCH(bool, oldRunQueuedEverything);
    AnalyzerController c;
    c.setMode(int(AnalysisMode::singleVolume));
    c.setFolderAPath(m_big);
    QList<ScanProgress> progress;
    // Connected before the first start, so it gathers progress from both runs; anything let
    // through from the old one would end up in this list.
    connect(&c, &AnalyzerController::progressUpdated, &c, [&] { progress << c.progressA(); });

    c.startAnalysis();
    // Blocks without turning the event loop: the old worker finishes and all it posted is still
    // waiting when cancel is called. In the other row the worker is cancelled right after the
    // start.
    if (oldRunQueuedEverything)
        QVERIFY(QThreadPool::globalInstance()->waitForDone(kTimeoutMs));
    c.cancelAnalysis();
    QCOMPARE(c.phase(), kIdle);
    c.setFolderAPath(m_dir.filePath("Single"));
    test::SignalRecorder recorder(c);
    c.startAnalysis();
    QTRY_COMPARE_WITH_TIMEOUT(c.phase(), kReady, kTimeoutMs);
    // Whatever the old worker still posts after this is dropped as well.
    QVERIFY(drainWorkers());

    // Only the new run's phases and results were shown, nothing of the old.
    QStringList seen = phasesWithoutStages(recorder.phases);
    QCOMPARE(seen.takeLast(), QStringLiteral("5 ") + c.statusText());
    QCOMPARE(seen, (QStringList{kStart, kVolume, kCompareSingle}));
    // One from the start, which clears the results, and one from the end, which sets them. A third
    // would mean that the old run had delivered too.
    QCOMPARE(recorder.signalNames.count(QStringLiteral("resultsChanged")), 2);
    QCOMPARE(c.phase(), kReady);
    for (const FolderNode &folder : c.scannedNodesA())
        QVERIFY2(folder.path.startsWith(m_dir.filePath("Single")), qPrintable(folder.path));
    // Single has five files and the old tree 1500, so a count above five here or in the progress
    // below gives the old run away.
    QCOMPARE(c.summary()->filesScannedA, 5);
    for (const ScanProgress &p : std::as_const(progress)) {
        QVERIFY2(!p.message.contains(QLatin1String("old")), qPrintable(p.message));
        QVERIFY2(p.filesScanned <= 5, qPrintable(p.message));
    }
    QVERIFY(c.progressA().filesScanned <= 5);
}

void TestAnalysisRun::sessionAppliedDuringRun()
{
    AnalyzerController c;
    c.setFolderAPath(m_big);
    c.setFolderBPath(m_dir.filePath("B"));
    c.startAnalysis();
    // Wait for the worker's first hand-back, so that the run is truly under way.
    QTRY_VERIFY_WITH_TIMEOUT(c.statusText() != kStart.mid(2), kTimeoutMs);

    AnalysisSession session;
    session.folderAPath = QStringLiteral("/mnt/loaded");
    FolderMatch loaded;
    loaded.folderA.name = QStringLiteral("loaded");
    session.matches = {loaded};
    session.summary = ScanSummary{};
    // The session takes the place of the run: the phase goes straight to Ready although the worker
    // has not ended.
    c.applySession(session);
    QCOMPARE(c.phase(), kReady);
    QVERIFY(!c.isBusy());

    // Lets the abandoned run deliver whatever it still has; the values of the session must come
    // through unchanged.
    QVERIFY(drainWorkers());
    QCOMPARE(c.phase(), kReady);
    QCOMPARE(c.folderAPath(), QStringLiteral("/mnt/loaded"));
    QCOMPARE(c.matches().size(), 1);
    QCOMPARE(c.matches().at(0).id, loaded.id);
    QVERIFY(c.scannedNodesA().isEmpty());
    // Unlike a finished run, which keeps its last text, an applied session leaves no status text
    // behind.
    QVERIFY(c.statusText().isEmpty());
}

void TestAnalysisRun::destroyedDuringRun_data()
{
    QTest::addColumn<int>("when");
    QTest::newRow("before the worker reported") << 0;
    QTest::newRow("after the worker's first hand-back") << 1;
    QTest::newRow("with the worker's hand-backs still queued") << 2;
}

void TestAnalysisRun::destroyedDuringRun()
{
    QFETCH(int, when);
    QObject window;
    // The controller has a parent, as it would in a window, and the QPointer turns null when it is
    // deleted. The explicit delete below also takes it off its parent's list, so the parent does
    // not delete it a second time.
    QPointer<AnalyzerController> c = new AnalyzerController(&window);
    c->setFolderAPath(m_big);
    c->setFolderBPath(m_dir.filePath("B"));
    bool reported = false;
    connect(c.data(), &AnalyzerController::phaseChanged, &window, [&] {
        // Both roots lie on one device, so this is the first text set after the start, and seeing
        // it means that a hand-back has been delivered.
        if (c->statusText() == kSequentialA.mid(2))
            reported = true;
    });
    c->startAnalysis();
    if (when == 1)
        QTRY_VERIFY_WITH_TIMEOUT(reported, kTimeoutMs);
    // As in cancelAndRestart(), the wait delivers nothing, so the controller is destroyed with the
    // hand-backs still in the queue. When `when` is 0 neither wait applies and it goes right after
    // the start.
    if (when == 2)
        QVERIFY(QThreadPool::globalInstance()->waitForDone(kTimeoutMs));
    delete c.data();
    QVERIFY(c.isNull());
    // The worker sees the raised flag and ends; nothing it queued or still
    // queues may reach the destroyed controller (the sanitizer runs catch
    // any that does).
    QVERIFY(drainWorkers());
}

// Provides the application object that the event loop, the main window and applicationFilePath()
// rely on.
QTEST_MAIN(TestAnalysisRun)
#include "tst_analysis_run.moc"
