/*
 * Shows the controller's matches as a filterable queue on the left and the selected match with its
 * decision buttons on the right. The controller holds the results, the selection and the staged
 * decisions; this widget writes its choices there and redraws from the controller's signals. Queue
 * and summary are redrawn through DeferredRebuild objects, while refreshCanvas updates the verdict
 * and the buttons directly. A large plan is counted on the thread pool, and m_summaryAgain and
 * m_summaryStale tell takeCountedSummary what to do with the result.
 */
#include "desktop/ui/DecisionStudioWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/MatchRowText.h"
#include "desktop/SearchNeedle.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/ActionPlanDialog.h"
#include "desktop/ui/DeferredRebuild.h"
#include "desktop/ui/DetailComparisonWidget.h"
#include "desktop/ui/MatchListModel.h"
#include "desktop/ui/MatchRows.h"
#include "desktop/ui/MatchViews.h"
#include "engine/platform/Platform.h"

#include <QButtonGroup>
#include <QFrame>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace qv::ui {

namespace {

// Tests the pill only; queueIndexes adds the search text. Values without a case of their own,
// QueueFilter::all among them, keep the match. A match of category sourceAIsSuperset with syncAtoB
// staged is kept by supersets and staged, and dropped by undecided and duplicates.
bool keptByQueueFilter(int filter, int category, int action)
{
    switch (filter) {
    case static_cast<int>(QueueFilter::undecided):
        return action == static_cast<int>(PlannedAction::noAction);
    case static_cast<int>(QueueFilter::duplicates):
        return category == static_cast<int>(MatchCategory::exactDuplicate);
    case static_cast<int>(QueueFilter::supersets):
        return category == static_cast<int>(MatchCategory::sourceBIsSuperset)
               || category == static_cast<int>(MatchCategory::sourceAIsSuperset);
    case static_cast<int>(QueueFilter::diverged):
        return category == static_cast<int>(MatchCategory::diverged);
    case static_cast<int>(QueueFilter::staged):
        return action != static_cast<int>(PlannedAction::noAction);
    default:
        return true;
    }
}

/// Whether staging a decision can move a match into or out of the queue.
bool filterFollowsActions(int filter)
{
    // These are the two filters for which keptByQueueFilter looks at the action. A new one that
    // does so belongs here as well, or refreshQueueActions would leave its list as it was after a
    // decision.
    return filter == int(QueueFilter::undecided) || filter == int(QueueFilter::staged);
}

QString rowText(const FolderMatch &match, int action)
{
    const QString suffix = action == int(PlannedAction::noAction)
                               ? QString()
                               : QStringLiteral("  \u2713 ") + plannedActionShortLabel(action);
    return matchPairText(match) + QLatin1Char('\n') + matchKindText(int(match.category)) + QStringLiteral(" \u00B7 ")
           + platform::formatByteSize(match.folderB.totalByteSize) + suffix;
}

// Counting a plan runs the script writer over every staged decision: one
// of this many is counted at once, a larger one on the pool.
constexpr qsizetype kCountAtOnce = 1000;
// The summary counts what the bash script does.
constexpr int kBash = static_cast<int>(ScriptFormat::bashRsync);

QString summaryText(const PlannedActionsSummary &plan)
{
    if (plan.staged() == 0)
        return QStringLiteral("No actions staged yet \u2014 select a match below to decide");
    QString text = QStringLiteral("Staged: %1 deletion(s), %2 sync(s) \u00B7 Reclaimable: %3")
                       .arg(QString::number(plan.deletions), QString::number(plan.syncs),
                            platform::formatByteSize(plan.bytesToReclaim));
    if (plan.skipped > 0)
        text += QStringLiteral(" \u00B7 %1 skipped").arg(plan.skipped);
    return text;
}

} // namespace

// The order of construction matters: m_pillGroup has to exist before makeFilterPill adds to it,
// and the DeferredRebuild objects before a handler that calls request can run.
DecisionStudioWidget::DecisionStudioWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Action bar.
    QHBoxLayout *barLayout = hig::makeBar(this, {14, 8, 14, 8}, 10);
    QWidget *bar = barLayout->parentWidget();
    auto *balance = new QLabel(bar);
    balance->setPixmap(hig::symbolIcon(hig::glyph::balance, hig::accent(), 18).pixmap(18, 18));
    balance->setFixedSize(18, 18);
    barLayout->addWidget(balance);
    m_summaryLabel = new QLabel(QStringLiteral("No actions staged yet"), bar);
    m_summaryLabel->setFont(hig::mediumFont());
    m_summaryLabel->setTextFormat(Qt::PlainText);
    m_summaryLabel->setWordWrap(true);
    barLayout->addWidget(m_summaryLabel, 1);
    auto *autoStageButton = new QPushButton(QStringLiteral("Auto-Stage Exact Duplicates"), bar);
    autoStageButton->setToolTip(QStringLiteral("Stages 'Keep A, Delete B' for all 100% exact duplicates."));
    barLayout->addWidget(autoStageButton);
    auto *autoSyncButton = new QPushButton(QStringLiteral("Auto-Sync Supersets"), bar);
    autoSyncButton->setToolTip(
        QStringLiteral("Stages non-destructive sync from the newer superset folder to the older subset."));
    barLayout->addWidget(autoSyncButton);
    m_reviewButton = new QPushButton(hig::symbolIcon(hig::glyph::document, hig::textOnAccent(), 14),
                                     QStringLiteral("Review && Export Plan\u2026"), bar);
    m_reviewButton->setIconSize(QSize(14, 14));
    m_reviewButton->setProperty("higPrimary", true);
    barLayout->addWidget(m_reviewButton);
    layout->addWidget(bar);

    auto *divider = new QFrame(this);
    divider->setProperty("higDivider", true);
    layout->addWidget(divider);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    // Left pane: the queue.
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(10, 10, 10, 10);
    leftLayout->setSpacing(8);
    m_filterField = new QLineEdit(left);
    m_filterField->setProperty("higSearch", true);
    m_filterField->setPlaceholderText(QStringLiteral("Filter triage queue\u2026"));
    m_filterField->setClearButtonEnabled(true);
    m_filterField->setAccessibleName(QStringLiteral("Filter triage queue"));
    leftLayout->addWidget(m_filterField);
    auto *pillRow = new QHBoxLayout;
    pillRow->setSpacing(4);
    m_pillGroup = new QButtonGroup(this);
    m_pillGroup->setExclusive(true);
    pillRow->addWidget(makeFilterPill(QStringLiteral("All"), QueueFilter::all, true));
    pillRow->addWidget(makeFilterPill(QStringLiteral("Undecided"), QueueFilter::undecided, false));
    pillRow->addWidget(makeFilterPill(QStringLiteral("Dup"), QueueFilter::duplicates, false));
    pillRow->addWidget(makeFilterPill(QStringLiteral("Superset"), QueueFilter::supersets, false));
    pillRow->addWidget(makeFilterPill(QStringLiteral("Staged"), QueueFilter::staged, false));
    pillRow->addStretch(1);
    leftLayout->addLayout(pillRow);
    m_queueView = new MatchRowView(left);
    m_queueModel = new MatchListModel(m_controller, rowText, 17, this);
    m_queueView->setModel(m_queueModel);
    m_queueView->setAlternatingRowColors(true);
    // The view measures one row and uses its size for the others, so rowText has to keep the same
    // number of lines for every match.
    m_queueView->setUniformItemSizes(true);
    m_queueView->setSpacing(2);
    m_queueView->setIconSize(QSize(17, 17));
    m_queueView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_queueView->setAccessibleName(QStringLiteral("Triage queue"));
    leftLayout->addWidget(m_queueView, 1);

    // Right pane: verdict, decisions, the pair itself.
    // It scrolls when the window is too low for the verdict, the decisions
    // and the pair together, rather than squeeze the pair's rows over one
    // another; its width stays the content's.
    auto *rightScroll = new QScrollArea(splitter);
    rightScroll->setObjectName(QStringLiteral("canvas"));
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setWidgetResizable(true);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *right = new QWidget(rightScroll);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(14, 12, 14, 10);
    rightLayout->setSpacing(10);
    m_verdictCard = new QFrame(right);
    m_verdictCard->setProperty("higCard", true);
    auto *cardLayout = new QVBoxLayout(m_verdictCard);
    cardLayout->setContentsMargins(14, 10, 14, 10);
    cardLayout->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    m_verdictTitle = new QLabel(m_verdictCard);
    m_verdictTitle->setFont(hig::headlineFont());
    m_verdictTitle->setTextFormat(Qt::PlainText);
    m_verdictTitle->setWordWrap(true);
    titleRow->addWidget(m_verdictTitle, 1);
    m_verdictBadge = new QLabel(m_verdictCard);
    m_verdictBadge->setFont(hig::smallFont());
    m_verdictBadge->setTextFormat(Qt::PlainText);
    titleRow->addWidget(m_verdictBadge);
    cardLayout->addLayout(titleRow);
    m_verdictBody = new QLabel(m_verdictCard);
    m_verdictBody->setFont(hig::smallFont());
    m_verdictBody->setTextFormat(Qt::PlainText);
    m_verdictBody->setWordWrap(true);
    hig::showInSecondaryColor(m_verdictBody);
    cardLayout->addWidget(m_verdictBody);
    rightLayout->addWidget(m_verdictCard);

    auto *decisionCard = new QFrame(right);
    decisionCard->setProperty("higCard", true);
    // Two rows: in one, the five texts do not fit beside the queue at the
    // window's sizes. Each keep decision stands above the update of the
    // same direction.
    auto *decisionLayout = new QGridLayout(decisionCard);
    decisionLayout->setContentsMargins(12, 8, 12, 8);
    decisionLayout->setSpacing(8);
    const QColor red = hig::systemRed();
    const QColor blue = hig::systemBlue();
    // The position in this list has to equal the integer value of the PlannedAction, because
    // checkStagedSegment compares the index with the action. A new action goes in at its own value
    // and needs an entry in places.
    m_segments = {
        makeDecisionSegment(QStringLiteral("No Action"), static_cast<int>(PlannedAction::noAction), hig::glyph::stop,
                            hig::secondaryLabelColor()),
        makeDecisionSegment(QStringLiteral("Keep A, Delete B"), static_cast<int>(PlannedAction::keepADeleteB),
                            hig::glyph::bin, red),
        makeDecisionSegment(QStringLiteral("Keep B, Delete A"), static_cast<int>(PlannedAction::keepBDeleteA),
                            hig::glyph::bin, red),
        makeDecisionSegment(QStringLiteral("Update B from A"), static_cast<int>(PlannedAction::syncAtoB),
                            hig::glyph::arrowRight, blue),
        makeDecisionSegment(QStringLiteral("Update A from B"), static_cast<int>(PlannedAction::syncBtoA),
                            hig::glyph::arrowLeft, blue),
    };
    // One cell per segment, in the order of m_segments: index 3, Update B from A, gets {1, 1} and
    // stands below Keep A, Delete B at {0, 1}. The cell {1, 0} under No Action stays empty.
    const struct {
        int row;
        int column;
    } places[] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}};
    for (int i = 0; i < m_segments.size(); ++i) {
        m_segments.at(i)->setParent(decisionCard);
        decisionLayout->addWidget(m_segments.at(i), places[i].row, places[i].column);
    }
    decisionLayout->setColumnStretch(3, 1);
    rightLayout->addWidget(decisionCard);

    m_detailView = new DetailComparisonWidget(m_controller, right);
    rightLayout->addWidget(m_detailView, 1);

    splitter->addWidget(left);
    rightScroll->setWidget(right);
    // With the horizontal bar switched off, content wider than the viewport would be out of reach.
    // The minimum leaves room for the content and for a vertical bar beside it: a content of 600
    // and a bar of 15 give 615.
    rightScroll->setMinimumWidth(right->minimumSizeHint().width()
                                 + rightScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    splitter->addWidget(rightScroll);
    splitter->setSizes({340, 740});

    connect(autoStageButton, &QPushButton::clicked, this, [this] { m_controller->stageAllExactDuplicates(true); });
    connect(autoSyncButton, &QPushButton::clicked, this, [this] { m_controller->stageAllSupersets(true); });
    connect(m_reviewButton, &QPushButton::clicked, this, [this] {
        ActionPlanDialog dialog(m_controller, this);
        dialog.exec();
    });
    // The summary runs the script writer over every staged decision: it is
    // not counted while the page is hidden, nor is the queue listed. A queue
    // rebuild makes the selected match's row current, so a deferred one
    // shows the selection made meanwhile.
    m_queueRebuild = new DeferredRebuild(this, [this] { rebuildQueue(); });
    m_queueRefresh = new DeferredRebuild(this, [this] { refreshQueueActions(); });
    m_summaryRebuild = new DeferredRebuild(this, [this] { refreshSummary(); });
    m_summaryWatcher = new QFutureWatcher<PlannedActionsSummary>(this);
    // Connected before any future is set, so that a count that finishes quickly is not missed.
    connect(m_summaryWatcher, &QFutureWatcher<PlannedActionsSummary>::finished, this,
            &DecisionStudioWidget::takeCountedSummary);
    connect(m_filterField, &QLineEdit::textChanged, m_queueRebuild, &DeferredRebuild::request);
    selectMatchesFromRows(m_queueView, m_controller);

    // The queue's own filters leave the summary as it is.
    connect(m_controller, &AnalyzerController::resultsChanged, this, [this] {
        // A hidden queue lets go of the old results at once.
        if (!isVisible())
            m_queueModel->clear();
        m_queueRebuild->request();
    });
    connect(m_controller, &AnalyzerController::resultsChanged, m_summaryRebuild, &DeferredRebuild::request);
    // A decision changes its own row (and under some pills whether the
    // match is listed) and the summary; the rest of the queue stays.
    connect(m_controller, &AnalyzerController::plannedActionsChanged, m_queueRefresh, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::plannedActionsChanged, m_summaryRebuild, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::plannedActionsChanged, this, &DecisionStudioWidget::refreshCanvas);
    connect(m_controller, &AnalyzerController::selectionChanged, this, &DecisionStudioWidget::refreshCanvas);
    // The selection may change in another layout; the queue shows it too.
    connect(m_controller, &AnalyzerController::selectionChanged, this, [this] {
        showSelectedRow(m_queueView, m_queueModel->index(m_queueModel->rowOf(m_controller->selectedMatchId())));
    });
    // The first content is asked for here, without waiting for a signal. With nothing selected in
    // the controller, the queue rebuild also picks the first match.
    m_summaryRebuild->request();
    m_queueRebuild->request();
    refreshCanvas();
}

DecisionStudioWidget::~DecisionStudioWidget() = default;

QPushButton *DecisionStudioWidget::makeFilterPill(const QString &text, QueueFilter filter, bool checked)
{
    QPushButton *pill = hig::makePillButton(text, this);
    // Checked before the handler is connected: m_queueRebuild does not exist yet while the
    // constructor makes the pills. The handler therefore does not run for the initial pill, and
    // m_queueFilter has to start with that pill's value.
    pill->setChecked(checked);
    pill->setFont(hig::smallFont());
    m_pillGroup->addButton(pill, static_cast<int>(filter));
    // On toggled, not clicked: assistive tools check a pill without clicking it.
    connect(pill, &QPushButton::toggled, this, [this, filter](bool checked) {
        // Switching pills in the exclusive group toggles two of them, the old one off and the new
        // one on; only the one going on sets the filter and asks for a rebuild.
        if (!checked)
            return;
        m_queueFilter = static_cast<int>(filter);
        m_queueRebuild->request();
    });
    return pill;
}

// Makes a checkable button without a group: which segment is checked follows from what the
// controller has staged, through checkStagedSegment. With Keep A, Delete B staged, a click on
// Update B from A stages syncAtoB, and reading the action back unchecks the first segment.
QPushButton *DecisionStudioWidget::makeDecisionSegment(const QString &text, int action, int glyph,
                                                       const QColor &iconColor)
{
    QPushButton *segment = hig::makeSegmentButton(text, this);
    segment->setIcon(hig::symbolIcon(glyph, iconColor, 14));
    segment->setIconSize(QSize(14, 14));
    // On toggled, not clicked, so that assistive tools, which toggle a
    // segment without clicking it, stage decisions too; toggles made here to
    // show what is staged are no decisions.
    connect(segment, &QPushButton::toggled, this, [this, action] {
        if (m_showingStaged)
            return;
        const std::optional<FolderMatch> match = m_controller->selectedMatch();
        if (!match)
            return;
        m_controller->setPlannedAction(match->id, action);
        // A click toggles the button itself; staging an unchanged action
        // emits nothing, so put the checks back to what is staged.
        checkStagedSegment(static_cast<int>(m_controller->plannedAction(match->id)));
    });
    return segment;
}

// Checks the segment at the index equal to action and unchecks the rest: 2 leaves only the third
// one checked, and a value outside the list leaves none.
void DecisionStudioWidget::checkStagedSegment(int action)
{
    // setChecked emits toggled for the segments that change. Without the flag the handler would
    // take the unchecking of an old segment for a decision and stage its action again. The
    // rollback restores the flag on leaving.
    const QScopedValueRollback<bool> showing(m_showingStaged, true);
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(i == action);
}

// Counts the plan in one of two ways. Up to 1000 staged entries are counted here and shown at
// once; 1001 go to the pool, and the label keeps its earlier text until takeCountedSummary shows
// the result.
void DecisionStudioWidget::refreshSummary()
{
    if (m_controller->plannedActions().size() <= kCountAtOnce) {
        // Any count still running on the pool is older than this one.
        m_summaryAgain = false;
        // A count still running finishes after this one is shown; the flag makes
        // takeCountedSummary drop its result rather than put older numbers over newer ones.
        m_summaryStale = m_summaryWatcher->isRunning();
        showSummary(m_controller->scriptSummary(kBash));
        return;
    }
    // One count at a time; decisions staged meanwhile are counted after it.
    if (m_summaryWatcher->isRunning()) {
        m_summaryAgain = true;
        return;
    }
    m_summaryAgain = false;
    m_summaryStale = false;
    // QtConcurrent::run keeps copies of its arguments, so the worker counts the matches and
    // decisions as they were at this call. It is not handed the controller itself, which may go on
    // changing on the GUI thread.
    m_summaryWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), &AnalyzerController::scriptSummaryOf,
                                                  m_controller->mode(), m_controller->matches(),
                                                  m_controller->plannedActions(), kBash));
}

void DecisionStudioWidget::takeCountedSummary()
{
    // Another refresh was asked for while the count ran, so its result is dropped and
    // refreshSummary counts again from what is staged now, clearing the flag on either way.
    if (m_summaryAgain) {
        refreshSummary();
        return;
    }
    if (!m_summaryStale)
        showSummary(m_summaryWatcher->result());
}

// Both ways of counting end here, so the label and the button agree. The review button is enabled
// only while the plan has something staged.
void DecisionStudioWidget::showSummary(const PlannedActionsSummary &plan)
{
    m_summaryLabel->setText(summaryText(plan));
    m_reviewButton->setEnabled(plan.staged() > 0);
}

// Positions in the controller's list of matches, in that list's order: of five matches with the
// second and fourth kept, {1, 3}. They mean something only together with that same list, so the
// callers pass both to setRows in one call.
QList<qsizetype> DecisionStudioWidget::queueIndexes() const
{
    const SearchNeedle needle(m_filterField->text());
    const QList<FolderMatch> &matches = m_controller->matches();
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const FolderMatch &match = matches.at(i);
        const int action = m_controller->plannedAction(match.id);
        if (keptByQueueFilter(m_queueFilter, int(match.category), action) && needle.foundIn(match))
            indexes.append(i);
    }
    return indexes;
}

// Lists the queue anew after a change of results, pill or search text. setRows comes before
// placeCurrentRow, which looks the selected match up among the new rows.
void DecisionStudioWidget::rebuildQueue()
{
    const QSignalBlocker blocker(m_queueView);
    m_queueModel->setRows(m_controller->matches(), queueIndexes());
    showFromFirstRow(m_queueView, [this] { placeCurrentRow(); });
}

// The lighter counterpart of rebuildQueue after a decision. Under Undecided, staging an action
// takes the selected match out of the list; the controller still has it selected, so
// placeCurrentRow marks no row and the right side keeps showing the match.
void DecisionStudioWidget::refreshQueueActions()
{
    const QSignalBlocker blocker(m_queueView);
    if (filterFollowsActions(m_queueFilter))
        m_queueModel->setRows(m_controller->matches(), queueIndexes(), MatchListModel::Update::inPlace);
    m_queueModel->refreshActions();
    placeCurrentRow();
}

// Brings the marked row in line with the controller's selection. A selected match that the filter
// hides stays selected, so typing in the search field does not change the match under decision;
// the first row is chosen only when nothing is selected.
void DecisionStudioWidget::placeCurrentRow()
{
    const QUuid selectedId = m_controller->selectedMatchId();
    const int row = m_queueModel->rowOf(selectedId);
    if (row >= 0) {
        showSelectedRow(m_queueView, m_queueModel->index(row));
    } else if (m_queueModel->rowCount() > 0 && selectedId.isNull()) {
        showSelectedRow(m_queueView, m_queueModel->index(0));
        // rebuildQueue and refreshQueueActions block the view's signals, so the controller is told
        // of this choice by a call of its own.
        selectMatchFromListItem(m_controller, m_queueModel->index(0));
    } else {
        // The selected match is filtered out, or the queue is empty.
        showSelectedRow(m_queueView, {});
    }
}

// Without a selected match the card is hidden, the segments are disabled and the texts are left as
// they are. It also runs after plannedActionsChanged, which brings the checks in line when the
// action of the selected match was staged by other means than its segments.
void DecisionStudioWidget::refreshCanvas()
{
    const std::optional<FolderMatch> match = m_controller->selectedMatch();
    m_verdictCard->setVisible(match.has_value());
    for (QPushButton *segment : std::as_const(m_segments))
        segment->setEnabled(match.has_value());
    if (!match)
        return;

    const Verdict verdict = m_controller->verdictFor(*match);
    m_verdictTitle->setText(verdict.title);
    m_verdictBody->setText(verdict.body);
    // verdict.safe is asked before the category, so the orange badge is for diverged matches
    // without it and the blue one for what is left.
    if (verdict.safe) {
        m_verdictBadge->setText(QStringLiteral("Safe to Deduplicate"));
        m_verdictBadge->setStyleSheet(hig::pillStyleSheet(hig::systemGreen(), false));
    } else if (match->category == MatchCategory::diverged) {
        m_verdictBadge->setText(QStringLiteral("Sync Before Deleting"));
        m_verdictBadge->setStyleSheet(hig::pillStyleSheet(hig::systemOrange(), false));
    } else {
        m_verdictBadge->setText(QStringLiteral("Prefer Sync"));
        m_verdictBadge->setStyleSheet(hig::pillStyleSheet(hig::systemBlue(), false));
    }
    checkStagedSegment(static_cast<int>(m_controller->plannedAction(match->id)));
}

} // namespace qv::ui
