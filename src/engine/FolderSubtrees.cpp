#include "engine/FolderSubtrees.h"

#include "engine/DirectoryEntries.h"
#include "engine/RelativePaths.h"

#include <algorithm>
#include <numeric>

namespace qv {

namespace {

bool isStrictlyBelow(const QString &path, const QString &ancestor)
{
    return path.size() > ancestor.size() && isAtOrBelow(path, ancestor);
}

bool isChildOf(const QString &path, const QString &parent)
{
    const qsizetype from = parent.isEmpty() ? 0 : parent.size() + 1;
    return isStrictlyBelow(path, parent) && path.indexOf(QLatin1Char('/'), from) < 0;
}

// Path order in which '/' comes before every other character, so that the
// folders below one follow it directly ("a", "a/x", "a b", not "a", "a b",
// "a/x").
bool treeOrder(const QString &x, const QString &y)
{
    const qsizetype common = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QChar cx = x.at(i);
        const QChar cy = y.at(i);
        if (cx == cy)
            continue;
        if (cx == QLatin1Char('/'))
            return true;
        if (cy == QLatin1Char('/'))
            return false;
        return cx < cy;
    }
    return x.size() < y.size();
}

} // namespace

FolderSubtrees::FolderSubtrees(const QList<FolderNode> &folders)
    : m_folders(folders)
{
    if (followScanOrder() && measure())
        return;
    m_order.clear();
    if (measure())
        return;
    // Not in a scan's order, or some subtree is not whole: sorted, the runs
    // are found wherever the folders were listed, and what is still missing
    // is then missing from the list.
    m_order.resize(size_t(folders.size()));
    std::iota(m_order.begin(), m_order.end(), 0);
    std::stable_sort(m_order.begin(), m_order.end(), [&folders](int x, int y) {
        return treeOrder(folders.at(x).relativePathFromRoot, folders.at(y).relativePathFromRoot);
    });
    measure();
}

bool FolderSubtrees::covers(const FolderNode &folder) const
{
    const qsizetype position = positionOf(folder);
    return position >= 0 && m_spans[size_t(position)].covered;
}

qsizetype FolderSubtrees::positionOf(const FolderNode &folder) const
{
    const auto base = reinterpret_cast<quintptr>(m_folders.constData());
    const auto at = reinterpret_cast<quintptr>(&folder);
    if (at < base || at >= base + quintptr(m_folders.size()) * sizeof(FolderNode)
        || (at - base) % sizeof(FolderNode) != 0)
        return -1;
    return qsizetype((at - base) / sizeof(FolderNode));
}

// A scan places the root first and each folder's subfolders as one run
// when it takes the folder off its stack, then pushes the run: the last of
// them is taken next. Replaying that with the recorded subfolder counts
// finds every folder's run, each checked to hold its children.
bool FolderSubtrees::followScanOrder()
{
    const int count = int(m_folders.size());
    if (count == 0)
        return true;
    std::vector<int> firstChild(size_t(count), 0);
    std::vector<int> stack{0};
    int next = 1;
    while (!stack.empty()) {
        const int folder = stack.back();
        stack.pop_back();
        const int children = m_folders.at(folder).subfolderCount;
        if (children < 0 || children > count - next)
            return false;
        const QString &path = m_folders.at(folder).relativePathFromRoot;
        for (int child = next; child < next + children; ++child) {
            if (!isChildOf(m_folders.at(child).relativePathFromRoot, path))
                return false;
            stack.push_back(child);
        }
        firstChild[size_t(folder)] = next;
        next += children;
    }
    if (next != count)
        return false;

    // Each folder, then its subfolders' subtrees in their order.
    m_order.clear();
    m_order.reserve(size_t(count));
    stack.assign(1, 0);
    while (!stack.empty()) {
        const int folder = stack.back();
        stack.pop_back();
        m_order.push_back(folder);
        const int first = firstChild[size_t(folder)];
        for (int child = first + m_folders.at(folder).subfolderCount - 1; child >= first; --child)
            stack.push_back(child);
    }
    return true;
}

// One pass with the chain of folders above the current one: a folder's run
// ends at the first folder that is not below it. A folder is covered when
// its files are keyed by their names, the list holds as many folders right
// below it as it has subfolders, each of them covered, and nothing deeper
// without the folder between.
bool FolderSubtrees::measure()
{
    const int count = int(m_folders.size());
    m_spans.assign(size_t(count), Span{});
    bool whole = true;
    std::vector<int> chain;
    const auto positionAt = [this](int k) { return m_order.empty() ? k : m_order[size_t(k)]; };
    const auto close = [&](int end) {
        const int position = chain.back();
        chain.pop_back();
        Span &span = m_spans[size_t(position)];
        span.end = end;
        if (span.children != m_folders.at(position).subfolderCount) {
            span.covered = false;
            whole = false;
        }
        if (!chain.empty()) {
            Span &parent = m_spans[size_t(chain.back())];
            parent.files += span.files;
            parent.unlisted = parent.unlisted || span.unlisted;
            parent.covered = parent.covered && span.covered;
        }
    };
    for (int k = 0; k < count; ++k) {
        const int position = positionAt(k);
        const FolderNode &folder = m_folders.at(position);
        while (!chain.empty()
               && !isStrictlyBelow(folder.relativePathFromRoot, m_folders.at(chain.back()).relativePathFromRoot))
            close(k);
        Span &span = m_spans[size_t(position)];
        span.first = k;
        span.files = folder.descendantFiles.size();
        span.unlisted = folder.structuralFingerprint.startsWith(unlistedFingerprintPrefix);
        // Keys that are paths would give one file twice, or under two paths.
        span.covered = folder.descendantFiles.keysAreFileNames();
        if (!chain.empty()) {
            Span &parent = m_spans[size_t(chain.back())];
            if (isChildOf(folder.relativePathFromRoot, m_folders.at(chain.back()).relativePathFromRoot)) {
                ++parent.children;
            } else {
                parent.covered = false;
                whole = false;
            }
        }
        chain.push_back(position);
    }
    while (!chain.empty())
        close(count);
    return whole;
}

} // namespace qv
