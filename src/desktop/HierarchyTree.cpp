#include "desktop/HierarchyTree.h"

#include "results/ResultVocabulary.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

using NodePtr = std::shared_ptr<HierarchyTreeNode>;

struct TreeIndex {
    const QList<FolderNode> &folders;
    /// Folder id to its match; a later match of the same folder replaces an
    /// earlier one.
    QHash<QUuid, const FolderMatch *> matches;
    /// Parent relative path to the child folders' positions, in list order.
    /// The views point into `folders`, which outlives the index.
    QHash<QStringView, QList<int>> children;
    bool isTreeA = true;
    bool singleVolume = false;
};

QStringView parentPathOf(QStringView relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringView() : relativePath.left(slash);
}

TreeIndex indexFolders(const QList<FolderNode> &folders, const QList<FolderMatch> &matches, bool isTreeA,
                       int mode)
{
    TreeIndex index{folders, {}, {}, isTreeA, mode == int(AnalysisMode::singleVolume)};
    index.matches.reserve(matches.size() * 2);
    for (const FolderMatch &match : matches) {
        bool both = false;
        if (index.singleVolume) {
            both = true;
        } else if (match.scope == MatchScope::crossVolume) {
            index.matches.insert(isTreeA ? match.folderA.id : match.folderB.id, &match);
        } else if (match.scope == MatchScope::internalA) {
            both = isTreeA;
        } else if (match.scope == MatchScope::internalB) {
            both = !isTreeA;
        }
        if (both) {
            index.matches.insert(match.folderA.id, &match);
            index.matches.insert(match.folderB.id, &match);
        }
    }
    index.children.reserve(folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString &relative = folders.at(i).relativePathFromRoot;
        if (!relative.isEmpty())
            index.children[parentPathOf(relative)].append(int(i));
    }
    return index;
}

QString counterpartText(const FolderNode &other)
{
    return other.relativePathFromRoot.isEmpty() ? other.name : other.relativePathFromRoot;
}

void markMatched(HierarchyTreeNode &node, const FolderNode &folder, const FolderMatch &match,
                 const TreeIndex &index)
{
    const bool sideA = index.singleVolume || match.scope != MatchScope::crossVolume
                           ? folder.id == match.folderA.id
                           : index.isTreeA;
    node.counterpart = counterpartText(sideA ? match.folderB : match.folderA);
    switch (match.category) {
    case MatchCategory::exactDuplicate:
        node.status = int(HierarchyNodeStatus::identical);
        break;
    case MatchCategory::sourceBIsSuperset:
        node.status = int(sideA ? HierarchyNodeStatus::otherSideNewer : HierarchyNodeStatus::thisSideNewer);
        node.count = match.onlyInBFilesCount;
        break;
    case MatchCategory::sourceAIsSuperset:
        node.status = int(sideA ? HierarchyNodeStatus::thisSideNewer : HierarchyNodeStatus::otherSideNewer);
        node.count = match.onlyInAFilesCount;
        break;
    case MatchCategory::diverged:
        node.status = int(HierarchyNodeStatus::diverged);
        break;
    }
    node.match = match;
}

struct BuiltNode {
    NodePtr node;
    /// Matched folders in the subtree, the folder itself included.
    int matched = 0;
};

// The finished node of the folder at `rootPosition` with its whole subtree.
// Works breadth first without recursion, so that a very deep tree cannot
// exhaust the stack: every parent's children take one contiguous run of
// `order`, and building `order` backwards finishes children before parents.
// A folder is placed once even when a repeated relative path lists it under
// two parents, which keeps malformed session files linear.
BuiltNode buildHierarchyNode(int rootPosition, const TreeIndex &index)
{
    struct Entry {
        int folder = 0;
        qsizetype firstChild = 0;
        qsizetype childCount = 0;
    };
    const QList<FolderNode> &folders = index.folders;
    std::vector<Entry> order;
    order.reserve(size_t(folders.size()));
    std::vector<bool> placed(size_t(folders.size()), false);
    order.push_back({rootPosition, 0, 0});
    placed[size_t(rootPosition)] = true;
    QList<int> kids;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto found = index.children.constFind(QStringView(folders.at(order[i].folder).relativePathFromRoot));
        order[i].firstChild = qsizetype(order.size());
        if (found == index.children.cend())
            continue;
        kids.clear();
        for (const int kid : *found) {
            if (!placed[size_t(kid)]) {
                placed[size_t(kid)] = true;
                kids.append(kid);
            }
        }
        std::sort(kids.begin(), kids.end(), [&folders](int a, int b) {
            return QString::compare(folders.at(a).name, folders.at(b).name, Qt::CaseInsensitive) < 0;
        });
        order[i].childCount = kids.size();
        for (const int kid : std::as_const(kids))
            order.push_back({kid, 0, 0});
    }

    std::vector<BuiltNode> built(order.size());
    for (size_t i = order.size(); i-- > 0;) {
        const Entry &entry = order[i];
        const FolderNode &folder = folders.at(entry.folder);
        auto node = std::make_shared<HierarchyTreeNode>();
        node->id = folder.relativePathFromRoot.isEmpty() ? QStringLiteral("root") : folder.relativePathFromRoot;
        node->name = folder.name;
        node->relativePathFromRoot = folder.relativePathFromRoot;
        node->path = folder.path;
        node->totalFilesCount = folder.totalFilesCount;
        node->totalByteSize = folder.totalByteSize;

        int below = 0;
        node->children.reserve(entry.childCount);
        for (qsizetype c = 0; c < entry.childCount; ++c) {
            BuiltNode &child = built[size_t(entry.firstChild + c)];
            below += child.matched;
            node->children.append(std::move(child.node));
        }

        int matched = below;
        if (const FolderMatch *match = index.matches.value(folder.id)) {
            markMatched(*node, folder, *match, index);
            matched = below + 1;
        } else if (below > 0) {
            node->status = int(HierarchyNodeStatus::containsMatches);
            node->count = below;
        }
        built[i] = {std::move(node), matched};
    }
    return std::move(built.front());
}

} // namespace

HierarchyTreeNode::~HierarchyTreeNode()
{
    // Dismantle the nodes that only this tree holds one level at a time, so
    // that destroying a deep chain does not recurse once per level.
    if (children.isEmpty())
        return;
    QList<NodePtr> pending = std::move(children);
    while (!pending.isEmpty()) {
        NodePtr node = pending.takeLast();
        if (node && node.use_count() == 1 && !node->children.isEmpty()) {
            pending.append(std::move(node->children));
            node->children.clear();
        }
    }
}

std::shared_ptr<HierarchyTreeNode> HierarchyTreeNode::filteredCopy(bool showUnique, const QString &filterText) const
{
    const QString needle = filterText.trimmed().toLower();
    auto matchesNeedle = [&needle](const HierarchyTreeNode &node) {
        return node.name.toLower().contains(needle) || node.relativePathFromRoot.toLower().contains(needle);
    };

    // Depth first without recursion: a frame collects the kept copies of its
    // node's children, then decides about the node itself.
    struct Frame {
        const HierarchyTreeNode *node = nullptr;
        qsizetype next = 0;
        QList<NodePtr> kept;
    };
    std::vector<Frame> stack;
    stack.push_back({this, 0, {}});
    NodePtr result;
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.node->children.size()) {
            const HierarchyTreeNode *child = top.node->children.at(top.next++).get();
            if (child)
                stack.push_back({child, 0, {}});
            continue;
        }
        Frame done = std::move(top);
        stack.pop_back();
        const HierarchyTreeNode &node = *done.node;

        NodePtr copy;
        const bool hiddenUnique = !showUnique && node.status == int(HierarchyNodeStatus::unmatched)
                                  && done.kept.isEmpty();
        if (!hiddenUnique && (needle.isEmpty() || !done.kept.isEmpty() || matchesNeedle(node))) {
            copy = std::make_shared<HierarchyTreeNode>();
            copy->id = node.id;
            copy->name = node.name;
            copy->relativePathFromRoot = node.relativePathFromRoot;
            copy->path = node.path;
            copy->totalFilesCount = node.totalFilesCount;
            copy->totalByteSize = node.totalByteSize;
            copy->status = node.status;
            copy->counterpart = node.counterpart;
            copy->count = node.count;
            copy->match = node.match;
            copy->children = std::move(done.kept);
        }
        if (stack.empty())
            result = std::move(copy);
        else if (copy)
            stack.back().kept.append(std::move(copy));
    }
    return result;
}

std::shared_ptr<HierarchyTreeNode> buildHierarchyTree(const QList<FolderNode> &nodes,
                                                      const QList<FolderMatch> &matches, bool isTreeA,
                                                      int mode)
{
    if (nodes.isEmpty())
        return nullptr;
    int root = 0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).relativePathFromRoot.isEmpty()) {
            root = int(i);
            break;
        }
    }
    return buildHierarchyNode(root, indexFolders(nodes, matches, isTreeA, mode)).node;
}

} // namespace qv
