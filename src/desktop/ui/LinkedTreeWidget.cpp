#include "desktop/ui/LinkedTreeWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/MatchRowText.h"
#include "desktop/ui/DeferredRebuild.h"
#include "desktop/ui/LinkedTreeModel.h"
#include "desktop/ui/MatchRows.h"
#include "desktop/ui/MatchViews.h"

#include <QEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::ui {

LinkedTreeWidget::LinkedTreeWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_treeView(new MatchTreeView(this))
    , m_model(new LinkedTreeModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_treeView);

    m_treeView->setModel(m_model);
    m_treeView->setAlternatingRowColors(true);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setAnimated(true);
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView->setAccessibleName(QStringLiteral("Linked matches"));
    QHeaderView *header = m_treeView->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_treeView->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (section != 0)
            fitFirstColumn();
    });

    selectMatchesFromRows(m_treeView, m_controller);
    // A rebuild ends by showing the selection, so a deferred one shows the
    // selection made meanwhile.
    m_rebuild = new DeferredRebuild(this, [this] { rebuild(); });
    connect(m_controller, &AnalyzerController::resultsChanged, this, [this] {
        // A hidden tree lets go of the old results at once.
        if (!isVisible())
            m_model->clear();
        m_rebuild->request();
    });
    connect(m_controller, &AnalyzerController::filtersChanged, m_rebuild, &DeferredRebuild::request);
    // The selection may change in another layout; this tree shows it too.
    connect(m_controller, &AnalyzerController::selectionChanged, this, &LinkedTreeWidget::showSelection);
    m_rebuild->request();
}

LinkedTreeWidget::~LinkedTreeWidget() = default;

bool LinkedTreeWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_treeView->viewport() && event->type() == QEvent::Resize)
        fitFirstColumn();
    return QWidget::eventFilter(watched, event);
}

void LinkedTreeWidget::fitFirstColumn()
{
    QHeaderView *header = m_treeView->header();
    const int rest = m_treeView->viewport()->width() - header->sectionSize(1) - header->sectionSize(2);
    const int width = std::max(header->sectionSizeHint(0), rest);
    if (header->sectionSize(0) != width)
        header->resizeSection(0, width);
}

void LinkedTreeWidget::rebuild()
{
    // Replacing the rows moves the view's current row, which must not reach
    // the controller's selection.
    const QSignalBlocker blocker(m_treeView);
    m_model->setGroups(m_controller->matches(), m_controller->visibleMatchIndexGroups());
    // Right after the reset the view has yet to lay its rows out, so
    // expanding a row only notes it; expandAll() would lay the rows out
    // again for every folder row it opens.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_treeView->expand(m_model->index(row, 0));
    showFromFirstRow(m_treeView, [this] { showSelection(); });
}

void LinkedTreeWidget::showSelection()
{
    const QUuid selectedId = m_controller->selectedMatchId();
    // A folder row stands for its first match; a click on it stays there.
    const QModelIndex current = m_treeView->currentIndex();
    if (current.isValid() && !selectedId.isNull()
        && current.siblingAtColumn(0).data(Qt::UserRole).toString() == matchIdText(selectedId))
        return;
    showSelectedRow(m_treeView, m_model->indexOfMatch(selectedId));
}

} // namespace qv::ui
