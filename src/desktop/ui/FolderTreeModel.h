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
    /// empty path. Invalid when absent. One hash lookup (the first after a
    /// reset builds the hash).
    QModelIndex indexForPath(const QString &relativePath) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    /// One row. Items sit in one array; the children of an item take one
    /// contiguous run of it, so an item is a few integers and a pointer.
    /// The nodes stay alive through `root`, since trees never change.
    struct TreeItem {
        const HierarchyTreeNode *node = nullptr;
        /// Index of the parent item; -1 for the root.
        int parent = -1;
        int row = 0;
        /// Index in the parent node's list of children (rows skip nulls).
        int position = 0;
        int firstChild = 0;
        int childCount = 0;
    };

    const TreeItem *itemOf(const QModelIndex &index) const;
    QModelIndex indexOfItem(int item, int column) const;
    void buildItems();
    void indexPaths() const;

    std::shared_ptr<HierarchyTreeNode> root;
    std::vector<TreeItem> items;
    /// Relative path to item; a later item in depth-first order wins.
    /// Filled on the first lookup after a reset, not by the reset: hashing
    /// every path of a large tree would double the time of each rebuild,
    /// while lookups come only when a user picks a matched folder. The
    /// keys point into the nodes, which `root` keeps alive.
    mutable QHash<QStringView, int> itemsByPath;
    mutable bool pathsIndexed = false;
};

} // namespace qv::ui
