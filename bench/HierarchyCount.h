#pragma once

#include "desktop/HierarchyTree.h"

#include <memory>
#include <vector>

namespace qv::bench {

/// The nodes of a hierarchy tree, its root included; 0 for no tree.
inline qsizetype countTreeNodes(const std::shared_ptr<HierarchyTreeNode> &root)
{
    qsizetype nodes = 0;
    std::vector<const HierarchyTreeNode *> pending{root.get()};
    while (!pending.empty()) {
        const HierarchyTreeNode *node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        ++nodes;
        for (const auto &child : node->children)
            pending.push_back(child.get());
    }
    return nodes;
}

} // namespace qv::bench
