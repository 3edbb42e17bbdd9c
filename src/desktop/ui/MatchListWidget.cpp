#include "desktop/ui/MatchListWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/ui/DeferredRebuild.h"
#include "desktop/ui/MatchRows.h"
#include "engine/platform/Platform.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv::ui {

MatchListWidget::MatchListWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_listWidget(new QListWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listWidget);

    m_listWidget->setAlternatingRowColors(true);
    m_listWidget->setUniformItemSizes(true);
    m_listWidget->setSpacing(2);
    m_listWidget->setIconSize(QSize(18, 18));
    m_listWidget->setAccessibleName(QStringLiteral("Matches"));

    keepSelectionOnFocus(m_listWidget);
    connect(m_listWidget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current) { selectMatchFromListItem(m_controller, current); });
    // A rebuild makes the selected match's row current, so a deferred one
    // shows the selection made meanwhile.
    m_rebuild = new DeferredRebuild(this, [this] { rebuild(); });
    connect(m_controller, &AnalyzerController::resultsChanged, m_rebuild, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::filtersChanged, m_rebuild, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::plannedActionsChanged, m_rebuild, &DeferredRebuild::request);
    // The selection may change in another layout; this list shows it too.
    connect(m_controller, &AnalyzerController::selectionChanged, this,
            [this] { showSelectedRow(m_listWidget, m_controller->selectedMatchId()); });
    m_rebuild->request();
}

MatchListWidget::~MatchListWidget() = default;

void MatchListWidget::rebuild()
{
    const QUuid selectedId = m_controller->selectedMatchId();
    const QSignalBlocker blocker(m_listWidget);
    m_listWidget->clear();

    QListWidgetItem *current = nullptr;
    for (const FolderMatch &match : m_controller->visibleMatches()) {
        const int category = static_cast<int>(match.category);
        const int action = static_cast<int>(m_controller->plannedAction(match.id));
        const QString tag = action == static_cast<int>(PlannedAction::noAction)
                                ? QString()
                                : QStringLiteral("  [%1]").arg(plannedActionShortLabel(action));
        const QString secondLine = matchKindText(category) + QStringLiteral(" \u00B7 ")
                                   + similarityText(match.similarityScore) + QStringLiteral(" \u00B7 ")
                                   + QString::number(match.commonFilesCount) + QStringLiteral(" files \u00B7 ")
                                   + platform::formatByteSize(match.folderB.totalByteSize) + tag;

        QListWidgetItem *item =
            addMatchRow(m_listWidget, match, matchPairText(match) + QLatin1Char('\n') + secondLine, 18);
        if (!selectedId.isNull() && match.id == selectedId)
            current = item;
    }
    if (current)
        m_listWidget->setCurrentItem(current);
}

} // namespace qv::ui
