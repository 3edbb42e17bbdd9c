/*
 * Holds the state of the desktop analyzer and announces changes through signals: inputs, filters,
 * results, selection and planned actions. Results arrive from a pool worker or a loaded session,
 * both ending in the same storing step, and views read them through lazily rebuilt caches and
 * filtered tree copies. The worker gets a copy of the inputs and answers with queued closures that
 * carry a generation number, so that answers from an abandoned run are ignored. Members are read
 * and written without locks and belong to the controller's thread; the guard alone is locked.
 * Changes to matches or match filters must mark the caches dirty before signals go out.
 */
#include "desktop/AnalyzerController.h"

#include "desktop/SearchNeedle.h"
#include "engine/AnalysisRun.h"
#include "engine/SanitizerHandOver.h"
#include "engine/platform/Platform.h"
#include "results/ActionScriptWriter.h"
#include "results/MarkdownReport.h"
#include "results/ResultVocabulary.h"

#include <QDateTime>
#include <QFuture>
#include <QMetaObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <mutex>
#include <utility>

namespace qv {

/// How a worker reaches the controller that started it. The controller's
/// destructor clears `controller` under the lock, and a worker queues a
/// hand-back only while holding the lock and seeing it set, so nothing is
/// ever queued to, or run on, a destroyed controller.
struct ControllerGuard {
    std::mutex mutex;
    AnalyzerController *controller = nullptr;
};

/// The copy of the inputs that travels to the worker; the task owns it.
struct AnalysisRequest {
    std::shared_ptr<ControllerGuard> controller;
    /// The run's own flag, shared with the controller.
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    /// Every hand-back carries it; the controller drops stale ones.
    quint64 generation = 0;
    /// Mode, roots, settings and the internal-duplicates switch.
    AnalysisRunRequest run;
};

namespace {

// The controller keeps its enums as plain ints, so the comparison is made in that form.
bool isSingleVolume(int mode)
{
    return mode == int(AnalysisMode::singleVolume);
}

// Inverse of plannedActionValues. The cast does not check the number, so the values must come from
// PlannedAction.
QHash<QUuid, PlannedAction> plannedActionsOf(const QHash<QUuid, int> &actions)
{
    QHash<QUuid, PlannedAction> out;
    out.reserve(actions.size());
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        out.insert(it.key(), static_cast<PlannedAction>(it.value()));
    return out;
}

QHash<QUuid, int> plannedActionValues(const QHash<QUuid, PlannedAction> &actions)
{
    QHash<QUuid, int> out;
    out.reserve(actions.size());
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        out.insert(it.key(), int(it.value()));
    return out;
}

PlannedActionsSummary summaryOf(const StagedTotals &totals)
{
    PlannedActionsSummary summary;
    summary.deletions = totals.deletions;
    summary.syncs = totals.synchronizations;
    summary.bytesToReclaim = totals.reclaimedBytes;
    summary.skipped = totals.skippedActions;
    return summary;
}

// Stands for the absence of an entry: lookups return it for matches with no planned action.
constexpr int kNoAction = int(PlannedAction::noAction);

/// Sorts positions in `matches` by the sort key; equal keys in any order.
void sortIndexes(QList<qsizetype> &indexes, const QList<FolderMatch> &matches, int key)
{
    // Lets each case below compare two matches, while only their positions are moved. The
    // comparisons are strict, as std::sort requires.
    const auto by = [&](auto less) {
        std::sort(indexes.begin(), indexes.end(),
                  [&](qsizetype x, qsizetype y) { return less(matches.at(x), matches.at(y)); });
    };
    switch (static_cast<MatchSortKey>(key)) {
    case MatchSortKey::totalSize:
        // Sizes read from a session file may be anything: the sum holds at
        // the limit instead of wrapping to the other end of the order.
        by([](const FolderMatch &a, const FolderMatch &b) {
            return addBytes(a.folderA.totalByteSize, a.folderB.totalByteSize)
                   > addBytes(b.folderA.totalByteSize, b.folderB.totalByteSize);
        });
        break;
    case MatchSortKey::fileCount:
        // Summed in 64 bits: two counts near the int limit must not wrap.
        by([](const FolderMatch &a, const FolderMatch &b) {
            // Widening the first operand widens the sum: two counts of 2,000,000,000 give
            // 4,000,000,000, beyond a 32-bit int.
            return qint64(a.folderA.totalFilesCount) + a.folderB.totalFilesCount
                   > qint64(b.folderA.totalFilesCount) + b.folderB.totalFilesCount;
        });
        break;
    case MatchSortKey::similarity:
        by([](const FolderMatch &a, const FolderMatch &b) { return a.similarityScore > b.similarityScore; });
        break;
    case MatchSortKey::name:
        by([](const FolderMatch &a, const FolderMatch &b) {
            return QString::compare(a.folderA.name, b.folderA.name, Qt::CaseInsensitive) < 0;
        });
        break;
    case MatchSortKey::category:
        // Leaves the positions as they came, which for the caller is the order of the stored
        // matches.
        break;
    }
}

/// Groups positions by the id of their match's folder A, groups in order of
/// first appearance, positions in their order.
MatchIndexGroups groupByFolderA(const QList<qsizetype> &indexes, const QList<FolderMatch> &matches)
{
    // Works like a counting sort: the first pass numbers the groups and counts their members, the
    // second places each position directly. Positions 7, 2, 5 with folders X, Y, X give group
    // numbers 0, 1, 0 and sizes 2, 1.
    QHash<QUuid, qsizetype> groupOf;
    QList<qsizetype> groupOfIndex;
    groupOfIndex.reserve(indexes.size());
    QList<qsizetype> sizes;
    for (const qsizetype index : indexes) {
        const auto found = groupOf.constFind(matches.at(index).folderA.id);
        if (found != groupOf.cend()) {
            groupOfIndex.append(*found);
            ++sizes[*found];
            continue;
        }
        // The sizes list grows by one per new group, so its length before the append is the next
        // free group number.
        groupOf.insert(matches.at(index).folderA.id, sizes.size());
        groupOfIndex.append(sizes.size());
        sizes.append(1);
    }
    MatchIndexGroups groups;
    // One entry more than there are groups, so starts[g + 1] is the end of group g even for the
    // last. Sizes 2, 1 give starts 0, 2, 3; empty input gives a single 0 and no groups.
    groups.starts.resize(sizes.size() + 1);
    groups.starts[0] = 0;
    for (qsizetype g = 0; g < sizes.size(); ++g)
        groups.starts[g + 1] = groups.starts[g] + sizes.at(g);
    groups.indexes.resize(indexes.size());
    // Next free slot of each group. The end marker is left out, as it starts no group.
    QList<qsizetype> next(groups.starts.cbegin(), groups.starts.cend() - 1);
    // Walking in input order keeps that order within a group: 7, 2, 5 from above become 7, 5, 2.
    for (qsizetype i = 0; i < indexes.size(); ++i)
        groups.indexes[next[groupOfIndex.at(i)]++] = indexes.at(i);
    return groups;
}

// Queues `body` to the controller's thread while the controller lives; the
// check and the queueing happen under the guard's lock, so destruction
// cannot come in between. Calls still queued when the controller goes are
// discarded with it.
template<typename Body> void postToController(const AnalysisRequest &request, Body &&body)
{
    const std::lock_guard lock(request.controller->mutex);
    AnalyzerController *controller = request.controller->controller;
    if (!controller)
        return;
    // Marks everything the worker wrote so far as handed over, so it must stand before the
    // queueing.
    handOver(controller);
    QMetaObject::invokeMethod(
        controller,
        [controller, body = std::forward<Body>(body)]() mutable {
            takeOver(controller);
            body(*controller);
        },
        Qt::QueuedConnection);
}

// The phase and text the desktop shows for a step of the run.
std::pair<AnalysisPhase, QString> phaseOf(AnalysisStep step, bool singleVolume)
{
    // No default label, so a compiler that checks switches over enums can point out a new step.
    // Only the comparing text depends on singleVolume.
    switch (step) {
    case AnalysisStep::scanningVolume:
        return {AnalysisPhase::ScanningA, QStringLiteral("Scanning volume...")};
    case AnalysisStep::scanningInParallel:
        return {AnalysisPhase::ScanningParallel,
                QStringLiteral("Distinct physical drives detected \u2014 scanning Source A & Source B in "
                               "parallel...")};
    case AnalysisStep::scanningASequentially:
        return {AnalysisPhase::ScanningA,
                QStringLiteral("Scanning Source A (same physical drive \u2014 sequential I/O)...")};
    case AnalysisStep::scanningB:
        return {AnalysisPhase::ScanningB, QStringLiteral("Scanning Source B...")};
    case AnalysisStep::comparing:
        return {AnalysisPhase::Comparing, singleVolume ? QStringLiteral("Finding internal duplicates in volume...")
                                                       : QStringLiteral("Comparing Source A and Source B...")};
    }
    return {AnalysisPhase::Comparing, QString()};
}

} // namespace

AnalyzerController::AnalyzerController(QObject *parent)
    : QObject(parent)
    , m_guard(std::make_shared<ControllerGuard>())
{
    // The pointer is in place before a run can start, and a worker keeps the guard itself alive
    // through its shared pointer.
    m_guard->controller = this;
}

AnalyzerController::~AnalyzerController()
{
    {
        // Waits for a worker that is just queueing; after this block no new closure can be queued
        // to this object.
        const std::lock_guard lock(m_guard->mutex);
        m_guard->controller = nullptr;
    }
    // The worker ends on its own once it sees the flag; nothing waits here.
    if (m_cancelFlag)
        m_cancelFlag->store(true);
}

// The caches build on each other: matches and index groups come from the indexes, match groups
// from the index groups. They are marked together because positions kept from an older match list
// could point past the end of a new one.
void AnalyzerController::invalidateMatchCaches()
{
    m_visibleMatchesDirty = true;
    m_matchGroupsDirty = true;
    m_visibleIndexesDirty = true;
    m_indexGroupsDirty = true;
}

void AnalyzerController::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // A single volume has no second side to show, so the dual tree gives way before the new mode
    // is announced.
    if (isSingleVolume(mode) && m_layoutMode == int(ui::LayoutMode::dualTree)) {
        m_layoutMode = int(ui::LayoutMode::decisionStudio);
        emit layoutChanged();
    }
    emit inputsChanged();
}

// An unchanged value emits nothing, as in the setters below, so a control bound both ways does not
// loop.
void AnalyzerController::setFolderAPath(const QString &path)
{
    if (path == m_folderAPath)
        return;
    m_folderAPath = path;
    emit inputsChanged();
}

void AnalyzerController::setFolderBPath(const QString &path)
{
    if (path == m_folderBPath)
        return;
    m_folderBPath = path;
    emit inputsChanged();
}

// Goes past the setters so that listeners get one signal, with both paths already exchanged.
void AnalyzerController::swapFolderPaths()
{
    std::swap(m_folderAPath, m_folderBPath);
    emit inputsChanged();
}

void AnalyzerController::setIncludeIntraVolumeDuplicates(bool include)
{
    if (include == m_includeIntraVolumeDuplicates)
        return;
    m_includeIntraVolumeDuplicates = include;
    emit inputsChanged();
}

// Applies from the next run on. The settings behind the present results are kept apart in
// m_resultSettings and stay as they are.
void AnalyzerController::setSettings(const AnalyzerSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    emit settingsChanged();
}

void AnalyzerController::setLayoutMode(int layoutMode)
{
    // Replaced before the comparison below, so asking again for the dual tree while the single
    // tree is shown emits nothing.
    if (isSingleVolume(m_mode) && layoutMode == int(ui::LayoutMode::dualTree))
        layoutMode = int(ui::LayoutMode::singleTree);
    if (layoutMode == m_layoutMode)
        return;
    m_layoutMode = layoutMode;
    emit layoutChanged();
}

void AnalyzerController::setActiveTreeSide(int side)
{
    if (side == m_activeTreeSide)
        return;
    m_activeTreeSide = side;
    emit layoutChanged();
}

// The match caches stay valid, since this switch affects only the filtered trees, which are not
// held in those caches.
void AnalyzerController::setShowUniqueFolders(bool show)
{
    if (show == m_showUniqueFolders)
        return;
    m_showUniqueFolders = show;
    emit filtersChanged();
}

// An empty optional turns the filter off; the same holds for the scope filter.
void AnalyzerController::setCategoryFilter(std::optional<int> category)
{
    if (category == m_categoryFilter)
        return;
    m_categoryFilter = category;
    invalidateMatchCaches();
    emit filtersChanged();
}

void AnalyzerController::setScopeFilter(std::optional<int> scope)
{
    if (scope == m_scopeFilter)
        return;
    m_scopeFilter = scope;
    invalidateMatchCaches();
    emit filtersChanged();
}

void AnalyzerController::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    invalidateMatchCaches();
    emit filtersChanged();
}

void AnalyzerController::setSortKey(int key)
{
    if (key == m_sortKey)
        return;
    m_sortKey = key;
    invalidateMatchCaches();
    emit filtersChanged();
}

void AnalyzerController::setSelectedMatchId(const QUuid &id)
{
    // The same id still counts as a change while a tree node is selected, because choosing a match
    // has to clear that node.
    if (id == m_selectedMatchId && !m_selectedNode)
        return;
    m_selectedMatchId = id;
    m_selectedNode.reset();
    emit selectionChanged();
}

void AnalyzerController::setSelectedNode(std::shared_ptr<HierarchyTreeNode> node)
{
    // Read before the node is moved away in the next line. A node without a match clears the id,
    // so selectedMatch then returns nothing.
    m_selectedMatchId = node && node->match ? node->match->id : QUuid();
    m_selectedNode = std::move(node);
    emit selectionChanged();
}

void AnalyzerController::setPlannedAction(const QUuid &matchId, int action)
{
    if (action == plannedAction(matchId))
        return;
    // No action is stored as a missing entry, so staging and then unstaging a match leaves the
    // table as it was.
    if (action == kNoAction)
        m_plannedActions.remove(matchId);
    else
        m_plannedActions.insert(matchId, action);
    emit plannedActionsChanged();
}

void AnalyzerController::clearPlannedActions()
{
    if (m_plannedActions.isEmpty())
        return;
    m_plannedActions.clear();
    emit plannedActionsChanged();
}

bool AnalyzerController::isBusy() const
{
    switch (static_cast<AnalysisPhase>(m_phase)) {
    case AnalysisPhase::ScanningA:
    case AnalysisPhase::ScanningB:
    case AnalysisPhase::ScanningParallel:
    case AnalysisPhase::Comparing:
        return true;
    default:
        return false;
    }
}

bool AnalyzerController::canStartAnalysis() const
{
    // The second path counts only when two volumes are compared.
    return !isBusy() && !m_folderAPath.isEmpty() && (isSingleVolume(m_mode) || !m_folderBPath.isEmpty());
}

int AnalyzerController::plannedAction(const QUuid &matchId) const
{
    return m_plannedActions.value(matchId, kNoAction);
}

// Searches all matches, not only the visible ones, so a selection survives a filter that hides it.
// The result is a copy.
std::optional<FolderMatch> AnalyzerController::selectedMatch() const
{
    if (m_selectedMatchId.isNull())
        return std::nullopt;
    for (const FolderMatch &match : m_matches) {
        if (match.id == m_selectedMatchId)
            return match;
    }
    return std::nullopt;
}

// Returns a reference to the cache, whose content changes with the next rebuild after a filter,
// sort or result change. The values are positions in m_matches, not copies of matches.
const QList<qsizetype> &AnalyzerController::visibleMatchIndexes() const
{
    if (!m_visibleIndexesDirty)
        return m_visibleIndexesCache;
    QList<qsizetype> visible;
    visible.reserve(m_matches.size());
    // Built once for the whole loop rather than for each match.
    const SearchNeedle needle(m_searchText);
    for (qsizetype i = 0; i < m_matches.size(); ++i) {
        const FolderMatch &match = m_matches.at(i);
        if (m_categoryFilter && *m_categoryFilter != int(match.category))
            continue;
        if (m_scopeFilter && *m_scopeFilter != int(match.scope))
            continue;
        // The text search comes last, after the two integer tests have thinned out the candidates.
        if (!needle.isEmpty() && !needle.foundIn(match))
            continue;
        visible.append(i);
    }
    sortIndexes(visible, m_matches, m_sortKey);
    m_visibleIndexesCache = std::move(visible);
    m_visibleIndexesDirty = false;
    return m_visibleIndexesCache;
}

const MatchIndexGroups &AnalyzerController::visibleMatchIndexGroups() const
{
    if (!m_indexGroupsDirty)
        return m_indexGroupsCache;
    // Asking for the indexes here refreshes them first if they are dirty, so the groups cannot be
    // built from old positions.
    m_indexGroupsCache = groupByFolderA(visibleMatchIndexes(), m_matches);
    m_indexGroupsDirty = false;
    return m_indexGroupsCache;
}

// The same order as the indexes, but with full match objects for callers that need them.
const QList<FolderMatch> &AnalyzerController::visibleMatches() const
{
    if (!m_visibleMatchesDirty)
        return m_visibleMatchesCache;
    const QList<qsizetype> &indexes = visibleMatchIndexes();
    QList<FolderMatch> visible;
    visible.reserve(indexes.size());
    for (const qsizetype index : indexes)
        visible.append(m_matches.at(index));
    m_visibleMatchesCache = std::move(visible);
    m_visibleMatchesDirty = false;
    return m_visibleMatchesCache;
}

const QList<FolderMatchGroup> &AnalyzerController::matchGroups() const
{
    if (!m_matchGroupsDirty)
        return m_matchGroupsCache;
    const MatchIndexGroups &indexGroups = visibleMatchIndexGroups();
    QList<FolderMatchGroup> groups;
    groups.reserve(indexGroups.count());
    for (qsizetype g = 0; g < indexGroups.count(); ++g) {
        FolderMatchGroup group;
        // A group exists only because a match created it, so its first position is there to read.
        // All its matches share the id of this folder.
        group.folder = m_matches.at(indexGroups.indexes.at(indexGroups.starts.at(g))).folderA;
        for (qsizetype i = indexGroups.starts.at(g); i < indexGroups.starts.at(g + 1); ++i)
            group.matches.append(m_matches.at(indexGroups.indexes.at(i)));
        groups.append(std::move(group));
    }
    m_matchGroupsCache = std::move(groups);
    m_matchGroupsDirty = false;
    return m_matchGroupsCache;
}

// Counts what is staged, without building a script, so the skipped count keeps its default.
// Staging the deletion of a 300-byte B and of a 200-byte A gives 2 deletions and 500 bytes.
PlannedActionsSummary AnalyzerController::plannedActionsSummary() const
{
    // Maps ids to matches, so that each action needs one lookup instead of a search. The pointers
    // stay valid because m_matches does not change during this call.
    QHash<QUuid, const FolderMatch *> byId;
    byId.reserve(m_matches.size());
    for (const FolderMatch &match : m_matches)
        byId.insert(match.id, &match);

    PlannedActionsSummary summary;
    for (auto it = m_plannedActions.cbegin(); it != m_plannedActions.cend(); ++it) {
        const FolderMatch *match = byId.value(it.key());
        // An action whose match is not among the results counts for nothing.
        if (!match)
            continue;
        switch (static_cast<PlannedAction>(it.value())) {
        case PlannedAction::keepADeleteB:
            ++summary.deletions;
            // The side being deleted supplies the bytes: B here, A in the next case.
            summary.bytesToReclaim = addBytes(summary.bytesToReclaim, match->folderB.totalByteSize);
            break;
        case PlannedAction::keepBDeleteA:
            ++summary.deletions;
            summary.bytesToReclaim = addBytes(summary.bytesToReclaim, match->folderA.totalByteSize);
            break;
        case PlannedAction::syncAtoB:
        case PlannedAction::syncBtoA:
            ++summary.syncs;
            break;
        case PlannedAction::noAction:
            break;
        }
    }
    return summary;
}

PlannedActionsSummary AnalyzerController::scriptSummary(int format) const
{
    return scriptSummaryOf(m_mode, m_matches, m_plannedActions, format);
}

PlannedActionsSummary AnalyzerController::scriptSummaryOf(int mode, const QList<FolderMatch> &matches,
                                                          const QHash<QUuid, int> &plannedActions, int format)
{
    // What the script does, not how it proves it: the settings of the
    // proof change no count.
    StagedTotals totals;
    // The script text is thrown away; building it is how the totals come to agree with what a
    // written script would contain, including the actions it skips.
    buildActionScript(static_cast<AnalysisMode>(mode), matches, plannedActionsOf(plannedActions),
                      static_cast<ScriptFormat>(format), &totals);
    return summaryOf(totals);
}

// Chooses the wording by category. In single-volume mode the sides are called folders or a
// duplicate copy instead of drives or sources. The last value is true for exact duplicates only.
Verdict AnalyzerController::verdictFor(const FolderMatch &match) const
{
    const bool single = isSingleVolume(m_mode);
    switch (match.category) {
    case MatchCategory::exactDuplicate:
        return {QStringLiteral("100% Identical Duplicate \u2014 Zero Data Loss Risk"),
                QStringLiteral("Both folders share the exact same structure and file sizes. Safe to keep the "
                               "primary copy and delete %1 to reclaim %2.")
                    .arg(single ? QStringLiteral("duplicate copy") : QStringLiteral("Source B"),
                         platform::formatByteSize(match.folderB.totalByteSize)),
                true};
    case MatchCategory::sourceBIsSuperset:
        // Chained arg calls fill the lowest placeholder first: the name goes to %1 and the count
        // to %2, as in Drive B is More Up-to-Date (+12 extra files).
        return {QStringLiteral("%1 is More Up-to-Date (+%2 extra files)")
                    .arg(single ? QStringLiteral("Folder B") : QStringLiteral("Drive B"))
                    .arg(match.onlyInBFilesCount),
                QStringLiteral("Folder B contains every file from Folder A plus newer/extra files. Recommended: "
                               "Update A from B (Sync), or keep B and delete older A."),
                false};
    case MatchCategory::sourceAIsSuperset:
        return {QStringLiteral("%1 is More Up-to-Date (+%2 extra files)")
                    .arg(single ? QStringLiteral("Folder A") : QStringLiteral("Drive A"))
                    .arg(match.onlyInAFilesCount),
                QStringLiteral("Folder A contains every file from Folder B plus newer/extra files. Recommended: "
                               "Update B from A (Sync), or keep A and delete older B."),
                false};
    case MatchCategory::diverged:
        return {QStringLiteral("Folders Have Diverged \u2014 High Risk of Data Loss"),
                QStringLiteral("Both folders contain unique or modified files (+%1 only in A, +%2 only in B, %3 "
                               "modified). Do not delete either folder before syncing.")
                    .arg(match.onlyInAFilesCount)
                    .arg(match.onlyInBFilesCount)
                    .arg(match.modifiedFilesCount),
                false};
    }
    // Reached only by a category value outside the cases above.
    return {};
}

QString AnalyzerController::markdownReport() const
{
    // Empty until results with a summary exist, and again from the start of a run until its
    // results arrive.
    if (!m_summary)
        return {};
    return buildMarkdownReport(static_cast<AnalysisMode>(m_mode), m_folderAPath, m_folderBPath, *m_summary, m_matches);
}

QString AnalyzerController::actionScript(int format, PlannedActionsSummary *written) const
{
    StagedTotals totals;
    // Uses the settings the results were found with, not those edited since, so the script matches
    // the matches it acts on.
    QString script = buildActionScript(static_cast<AnalysisMode>(m_mode), m_matches, plannedActionsOf(m_plannedActions),
                                       static_cast<ScriptFormat>(format), &totals, &m_resultSettings);
    // The totals are optional for the caller; null means they are not wanted.
    if (written)
        *written = summaryOf(totals);
    return script;
}

// Acts on every exact duplicate, including those hidden by filters, and replaces a different
// action already staged. Matches that already have the wanted action are skipped, so a second call
// emits nothing.
void AnalyzerController::stageAllExactDuplicates(bool keepA)
{
    const int wanted = int(keepA ? PlannedAction::keepADeleteB : PlannedAction::keepBDeleteA);
    bool written = false;
    for (const FolderMatch &match : std::as_const(m_matches)) {
        if (match.category != MatchCategory::exactDuplicate || plannedAction(match.id) == wanted)
            continue;
        m_plannedActions.insert(match.id, wanted);
        written = true;
    }
    if (written)
        emit plannedActionsChanged();
}

// The side that holds more files is the one kept or copied from: for a superset B, sync stages B
// to A, and otherwise A is staged for deletion. Existing actions on these matches are replaced,
// and other categories are left alone.
void AnalyzerController::stageAllSupersets(bool sync)
{
    bool written = false;
    for (const FolderMatch &match : std::as_const(m_matches)) {
        PlannedAction action;
        if (match.category == MatchCategory::sourceBIsSuperset)
            action = sync ? PlannedAction::syncBtoA : PlannedAction::keepBDeleteA;
        else if (match.category == MatchCategory::sourceAIsSuperset)
            action = sync ? PlannedAction::syncAtoB : PlannedAction::keepADeleteB;
        else
            continue;
        m_plannedActions.insert(match.id, int(action));
        written = true;
    }
    if (written)
        emit plannedActionsChanged();
}

// Collects the state that applySession restores. Filters, sorting, selection and layout are not
// part of it. Copying the lists is cheap, as QList shares its data until one side changes.
AnalysisSession AnalyzerController::sessionSnapshot() const
{
    AnalysisSession session;
    session.version = 1;
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.mode = static_cast<AnalysisMode>(m_mode);
    session.folderAPath = m_folderAPath;
    session.folderBPath = m_folderBPath;
    // The settings the results were found with: a cleanup script made from
    // the file leaves out what they left out.
    session.settings = m_summary ? m_resultSettings : m_settings;
    session.includeIntraVolumeDuplicates = m_includeIntraVolumeDuplicates;
    session.summary = m_summary;
    session.matches = m_matches;
    session.scannedNodesA = m_scannedNodesA;
    session.scannedNodesB = m_scannedNodesB;
    session.plannedActions = plannedActionsOf(m_plannedActions);
    return session;
}

// Without trees, they are built from the session's folders during the call.
void AnalyzerController::applySession(const AnalysisSession &session)
{
    applySessionWith(session, std::nullopt);
}

// Takes trees prepared beforehand, which spares the building here. They must come from the same
// session, because nothing compares the two.
void AnalyzerController::applySession(const AnalysisSession &session, HierarchyTrees trees)
{
    applySessionWith(session, std::move(trees));
}

// Reads nothing but the session, so the trees can be prepared before the session is applied.
HierarchyTrees AnalyzerController::treesOfSession(const AnalysisSession &session)
{
    return buildTrees(session.scannedNodesA, session.scannedNodesB, session.matches, int(session.mode));
}

// Prepares the filtered copies together with the trees and records the filter values they were
// made with. The copies are used only if those values still hold when the view asks; a missing
// tree leaves its copy null.
void AnalyzerController::filterAhead(HierarchyTrees &trees, bool showUniqueFolders, const QString &searchText)
{
    HierarchyTrees::Filtered filtered{showUniqueFolders, searchText, nullptr, nullptr};
    if (trees.a)
        filtered.a = trees.a->filteredCopy(showUniqueFolders, searchText);
    if (trees.b)
        filtered.b = trees.b->filteredCopy(showUniqueFolders, searchText);
    trees.filtered = std::move(filtered);
}

void AnalyzerController::applySessionWith(const AnalysisSession &session, std::optional<HierarchyTrees> trees)
{
    // A run still going must never land on top of the session.
    cancelAnalysis();

    // Has to be set before takeResults, which may build the trees from m_mode.
    m_mode = int(session.mode);
    m_folderAPath = session.folderAPath;
    m_folderBPath = session.folderBPath;
    m_settings = session.settings;
    m_resultSettings = session.settings;
    m_includeIntraVolumeDuplicates = session.includeIntraVolumeDuplicates;
    m_plannedActions = plannedActionValues(session.plannedActions);
    // takeResults moves from its arguments, so it gets temporary lists that share their data with
    // the session, and the session itself stays untouched.
    takeResults(QList(session.scannedNodesA), QList(session.scannedNodesB), QList(session.matches), session.summary,
                std::move(trees));

    m_phase = int(AnalysisPhase::Ready);
    m_layoutMode = int(isSingleVolume(m_mode) ? ui::LayoutMode::linkedTree : ui::LayoutMode::dualTree);

    // All signals wait until the whole session is in place, so no slot sees new paths together
    // with old matches.
    emit inputsChanged();
    emit settingsChanged();
    emit layoutChanged();
    emit resultsChanged();
    emit plannedActionsChanged();
    emit selectionChanged();
    emit phaseChanged();
}

void AnalyzerController::rebuildTrees()
{
    HierarchyTrees trees = buildTrees(m_scannedNodesA, m_scannedNodesB, m_matches, m_mode);
    m_treeA = std::move(trees.a);
    m_treeB = std::move(trees.b);
}

HierarchyTrees AnalyzerController::buildTrees(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                                              const QList<FolderMatch> &matches, int mode)
{
    // Tree B shows the one volume's folders too in single-volume mode.
    const QList<FolderNode> &sideB = isSingleVolume(mode) ? foldersA : foldersB;
    // Tree B is built on the pool while tree A is built here; both only read
    // the folders and matches, and large trees take a while each. A task the
    // pool has not started yet runs here when its result is asked for.
    QFuture<std::shared_ptr<HierarchyTreeNode>> treeB =
        QtConcurrent::run(QThreadPool::globalInstance(),
                          [&sideB, &matches, mode] { return buildHierarchyTree(sideB, matches, false, mode); });
    HierarchyTrees trees;
    // The calling thread builds one tree itself instead of waiting idly for the other.
    trees.a = buildHierarchyTree(foldersA, matches, true, mode);
    // Also keeps the references alive: the task reads this call's arguments, so the call must not
    // return before it is done.
    trees.b = treeB.takeResult();
    return trees;
}

std::shared_ptr<HierarchyTreeNode> AnalyzerController::filteredTreeOf(const std::shared_ptr<HierarchyTreeNode> &tree,
                                                                      FilteredAhead &ahead) const
{
    // No tree yet, for example while a run is going.
    if (!tree)
        return nullptr;
    // The prepared copy counts only for the very tree it was made from and for unchanged filter
    // values; otherwise a new copy is made below.
    if (ahead.copy && ahead.source == tree && ahead.showUniqueFolders == m_showUniqueFolders
        && ahead.searchText == m_searchText) {
        // The prepared copy is given away once. Clearing both pointers makes the next call filter
        // afresh, so two callers do not share one copy.
        ahead.source.reset();
        return std::exchange(ahead.copy, nullptr);
    }
    return tree->filteredCopy(m_showUniqueFolders, m_searchText);
}

std::shared_ptr<HierarchyTreeNode> AnalyzerController::filteredTreeA() const
{
    return filteredTreeOf(m_treeA, m_filteredAheadA);
}

std::shared_ptr<HierarchyTreeNode> AnalyzerController::filteredTreeB() const
{
    return filteredTreeOf(m_treeB, m_filteredAheadB);
}

std::shared_ptr<HierarchyTreeNode> AnalyzerController::activeFilteredTree() const
{
    // Side 0 is A and any other value is B, but only with two volumes; a single volume shows tree
    // A whatever the side says.
    if (m_mode == int(AnalysisMode::dualVolume) && m_activeTreeSide != 0)
        return filteredTreeB();
    return filteredTreeA();
}

void AnalyzerController::startAnalysis()
{
    if (!canStartAnalysis())
        return;
    // Stops a cancelled worker that may still be running; a run that counts as busy was already
    // ruled out above.
    if (m_cancelFlag)
        m_cancelFlag->store(true);
    m_cancelFlag = std::make_shared<std::atomic<bool>>(false);
    // A separate copy, because the request is moved into the task while the address is still
    // needed for the handOver below.
    const std::shared_ptr<std::atomic<bool>> flag = m_cancelFlag;
    // From here on, whatever earlier runs still post is out of date.
    const quint64 generation = ++m_generation;

    m_matches.clear();
    m_summary.reset();
    m_scannedNodesA.clear();
    m_scannedNodesB.clear();
    m_treeA.reset();
    m_treeB.reset();
    m_selectedMatchId = QUuid();
    m_selectedNode.reset();
    m_plannedActions.clear();
    // Freezes the settings of this run, so later edits do not alter scripts or sessions made from
    // its results.
    m_resultSettings = m_settings;
    m_errorMessage.clear();
    m_progressA = ScanProgress{};
    m_progressB = ScanProgress{};
    invalidateMatchCaches();

    // Makes isBusy true before any slot runs, which keeps a slot from starting a second run.
    m_phase = int(AnalysisPhase::ScanningA);
    m_statusText = QStringLiteral("Starting filesystem metadata crawl...");
    emit phaseChanged();
    emit resultsChanged();
    emit plannedActionsChanged();

    AnalysisRunRequest run;
    run.singleVolume = isSingleVolume(m_mode);
    run.folderAPath = m_folderAPath;
    run.folderBPath = m_folderBPath;
    run.settings = m_settings;
    run.includeIntraVolumeDuplicates = m_includeIntraVolumeDuplicates;
    // A root that is not a directory fails in its own scan, after its phase.
    run.refuseMissingRootsFirst = false;
    run.durationCoversComparison = true;
    // The order of the values follows the order of the fields in AnalysisRequest.
    AnalysisRequest request{m_guard, flag, generation, std::move(run)};
    auto runAnalysisTask = [request = std::move(request)]() mutable { runAnalysis(std::move(request)); };
    // The future is not kept: the run reports through its hand-backs only.
    handOver(flag.get());
    (void)QtConcurrent::run(QThreadPool::globalInstance(), std::move(runAnalysisTask));
}

void AnalyzerController::cancelAnalysis()
{
    if (m_cancelFlag)
        m_cancelFlag->store(true);
    // The flag alone would not do: closures already queued would still arrive and set a phase or
    // results after the cancel. The new generation turns them away.
    ++m_generation;
    m_phase = int(AnalysisPhase::Idle);
    m_statusText.clear();
    emit phaseChanged();
}

void AnalyzerController::dismissError()
{
    // Only the message and the phase change; results and planned actions are left as they are.
    m_errorMessage.clear();
    m_phase = int(AnalysisPhase::Idle);
    emit phaseChanged();
}

// The worker's body, run on a pool thread with no controller at hand. Owning the request keeps the
// cancel flag alive for the engine, which receives it by reference.
void AnalyzerController::runAnalysis(AnalysisRequest request)
{
    takeOver(request.cancelFlag.get());
    platform::raiseCurrentThreadPriority();
    const quint64 generation = request.generation;
    const bool single = request.run.singleVolume;

    auto postPhase = [&request, generation](AnalysisPhase phase, const QString &text) {
        postToController(
            request, [generation, phase, text](AnalyzerController &c) { c.applyPhase(generation, int(phase), text); });
    };
    // The callbacks refer to locals of this call, so they must not be used after
    // performAnalysisRun returns. The closures they post own their data instead.
    AnalysisRunCallbacks callbacks;
    callbacks.step = [&postPhase, single](AnalysisStep step) {
        const auto [phase, text] = phaseOf(step, single);
        postPhase(phase, text);
    };
    callbacks.progressA = [&request, generation](const ScanProgress &progress) {
        postToController(request,
                         [generation, progress](AnalyzerController &c) { c.applyProgressA(generation, progress); });
    };
    callbacks.progressB = [&request, generation](const ScanProgress &progress) {
        postToController(request,
                         [generation, progress](AnalyzerController &c) { c.applyProgressB(generation, progress); });
    };
    // Changes only the text; the phase stays at Comparing while the comparison reports.
    callbacks.comparisonStatus = [&postPhase](const QString &text) { postPhase(AnalysisPhase::Comparing, text); };

    AnalysisRunResult run = performAnalysisRun(request.run, *request.cancelFlag, callbacks);
    // Tested before the failure, so a cancelled run shows no error. After cancelAnalysis even this
    // Idle message is stale and is dropped.
    if (run.cancelled) {
        postPhase(AnalysisPhase::Idle, QString());
        return;
    }
    if (run.failure != AnalysisFailure::none) {
        postToController(request, [generation, message = run.errorMessage](AnalyzerController &c) {
            c.applyFailure(generation, message);
        });
        return;
    }
    // Only the first scan holds folders in this mode, so a single list is passed on.
    if (single) {
        postToController(request,
                         [generation, folders = std::move(run.scanA.nodes), matches = std::move(run.comparison.matches),
                          summary = run.comparison.summary](AnalyzerController &c) mutable {
                             c.applySingleResults(generation, std::move(folders), std::move(matches), summary);
                         });
        return;
    }
    // Last use of the run's result: the lists are moved out, into the closure and from there into
    // the controller, without copying folders or matches.
    postToController(request, [generation, foldersA = std::move(run.scanA.nodes), foldersB = std::move(run.scanB.nodes),
                               matches = std::move(run.comparison.matches),
                               summary = run.comparison.summary](AnalyzerController &c) mutable {
        c.applyDualResults(generation, std::move(foldersA), std::move(foldersB), std::move(matches), summary);
    });
}

// The check works because cancelling, starting and loading a session all raise m_generation on
// this same thread; a message passes only if none of them happened since its run began.
void AnalyzerController::applyPhase(quint64 generation, int phase, const QString &text)
{
    if (generation != m_generation)
        return;
    m_phase = phase;
    m_statusText = text;
    emit phaseChanged();
}

void AnalyzerController::applyProgressA(quint64 generation, const ScanProgress &progress)
{
    if (generation != m_generation)
        return;
    m_progressA = progress;
    emit progressUpdated();
}

void AnalyzerController::applyProgressB(quint64 generation, const ScanProgress &progress)
{
    if (generation != m_generation)
        return;
    m_progressB = progress;
    emit progressUpdated();
}

// The message is stored before the signal, so a slot reacting to Failed can already read it.
void AnalyzerController::applyFailure(quint64 generation, const QString &message)
{
    if (generation != m_generation)
        return;
    m_errorMessage = message;
    m_phase = int(AnalysisPhase::Failed);
    emit phaseChanged();
}

// Shared end of runs and session loading. It emits nothing, so that callers can finish their own
// changes first, and it selects the first match, or none when the list is empty.
void AnalyzerController::takeResults(QList<FolderNode> &&foldersA, QList<FolderNode> &&foldersB,
                                     QList<FolderMatch> &&matches, const std::optional<ScanSummary> &summary,
                                     std::optional<HierarchyTrees> trees)
{
    m_scannedNodesA = std::move(foldersA);
    m_scannedNodesB = std::move(foldersB);
    m_matches = std::move(matches);
    m_summary = summary;
    m_selectedMatchId = m_matches.isEmpty() ? QUuid() : m_matches.constFirst().id;
    m_selectedNode.reset();
    invalidateMatchCaches();
    // Prepared copies belong to the trees being replaced, so they go even when no new ones follow.
    m_filteredAheadA = {};
    m_filteredAheadB = {};
    if (trees) {
        m_treeA = std::move(trees->a);
        m_treeB = std::move(trees->b);
        if (trees->filtered) {
            // Uses m_treeA after its assignment above, because filteredTreeOf compares this source
            // with that same pointer.
            m_filteredAheadA = {m_treeA, std::move(trees->filtered->a), trees->filtered->showUniqueFolders,
                                trees->filtered->searchText};
            m_filteredAheadB = {m_treeB, std::move(trees->filtered->b), trees->filtered->showUniqueFolders,
                                trees->filtered->searchText};
        }
    } else {
        // Reads the lists and matches stored above, so it cannot move ahead of them.
        rebuildTrees();
    }
}

void AnalyzerController::applyDualResults(quint64 generation, QList<FolderNode> &&foldersA,
                                          QList<FolderNode> &&foldersB, QList<FolderMatch> &&matches,
                                          const ScanSummary &summary)
{
    if (generation != m_generation)
        return;
    takeResults(std::move(foldersA), std::move(foldersB), std::move(matches), summary);
    // Set ahead of the signals, so that slots asking isBusy already get false.
    m_phase = int(AnalysisPhase::Ready);
    emit resultsChanged();
    emit selectionChanged();
    emit phaseChanged();
}

void AnalyzerController::applySingleResults(quint64 generation, QList<FolderNode> &&folders,
                                            QList<FolderMatch> &&matches, const ScanSummary &summary)
{
    if (generation != m_generation)
        return;
    // Side B has no folders of its own here; buildTrees uses the folders of A for both trees when
    // the mode is single volume.
    takeResults(std::move(folders), {}, std::move(matches), summary);
    // The user may have left the dual tree chosen; it is exchanged before the results are
    // announced, so views redraw in a layout that fits one volume.
    if (m_layoutMode == int(ui::LayoutMode::dualTree)) {
        m_layoutMode = int(ui::LayoutMode::singleTree);
        emit layoutChanged();
    }
    m_phase = int(AnalysisPhase::Ready);
    emit resultsChanged();
    emit selectionChanged();
    emit phaseChanged();
}

} // namespace qv
