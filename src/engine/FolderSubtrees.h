#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace qv {

/// Where the records below each folder lie in one folder list, so that a
/// comparison reads a folder's deeper files from what the scan recorded
/// instead of walking the disk again. The list must stay alive and unchanged
/// while the index is used. In a scan's order (or with each folder right
/// before the folders below it) the index costs a pass or two over the
/// list; any other order is sorted once.
class FolderSubtrees {
public:
    explicit FolderSubtrees(const QList<FolderNode> &folders);

    /// True when `folder` is a record of the list (not a copy of one) and the
    /// list holds every folder below it, as its subfolder counts tell.
    bool covers(const FolderNode &folder) const;

    /// Calls `visit(sub, directory)` for `folder` and for every folder below
    /// it, each before the folders below it, with the sub-folder's path
    /// below `folder` ('/'-separated; empty for `folder` itself). Only for a
    /// folder the index covers.
    template<typename Visit> void forEachBelow(const FolderNode &folder, Visit &&visit) const
    {
        const Span &span = m_spans[size_t(positionOf(folder))];
        const qsizetype cut = folder.relativePathFromRoot.isEmpty() ? 0 : folder.relativePathFromRoot.size() + 1;
        for (int k = span.first; k < span.end; ++k) {
            const FolderNode &sub = m_folders.at(m_order.empty() ? k : m_order[size_t(k)]);
            visit(sub, QStringView(sub.relativePathFromRoot).mid(std::min(cut, sub.relativePathFromRoot.size())));
        }
    }

    /// Calls `visit(child)` for each folder right below a covered folder.
    template<typename Visit> void forEachChild(const FolderNode &folder, Visit &&visit) const
    {
        const Span &span = m_spans[size_t(positionOf(folder))];
        for (int k = span.first + 1; k < span.end;) {
            const int position = m_order.empty() ? k : m_order[size_t(k)];
            visit(m_folders.at(position));
            k = m_spans[size_t(position)].end;
        }
    }

    /// Files recorded in a covered folder and below it.
    qsizetype filesBelow(const FolderNode &folder) const { return m_spans[size_t(positionOf(folder))].files; }

    /// True when the scan could not list some folder of a covered subtree.
    bool holdsUnlisted(const FolderNode &folder) const { return m_spans[size_t(positionOf(folder))].unlisted; }

private:
    struct Span {
        int first = 0; // place of the folder in the order
        int end = 0;   // place after the last folder below it
        qsizetype files = 0;
        int children = 0;
        bool covered = true;
        bool unlisted = false;
    };

    /// Position in the list, or -1 for a folder that is not one of its records.
    qsizetype positionOf(const FolderNode &folder) const;
    /// The order of folders below folders, read back from a scan's order:
    /// false when the list is not in it.
    bool followScanOrder();
    /// Spans over `m_order` (the list's own order while it is empty); false
    /// when some folder's subtree is not whole there.
    bool measure();

    const QList<FolderNode> &m_folders;
    std::vector<int> m_order;
    std::vector<Span> m_spans;
};

} // namespace qv
