#include "desktop/ui/TreeViewSetup.h"

#include "desktop/HierarchyTree.h"
#include "desktop/ui/FolderTreeModel.h"

#include <QHeaderView>
#include <QTreeView>

#include <vector>

namespace qv::ui {

void setupFolderTreeColumns(QTreeView *view)
{
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    header->resizeSection(2, 150);
}

// With a stack of its own: matched branches can be deeper than the call
// stack allows.
void expandMatchedBranches(QTreeView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    std::vector<QModelIndex> pending{model->index(0, 0)};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int status = index.data(FolderTreeModel::StatusRole).toInt();
        if (status != int(HierarchyNodeStatus::containsMatches) && index.parent().isValid())
            continue;
        view->expand(index);
        for (int row = model->rowCount(index) - 1; row >= 0; --row)
            pending.push_back(model->index(row, 0, index));
    }
}

} // namespace qv::ui
