/*
 * Shows the controller's visible matches in a MatchRowView backed by a MatchListModel. New results
 * and filters lead to rebuild(), which lists the rows again and then restores the selected match's
 * row; a changed staged action just has the model re-read its actions. Selection runs both ways: a
 * row the user makes current goes to the controller, and selectionChanged comes back through
 * showSelection().
 */
#include "desktop/ui/MatchListWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/MatchRowText.h"
#include "desktop/ui/DeferredRebuild.h"
#include "desktop/ui/MatchListModel.h"
#include "desktop/ui/MatchRows.h"
#include "desktop/ui/MatchViews.h"
#include "engine/platform/Platform.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

// Makes the two lines of a row: the pair, then kind, similarity, file count and the size of folder
// B. The tag in brackets is left out when no action is staged.
QString rowText(const FolderMatch &match, int action)
{
    const QString tag = action == int(PlannedAction::noAction)
                            ? QString()
                            : QStringLiteral("  [%1]").arg(plannedActionShortLabel(action));
    return matchPairText(match) + QLatin1Char('\n') + matchKindText(int(match.category)) + QStringLiteral(" \u00B7 ")
           + similarityText(match.similarityScore) + QStringLiteral(" \u00B7 ")
           + QString::number(match.commonFilesCount) + QStringLiteral(" files \u00B7 ")
           + platform::formatByteSize(match.folderB.totalByteSize) + tag;
}

} // namespace

MatchListWidget::MatchListWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_view(new MatchRowView(this))
    , m_model(new MatchListModel(controller, rowText, 18, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_view->setModel(m_model);
    m_view->setAlternatingRowColors(true);
    // Lets the view measure one row for all, which holds because the model gives every row the
    // same size hint.
    m_view->setUniformItemSizes(true);
    m_view->setSpacing(2);
    m_view->setIconSize(QSize(18, 18));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAccessibleName(QStringLiteral("Matches"));

    selectMatchesFromRows(m_view, m_controller);
    // A rebuild makes the selected match's row current, so a deferred one
    // shows the selection made meanwhile.
    m_rebuild = new DeferredRebuild(this, [this] { rebuild(); });
    // Staged actions change neither which rows there are nor their order, so they get a request of
    // their own that spares the reset.
    m_tagRefresh = new DeferredRebuild(this, [this] { m_model->refreshActions(); });
    connect(m_controller, &AnalyzerController::resultsChanged, this, [this] {
        // A hidden list lets go of the old results at once.
        if (!isVisible())
            m_model->clear();
        m_rebuild->request();
    });
    connect(m_controller, &AnalyzerController::filtersChanged, m_rebuild, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::plannedActionsChanged, m_tagRefresh, &DeferredRebuild::request);
    // The selection may change in another layout; this list shows it too.
    connect(m_controller, &AnalyzerController::selectionChanged, this, &MatchListWidget::showSelection);
    m_rebuild->request();
}

MatchListWidget::~MatchListWidget() = default;

void MatchListWidget::rebuild()
{
    // The reset drops the current row, and showSelection() sets it again; with the view's signals
    // blocked, neither step reaches the controller as a choice.
    const QSignalBlocker blocker(m_view);
    m_model->setRows(m_controller->matches(), m_controller->visibleMatchIndexes());
    showFromFirstRow(m_view, [this] { showSelection(); });
}

void MatchListWidget::showSelection()
{
    // When the selected match is not listed, rowOf() gives -1, index() an invalid index, and the
    // view ends up with no current row.
    showSelectedRow(m_view, m_model->index(m_model->rowOf(m_controller->selectedMatchId())));
}

} // namespace qv::ui
