/*
 * Flattens a hierarchy tree into one array of items and serves it to Qt's item views. setRoot
 * builds the array inside a model reset, and from then on an index carries its item's array slot
 * as internal id, so moving to a parent or child is plain arithmetic on slots. The text, icons,
 * fonts and colours are worked out from the node on each data call. Looking up a node by path uses
 * a separate hash, built on first use. Items and hash keys point into the nodes, so they are valid
 * only as long as `root` holds the same tree.
 */
#include "desktop/ui/FolderTreeModel.h"

#include "desktop/OneLineText.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "engine/platform/Platform.h"

#include <QBrush>
#include <QFont>

#include <utility>

namespace qv::ui {

namespace {

constexpr int kColumnCount = 5;
// An int, so that it goes into a QVariant as it is.
constexpr int kRightAligned = Qt::AlignRight | Qt::AlignVCenter;

// Rich text with every character of the names kept literal: a folder called
// "<b>x</b>" must show its angle brackets, not bold text.
QString escapedToolTip(const QString &plain)
{
    // Escaping must come first: a <br> put in earlier would have its own brackets escaped and show
    // as text.
    QString html = plain.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // Preformatted white space keeps runs of spaces in a name visible and stops long paths from
    // wrapping.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(html);
}

QString toolTipOf(const HierarchyTreeNode &n)
{
    // The arg call with several strings fills all markers in one pass. Chained calls would scan
    // the inserted path again, and a folder called "100%2" would then swallow the file count.
    return escapedToolTip(QStringLiteral("%1\n%2 files \u00b7 %3\nStatus: %4")
                              .arg(n.path, QString::number(n.totalFilesCount),
                                   platform::formatByteSize(n.totalByteSize), nodeStatusText(n)));
}

} // namespace

// The sign tells the direction: a count of 3 gives "Superset (+3)" when this side is newer and
// "Subset (-3)" when the other is. A status without a case of its own reads "Unique", as an
// unmatched node does.
QString nodeStatusText(const HierarchyTreeNode &node)
{
    const QString count = QString::number(node.count);
    switch (node.status) {
    case int(HierarchyNodeStatus::identical):
        return QStringLiteral("Exact Match");
    case int(HierarchyNodeStatus::thisSideNewer):
        return QStringLiteral("Superset (+%1)").arg(count);
    case int(HierarchyNodeStatus::otherSideNewer):
        return QStringLiteral("Subset (-%1)").arg(count);
    case int(HierarchyNodeStatus::diverged):
        return QStringLiteral("Diverged");
    case int(HierarchyNodeStatus::containsMatches):
        return node.count == 1 ? QStringLiteral("1 matched subfolder")
                               : QStringLiteral("%1 matched subfolders").arg(count);
    default:
        return QStringLiteral("Unique");
    }
}

FolderTreeModel::FolderTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

FolderTreeModel::~FolderTreeModel() = default;

// The items and hash are emptied before `root` is replaced, because that assignment may free the
// nodes they point into. With a null root the array stays empty, and the other methods take an
// empty array as an empty model.
void FolderTreeModel::setRoot(std::shared_ptr<HierarchyTreeNode> newRoot)
{
    beginResetModel();
    items.clear();
    itemsByPath.clear();
    pathsIndexed = false;
    root = std::move(newRoot);
    if (root)
        buildItems();
    endResetModel();
}

// Depth first, parent before children, as a recursion would go, but with a
// stack of its own: scanned trees can be deeper than the call stack allows.
// An item's slot is taken when its parent is reached, so that siblings sit
// side by side.
void FolderTreeModel::buildItems()
{
    items.push_back({root.get(), -1, 0, 0, 0, 0});
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        // Refers to the node, not to the item: the push_back calls below may move the array, which
        // would leave a reference to an item dangling. For the same reason the parent is written
        // afterwards by its slot number.
        const HierarchyTreeNode &n = *items[size_t(at)].node;
        const int first = int(items.size());
        int row = 0;
        for (qsizetype i = 0; i < n.children.size(); ++i) {
            // Null children get no row, but the list position still counts them. For a list of a,
            // null, b the rows are 0 and 1 while the positions are 0 and 2.
            if (const auto &child = n.children.at(i))
                items.push_back({child.get(), at, row++, int(i), 0, 0});
        }
        items[size_t(at)].firstChild = first;
        items[size_t(at)].childCount = row;
        // Pushed last to first, so the first child is popped next. For a root with children A and
        // B, where A has a child A1, the slots are root 0, A 1, B 2, A1 3, yet the visits go root,
        // A, A1, B.
        for (int i = row - 1; i >= 0; --i)
            stack.push_back(first + i);
    }
}

// In the items' depth-first order, so that of two nodes with one path the
// later wins.
void FolderTreeModel::indexPaths() const
{
    // Needs at least the root item, which indexForPath checks before calling. It walks the tree
    // again because array order is not depth-first order, and the order decides which duplicate
    // path is kept.
    pathsIndexed = true;
    itemsByPath.reserve(qsizetype(items.size()));
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const TreeItem &item = items[size_t(stack.back())];
        itemsByPath.insert(QStringView(item.node->relativePathFromRoot), stack.back());
        stack.pop_back();
        for (int i = item.childCount - 1; i >= 0; --i)
            stack.push_back(item.firstChild + i);
    }
}

// The one gate from a view's index to an item. It turns away invalid indexes, those of another
// model such as a proxy, and slots beyond the array.
const FolderTreeModel::TreeItem *FolderTreeModel::itemOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() >= items.size())
        return nullptr;
    return &items[index.internalId()];
}

QModelIndex FolderTreeModel::indexOfItem(int item, int column) const
{
    return createIndex(items[size_t(item)].row, column, quintptr(item));
}

// Returns a shared pointer, so the caller may keep the node after the model has been reset.
std::shared_ptr<HierarchyTreeNode> FolderTreeModel::nodeAt(const QModelIndex &index) const
{
    const TreeItem *item = itemOf(index);
    if (!item)
        return nullptr;
    if (item->parent < 0)
        return root;
    // The parent's own list holds the node's shared pointer.
    return items[size_t(item->parent)].node->children.at(item->position);
}

QModelIndex FolderTreeModel::indexForPath(const QString &relativePath) const
{
    if (items.empty())
        return {};
    // The root by position, not by a key: a top-level folder may well be
    // called "root", or have the path the root was given.
    if (relativePath.isEmpty())
        return indexOfItem(0, 0);
    if (!pathsIndexed)
        indexPaths();
    const auto found = itemsByPath.constFind(QStringView(relativePath));
    return found == itemsByPath.cend() ? QModelIndex() : indexOfItem(*found, 0);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (items.empty() || row < 0 || column < 0 || column >= kColumnCount)
        return {};
    if (!parent.isValid())
        return row == 0 ? indexOfItem(0, column) : QModelIndex();
    // Children hang off column 0 only, as item views expect.
    const TreeItem *parentItem = itemOf(parent);
    if (!parentItem || parent.column() != 0 || row >= parentItem->childCount)
        return {};
    // Siblings fill consecutive slots, so row 2 of a parent whose firstChild is 5 is slot 7.
    return createIndex(row, column, quintptr(parentItem->firstChild + row));
}

// Gives column 0 whatever the column of `index`, matching index(), which accepts parents in that
// column only.
QModelIndex FolderTreeModel::parent(const QModelIndex &index) const
{
    const TreeItem *item = itemOf(index);
    if (!item || item->parent < 0)
        return {};
    return indexOfItem(item->parent, 0);
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (items.empty())
        return 0;
    // The invisible top level holds just the root row.
    if (!parent.isValid())
        return 1;
    const TreeItem *item = itemOf(parent);
    if (!item || parent.column() != 0)
        return 0;
    return item->childCount;
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return kColumnCount;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const TreeItem *item = itemOf(index);
    if (!item)
        return {};
    const HierarchyTreeNode &n = *item->node;
    const int column = index.column();
    const bool unmatched = n.status == int(HierarchyNodeStatus::unmatched);

    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return oneLineText(n.name);
        case 1:
            return nodeStatusText(n);
        case 2:
            // A dash marks a node without a counterpart, so the cell does not look unfilled.
            return n.counterpart.isEmpty() ? QStringLiteral("\u2014")
                                           : QStringLiteral("\u27f7 ") + oneLineText(n.counterpart);
        case 3:
            return QString::number(n.totalFilesCount);
        case 4:
            return platform::formatByteSize(n.totalByteSize);
        }
        // Keeps a column without a case from falling through into the decoration role.
        return {};
    case Qt::DecorationRole:
        if (column == 0)
            return hig::symbolIcon(hig::nodeStatusSymbol(n.status), hig::nodeStatusColor(n.status), 16);
        return {};
    case Qt::ToolTipRole:
        return toolTipOf(n);
    case Qt::FontRole:
        if (column == 0 && n.match)
            return hig::mediumFont();
        if (column == 1 && !unmatched)
            return hig::smallDemiBoldFont();
        if (column == 3 || column == 4)
            return hig::monoFont(-1);
        return {};
    case Qt::TextAlignmentRole:
        if (column == 3 || column == 4)
            return kRightAligned;
        return {};
    case Qt::ForegroundRole:
        // An empty QVariant leaves the colour to the view's palette; only unmatched folders are
        // dimmed.
        if (column == 0)
            return unmatched ? QVariant(QBrush(hig::secondaryLabelColor())) : QVariant();
        if (column == 1)
            return QBrush(hig::nodeStatusColor(n.status));
        return QBrush(hig::secondaryLabelColor());
    // The roles from here on ignore the column, so they can be read from any cell of a row.
    case NodeIdRole:
        return n.id;
    case RelativePathRole:
        return n.relativePathFromRoot;
    case StatusRole:
        return n.status;
    }
    return {};
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        // The order must follow the column cases in data(). Raising kColumnCount without adding a
        // title would leave a null pointer at the end.
        static const char *const titles[kColumnCount] = {"Folder", "Status", "Counterpart", "Files", "Size"};
        return QString::fromLatin1(titles[section]);
    }
    if (role == Qt::TextAlignmentRole && (section == 3 || section == 4))
        return kRightAligned;
    return {};
}

} // namespace qv::ui
