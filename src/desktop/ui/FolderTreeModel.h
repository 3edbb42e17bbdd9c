#pragma once

#include "desktop/HierarchyTree.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace qv::ui {

/// "Exact Match", "Superset (+3)", "2 matched subfolders", "Unique" and so on.
QString nodeStatusText(const HierarchyTreeNode &node);

/// Read-only model of one hierarchy tree in five columns (folder, status,
/// counterpart, files, size). One top-level row, the root. The model never
/// changes a node; `setRoot` replaces everything in one reset.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        NodeIdRole = Qt::UserRole + 1,
        RelativePathRole,
        StatusRole,
    };

    explicit FolderTreeModel(QObject *parent = nullptr);
    ~FolderTreeModel() override;

    /// Null empties the model. Views lose their expansion and selection.
    void setRoot(std::shared_ptr<HierarchyTreeNode> root);
    /// Null for an invalid index.
    std::shared_ptr<HierarchyTreeNode> nodeAt(const QModelIndex &index) const;
    /// Column-0 index of the node with this relative path; the root for an
    /// empty path. Invalid when absent. One hash lookup.
    QModelIndex indexForPath(const QString &relativePath) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct TreeItem {
        std::shared_ptr<HierarchyTreeNode> node;
        TreeItem *parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<TreeItem>> children;
    };

    TreeItem *itemOf(const QModelIndex &index) const;
    void buildItem(const std::shared_ptr<HierarchyTreeNode> &node, TreeItem *parentItem, int row);
    void releaseItems();

    std::shared_ptr<HierarchyTreeNode> root;
    std::unique_ptr<TreeItem> rootItem;
    QHash<QString, TreeItem *> itemsById;
    QHash<QString, TreeItem *> itemsByPath;
};

} // namespace qv::ui
