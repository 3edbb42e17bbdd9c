#include "desktop/ui/LinkedTreeWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/Theme.h"
#include "desktop/ui/DeferredRebuild.h"
#include "desktop/ui/MatchRows.h"
#include "engine/platform/Platform.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

QString shownPath(const FolderNode &folder)
{
    return folder.relativePathFromRoot.isEmpty() ? folder.name : folder.relativePathFromRoot;
}

constexpr Qt::Alignment kSizeAlignment = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

LinkedTreeWidget::LinkedTreeWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_treeWidget(new QTreeWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_treeWidget);

    m_treeWidget->setHeaderLabels(
        {QStringLiteral("Source Folder / Linked Counterpart"), QStringLiteral("Relation"), QStringLiteral("Size")});
    m_treeWidget->setAlternatingRowColors(true);
    m_treeWidget->setUniformRowHeights(true);
    m_treeWidget->setAnimated(true);
    m_treeWidget->setAccessibleName(QStringLiteral("Linked matches"));
    QHeaderView *header = m_treeWidget->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    keepSelectionOnFocus(m_treeWidget);
    connect(m_treeWidget, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            selectMatchFromIdText(m_controller, current->data(0, Qt::UserRole).toString());
    });
    // A rebuild ends by showing the selection, so a deferred one shows the
    // selection made meanwhile.
    m_rebuild = new DeferredRebuild(this, [this] { rebuild(); });
    connect(m_controller, &AnalyzerController::resultsChanged, m_rebuild, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::filtersChanged, m_rebuild, &DeferredRebuild::request);
    // The selection may change in another layout; this tree shows it too.
    connect(m_controller, &AnalyzerController::selectionChanged, this, &LinkedTreeWidget::showSelection);
    m_rebuild->request();
}

LinkedTreeWidget::~LinkedTreeWidget() = default;

void LinkedTreeWidget::rebuild()
{
    // Clearing moves the view's current row, which must not reach the
    // controller's selection.
    const QSignalBlocker blocker(m_treeWidget);
    m_treeWidget->clear();

    const QIcon groupIcon = hig::symbolIcon(1, hig::systemPurple(), 16);
    for (const FolderMatchGroup &group : m_controller->matchGroups()) {
        const qsizetype count = group.matches.size();
        auto *groupItem = new QTreeWidgetItem(m_treeWidget);
        groupItem->setText(0, shownPath(group.folder));
        groupItem->setIcon(0, groupIcon);
        groupItem->setText(1, QStringLiteral("%1 linked match%2")
                                  .arg(QString::number(count), count == 1 ? QString() : QStringLiteral("es")));
        groupItem->setText(2, platform::formatByteSize(group.folder.totalByteSize));
        groupItem->setTextAlignment(2, kSizeAlignment);
        groupItem->setToolTip(0, folderPathToolTip(group.folder));
        if (count > 0)
            groupItem->setData(0, Qt::UserRole, matchIdText(group.matches.first().id));

        for (const FolderMatch &match : group.matches) {
            const int category = static_cast<int>(match.category);
            const QColor color = hig::categoryColor(category);
            auto *item = new QTreeWidgetItem(groupItem);
            item->setText(0, QStringLiteral("\u27F7  ") + shownPath(match.folderB));
            item->setIcon(0, hig::symbolIcon(hig::categorySymbol(category), color, 15));
            item->setText(1, matchKindText(category) + QStringLiteral(" \u00B7 ")
                                 + similarityText(match.similarityScore));
            item->setForeground(1, color);
            item->setText(2, platform::formatByteSize(match.folderB.totalByteSize));
            item->setTextAlignment(2, kSizeAlignment);
            item->setData(0, Qt::UserRole, matchIdText(match.id));
            item->setToolTip(0, matchPathsToolTip(match));
        }
        groupItem->setExpanded(true);
    }
    showSelection();
}

void LinkedTreeWidget::showSelection()
{
    const QUuid selectedId = m_controller->selectedMatchId();
    const QString idText = selectedId.isNull() ? QString() : matchIdText(selectedId);
    const QSignalBlocker blocker(m_treeWidget);
    // A folder row stands for its first match; a click on it stays there.
    QTreeWidgetItem *current = m_treeWidget->currentItem();
    if (current && !idText.isEmpty() && current->data(0, Qt::UserRole).toString() == idText)
        return;
    for (int i = 0; !idText.isEmpty() && i < m_treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem *group = m_treeWidget->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j) {
            if (group->child(j)->data(0, Qt::UserRole).toString() == idText) {
                m_treeWidget->setCurrentItem(group->child(j));
                return;
            }
        }
    }
    m_treeWidget->selectionModel()->clear();
}

} // namespace qv::ui
