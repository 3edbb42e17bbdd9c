#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
template<typename T> class QFutureWatcher;

namespace qv {
class AnalyzerController;
struct PlannedActionsSummary;
} // namespace qv

namespace qv::ui {

class DeferredRebuild;
class DetailComparisonWidget;
class MatchListModel;
class MatchRowView;

/// Which matches the decision queue lists. `diverged` has no pill of its own.
enum class QueueFilter : int {
    all = 0,
    undecided = 1,
    duplicates = 2,
    supersets = 3,
    diverged = 4,
    staged = 5,
};

/// The triage page: a queue of every match, a verdict for the selected one,
/// the five decisions to stage on it, and the way to the action plan. The
/// decisions live in the controller; this page only reads and stages them.
class DecisionStudioWidget : public QWidget {
    Q_OBJECT

public:
    DecisionStudioWidget(AnalyzerController *controller, QWidget *parent = nullptr);
    ~DecisionStudioWidget() override;

public slots:
    /// Queue rows and the current row, now, shown or not, scrolled to the
    /// first row. Never moves the selection, except to the first row when
    /// nothing is selected.
    void rebuildQueue();
    /// Verdict card and decision segments of the selected match.
    void refreshCanvas();

private:
    /// Summary line and review button, from the staged decisions: at once
    /// for a small plan, shortly after from the pool for a large one.
    void refreshSummary();
    void takeCountedSummary();
    void showSummary(const PlannedActionsSummary &plan);
    /// Positions in the controller's matches of the queue's rows.
    QList<qsizetype> queueIndexes() const;
    /// After staged decisions changed: the rows whose tag or membership
    /// changed, the rest left in place.
    void refreshQueueActions();
    /// The selected match's row current, or the first row selected when
    /// nothing is, or no row current.
    void placeCurrentRow();
    QPushButton *makeFilterPill(const QString &text, QueueFilter filter, bool checked);
    QPushButton *makeDecisionSegment(const QString &text, int action, int glyph, const QColor &iconColor);
    void checkStagedSegment(int action);

    AnalyzerController *m_controller;
    int m_queueFilter = static_cast<int>(QueueFilter::all);
    /// True while the segments are set to show the staged action.
    bool m_showingStaged = false;
    QLabel *m_summaryLabel = nullptr;
    QPushButton *m_reviewButton = nullptr;
    QLineEdit *m_filterField = nullptr;
    QButtonGroup *m_pillGroup = nullptr;
    MatchRowView *m_queueView = nullptr;
    MatchListModel *m_queueModel = nullptr;
    QFrame *m_verdictCard = nullptr;
    QLabel *m_verdictTitle = nullptr;
    QLabel *m_verdictBody = nullptr;
    QLabel *m_verdictBadge = nullptr;
    /// In PlannedAction order.
    QList<QPushButton *> m_segments;
    DetailComparisonWidget *m_detailView = nullptr;
    DeferredRebuild *m_queueRebuild = nullptr;
    DeferredRebuild *m_queueRefresh = nullptr;
    DeferredRebuild *m_summaryRebuild = nullptr;
    QFutureWatcher<PlannedActionsSummary> *m_summaryWatcher = nullptr;
    /// Decisions were staged while a count ran on the pool.
    bool m_summaryAgain = false;
    /// The count running on the pool was overtaken by one made at once.
    bool m_summaryStale = false;
};

} // namespace qv::ui
