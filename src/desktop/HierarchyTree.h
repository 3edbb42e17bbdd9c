#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QString>

#include <memory>

namespace qv {

/// The match status of one folder in a browsable tree; stored as int.
enum class HierarchyNodeStatus : int {
    identical = 0,
    /// This folder is the superset side of its match.
    thisSideNewer = 1,
    /// The counterpart is the superset side.
    otherSideNewer = 2,
    diverged = 3,
    /// No match of its own, but matched folders below it.
    containsMatches = 4,
    /// No match anywhere in its subtree.
    unmatched = 5,
};

/// One folder of a tree view with its match status. Built once and never
/// changed afterwards, so nodes are shared between the controller and the
/// views without a lock. Made only through std::make_shared.
struct HierarchyTreeNode {
    /// "root" for the root, else the relative path (the views' identity).
    QString id;
    QString name;
    QString relativePathFromRoot;
    QString path;
    int totalFilesCount = 0;
    qint64 totalByteSize = 0;
    int status = int(HierarchyNodeStatus::unmatched);
    /// The matched folder on the other side: its relative path, or its name
    /// when that is empty (a root); empty for unmatched folders.
    QString counterpart;
    /// Extra files of the superset side for the two superset statuses, the
    /// number of matched folders below for containsMatches, else 0.
    int count = 0;
    /// The folder's match, if it has one: one copy per match, shared by
    /// the nodes of both its folders and by every filtered copy.
    std::shared_ptr<const FolderMatch> match;
    /// Ordered by name, ignoring case.
    QList<std::shared_ptr<HierarchyTreeNode>> children;

    HierarchyTreeNode() = default;
    HierarchyTreeNode(const HierarchyTreeNode &) = default;
    HierarchyTreeNode(HierarchyTreeNode &&) = default;
    HierarchyTreeNode &operator=(const HierarchyTreeNode &) = default;
    HierarchyTreeNode &operator=(HierarchyTreeNode &&) = default;
    /// Takes deep trees apart without recursion.
    ~HierarchyTreeNode();

    /// A new tree holding the nodes that pass: with `showUnique` false,
    /// matched folders and the folders that lead to them; with a non-empty
    /// (trimmed, lower-cased) `filterText`, folders whose name or relative
    /// path contains it and the folders that lead to them. Null when nothing
    /// passes. Status, count and counterpart are copied unchanged.
    std::shared_ptr<HierarchyTreeNode> filteredCopy(bool showUnique, const QString &filterText) const;
};

/// The tree of `nodes` (one scan's folders) with each folder's status taken
/// from `matches`; `isTreeA` tells which side the tree shows, `mode` is the
/// int AnalysisMode. Null when `nodes` is empty. The root is the first folder
/// with an empty relative path (else the first folder); folders whose parent
/// is not among `nodes` are left out. A folder in several matches takes the
/// last of them in list order.
std::shared_ptr<HierarchyTreeNode> buildHierarchyTree(const QList<FolderNode> &nodes, const QList<FolderMatch> &matches,
                                                      bool isTreeA, int mode);

} // namespace qv
