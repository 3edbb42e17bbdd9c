#pragma once

#include "desktop/HierarchyTree.h"
#include "engine/types/AnalysisTypes.h"
#include "results/ActionScriptWriter.h"
#include "results/AnalysisSession.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

namespace qv {

/// Phase of the current run; the controller stores it as int.
enum class AnalysisPhase : int {
    Idle = 0,
    /// Source A or the single volume; also the first phase after a start.
    ScanningA = 1,
    ScanningB = 2,
    ScanningParallel = 3,
    Comparing = 4,
    Ready = 5,
    Failed = 6,
};

/// Order of the visible match list; stored as int.
enum class MatchSortKey : int {
    /// The order in which the comparison delivered the matches.
    category = 0,
    totalSize = 1,
    fileCount = 2,
    similarity = 3,
    name = 4,
};

namespace ui {

/// The result view of the dashboard; stored as int.
enum class LayoutMode : int {
    dualTree = 0,
    decisionStudio = 1,
    linkedTree = 2,
    singleTree = 3,
    matchList = 4,
};

} // namespace ui

/// Visible matches that share one folder A, in the order they were met.
struct FolderMatchGroup {
    FolderNode folder;
    QList<FolderMatch> matches;
};

struct Verdict {
    QString title;
    QString body;
    /// True only where deleting one side loses nothing.
    bool safe = false;
};

/// Positions in AnalyzerController::matches() grouped as matchGroups()
/// groups the visible matches: group g holds indexes[starts[g]] up to, not
/// including, indexes[starts[g + 1]].
struct MatchIndexGroups {
    QList<qsizetype> indexes;
    /// One more entry than there are groups; the last is indexes.size().
    QList<qsizetype> starts{0};

    qsizetype count() const { return starts.size() - 1; }
};

/// The two hierarchy trees of an analysis (see rebuildTrees).
struct HierarchyTrees {
    std::shared_ptr<HierarchyTreeNode> a;
    std::shared_ptr<HierarchyTreeNode> b;
    /// Copies of a and b filtered ahead, off the GUI thread, for the filter
    /// they name: the first views that ask for that filter of these trees
    /// take them instead of filtering on the GUI thread.
    struct Filtered {
        bool showUniqueFolders = false;
        QString searchText;
        std::shared_ptr<HierarchyTreeNode> a;
        std::shared_ptr<HierarchyTreeNode> b;
    };
    std::optional<Filtered> filtered;
};

/// Counts of the staged decisions: of all of them (plannedActionsSummary),
/// or of what a cleanup script does with them as the script writer counts
/// it (scriptSummary), so that a summary shown with or before a script
/// never disagrees with it.
struct PlannedActionsSummary {
    int deletions = 0;
    int syncs = 0;
    qint64 bytesToReclaim = 0;
    /// Staged actions that the script leaves out, as comments saying why.
    int skipped = 0;

    /// Actions staged on matches of the analysis, written or skipped.
    int staged() const { return deletions + syncs + skipped; }
};

/// The desktop program's single view-model: the inputs, phase, progress and
/// results of an analysis, the view state of the dashboard and the decisions
/// staged on matches. It knows no widget: widgets read it when one of its
/// signals arrives and change it only through its operations. GUI thread
/// only; not thread-safe.
///
/// Enumerations are kept as plain int (AnalysisMode, PlannedAction,
/// MatchCategory, MatchScope, and the three above), because widgets and
/// session files exchange them as numbers; unknown values are stored as given.
struct AnalysisRequest;
struct ControllerGuard;

class AnalyzerController : public QObject {
    Q_OBJECT

public:
    explicit AnalyzerController(QObject *parent = nullptr);
    /// Raises the cancel flag of a running analysis and returns at once.
    ~AnalyzerController() override;

    // Inputs
    int mode() const { return m_mode; }
    const QString &folderAPath() const { return m_folderAPath; }
    const QString &folderBPath() const { return m_folderBPath; }
    const AnalyzerSettings &settings() const { return m_settings; }
    bool includeIntraVolumeDuplicates() const { return m_includeIntraVolumeDuplicates; }

    // View state
    int layoutMode() const { return m_layoutMode; }
    /// 0 shows tree A, anything else tree B in the single-tree view.
    int activeTreeSide() const { return m_activeTreeSide; }
    bool showUniqueFolders() const { return m_showUniqueFolders; }
    const std::optional<int> &categoryFilter() const { return m_categoryFilter; }
    const std::optional<int> &scopeFilter() const { return m_scopeFilter; }
    const QString &searchText() const { return m_searchText; }
    int sortKey() const { return m_sortKey; }

    // Run
    int phase() const { return m_phase; }
    const ScanProgress &progressA() const { return m_progressA; }
    const ScanProgress &progressB() const { return m_progressB; }
    const QString &statusText() const { return m_statusText; }
    const QString &errorMessage() const { return m_errorMessage; }

    // Results
    /// All matches, in the order the comparison delivered them.
    const QList<FolderMatch> &matches() const { return m_matches; }
    /// Present exactly when results exist.
    const std::optional<ScanSummary> &summary() const { return m_summary; }
    const QList<FolderNode> &scannedNodesA() const { return m_scannedNodesA; }
    /// Empty in single-volume mode.
    const QList<FolderNode> &scannedNodesB() const { return m_scannedNodesB; }

    // Selection and plan
    const QUuid &selectedMatchId() const { return m_selectedMatchId; }
    const std::shared_ptr<HierarchyTreeNode> &selectedNode() const { return m_selectedNode; }
    /// Match id to PlannedAction. The controller never stores noAction
    /// itself; a loaded session may bring entries of 0, meaning no action.
    const QHash<QUuid, int> &plannedActions() const { return m_plannedActions; }

    // Setters. Each returns without effect when the value is unchanged,
    // except where noted, and emits after the state is updated.

    /// Switching to single-volume mode while the layout is dualTree moves
    /// the layout to decisionStudio first (layoutChanged, then inputsChanged).
    void setMode(int mode);
    void setFolderAPath(const QString &path);
    void setFolderBPath(const QString &path);
    /// Always exchanges and emits.
    void swapFolderPaths();
    void setIncludeIntraVolumeDuplicates(bool include);
    /// NaN as similarity threshold never equals the stored one.
    void setSettings(const AnalyzerSettings &settings);
    /// In single-volume mode dualTree becomes singleTree.
    void setLayoutMode(int layoutMode);
    void setActiveTreeSide(int side);
    /// Affects only the trees: the match-list caches stay valid.
    void setShowUniqueFolders(bool show);
    void setCategoryFilter(std::optional<int> category);
    void setScopeFilter(std::optional<int> scope);
    /// Compared and stored untrimmed.
    void setSearchText(const QString &text);
    void setSortKey(int key);
    /// Clears the selected node; without effect only when the id is the
    /// current one and no node is selected.
    void setSelectedMatchId(const QUuid &id);
    /// Always emits; the match selection follows the node's match.
    void setSelectedNode(std::shared_ptr<HierarchyTreeNode> node);
    /// noAction removes the entry.
    void setPlannedAction(const QUuid &matchId, int action);
    void clearPlannedActions();

    // Queries
    bool isBusy() const;
    bool canStartAnalysis() const;
    bool hasResults() const { return m_summary.has_value(); }
    /// noAction (0) when the id has none.
    int plannedAction(const QUuid &matchId) const;
    std::optional<FolderMatch> selectedMatch() const;
    /// The matches that pass the filters and the search text, sorted by the
    /// sort key; cached until a filter, the sort key or the results change.
    /// The reference stays valid until the cache is rebuilt.
    const QList<FolderMatch> &visibleMatches() const;
    /// visibleMatches() grouped by folder A, cached the same way.
    const QList<FolderMatchGroup> &matchGroups() const;
    /// The same lists as positions in matches(), without copies of the
    /// matches: what the views list. Cached the same way, and valid until
    /// the results or a filter change.
    const QList<qsizetype> &visibleMatchIndexes() const;
    const MatchIndexGroups &visibleMatchIndexGroups() const;
    /// Every staged action over all matches, whether a script could write
    /// it or not (skipped stays 0); staged actions on unknown matches are
    /// ignored.
    PlannedActionsSummary plannedActionsSummary() const;
    /// What the script of `format` (see actionScript) performs and skips,
    /// as the script writer counts it in the script's header: what the
    /// summaries shown with and before a script say.
    PlannedActionsSummary scriptSummary(int format) const;
    /// The same from copies of what the controller holds (its mode,
    /// matches and staged actions), so that it can run on any thread.
    static PlannedActionsSummary scriptSummaryOf(int mode, const QList<FolderMatch> &matches,
                                                 const QHash<QUuid, int> &plannedActions, int format);
    Verdict verdictFor(const FolderMatch &match) const;
    /// Over all matches; empty while there are no results.
    QString markdownReport() const;
    /// format 0 is bash with rsync, 1 PowerShell with robocopy. The proof
    /// before each deletion follows the settings the results were found
    /// with. `written` (may be null) gets what the script performs and skips.
    QString actionScript(int format, PlannedActionsSummary *written = nullptr) const;

    // Staging
    /// Writes keepADeleteB (keepA) or keepBDeleteA on every exact duplicate
    /// whose action differs; one plannedActionsChanged when any was written.
    void stageAllExactDuplicates(bool keepA);
    /// Writes the sync (or keep-the-superset) action on every superset
    /// match; one plannedActionsChanged whenever any superset match exists.
    void stageAllSupersets(bool sync);

    // Sessions
    AnalysisSession sessionSnapshot() const;
    /// Stops any run, takes the session's inputs, results and plan, and
    /// shows them. Progress, error text and view filters stay as they were.
    void applySession(const AnalysisSession &session);
    /// The same with the trees of `session` built beforehand by
    /// treesOfSession, which are then not built again.
    void applySession(const AnalysisSession &session, HierarchyTrees trees);
    /// The trees that applySession would build for `session`. Touches
    /// nothing but `session`, so that a worker reading a session file can
    /// build them too.
    static HierarchyTrees treesOfSession(const AnalysisSession &session);
    /// Fills `trees.filtered` for that filter; safe on any thread.
    static void filterAhead(HierarchyTrees &trees, bool showUniqueFolders, const QString &searchText);

    // Trees
    /// Rebuilds both tree roots from the scanned folders and the matches;
    /// emits nothing.
    void rebuildTrees();
    /// Fresh filtered copies (show-unique switch and search text), owned by
    /// the caller; null when there is no tree.
    std::shared_ptr<HierarchyTreeNode> filteredTreeA() const;
    std::shared_ptr<HierarchyTreeNode> filteredTreeB() const;
    /// Tree B in two-volume mode when the active side is not 0, else tree A.
    std::shared_ptr<HierarchyTreeNode> activeFilteredTree() const;

    // Analysis run
    /// Does nothing unless canStartAnalysis(). Otherwise stops the previous
    /// run, clears the results and the plan, and scans and compares on the
    /// global thread pool; phases, progress and results come back queued.
    void startAnalysis();
    /// Stops the current run at once: phase Idle, and none of its later
    /// hand-backs take effect. The worker ends when it sees the flag.
    void cancelAnalysis();
    /// Clears the error text and returns to Idle.
    void dismissError();

signals:
    void inputsChanged();
    void settingsChanged();
    void phaseChanged();
    void progressUpdated();
    void resultsChanged();
    void filtersChanged();
    void layoutChanged();
    void selectionChanged();
    void plannedActionsChanged();

private:
    void invalidateMatchCaches();
    /// applySession, the trees built here unless given.
    void applySessionWith(const AnalysisSession &session, std::optional<HierarchyTrees> trees);

    /// The worker body, on a pool thread; touches nothing of the controller.
    static void runAnalysis(AnalysisRequest request);
    // GUI-thread bodies of the worker's hand-backs; each returns without
    // effect unless `generation` is the current one.
    void applyPhase(quint64 generation, int phase, const QString &text);
    void applyProgressA(quint64 generation, const ScanProgress &progress);
    void applyProgressB(quint64 generation, const ScanProgress &progress);
    void applyFailure(quint64 generation, const QString &message);
    void applyDualResults(quint64 generation, QList<FolderNode> &&foldersA, QList<FolderNode> &&foldersB,
                          QList<FolderMatch> &&matches, const ScanSummary &summary);
    void applySingleResults(quint64 generation, QList<FolderNode> &&folders, QList<FolderMatch> &&matches,
                            const ScanSummary &summary);
    /// Results of a run or a session: the first match selected, caches
    /// dropped and trees rebuilt; emits nothing.
    /// Trees given are taken instead.
    void takeResults(QList<FolderNode> &&foldersA, QList<FolderNode> &&foldersB, QList<FolderMatch> &&matches,
                     const std::optional<ScanSummary> &summary, std::optional<HierarchyTrees> trees = {});
    static HierarchyTrees buildTrees(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                                     const QList<FolderMatch> &matches, int mode);

    int m_mode = 0;
    QString m_folderAPath;
    QString m_folderBPath;
    AnalyzerSettings m_settings;
    /// The settings of the run or session whose results are shown; the
    /// settings may change after it.
    AnalyzerSettings m_resultSettings;
    bool m_includeIntraVolumeDuplicates = true;
    int m_layoutMode = int(ui::LayoutMode::dualTree);
    int m_activeTreeSide = 0;
    bool m_showUniqueFolders = false;
    std::optional<int> m_categoryFilter;
    std::optional<int> m_scopeFilter;
    QString m_searchText;
    int m_sortKey = int(MatchSortKey::category);
    int m_phase = int(AnalysisPhase::Idle);
    ScanProgress m_progressA;
    ScanProgress m_progressB;
    QString m_statusText;
    QString m_errorMessage;
    QList<FolderMatch> m_matches;
    std::optional<ScanSummary> m_summary;
    QList<FolderNode> m_scannedNodesA;
    QList<FolderNode> m_scannedNodesB;
    QUuid m_selectedMatchId;
    std::shared_ptr<HierarchyTreeNode> m_selectedNode;
    QHash<QUuid, int> m_plannedActions;
    mutable bool m_visibleMatchesDirty = true;
    mutable QList<FolderMatch> m_visibleMatchesCache;
    mutable bool m_matchGroupsDirty = true;
    mutable QList<FolderMatchGroup> m_matchGroupsCache;
    mutable bool m_visibleIndexesDirty = true;
    mutable QList<qsizetype> m_visibleIndexesCache;
    mutable bool m_indexGroupsDirty = true;
    mutable MatchIndexGroups m_indexGroupsCache;
    std::shared_ptr<HierarchyTreeNode> m_treeA;
    std::shared_ptr<HierarchyTreeNode> m_treeB;
    /// Filtered copies made ahead for m_treeA and m_treeB, each handed out once.
    struct FilteredAhead {
        std::shared_ptr<HierarchyTreeNode> source;
        std::shared_ptr<HierarchyTreeNode> copy;
        bool showUniqueFolders = false;
        QString searchText;
    };
    mutable FilteredAhead m_filteredAheadA;
    mutable FilteredAhead m_filteredAheadB;
    std::shared_ptr<HierarchyTreeNode> filteredTreeOf(const std::shared_ptr<HierarchyTreeNode> &tree,
                                                      FilteredAhead &ahead) const;
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
    quint64 m_generation = 0;
    std::shared_ptr<ControllerGuard> m_guard;
};

} // namespace qv
