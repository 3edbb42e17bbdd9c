#include "desktop/HierarchyTree.h"

#include "desktop/SearchNeedle.h"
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
    const QList<FolderMatch> &matchList;
    /// Folder id to the position of its match in `matchList`; a later match
    /// of the same folder replaces an earlier one.
    QHash<QUuid, qsizetype> matchOf;
    /// The shared copies of the matches, made when a node first needs one.
    std::vector<std::shared_ptr<const FolderMatch>> matchCopies;
    /// Children of folder i: childList[childStart[i] .. childStart[i + 1]),
    /// in list order. A repeated relative path takes its children under its
    /// first folder only.
    std::vector<int> childStart;
    std::vector<int> childList;
    bool isTreeA = true;
    bool singleVolume = false;
};

QStringView parentPathOf(QStringView relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringView() : relativePath.left(slash);
}

void indexMatches(TreeIndex &index)
{
    const QList<FolderMatch> &matches = index.matchList;
    index.matchOf.reserve(matches.size() * 2);
    index.matchCopies.resize(size_t(matches.size()));
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const FolderMatch &match = matches.at(i);
        bool both = false;
        if (index.singleVolume) {
            both = true;
        } else if (match.scope == MatchScope::crossVolume) {
            index.matchOf.insert(index.isTreeA ? match.folderA.id : match.folderB.id, i);
        } else if (match.scope == MatchScope::internalA) {
            both = index.isTreeA;
        } else if (match.scope == MatchScope::internalB) {
            both = !index.isTreeA;
        }
        if (both) {
            index.matchOf.insert(match.folderA.id, i);
            index.matchOf.insert(match.folderB.id, i);
        }
    }
}

// Each folder's parent by relative path, hashing every path once: a parent
// listed before its children (the scanner's order) is found in the same
// pass, any other in a second pass over the few left over.
void indexChildren(TreeIndex &index)
{
    const QList<FolderNode> &folders = index.folders;
    const qsizetype n = folders.size();
    // Relative path to 1 + the position of its first folder.
    QHash<QStringView, int> firstWithPath;
    firstWithPath.reserve(n);
    std::vector<int> parent(size_t(n), -1);
    std::vector<int> later;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &relative = folders.at(i).relativePathFromRoot;
        int &slot = firstWithPath[QStringView(relative)];
        if (slot == 0)
            slot = int(i) + 1;
        if (relative.isEmpty())
            continue;
        const int found = firstWithPath.value(parentPathOf(relative), 0);
        if (found > 0)
            parent[size_t(i)] = found - 1;
        else
            later.push_back(int(i));
    }
    for (const int i : later)
        parent[size_t(i)] = firstWithPath.value(parentPathOf(folders.at(i).relativePathFromRoot), 0) - 1;

    index.childStart.assign(size_t(n) + 1, 0);
    for (const int p : parent) {
        if (p >= 0)
            ++index.childStart[size_t(p) + 1];
    }
    for (size_t i = 1; i < index.childStart.size(); ++i)
        index.childStart[i] += index.childStart[i - 1];
    index.childList.resize(size_t(index.childStart.back()));
    std::vector<int> fill(index.childStart.begin(), index.childStart.end() - 1);
    for (qsizetype i = 0; i < n; ++i) {
        const int p = parent[size_t(i)];
        if (p >= 0)
            index.childList[size_t(fill[size_t(p)]++)] = int(i);
    }
}

QString counterpartText(const FolderNode &other)
{
    return other.relativePathFromRoot.isEmpty() ? other.name : other.relativePathFromRoot;
}

void markMatched(HierarchyTreeNode &node, const FolderNode &folder, qsizetype matchPosition, TreeIndex &index)
{
    const FolderMatch &match = index.matchList.at(matchPosition);
    const bool sideA =
        index.singleVolume || match.scope != MatchScope::crossVolume ? folder.id == match.folderA.id : index.isTreeA;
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
    std::shared_ptr<const FolderMatch> &copy = index.matchCopies[size_t(matchPosition)];
    if (!copy)
        copy = std::make_shared<const FolderMatch>(match);
    node.match = copy;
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
BuiltNode buildHierarchyNode(int rootPosition, TreeIndex &index)
{
    struct Entry {
        int folder = 0;
        qsizetype firstChild = 0;
        qsizetype childCount = 0;
    };
    const QList<FolderNode> &folders = index.folders;
    std::vector<Entry> order;
    order.reserve(size_t(folders.size()));
    order.push_back({rootPosition, 0, 0});
    for (size_t i = 0; i < order.size(); ++i) {
        const auto begin = index.childList.begin() + index.childStart[size_t(order[i].folder)];
        const auto end = index.childList.begin() + index.childStart[size_t(order[i].folder) + 1];
        std::sort(begin, end, [&folders](int a, int b) {
            return QString::compare(folders.at(a).name, folders.at(b).name, Qt::CaseInsensitive) < 0;
        });
        order[i].firstChild = qsizetype(order.size());
        order[i].childCount = end - begin;
        for (auto kid = begin; kid != end; ++kid)
            order.push_back({*kid, 0, 0});
    }

    const QString rootId = QStringLiteral("root");
    std::vector<BuiltNode> built(order.size());
    for (size_t i = order.size(); i-- > 0;) {
        const Entry &entry = order[i];
        const FolderNode &folder = folders.at(entry.folder);
        auto node = std::make_shared<HierarchyTreeNode>();
        node->id = folder.relativePathFromRoot.isEmpty() ? rootId : folder.relativePathFromRoot;
        node->name = folder.name;
        node->relativePathFromRoot = folder.relativePathFromRoot;
        node->path = folder.path;
        node->totalFilesCount = folder.totalFilesCount;
        node->totalByteSize = folder.totalByteSize;

        int below = 0;
        if (entry.childCount > 0) {
            node->children.reserve(entry.childCount);
            for (qsizetype c = 0; c < entry.childCount; ++c) {
                BuiltNode &child = built[size_t(entry.firstChild + c)];
                below += child.matched;
                node->children.append(std::move(child.node));
            }
        }

        int matched = below;
        const auto found = index.matchOf.constFind(folder.id);
        if (found != index.matchOf.cend()) {
            markMatched(*node, folder, *found, index);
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
    const SearchNeedle needle(filterText);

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
        const bool hiddenUnique =
            !showUnique && node.status == int(HierarchyNodeStatus::unmatched) && done.kept.isEmpty();
        if (!hiddenUnique && (needle.isEmpty() || !done.kept.isEmpty() || needle.foundInFolder(node))) {
            copy = std::make_shared<HierarchyTreeNode>(node);
            copy->children = std::move(done.kept);
        }
        if (stack.empty())
            result = std::move(copy);
        else if (copy)
            stack.back().kept.append(std::move(copy));
    }
    return result;
}

std::shared_ptr<HierarchyTreeNode> buildHierarchyTree(const QList<FolderNode> &nodes, const QList<FolderMatch> &matches,
                                                      bool isTreeA, int mode)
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
    TreeIndex index{nodes, matches, {}, {}, {}, {}, isTreeA, mode == int(AnalysisMode::singleVolume)};
    indexMatches(index);
    indexChildren(index);
    return buildHierarchyNode(root, index).node;
}

} // namespace qv
