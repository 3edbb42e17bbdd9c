/*
 * Exercises the controller behind the desktop window through its public calls: which signals a
 * setter emits and in what order, when cached match lists are rebuilt, how matches are filtered,
 * sorted, grouped and staged, and whether a session survives a trip through a file. Most tests
 * load one shared, constant fixture of seven matches with applySession and name them "m0" to "m6"
 * by their position. The table-driven tests carry their calls as lambdas: arrange brings a new
 * controller into a starting state, act is the call under test, and a check or a list of expected
 * values judges the result. Each test function builds its own controllers, so rows and tests share
 * nothing but the fixture. The last test leaves the fixture behind and runs real folders through
 * scan, comparison, save and load.
 */
#include "SignalRecorder.h"

#include "desktop/AnalyzerController.h"
#include "engine/ComparisonEngine.h"
#include "engine/platform/Platform.h"
#include "results/ActionScriptWriter.h"
#include "results/MarkdownReport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <functional>

using namespace qv;

using Step = std::function<void(AnalyzerController &)>;
using Check = std::function<bool(const AnalyzerController &)>;
// Declaring the aliases as metatypes lets QTest::addColumn and QFETCH carry std::function values
// in a data table. The macro specialises a Qt template, so it has to stand at global scope, before
// the anonymous namespace opens.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Check)

namespace {

// The controller takes and returns modes, layouts and actions as plain int, so the enumerators are
// converted once here and QCOMPARE sees int on both sides.
constexpr int kDual = int(AnalysisMode::dualVolume);
constexpr int kSingle = int(AnalysisMode::singleVolume);
constexpr int kDualTree = int(ui::LayoutMode::dualTree);
constexpr int kDecisionStudio = int(ui::LayoutMode::decisionStudio);
constexpr int kLinkedTree = int(ui::LayoutMode::linkedTree);
constexpr int kSingleTree = int(ui::LayoutMode::singleTree);
// In the tables below, 0 stands for PlannedAction::noAction, which is why none of these four
// constants may be 0.
constexpr int kKeepADeleteB = int(PlannedAction::keepADeleteB);
constexpr int kKeepBDeleteA = int(PlannedAction::keepBDeleteA);
constexpr int kSyncAtoB = int(PlannedAction::syncAtoB);
constexpr int kSyncBtoA = int(PlannedAction::syncBtoA);

// Builds a folder of volume A or B from its path below the root. The name is the part after the
// last slash: side "A" with "Media/Music" gives the name "Music" and the path
// "/mnt/A/Media/Music". An empty relative path makes the volume root, named "A" at "/mnt/A".
// Nothing is read from disk.
FolderNode folder(const QString &side, const QString &relativePath, qint64 bytes, int files)
{
    FolderNode node;
    node.relativePathFromRoot = relativePath;
    node.name = relativePath.isEmpty() ? side : relativePath.section(QLatin1Char('/'), -1);
    node.path = QStringLiteral("/mnt/") + side + (relativePath.isEmpty() ? QString() : QLatin1Char('/') + relativePath);
    node.totalByteSize = bytes;
    node.totalFilesCount = files;
    return node;
}

// Fills a match by hand, without the comparison engine, so category, score and counts need not
// follow from the two folders. The identifier is left as FolderMatch sets it; the fixture relies
// on it being different for each match.
FolderMatch match(const FolderNode &a, const FolderNode &b, MatchCategory category, MatchScope scope, double similarity,
                  int onlyA = 0, int onlyB = 0, int modified = 0)
{
    FolderMatch m;
    m.folderA = a;
    m.folderB = b;
    m.category = category;
    m.scope = scope;
    m.similarityScore = similarity;
    m.onlyInAFilesCount = onlyA;
    m.onlyInBFilesCount = onlyB;
    m.modifiedFilesCount = modified;
    return m;
}

// Seven matches of two made-up volumes, in the order a comparison would
// deliver them; sizes, counts and names are chosen so that no sort key ties.
struct Fixture {
    // The volume root has to be the first entry of each list, because session() takes the folder
    // path from there. The other folders follow with parents ahead of their children.
    QList<FolderNode> a;
    QList<FolderNode> b;
    // The position in this list is the identity used throughout the tests: labels() prints it as
    // "m3" and id(3) looks it up. Inserting a match anywhere but at the end shifts the expected
    // values of almost every table.
    QList<FolderMatch> matches;

    Fixture()
    {
        const FolderNode photos = folder("A", "Photos", 3000, 3);
        const FolderNode docs = folder("A", "Docs", 2000, 2);
        const FolderNode work = folder("A", "Work", 5000, 4);
        const FolderNode music = folder("A", "Media/Music", 9000, 7);
        const FolderNode spare = folder("A", "Spare", 3100, 5);
        // The root carries the sums of its folders: 3000 + 2000 + 5000 + 9000 + 3100 = 22100 bytes
        // and 3 + 2 + 4 + 7 + 5 = 21 files. Media holds just Music and so repeats its 9000 bytes
        // and 7 files. Seven entries in total, a number the tree test compares against.
        a = {folder("A", "", 22100, 21), photos, docs, work, folder("A", "Media", 9000, 7), music, spare};

        const FolderNode backupPhotos = folder("B", "Backup/Photos", 3000, 3);
        const FolderNode docsB = folder("B", "Docs", 3500, 3);
        const FolderNode oldWork = folder("B", "Old/Work", 3600, 3);
        const FolderNode musicB = folder("B", "music", 8000, 7);
        const FolderNode apple = folder("B", "Old/apple", 700, 1);
        const FolderNode grape = folder("B", "grape", 800, 2);
        const FolderNode pics = folder("B", "Pics", 2600, 1);
        // The sums hold here too: Old is Work plus apple, 3600 + 700 = 4300 bytes, and the root is
        // 22200 bytes in 20 files. "music" in lower case against "Music" in volume A gives a pair
        // whose names differ by case.
        b = {folder("B", "", 22200, 20),
             folder("B", "Backup", 3000, 3),
             backupPhotos,
             docsB,
             folder("B", "Old", 4300, 4),
             oldWork,
             musicB,
             apple,
             grape,
             pics};

        // Both sides added up, m0 to m6 have 6000, 5500, 8600, 17000, 6100, 1500 and 5600 bytes,
        // and 6, 5, 7, 14, 8, 3 and 4 files; the sorting rows depend on these sums. Photos of
        // volume A occurs three times: as folder A of m0 and m6, which makes a group of two, and
        // as folder B of m4, which must not join that group.
        matches = {
            match(photos, backupPhotos, MatchCategory::exactDuplicate, MatchScope::crossVolume, 1.0),
            match(docs, docsB, MatchCategory::sourceBIsSuperset, MatchScope::crossVolume, 0.66, 0, 1),
            match(work, oldWork, MatchCategory::sourceAIsSuperset, MatchScope::crossVolume, 0.75, 1, 0),
            match(music, musicB, MatchCategory::diverged, MatchScope::crossVolume, 0.6, 1, 1, 1),
            match(spare, photos, MatchCategory::exactDuplicate, MatchScope::internalA, 1.0),
            match(apple, grape, MatchCategory::diverged, MatchScope::internalB, 0.52, 1, 2),
            match(photos, pics, MatchCategory::diverged, MatchScope::crossVolume, 0.55, 2, 0),
        };
    }

    // Wraps the lists in a session of two volumes with default settings and an empty plan. Passing
    // false leaves the summary unset, the state in which the report test expects an empty report.
    AnalysisSession session(bool withSummary = true) const
    {
        AnalysisSession s;
        s.mode = AnalysisMode::dualVolume;
        s.folderAPath = a.first().path;
        s.folderBPath = b.first().path;
        s.matches = matches;
        s.scannedNodesA = a;
        s.scannedNodesB = b;
        // A default summary is enough to make the optional engaged; a test that needs a count in
        // it sets that afterwards.
        if (withSummary)
            s.summary = ScanSummary{};
        return s;
    }

    /// "m0".."m6" for the fixture's matches.
    QStringList labels(const QList<FolderMatch> &list) const
    {
        // Matches are recognised by id and not by content, so copies that were filtered, sorted or
        // given other sizes still get their label. A match with an unknown id adds nothing, which
        // makes the result shorter and the comparison with the expected labels fail.
        QStringList out;
        for (const FolderMatch &m : list) {
            for (qsizetype i = 0; i < matches.size(); ++i) {
                if (matches.at(i).id == m.id)
                    out << QStringLiteral("m%1").arg(i);
            }
        }
        return out;
    }

    QUuid id(int index) const { return matches.at(index).id; }
};

// One instance serves the whole run. Data functions, lambdas and checks all ask for ids
// separately, and they have to get the ids of the same matches each time.
const Fixture &fixture()
{
    static const Fixture f;
    return f;
}

// Has the signature of a Step, so the tables can pass it directly as arrange or act.
void loadFixture(AnalyzerController &c)
{
    c.applySession(fixture().session());
}

// Makes a tree node that carries a copy of m2 and is otherwise empty. It belongs to no tree of the
// controller, so the rows that use it show that selecting a node works from the node's own match.
std::shared_ptr<HierarchyTreeNode> nodeWithMatch()
{
    auto node = std::make_shared<HierarchyTreeNode>();
    node->match = std::make_shared<const FolderMatch>(fixture().matches.at(2));
    return node;
}

// One line per node of a tree, depth first, with its path bytes and status.
QStringList dump(const std::shared_ptr<HierarchyTreeNode> &root)
{
    // Writes a node before its children and keeps the children in stored order, so two equal dumps
    // mean the same shape as well as the same nodes. A null root gives an empty list, which is why
    // callers that compare two dumps should also make sure that one of them is not empty.
    QStringList lines;
    // The lambda has to be a named std::function so that it can call itself; it captures itself by
    // reference and does not outlive this call.
    std::function<void(const HierarchyTreeNode &)> walk = [&](const HierarchyTreeNode &node) {
        // Percent encoding keeps file name bytes that are not valid UTF-8 apart and printable:
        // "/mnt/A" with status 4 and count 5 becomes "%2Fmnt%2FA 4 5".
        lines << QString::fromLatin1(platform::encodeFileName(node.path).toPercentEncoding()) + QLatin1Char(' ')
                     + QString::number(node.status) + QLatin1Char(' ') + QString::number(node.count);
        for (const auto &child : node.children)
            walk(*child);
    };
    if (root)
        walk(*root);
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class TestController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void signalsInDeclarationOrder();
    void setters_data();
    void setters();
    void caches_data();
    void caches();
    void handlersSeeUpdatedState();
    void visibleMatches_data();
    void visibleMatches();
    void matchGroups();
    void verdicts_data();
    void verdicts();
    void staging_data();
    void staging();
    void planSummary();
    void sizeSumsHoldAtTheLimit();
    void reportAndScript();
    void treesFollowModeAndSide();
    void sessionRoundTripThroughFile();
};

void TestController::initTestCase()
{
    // initTestCase runs once before the other tests, so the locale is settled before any of them
    // compares text with a formatted number such as "1.5 KiB".
    test::pinLocale();
}

// Pins the state of a newly built controller. Many rows of setters_data rest on it: a row that
// expects no signal without an arrange step passes the default value, such as side 0 or sort key
// 0.
void TestController::defaults()
{
    const AnalyzerController c;
    QCOMPARE(c.metaObject()->className(), "qv::AnalyzerController");
    QCOMPARE(c.mode(), kDual);
    QVERIFY(c.folderAPath().isEmpty() && c.folderBPath().isEmpty());
    QCOMPARE(c.settings().minFilesThreshold, 2);
    QCOMPARE(c.settings().minSizeBytesThreshold, 1024);
    QCOMPARE(c.settings().similarityThreshold, 0.5);
    QVERIFY(c.settings().ignoreHiddenAndSystemFiles && !c.settings().enableSampleHashing
            && c.settings().parallelDistinctVolumes);
    QVERIFY(c.includeIntraVolumeDuplicates());
    QCOMPARE(c.layoutMode(), kDualTree);
    QCOMPARE(c.activeTreeSide(), 0);
    // Both filters are empty optionals at the start, not 0, because 0 is a valid category and a
    // valid scope.
    QVERIFY(!c.showUniqueFolders() && !c.categoryFilter() && !c.scopeFilter() && c.searchText().isEmpty());
    QCOMPARE(c.sortKey(), int(MatchSortKey::category));
    QCOMPARE(c.phase(), int(AnalysisPhase::Idle));
    QVERIFY(!c.isBusy() && !c.canStartAnalysis() && !c.hasResults());
    QVERIFY(c.selectedMatchId().isNull() && !c.selectedNode() && !c.selectedMatch());
    QVERIFY(c.plannedActions().isEmpty() && c.visibleMatches().isEmpty() && c.matchGroups().isEmpty());
    QVERIFY(!c.filteredTreeA() && !c.filteredTreeB() && !c.activeFilteredTree());
    QVERIFY(c.markdownReport().isEmpty());
}

// Walks the controller's own entries in the meta-object. Each has to be a signal without
// parameters, so adding a slot or an invokable method makes this test fail, and so does adding,
// renaming or reordering a signal until the list is changed too.
void TestController::signalsInDeclarationOrder()
{
    const QMetaObject &meta = AnalyzerController::staticMetaObject;
    QStringList names;
    // Starting at methodOffset skips the methods inherited from the base classes, such as
    // destroyed of QObject.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QVERIFY2(method.methodType() == QMetaMethod::Signal, method.methodSignature().constData());
        QCOMPARE(method.parameterCount(), 0);
        names << QString::fromLatin1(method.name());
    }
    QCOMPARE(names,
             (QStringList{"inputsChanged", "settingsChanged", "phaseChanged", "progressUpdated", "resultsChanged",
                          "filtersChanged", "layoutChanged", "selectionChanged", "plannedActionsChanged"}));
}

// Each row gives the complete list of signals that act may emit, in order, and a condition on the
// state afterwards. An empty list is a demand as well: the call must then be silent.
void TestController::setters_data()
{
    QTest::addColumn<Step>("arrange");
    QTest::addColumn<Step>("act");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<Check>("holds");

    const Step nothing = [](AnalyzerController &) {};
    const Check always = [](const AnalyzerController &) { return true; };
    const QStringList none;
    const QStringList inputs{"inputsChanged"};
    const QStringList filters{"filtersChanged"};
    const QStringList layout{"layoutChanged"};
    const QStringList selection{"selectionChanged"};
    const QStringList planned{"plannedActionsChanged"};
    // What applySession emits, for one volume as for two. phaseChanged comes both first and last,
    // with all other changes in between; at the end the phase is Ready.
    const QStringList sessionSignals{"phaseChanged",   "inputsChanged",         "settingsChanged",  "layoutChanged",
                                     "resultsChanged", "plannedActionsChanged", "selectionChanged", "phaseChanged"};
    auto single = [](AnalyzerController &c) { c.setMode(kSingle); };
    auto withPaths = [](AnalyzerController &c) {
        c.setFolderAPath(QStringLiteral("/a"));
        c.setFolderBPath(QStringLiteral("/b"));
    };
    AnalyzerSettings changed;
    changed.minSizeBytesThreshold = 1;
    // A NaN compares unequal to everything, itself included, so settings that hold one differ even
    // from their own copy.
    AnalyzerSettings nan;
    nan.similarityThreshold = std::nan("");

    QTest::newRow("mode unchanged") << nothing << Step([](auto &c) { c.setMode(kDual); }) << none << always;
    // A dual tree makes no sense with one volume, so setMode moves that layout to the decision
    // studio. The layout signal is expected ahead of the one for the mode.
    QTest::newRow("single mode leaves the dual tree layout")
        << nothing << Step(single) << QStringList{"layoutChanged", "inputsChanged"}
        << Check([](const auto &c) { return c.mode() == kSingle && c.layoutMode() == kDecisionStudio; });
    QTest::newRow("single mode keeps another layout")
        << Step([](auto &c) { c.setLayoutMode(kLinkedTree); }) << Step(single) << inputs
        << Check([](const auto &c) { return c.layoutMode() == kLinkedTree; });
    // The way back is not symmetric: the layout that single mode replaced is not restored, and
    // hence only the inputs signal appears.
    QTest::newRow("back to two volumes") << Step(single) << Step([](auto &c) { c.setMode(kDual); }) << inputs
                                         << Check([](const auto &c) { return c.layoutMode() == kDecisionStudio; });
    QTest::newRow("folder A") << nothing << Step([](auto &c) { c.setFolderAPath(QStringLiteral("/a")); }) << inputs
                              << Check([](const auto &c) { return c.folderAPath() == QLatin1String("/a"); });
    QTest::newRow("folder A unchanged") << Step(withPaths)
                                        << Step([](auto &c) { c.setFolderAPath(QStringLiteral("/a")); }) << none
                                        << always;
    QTest::newRow("folder B") << nothing << Step([](auto &c) { c.setFolderBPath(QStringLiteral("/b")); }) << inputs
                              << Check([](const auto &c) { return c.folderBPath() == QLatin1String("/b"); });
    QTest::newRow("folder B unchanged") << Step(withPaths)
                                        << Step([](auto &c) { c.setFolderBPath(QStringLiteral("/b")); }) << none
                                        << always;
    QTest::newRow("swap") << Step(withPaths) << Step([](auto &c) {
        c.swapFolderPaths();
    }) << inputs << Check([](const auto &c) {
        return c.folderAPath() == QLatin1String("/b") && c.folderBPath() == QLatin1String("/a");
    });
    // Unlike the other path setters, the swap does not compare first: it emits even when both
    // sides are equal and nothing changes.
    QTest::newRow("swap of two empty paths still emits")
        << nothing << Step([](auto &c) { c.swapFolderPaths(); }) << inputs << always;
    QTest::newRow("internal duplicates unchanged")
        << nothing << Step([](auto &c) { c.setIncludeIntraVolumeDuplicates(true); }) << none << always;
    QTest::newRow("internal duplicates off")
        << nothing << Step([](auto &c) { c.setIncludeIntraVolumeDuplicates(false); }) << inputs
        << Check([](const auto &c) { return !c.includeIntraVolumeDuplicates(); });
    QTest::newRow("settings unchanged") << nothing << Step([](auto &c) { c.setSettings(AnalyzerSettings{}); }) << none
                                        << always;
    QTest::newRow("settings with one field changed")
        << nothing << Step([changed](auto &c) { c.setSettings(changed); }) << QStringList{"settingsChanged"}
        << Check([](const auto &c) { return c.settings().minSizeBytesThreshold == 1; });
    // The same settings are applied twice and the second call still emits, since the comparison
    // inside setSettings sees the NaN as a change. Comparing the result would not help here, so
    // the check is left open.
    QTest::newRow("a NaN threshold never equals")
        << Step([nan](auto &c) { c.setSettings(nan); }) << Step([nan](auto &c) { c.setSettings(nan); })
        << QStringList{"settingsChanged"} << always;
    QTest::newRow("layout") << nothing << Step([](auto &c) { c.setLayoutMode(kLinkedTree); }) << layout
                            << Check([](const auto &c) { return c.layoutMode() == kLinkedTree; });
    QTest::newRow("layout unchanged") << nothing << Step([](auto &c) { c.setLayoutMode(kDualTree); }) << none << always;
    // With one volume, a request for the dual tree is turned into the single tree before it is
    // stored.
    QTest::newRow("dual tree in single mode becomes single tree")
        << Step(single) << Step([](auto &c) { c.setLayoutMode(kDualTree); }) << layout
        << Check([](const auto &c) { return c.layoutMode() == kSingleTree; });
    // The translation has to happen before the comparison with the current layout. Otherwise 'dual
    // tree' would look different from the single tree already shown, and a signal would be sent
    // for no change.
    QTest::newRow("dual tree in single mode when single tree is shown") << Step([single](auto &c) {
        single(c);
        c.setLayoutMode(kSingleTree);
    }) << Step([](auto &c) { c.setLayoutMode(kDualTree); }) << none << always;
    // Layout numbers are not checked against the enumeration; 42 is kept and returned as it came.
    QTest::newRow("unknown layout is stored") << nothing << Step([](auto &c) { c.setLayoutMode(42); }) << layout
                                              << Check([](const auto &c) { return c.layoutMode() == 42; });
    QTest::newRow("tree side") << nothing << Step([](auto &c) { c.setActiveTreeSide(1); }) << layout
                               << Check([](const auto &c) { return c.activeTreeSide() == 1; });
    QTest::newRow("tree side unchanged") << nothing << Step([](auto &c) { c.setActiveTreeSide(0); }) << none << always;
    QTest::newRow("show unique") << nothing << Step([](auto &c) { c.setShowUniqueFolders(true); }) << filters
                                 << Check([](const auto &c) { return c.showUniqueFolders(); });
    QTest::newRow("show unique unchanged")
        << nothing << Step([](auto &c) { c.setShowUniqueFolders(false); }) << none << always;
    // Going from no filter to category 0 is a real change. An implementation that treated the
    // empty optional like 0 would stay silent here and show all categories.
    QTest::newRow("category filter from none to 0")
        << nothing << Step([](auto &c) { c.setCategoryFilter(0); }) << filters
        << Check([](const auto &c) { return c.categoryFilter() == 0; });
    // Both calls belong to act, so the single expected signal shows that the second one was
    // silent.
    QTest::newRow("same category filter twice") << nothing << Step([](auto &c) {
        c.setCategoryFilter(2);
        c.setCategoryFilter(2);
    }) << filters << always;
    QTest::newRow("no category filter after none")
        << nothing << Step([](auto &c) { c.setCategoryFilter(std::nullopt); }) << none << always;
    QTest::newRow("category filter removed")
        << Step([](auto &c) { c.setCategoryFilter(3); }) << Step([](auto &c) { c.setCategoryFilter(std::nullopt); })
        << filters << Check([](const auto &c) { return !c.categoryFilter(); });
    QTest::newRow("scope filter") << nothing << Step([](auto &c) { c.setScopeFilter(1); }) << filters
                                  << Check([](const auto &c) { return c.scopeFilter() == 1; });
    QTest::newRow("scope filter unchanged")
        << Step([](auto &c) { c.setScopeFilter(1); }) << Step([](auto &c) { c.setScopeFilter(1); }) << none << always;
    QTest::newRow("search text") << nothing << Step([](auto &c) { c.setSearchText(QStringLiteral(" a")); }) << filters
                                 << Check([](const auto &c) { return c.searchText() == QLatin1String(" a"); });
    // The setter keeps the text exactly as typed, so a trailing space counts as a change. Trimming
    // takes place when the matches are filtered, which visibleMatches_data covers.
    QTest::newRow("search text compared untrimmed")
        << Step([](auto &c) { c.setSearchText(QStringLiteral("a")); })
        << Step([](auto &c) { c.setSearchText(QStringLiteral("a ")); }) << filters << always;
    QTest::newRow("search text unchanged")
        << nothing << Step([](auto &c) { c.setSearchText(QString()); }) << none << always;
    QTest::newRow("sort key") << nothing << Step([](auto &c) { c.setSortKey(4); }) << filters
                              << Check([](const auto &c) { return c.sortKey() == 4; });
    QTest::newRow("sort key unchanged") << nothing << Step([](auto &c) { c.setSortKey(0); }) << none << always;
    // Loading a session selects its first match, so id 0 is already the selected one when act sets
    // it.
    QTest::newRow("same match id without a node")
        << Step(loadFixture) << Step([](auto &c) { c.setSelectedMatchId(fixture().id(0)); }) << none << always;
    // The node carries m2, so the selected id is already that of m2 and stays the same. The call
    // must still emit, because selecting by id drops the node.
    QTest::newRow("same match id clears a node") << Step([](auto &c) {
        loadFixture(c);
        c.setSelectedNode(nodeWithMatch());
    }) << Step([](auto &c) {
        c.setSelectedMatchId(fixture().id(2));
    }) << selection << Check([](const auto &c) { return !c.selectedNode() && c.selectedMatchId() == fixture().id(2); });
    QTest::newRow("other match id") << Step(loadFixture) << Step([](auto &c) { c.setSelectedMatchId(fixture().id(3)); })
                                    << selection << Check([](const auto &c) {
                                           return c.selectedMatch() && c.selectedMatch()->id == fixture().id(3);
                                       });
    // Any id is accepted and announced, but the lookup of the match then finds nothing. Callers
    // have to test selectedMatch() for null even after a selection.
    QTest::newRow("unknown match id selects nothing")
        << Step(loadFixture) << Step([](auto &c) { c.setSelectedMatchId(QUuid::createUuid()); }) << selection
        << Check([](const auto &c) { return !c.selectedMatch(); });
    QTest::newRow("node with a match") << Step(loadFixture) << Step([](auto &c) {
        c.setSelectedNode(nodeWithMatch());
    }) << selection << Check([](const auto &c) { return c.selectedNode() && c.selectedMatchId() == fixture().id(2); });
    // The node replaces the match that loading had selected: with no match of its own it leaves a
    // null id, not the id from before.
    QTest::newRow("node without a match")
        << Step(loadFixture) << Step([](auto &c) { c.setSelectedNode(std::make_shared<HierarchyTreeNode>()); })
        << selection << Check([](const auto &c) { return c.selectedNode() && c.selectedMatchId().isNull(); });
    // There is no comparison for nodes here: clearing a selection that is already empty emits all
    // the same.
    QTest::newRow("null node always emits")
        << nothing << Step([](auto &c) { c.setSelectedNode(nullptr); }) << selection
        << Check([](const auto &c) { return !c.selectedNode() && c.selectedMatchId().isNull(); });
    QTest::newRow("no action where there is none")
        << nothing << Step([](auto &c) { c.setPlannedAction(fixture().id(0), 0); }) << none
        << Check([](const auto &c) { return c.plannedActions().isEmpty(); });
    // No session is loaded in this row. setPlannedAction takes an id without asking whether a
    // match with it exists, so a plan can hold entries that belong to no match.
    QTest::newRow("planned action") << nothing << Step([](auto &c) {
        c.setPlannedAction(fixture().id(0), kKeepADeleteB);
    }) << planned << Check([](const auto &c) { return c.plannedAction(fixture().id(0)) == 1; });
    QTest::newRow("same planned action") << Step([](auto &c) { c.setPlannedAction(fixture().id(0), kKeepADeleteB); })
                                         << Step([](auto &c) { c.setPlannedAction(fixture().id(0), kKeepADeleteB); })
                                         << none << always;
    // Setting 0 takes the entry out of the plan instead of storing noAction, so an empty plan
    // really has no entries.
    QTest::newRow("no action removes the entry")
        << Step([](auto &c) { c.setPlannedAction(fixture().id(0), kSyncAtoB); })
        << Step([](auto &c) { c.setPlannedAction(fixture().id(0), 0); }) << planned
        << Check([](const auto &c) { return c.plannedActions().isEmpty(); });
    // A session may bring an explicit entry of noAction, and it is kept. Setting 0 over it
    // compares equal, so there is no signal and the entry stays: the size remains 1. The number of
    // entries is therefore not the number of planned actions.
    QTest::newRow("no action over a session's entry of 0") << Step([](auto &c) {
        AnalysisSession s = fixture().session();
        s.plannedActions.insert(fixture().id(0), PlannedAction::noAction);
        c.applySession(s);
    }) << Step([](auto &c) {
        c.setPlannedAction(fixture().id(0), 0);
    }) << none << Check([](const auto &c) { return c.plannedActions().size() == 1; });
    QTest::newRow("clear empty plan") << nothing << Step([](auto &c) { c.clearPlannedActions(); }) << none << always;
    QTest::newRow("clear plan") << Step([](auto &c) { c.setPlannedAction(fixture().id(1), kSyncBtoA); })
                                << Step([](auto &c) { c.clearPlannedActions(); }) << planned
                                << Check([](const auto &c) { return c.plannedActions().isEmpty(); });
    // The session's mode decides the layout: the linked tree chosen before gives way to the dual
    // tree. The first match becomes the selected one.
    QTest::newRow("session of two volumes")
        << Step([](auto &c) { c.setLayoutMode(kLinkedTree); }) << Step(loadFixture) << sessionSignals
        << Check([](const auto &c) {
               return c.phase() == int(AnalysisPhase::Ready) && c.layoutMode() == kDualTree && c.hasResults()
                      && c.selectedMatchId() == fixture().id(0) && c.statusText().isEmpty();
           });
    // A session of one volume opens in the linked tree. The search text and the tree side are not
    // part of what a session replaces, so both keep their values, and without matches there is
    // nothing to select.
    QTest::newRow("session without matches, one volume") << Step([](auto &c) {
        c.setSearchText(QStringLiteral("kept"));
        c.setActiveTreeSide(1);
    }) << Step([](auto &c) {
        AnalysisSession s;
        s.mode = AnalysisMode::singleVolume;
        c.applySession(s);
    }) << sessionSignals << Check([](const auto &c) {
        return c.phase() == int(AnalysisPhase::Ready) && c.layoutMode() == kLinkedTree && !c.hasResults()
               && c.selectedMatchId().isNull() && c.mode() == kSingle && c.searchText() == QLatin1String("kept")
               && c.activeTreeSide() == 1;
    });
}

// The recorder is created between arrange and act, so signals of the preparation are not counted.
// The whole list is compared, which catches a missing signal, a surplus one and a wrong order
// alike.
void TestController::setters()
{
    QFETCH(Step, arrange);
    QFETCH(Step, act);
    QFETCH(QStringList, expected);
    QFETCH(Check, holds);

    AnalyzerController c;
    arrange(c);
    test::SignalRecorder recorder(c);
    act(c);
    QCOMPARE(recorder.signalNames, expected);
    QVERIFY(holds(c));
}

// Lists which calls must throw away the cached match lists. Filters, search, sort key and a new
// session change what the lists hold; the other calls must leave them alone, so that views do not
// rebuild without need.
void TestController::caches_data()
{
    QTest::addColumn<Step>("arrange");
    QTest::addColumn<Step>("act");
    QTest::addColumn<bool>("rebuilt");

    const Step nothing = [](AnalyzerController &) {};
    // This switch shapes the folder trees and has no effect on the list of matches, although it
    // shares the filtersChanged signal with the filters that do.
    QTest::newRow("show unique") << nothing << Step([](auto &c) { c.setShowUniqueFolders(true); }) << false;
    QTest::newRow("category filter") << nothing << Step([](auto &c) { c.setCategoryFilter(3); }) << true;
    QTest::newRow("same category filter")
        << Step([](auto &c) { c.setCategoryFilter(3); }) << Step([](auto &c) { c.setCategoryFilter(3); }) << false;
    QTest::newRow("scope filter") << nothing << Step([](auto &c) { c.setScopeFilter(0); }) << true;
    QTest::newRow("search text") << nothing << Step([](auto &c) { c.setSearchText(QStringLiteral("o")); }) << true;
    QTest::newRow("sort key") << nothing << Step([](auto &c) { c.setSortKey(1); }) << true;
    // The same fixture is loaded a second time. Equal content does not matter: a session replaces
    // the lists in any case.
    QTest::newRow("session") << nothing << Step(loadFixture) << true;
    QTest::newRow("selection") << nothing << Step([](auto &c) { c.setSelectedMatchId(fixture().id(4)); }) << false;
    QTest::newRow("plan") << nothing << Step([](auto &c) { c.stageAllExactDuplicates(true); }) << false;
    QTest::newRow("layout and mode") << nothing << Step([](auto &c) {
        c.setLayoutMode(kLinkedTree);
        c.setMode(kSingle);
    }) << false;
    // The thresholds guide an analysis; they do not filter matches that have already been found.
    QTest::newRow("settings") << nothing << Step([](auto &c) {
        AnalyzerSettings s;
        s.minFilesThreshold = 9;
        c.setSettings(s);
    }) << false;
}

void TestController::caches()
{
    QFETCH(Step, arrange);
    QFETCH(Step, act);
    QFETCH(bool, rebuilt);

    AnalyzerController c;
    loadFixture(c);
    // Arrange has to run before the pointers are taken, since it may itself cause a rebuild, as
    // the repeated category filter does.
    arrange(c);
    // A rebuilt cache is a new list; one left alone keeps its storage.
    const FolderMatch *visible = c.visibleMatches().constData();
    const FolderMatchGroup *groups = c.matchGroups().constData();
    // An empty list could have a null pointer and would make the comparisons below meaningless, so
    // both lists must hold something here.
    QVERIFY(visible && groups);
    // Asking again without a change in between must return the same storage. This is the proof
    // that a cache exists at all; without it, a list built anew on each request would still pass
    // the rows that expect a rebuild.
    QCOMPARE(c.visibleMatches().constData(), visible);
    QCOMPARE(c.matchGroups().constData(), groups);

    act(c);
    QCOMPARE(c.matchGroups().constData() != groups, rebuilt);
    QCOMPARE(c.visibleMatches().constData() != visible, rebuilt);
}

// A handler that reads the list while filtersChanged is being sent must already get the filtered
// one. If the controller emitted before it stored the filter and dropped its cache, the handler
// would see all seven matches instead of the two exact duplicates.
void TestController::handlersSeeUpdatedState()
{
    AnalyzerController c;
    loadFixture(c);
    QStringList seen;
    // Sender and receiver live in the same thread, so the connection is direct and the lambda has
    // run by the time setCategoryFilter returns.
    connect(&c, &AnalyzerController::filtersChanged, &c, [&] { seen = fixture().labels(c.visibleMatches()); });
    c.setCategoryFilter(int(MatchCategory::exactDuplicate));
    QCOMPARE(seen, (QStringList{"m0", "m4"}));
}

// Each row combines two optional filters, a search text and a sort key, and lists the labels in
// the order expected.
void TestController::visibleMatches_data()
{
    QTest::addColumn<std::optional<int>>("category");
    QTest::addColumn<std::optional<int>>("scope");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("sortKey");
    QTest::addColumn<QStringList>("expected");

    const std::optional<int> any;
    const QStringList all{"m0", "m1", "m2", "m3", "m4", "m5", "m6"};
    // Sort key 0 is named for the category but keeps the order of delivery: m4, an exact
    // duplicate, stays behind the diverged m3.
    QTest::newRow("everything in delivered order") << any << any << QString() << 0 << all;
    QTest::newRow("spaces only filter nothing") << any << any << QStringLiteral("   ") << 0 << all;
    // The spaces are trimmed and case is ignored. m0 and m6 are hit by folder A; m4 is hit by
    // folder B, since its folder A is Spare.
    QTest::newRow("search trimmed and ignoring case, either side")
        << any << any << QStringLiteral("  PHOTOS ") << 0 << QStringList{"m0", "m4", "m6"};
    // The name of the folder is Music; "media" occurs just in its relative path "Media/Music".
    QTest::newRow("search hits relative paths below a matching name")
        << any << any << QStringLiteral("media") << 0 << QStringList{"m3"};
    // m2 is hit through its second folder, "Old/Work". m5 lies wholly inside volume B, and there
    // it is the first folder, "Old/apple", that contains the text.
    QTest::newRow("search hits B's relative path")
        << any << any << QStringLiteral("old") << 0 << QStringList{"m2", "m5"};
    // Each folder of the fixture lies under "/mnt", so a search that looked at absolute paths
    // would return all seven matches.
    QTest::newRow("absolute paths are not searched") << any << any << QStringLiteral("mnt") << 0 << QStringList{};
    QTest::newRow("category") << std::optional<int>(0) << any << QString() << 0 << QStringList{"m0", "m4"};
    QTest::newRow("scope internal B") << any << std::optional<int>(2) << QString() << 0 << QStringList{"m5"};
    // The filters have to hold together: category 3 leaves m3, m5 and m6, scope 0 drops m5, and
    // "pics" is found in m6 alone.
    QTest::newRow("category, scope and search")
        << std::optional<int>(3) << std::optional<int>(0) << QStringLiteral("pics") << 0 << QStringList{"m6"};
    // Both folders count, largest sum first. m6 with 3000 + 2600 = 5600 comes just ahead of m1
    // with 2000 + 3500 = 5500; sorting by folder B alone would put m1 first of the two.
    QTest::newRow("total size") << any << any << QString() << 1
                                << QStringList{"m3", "m2", "m4", "m0", "m6", "m1", "m5"};
    // Files of both sides are added as well: m4 with 5 + 3 = 8 comes before m2 with 4 + 3 = 7,
    // although m2 is the larger in bytes.
    QTest::newRow("file count") << any << any << QString() << 2
                                << QStringList{"m3", "m4", "m2", "m0", "m1", "m6", "m5"};
    // The scope filter keeps m4 out, which has the same score of 1.0 as m0; the five that remain
    // all have different scores.
    QTest::newRow("similarity of cross matches")
        << any << std::optional<int>(0) << QString() << 3 << QStringList{"m0", "m2", "m1", "m3", "m6"};
    // The names are apple, Music and Photos. Comparing by character code would put the capitals
    // first and move apple to the end. The category filter leaves a single Photos, so no two names
    // are equal.
    QTest::newRow("name ignoring case") << std::optional<int>(3) << any << QString() << 4
                                        << QStringList{"m5", "m3", "m6"};
    QTest::newRow("unknown sort key keeps the order") << any << any << QString() << 9 << all;
}

void TestController::visibleMatches()
{
    QFETCH(std::optional<int>, category);
    QFETCH(std::optional<int>, scope);
    QFETCH(QString, search);
    QFETCH(int, sortKey);
    QFETCH(QStringList, expected);

    AnalyzerController c;
    loadFixture(c);
    c.setCategoryFilter(category);
    c.setScopeFilter(scope);
    c.setSearchText(search);
    c.setSortKey(sortKey);
    QCOMPARE(fixture().labels(c.visibleMatches()), expected);
    // The positions the views list name the same matches.
    QList<FolderMatch> atIndexes;
    // The indexes refer to matches(), the full list in delivered order, and not to the filtered
    // list. Using them on visibleMatches() would pick other matches or run past its end.
    for (const qsizetype index : c.visibleMatchIndexes())
        atIndexes << c.matches().at(index);
    QCOMPARE(fixture().labels(atIndexes), expected);
    // The delivered list itself is never re-sorted.
    QCOMPARE(fixture().labels(c.matches()), (QStringList{"m0", "m1", "m2", "m3", "m4", "m5", "m6"}));
}

// Checks that visible matches are grouped by their folder A, in two forms at once: as lists of
// matches and as index ranges.
void TestController::matchGroups()
{
    AnalyzerController c;
    loadFixture(c);
    // Describes each group as "Photos:m0,m6" and returns the text only if both forms agree. It
    // reads the controller anew on each call, so it can be used again after the sort key or the
    // search has changed.
    auto describe = [&] {
        QStringList out;
        for (const FolderMatchGroup &group : c.matchGroups())
            out << group.folder.name + QLatin1Char(':') + fixture().labels(group.matches).join(QLatin1Char(','));
        // The positions the linked tree lists group the same way.
        const MatchIndexGroups &indexGroups = c.visibleMatchIndexGroups();
        QStringList fromIndexes;
        for (qsizetype g = 0; g < indexGroups.count(); ++g) {
            QList<FolderMatch> members;
            // starts has one entry more than there are groups: group g covers the positions from
            // starts[g] up to, but not including, starts[g + 1]. With m0,m6 in the first group and
            // m1 in the second, starts begins 0, 2, 3.
            for (qsizetype i = indexGroups.starts.at(g); i < indexGroups.starts.at(g + 1); ++i)
                members << c.matches().at(indexGroups.indexes.at(i));
            // first() needs at least one member, so a group without matches must not occur.
            fromIndexes << members.first().folderA.name + QLatin1Char(':')
                               + fixture().labels(members).join(QLatin1Char(','));
        }
        // A difference is reported through the return value: the extra first line matches no
        // expected list, and the comparison outside fails and prints the groups found by index.
        return fromIndexes == out ? out : QStringList{QStringLiteral("indexes differ")} + fromIndexes;
    };
    // A group stands where its first match stands in the visible list. m6 is delivered last but
    // joins m0 at the front. m4 has Photos as its folder B and still forms the group Spare.
    QCOMPARE(describe(), (QStringList{"Photos:m0,m6", "Docs:m1", "Work:m2", "Music:m3", "Spare:m4", "apple:m5"}));
    c.setSortKey(int(MatchSortKey::totalSize));
    // The groups follow the sorted list: Photos is placed by m0 with 6000 bytes, behind Spare with
    // 6100, and m6 comes along.
    QCOMPARE(describe(), (QStringList{"Music:m3", "Work:m2", "Spare:m4", "Photos:m0,m6", "Docs:m1", "apple:m5"}));
    c.setSearchText(QStringLiteral("pics"));
    // Groups are made from visible matches only, so Photos remains with m6 and loses m0.
    QCOMPARE(describe(), (QStringList{"Photos:m6"}));
}

// Covers the four categories in the wording for two volumes and, except for the diverged one, for
// one volume, plus a number outside the enumeration.
void TestController::verdicts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("safe");

    const QString exactTitle = QStringLiteral("100% Identical Duplicate \u2014 Zero Data Loss Risk");
    // The body has a place marker for what is to be deleted: "Source B" with two volumes,
    // "duplicate copy" with one.
    const QString exactBody = QStringLiteral("Both folders share the exact same structure and file sizes. Safe to "
                                             "keep the primary copy and delete %1 to reclaim 1.5 KiB.");
    const QString bBody = QStringLiteral("Folder B contains every file from Folder A plus newer/extra files. "
                                         "Recommended: Update A from B (Sync), or keep B and delete older A.");
    const QString aBody = QStringLiteral("Folder A contains every file from Folder B plus newer/extra files. "
                                         "Recommended: Update B from A (Sync), or keep A and delete older B.");
    const QString divergedTitle = QStringLiteral("Folders Have Diverged \u2014 High Risk of Data Loss");
    const QString divergedBody = QStringLiteral("Both folders contain unique or modified files (+12 only in A, +3 "
                                                "only in B, 7 modified). Do not delete either folder before syncing.");

    QTest::newRow("exact, two volumes") << kDual << 0 << exactTitle << exactBody.arg("Source B") << true;
    QTest::newRow("exact, one volume") << kSingle << 0 << exactTitle << exactBody.arg("duplicate copy") << true;
    // The title speaks of drives with two volumes and of folders with one; the body is the same
    // for both. The number in the title is the count of files found only on the newer side, 3 for
    // B and 12 for A.
    QTest::newRow("B superset, two volumes")
        << kDual << 1 << QStringLiteral("Drive B is More Up-to-Date (+3 extra files)") << bBody << false;
    QTest::newRow("B superset, one volume")
        << kSingle << 1 << QStringLiteral("Folder B is More Up-to-Date (+3 extra files)") << bBody << false;
    QTest::newRow("A superset, two volumes")
        << kDual << 2 << QStringLiteral("Drive A is More Up-to-Date (+12 extra files)") << aBody << false;
    QTest::newRow("A superset, one volume")
        << kSingle << 2 << QStringLiteral("Folder A is More Up-to-Date (+12 extra files)") << aBody << false;
    QTest::newRow("diverged") << kDual << 3 << divergedTitle << divergedBody << false;
    // A value that matches no category must give an empty verdict, and the flag must be false, so
    // that unknown data never reads as a recommendation to delete.
    QTest::newRow("unknown category") << kDual << 7 << QString() << QString() << false;
}

void TestController::verdicts()
{
    QFETCH(int, mode);
    QFETCH(int, category);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, safe);

    AnalyzerController c;
    c.setMode(mode);
    // Unlike values make a mix-up visible: 12 files only in A, 3 only in B, 7 modified. Folder B
    // has 1536 bytes, which is the 1.5 KiB (1536 / 1024) of the exact verdict; taking the size of
    // folder A, 5000 bytes, would print another number.
    FolderMatch m = match(folder("A", "x", 5000, 20), folder("B", "y", 1536, 9), static_cast<MatchCategory>(category),
                          MatchScope::crossVolume, 0.7, 12, 3, 7);
    const Verdict verdict = c.verdictFor(m);
    QCOMPARE(verdict.title, title);
    QCOMPARE(verdict.body, body);
    QCOMPARE(verdict.safe, safe);
}

// Each row lists the action expected for m0 to m6 and how many times plannedActionsChanged may be
// emitted, whatever the number of entries written.
void TestController::staging_data()
{
    QTest::addColumn<Step>("arrange");
    QTest::addColumn<Step>("act");
    QTest::addColumn<QList<int>>("actions"); // per fixture match, 0 for none
    QTest::addColumn<int>("emitted");

    const Step nothing = [](AnalyzerController &) {};
    const Step exactKeepA = [](AnalyzerController &c) { c.stageAllExactDuplicates(true); };
    const Step supersetsSync = [](AnalyzerController &c) { c.stageAllSupersets(true); };
    // m0 lies across the volumes and m4 inside volume A; both are exact duplicates, and the scope
    // makes no difference to staging.
    QTest::newRow("exact duplicates keep A")
        << nothing << exactKeepA << QList<int>{kKeepADeleteB, 0, 0, 0, kKeepADeleteB, 0, 0} << 1;
    // When every exact duplicate already has the wanted action, nothing is written and nothing is
    // emitted.
    QTest::newRow("exact duplicates again change nothing")
        << exactKeepA << exactKeepA << QList<int>{kKeepADeleteB, 0, 0, 0, kKeepADeleteB, 0, 0} << 0;
    // Staging in bulk replaces an earlier choice for the same match; it does not just fill gaps.
    QTest::newRow("exact duplicates keep B over keep A")
        << exactKeepA << Step([](auto &c) { c.stageAllExactDuplicates(false); })
        << QList<int>{kKeepBDeleteA, 0, 0, 0, kKeepBDeleteA, 0, 0} << 1;
    QTest::newRow("exact duplicates write only what differs")
        << Step([](auto &c) { c.setPlannedAction(fixture().id(0), kKeepADeleteB); }) << exactKeepA
        << QList<int>{kKeepADeleteB, 0, 0, 0, kKeepADeleteB, 0, 0} << 1;
    // The direction follows the superset: in m1 folder B has more, so the sync goes from B to A,
    // and in m2 it goes from A to B.
    QTest::newRow("supersets synced") << nothing << supersetsSync << QList<int>{0, kSyncBtoA, kSyncAtoB, 0, 0, 0, 0}
                                      << 1;
    // Supersets behave differently from exact duplicates here: a repeated call emits again,
    // although the plan ends up the same.
    QTest::newRow("supersets again still emit")
        << supersetsSync << supersetsSync << QList<int>{0, kSyncBtoA, kSyncAtoB, 0, 0, 0, 0} << 1;
    // With false, the smaller side is to be deleted instead of updated: folder A of m1 and folder
    // B of m2.
    QTest::newRow("supersets keep the newer side") << nothing << Step([](auto &c) { c.stageAllSupersets(false); })
                                                   << QList<int>{0, kKeepBDeleteA, kKeepADeleteB, 0, 0, 0, 0} << 1;
    // With m0 and m3 alone there is no superset to stage, and then the call has to be silent.
    QTest::newRow("no supersets, no signal") << Step([](auto &c) {
        AnalysisSession s = fixture().session();
        s.matches = {fixture().matches.at(0), fixture().matches.at(3)};
        c.applySession(s);
    }) << supersetsSync << QList<int>{0, 0, 0, 0, 0, 0, 0}
                                             << 0;
}

void TestController::staging()
{
    QFETCH(Step, arrange);
    QFETCH(Step, act);
    QFETCH(QList<int>, actions);
    QFETCH(int, emitted);

    AnalyzerController c;
    loadFixture(c);
    arrange(c);
    test::SignalRecorder recorder(c);
    act(c);
    // Builds a list with the name repeated as often as emitted says; for 0 the list is empty, so
    // no signal of any kind is allowed.
    QCOMPARE(recorder.signalNames, QStringList(emitted, QStringLiteral("plannedActionsChanged")));
    QList<int> staged;
    // The loop runs over the fixture and not over the controller's matches, so there are seven
    // values even in the row that loads just two of them.
    for (const FolderMatch &m : fixture().matches)
        staged << c.plannedAction(m.id);
    QCOMPARE(staged, actions);
    // Diverged matches are never staged, so nothing else holds an entry.
    QCOMPARE(c.plannedActions().size(), actions.size() - actions.count(0));
}

// Counts a mixed plan: four deletions from the two bulk calls and two syncs set one by one.
void TestController::planSummary()
{
    AnalyzerController c;
    AnalysisSession s = fixture().session();
    // Entries for a match that is gone and entries of 0 count for nothing.
    s.plannedActions.insert(QUuid::createUuid(), PlannedAction::keepADeleteB);
    // m3 is the one match that no later call touches, so its entry of 0 is still in the plan when
    // the summary is taken.
    s.plannedActions.insert(fixture().id(3), PlannedAction::noAction);
    c.applySession(s);
    c.stageAllExactDuplicates(true);
    c.stageAllSupersets(false);
    // Bulk staging passes over diverged matches, but a single one can still be planned by id.
    // Syncs add nothing to the bytes to reclaim.
    c.setPlannedAction(fixture().id(6), kSyncAtoB);
    c.setPlannedAction(fixture().id(5), kSyncBtoA);

    const PlannedActionsSummary summary = c.plannedActionsSummary();
    QCOMPARE(summary.deletions, 4);
    QCOMPARE(summary.syncs, 2);
    // B of both exact matches (3000 + 3000), A of the B superset (2000), B of
    // the A superset (3600).
    QCOMPARE(summary.bytesToReclaim, Q_INT64_C(11600));
}

void TestController::sizeSumsHoldAtTheLimit()
{
    // Sizes from a session file near the 64-bit maximum: the largest pair
    // still sorts first, and the reclaimable total stops at the maximum.
    constexpr qint64 kHuge = std::numeric_limits<qint64>::max() - 10;
    AnalysisSession s = fixture().session();
    // The order m1, m0, m2 differs from the expected result, so the comparison cannot pass without
    // sorting. The changed sizes below go by this new order: position 1 is m0 and position 2 is
    // m2.
    s.matches = {fixture().matches.at(1), fixture().matches.at(0), fixture().matches.at(2)};
    s.matches[1].folderA.totalByteSize = kHuge;
    s.matches[1].folderB.totalByteSize = kHuge;
    // Half the huge value puts m2 clearly between m0 and m1, whose two folders add up to 5500
    // bytes.
    s.matches[2].folderA.totalByteSize = kHuge / 2;
    AnalyzerController c;
    c.applySession(s);
    c.setSortKey(int(MatchSortKey::totalSize));
    QCOMPARE(fixture().labels(c.visibleMatches()), (QStringList{"m0", "m2", "m1"}));

    c.setPlannedAction(fixture().id(0), kKeepADeleteB);
    // Deletes the large side of m2. Together with folder B of m0 that is about one and a half
    // times the maximum, so the total has to be capped and not wrapped.
    c.setPlannedAction(fixture().id(2), kKeepBDeleteA);
    const PlannedActionsSummary summary = c.plannedActionsSummary();
    QCOMPARE(summary.deletions, 2);
    QCOMPARE(summary.bytesToReclaim, std::numeric_limits<qint64>::max());
}

// The report and the script are built from the loaded results: neither the list filter nor
// settings changed later may alter them.
void TestController::reportAndScript()
{
    AnalyzerController c;
    c.applySession(fixture().session(false));
    QVERIFY(c.markdownReport().isEmpty());

    AnalysisSession s = fixture().session();
    s.summary->filesScannedA = 21;
    c.applySession(s);
    c.stageAllExactDuplicates(true);
    const QString report = c.markdownReport();
    QVERIFY(report.startsWith(QLatin1String("# Quorvel Report")));
    // Over all matches, whatever the list shows.
    c.setSearchText(QStringLiteral("pics"));
    // Section 3 starts at the fourth line, so the first three lines of the report are left out of
    // the comparison. The search would leave just m6 in the list, so a report made from visible
    // matches would differ.
    QCOMPARE(c.markdownReport().section(QLatin1Char('\n'), 3), report.section(QLatin1Char('\n'), 3));

    // Repeats by hand what stageAllExactDuplicates(true) put into the controller, m0 and m4, so
    // that the expected script is built without asking the controller for its plan.
    QHash<QUuid, PlannedAction> plan;
    plan.insert(fixture().id(0), PlannedAction::keepADeleteB);
    plan.insert(fixture().id(4), PlannedAction::keepADeleteB);
    // The proof in the script follows the settings the results were found
    // with, not settings changed since.
    AnalyzerSettings changed = s.settings;
    changed.ignoreHiddenAndSystemFiles = !changed.ignoreHiddenAndSystemFiles;
    c.setSettings(changed);
    for (const int format : {0, 1}) {
        const QString script = c.actionScript(format);
        // The settings passed are those of the session. As one flag has been flipped in the
        // controller since, a script made with the current settings could not be told from a
        // correct one unless the two were compared like this.
        const QString expected = buildActionScript(AnalysisMode::dualVolume, fixture().matches, plan,
                                                   static_cast<ScriptFormat>(format), nullptr, &s.settings);
        // The scripts carry their creation time; compare the rest.
        QCOMPARE(script.section(QLatin1Char('\n'), 4), expected.section(QLatin1Char('\n'), 4));
        QVERIFY(script.contains(QLatin1String("/mnt/B/Backup/Photos")));
    }
    // The controller keeps two sets of settings: a snapshot stores the ones its results were found
    // with, while settings() returns what the user has chosen since.
    QVERIFY(c.sessionSnapshot().settings == s.settings);
    QVERIFY(c.settings() == changed);
    QVERIFY(c.actionScript(0).startsWith(QLatin1String("#!")));
    QVERIFY(!c.actionScript(1).startsWith(QLatin1String("#!")));
}

// Follows the folder trees through side, search, mode and session, and then checks the two
// shortcuts that let trees be built and filtered before applySession is called.
void TestController::treesFollowModeAndSide()
{
    AnalyzerController c;
    loadFixture(c);
    const auto a = c.filteredTreeA();
    const auto b = c.filteredTreeB();
    QVERIFY(a && b);
    QCOMPARE(a->name, QStringLiteral("A"));
    QCOMPARE(b->name, QStringLiteral("B"));
    // The first tree is still held in a, so a new one cannot reuse its address and unequal
    // pointers do mean a different object.
    QVERIFY(a != c.filteredTreeA()); // a fresh copy on every request
    QCOMPARE(c.activeFilteredTree()->name, QStringLiteral("A"));
    c.setActiveTreeSide(1);
    QCOMPARE(c.activeFilteredTree()->name, QStringLiteral("B"));

    // The search text and the show-unique switch shape the copies.
    c.setSearchText(QStringLiteral("music"));
    // A folder that matches the search keeps its ancestors, so Music comes with Media and the
    // root. The root still says 5 although only Media is left below it: its count is that of the
    // unfiltered tree, where it has five direct subfolders.
    QCOMPARE(dump(c.filteredTreeA()),
             (QStringList{"%2Fmnt%2FA 4 5", "%2Fmnt%2FA%2FMedia 4 1", "%2Fmnt%2FA%2FMedia%2FMusic 3 0"}));
    c.setShowUniqueFolders(true);
    c.setSearchText(QString());
    // With unique folders shown and no search, each scanned folder has its node. Media is part of
    // no match and counts here too.
    QCOMPARE(dump(c.filteredTreeA()).size(), fixture().a.size());

    // One volume: both trees come from the one folder list, tree B is not shown.
    AnalysisSession single;
    single.mode = AnalysisMode::singleVolume;
    single.scannedNodesA = fixture().a;
    single.matches = {fixture().matches.at(4)};
    // The active side is still 1 from above. A single volume has no second side to show, so the
    // active tree must be A regardless.
    c.applySession(single);
    QCOMPARE(dump(c.filteredTreeB()), dump(c.filteredTreeA()));
    QCOMPARE(c.activeFilteredTree()->name, QStringLiteral("A"));

    // Trees built beforehand from the session (as Open does on the pool)
    // are the trees applySession builds, and the signals are the same.
    for (const AnalysisSession &session : {fixture().session(), single}) {
        AnalyzerController built;
        AnalyzerController given;
        // Set before the recorders exist, so the filtersChanged it causes is in neither list.
        built.setShowUniqueFolders(true);
        given.setShowUniqueFolders(true);
        test::SignalRecorder builtSignals(built);
        test::SignalRecorder givenSignals(given);
        built.applySession(session);
        // The second argument hands over trees made from the same session. Passing trees of
        // another session would leave the trees and the matches out of step.
        given.applySession(session, AnalyzerController::treesOfSession(session));
        QCOMPARE(givenSignals.signalNames, builtSignals.signalNames);
        QCOMPARE(dump(given.filteredTreeA()), dump(built.filteredTreeA()));
        QCOMPARE(dump(given.filteredTreeB()), dump(built.filteredTreeB()));
        // Two empty dumps would also be equal; this makes sure that the comparisons above had
        // trees to compare.
        QVERIFY(!dump(given.filteredTreeA()).isEmpty());
    }

    // Copies filtered ahead are handed out once, and only for the filter
    // they were made for; they hold what filtering on the spot gives.
    struct Ahead {
        // The name is printed when a check fails, because the rows of this inner loop are not rows
        // of a Qt Test table. taken says whether the prepared copy is expected to be used.
        const char *name;
        bool showUnique;
        QString search;
        bool taken;
    };
    for (const Ahead &row :
         {Ahead{"same filter", true, QString(), true}, Ahead{"other unique switch", false, QString(), false},
          Ahead{"other search", true, QStringLiteral("Photos"), false}}) {
        const AnalysisSession session = fixture().session();
        AnalyzerController built;
        AnalyzerController given;
        built.setShowUniqueFolders(true);
        given.setShowUniqueFolders(true);
        HierarchyTrees trees = AnalyzerController::treesOfSession(session);
        AnalyzerController::filterAhead(trees, row.showUnique, row.search);
        // The pointers are taken before trees is moved from. Holding them also keeps the prepared
        // copies alive, so that comparing addresses later is meaningful.
        const std::shared_ptr<HierarchyTreeNode> aheadA = trees.filtered->a;
        const std::shared_ptr<HierarchyTreeNode> aheadB = trees.filtered->b;
        built.applySession(session);
        given.applySession(session, std::move(trees));
        const std::shared_ptr<HierarchyTreeNode> firstA = given.filteredTreeA();
        const std::shared_ptr<HierarchyTreeNode> firstB = given.filteredTreeB();
        // For the matching filter the first request must return the very object prepared ahead,
        // for both trees; in the other rows it must be a different one.
        QVERIFY2((firstA == aheadA) == row.taken, row.name);
        QVERIFY2((firstB == aheadB) == row.taken, row.name);
        // The second request must make a new copy even when the first one took the prepared tree.
        // Two callers would otherwise share one tree.
        QVERIFY2(given.filteredTreeA() != aheadA, row.name);
        QCOMPARE(dump(firstA), dump(built.filteredTreeA()));
        QCOMPARE(dump(firstB), dump(built.filteredTreeB()));
        // The second copy must have the full content as well: handing out the prepared tree must
        // not leave the controller without its source.
        QCOMPARE(dump(given.filteredTreeA()), dump(built.filteredTreeA()));
    }
}

// Checks that ids, plan, settings and file name bytes come back unchanged after a session is saved
// by one controller and opened by another.
void TestController::sessionRoundTripThroughFile()
{
    // Real folders, one of them named with bytes that are not UTF-8, scanned
    // and compared by the real engine.
    QTemporaryDir dir;
    const QString rootA = dir.filePath(QStringLiteral("alpha"));
    const QString rootB = dir.filePath(QStringLiteral("beta"));
    // The length is given because the bytes are raw: 6 for "Fotos " with its space, 3 for the two
    // accented letters and the t, 1 space and 1 final byte make 11. A hex escape runs on as long
    // as hex digits follow, so a letter from a to f right after one would be swallowed by it.
    const QByteArray oddName("Fotos \xe9t\xe9 \xff", 11);
    for (const QString &root : {rootA, rootB}) {
        QVERIFY(test::makeTree(root, {"Docs/a.txt=1500", "Docs/b.txt=1600", "Work/w1=2000", "Work/w2=2100"}));
        // The path is put together as bytes and passed to mkdir directly, so the odd name reaches
        // the disk exactly as written.
        const QByteArray folderBytes = QFile::encodeName(root) + '/' + oddName;
        QCOMPARE(::mkdir(folderBytes.constData(), 0755), 0);
        QVERIFY(test::writeFileBytes(folderBytes + "/p1.jpg", 3000));
        QVERIFY(test::writeFileBytes(folderBytes + "/p2.jpg", 3100));
    }
    // This extra file is what makes Work in beta a superset of Work in alpha; Docs and the odd
    // folder have equal files on both sides.
    QVERIFY(test::writeFile(rootB + QStringLiteral("/Work/w3"), 2200));

    AnalysisSession analysis;
    analysis.folderAPath = rootA;
    analysis.folderBPath = rootB;
    // These three values differ from the defaults (0.5, off and on). A field lost on the way
    // through the file would fall back to its default and be noticed.
    analysis.settings.similarityThreshold = 0.6;
    analysis.settings.enableSampleHashing = true;
    analysis.includeIntraVolumeDuplicates = false;
    analysis.scannedNodesA = test::scanFolders(rootA);
    analysis.scannedNodesB = test::scanFolders(rootB);
    QVERIFY(!analysis.scannedNodesA.isEmpty() && !analysis.scannedNodesB.isEmpty());
    // compare takes a pointer to a flag for cancelling; this one is constant and stays false.
    const std::atomic<bool> cancel{false};
    ComparisonResult result = ComparisonEngine(analysis.settings)
                                  .compare(analysis.scannedNodesA, analysis.scannedNodesB, false, 0.0, {}, &cancel);
    analysis.matches = result.matches;
    analysis.summary = result.summary;

    AnalyzerController first;
    first.applySession(analysis);
    const QString odd = platform::decodeFileName(oddName);
    // The iterator is used again at the end of the test to find the position of this match, so
    // first must not be given another session before that.
    const auto oddMatch = std::find_if(first.matches().cbegin(), first.matches().cend(), [&](const FolderMatch &m) {
        return m.folderA.name == odd && m.category == MatchCategory::exactDuplicate;
    });
    QVERIFY(oddMatch != first.matches().cend());
    const QUuid oddId = oddMatch->id;
    first.setPlannedAction(oddId, kKeepADeleteB);
    first.stageAllSupersets(true);
    // One entry is the odd folder; at least one more has to come from a superset, so the
    // comparison of the two plans covers both ways of planning.
    QVERIFY(first.plannedActions().size() >= 2);

    const AnalysisSession snapshot = first.sessionSnapshot();
    QCOMPARE(snapshot.version, 1);
    // Allows a minute between taking the snapshot and this line, in either direction, and so does
    // not depend on the speed of the machine.
    QVERIFY(qAbs(snapshot.createdAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QCOMPARE(snapshot.createdAt.timeSpec(), Qt::UTC);
    const QString file = dir.filePath(QStringLiteral("round.quorvelscan"));
    QString error;
    QVERIFY2(snapshot.saveToFile(file, &error), qPrintable(error));
    const std::optional<AnalysisSession> loaded = AnalysisSession::loadFromFile(file, &error);
    QVERIFY2(loaded, qPrintable(error));

    AnalyzerController second;
    second.setSearchText(QStringLiteral("x"));
    second.setSearchText(QString());
    second.applySession(*loaded);
    QCOMPARE(second.mode(), kDual);
    QCOMPARE(second.folderAPath(), rootA);
    QCOMPARE(second.folderBPath(), rootB);
    QCOMPARE(second.settings().similarityThreshold, 0.6);
    QVERIFY(second.settings().enableSampleHashing);
    QVERIFY(!second.includeIntraVolumeDuplicates());
    QCOMPARE(second.plannedActions(), first.plannedActions());
    QCOMPARE(second.plannedAction(oddId), kKeepADeleteB);
    QVERIFY(second.hasResults());
    QCOMPARE(second.summary()->filesScannedB, first.summary()->filesScannedB);
    QCOMPARE(second.summary()->exactDuplicatesCount, first.summary()->exactDuplicatesCount);
    QCOMPARE(second.matches().size(), first.matches().size());
    for (qsizetype i = 0; i < first.matches().size(); ++i) {
        // The order and the ids have to survive, because the plan refers to matches by id. Paths
        // are compared as encoded bytes, so a name that merely looks the same does not pass.
        QCOMPARE(second.matches().at(i).id, first.matches().at(i).id);
        QCOMPARE(platform::encodeFileName(second.matches().at(i).folderA.path),
                 platform::encodeFileName(first.matches().at(i).folderA.path));
    }
    QCOMPARE(second.scannedNodesA().size(), first.scannedNodesA().size());
    // The selection is not carried over from the first controller: opening a session selects its
    // first match, and that has to be the same one on both sides.
    QCOMPARE(second.selectedMatchId(), first.matches().constFirst().id);

    // The odd name keeps its bytes in the trees of both controllers.
    first.setShowUniqueFolders(true);
    second.setShowUniqueFolders(true);
    const QStringList treeA = dump(first.filteredTreeA());
    QCOMPARE(dump(second.filteredTreeA()), treeA);
    QCOMPARE(dump(second.filteredTreeB()), dump(first.filteredTreeB()));
    // arg() is applied to the literal alone, before the two strings are joined. Applied to the
    // whole line it would take the %2 of an encoded slash for a place marker. The final 0 is the
    // count of a folder without subfolders.
    const QString oddLine = QString::fromLatin1((QFile::encodeName(rootA) + '/' + oddName).toPercentEncoding())
                            + QStringLiteral(" %1 0").arg(int(HierarchyNodeStatus::identical));
    QVERIFY2(treeA.contains(oddLine), qPrintable(treeA.join(QLatin1Char('\n'))));
    // The distance from the start of the first list serves as an index into the second, which
    // works because both hold the matches in the same order. Here it is folder B whose name must
    // still consist of the 11 original bytes.
    QCOMPARE(platform::encodeFileName(
                 second.sessionSnapshot().matches.at(int(oddMatch - first.matches().cbegin())).folderB.name),
             oddName);

    // Removing the tree by hand makes a failed removal a failed test; the destructor of
    // QTemporaryDir runs after this and could not report it that way.
    QVERIFY(test::removeDeepTree(dir.path()));
}

// Provides main() and runs the test class. As the class with Q_OBJECT is defined in a source file,
// the generated moc file has to be included below it.
QTEST_MAIN(TestController)
#include "tst_controller.moc"
