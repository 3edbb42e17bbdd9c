#include "desktop/ui/FolderTreeModel.h"

#include "desktop/Theme.h"
#include "engine/platform/Platform.h"

#include <QApplication>
#include <QBrush>
#include <QFont>

#include <utility>

namespace qv::ui {

namespace {

constexpr int kColumnCount = 5;
constexpr int kRightAligned = Qt::AlignRight | Qt::AlignVCenter;

// Rich text with every character of the names kept literal: a folder called
// "<b>x</b>" must show its angle brackets, not bold text.
QString escapedToolTip(const QString &plain)
{
    QString html = plain.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(html);
}

QString toolTipOf(const HierarchyTreeNode &n)
{
    return escapedToolTip(QStringLiteral("%1\n%2 files \u00b7 %3\nStatus: %4")
                              .arg(n.path, QString::number(n.totalFilesCount),
                                   platform::formatByteSize(n.totalByteSize), nodeStatusText(n)));
}

} // namespace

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

FolderTreeModel::~FolderTreeModel()
{
    releaseItems();
}

void FolderTreeModel::setRoot(std::shared_ptr<HierarchyTreeNode> newRoot)
{
    beginResetModel();
    releaseItems();
    root = std::move(newRoot);
    if (root) {
        rootItem = std::make_unique<TreeItem>();
        rootItem->node = root;
        itemsById.insert(root->id, rootItem.get());
        itemsByPath.insert(root->relativePathFromRoot, rootItem.get());
        for (qsizetype i = 0; i < root->children.size(); ++i)
            buildItem(root->children.at(i), rootItem.get(), int(i));
    }
    endResetModel();
}

// Depth first, parent before children, like a recursion would go, but with a
// stack of its own: scanned trees can be deeper than the call stack allows.
// A later item under a key already present replaces the earlier one.
void FolderTreeModel::buildItem(const std::shared_ptr<HierarchyTreeNode> &node, TreeItem *parentItem, int row)
{
    struct Pending {
        const std::shared_ptr<HierarchyTreeNode> *node;
        TreeItem *parent;
        int row;
    };
    std::vector<Pending> stack;
    stack.push_back({&node, parentItem, row});
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        if (!*next.node)
            continue;
        auto item = std::make_unique<TreeItem>();
        item->node = *next.node;
        item->parent = next.parent;
        item->row = next.row;
        TreeItem *raw = item.get();
        const HierarchyTreeNode &n = *raw->node;
        itemsById.insert(n.id, raw);
        itemsByPath.insert(n.relativePathFromRoot, raw);
        next.parent->children.push_back(std::move(item));
        raw->children.reserve(size_t(n.children.size()));
        for (qsizetype i = n.children.size() - 1; i >= 0; --i)
            stack.push_back({&n.children.at(i), raw, int(i)});
    }
}

// Takes the item tree apart without recursion, for the same reason.
void FolderTreeModel::releaseItems()
{
    itemsById.clear();
    itemsByPath.clear();
    std::vector<std::unique_ptr<TreeItem>> pending;
    if (rootItem)
        pending.push_back(std::move(rootItem));
    while (!pending.empty()) {
        std::unique_ptr<TreeItem> item = std::move(pending.back());
        pending.pop_back();
        for (auto &child : item->children)
            pending.push_back(std::move(child));
    }
    root.reset();
}

FolderTreeModel::TreeItem *FolderTreeModel::itemOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TreeItem *>(index.internalPointer());
}

std::shared_ptr<HierarchyTreeNode> FolderTreeModel::nodeAt(const QModelIndex &index) const
{
    const TreeItem *item = itemOf(index);
    return item ? item->node : nullptr;
}

QModelIndex FolderTreeModel::indexForPath(const QString &relativePath) const
{
    if (!rootItem)
        return {};
    TreeItem *item = relativePath.isEmpty() ? itemsById.value(QStringLiteral("root"))
                                            : itemsByPath.value(relativePath);
    if (!item)
        return {};
    return createIndex(item->row, 0, item);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!rootItem || row < 0 || column < 0 || column >= kColumnCount)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, rootItem.get()) : QModelIndex();
    // Children hang off column 0 only, as item views expect.
    const TreeItem *parentItem = itemOf(parent);
    if (!parentItem || parent.column() != 0 || size_t(row) >= parentItem->children.size())
        return {};
    return createIndex(row, column, parentItem->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &index) const
{
    const TreeItem *item = itemOf(index);
    if (!item || !item->parent)
        return {};
    return createIndex(item->parent->row, 0, item->parent);
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!rootItem)
        return 0;
    if (!parent.isValid())
        return 1;
    const TreeItem *item = itemOf(parent);
    if (!item || parent.column() != 0)
        return 0;
    return int(item->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return kColumnCount;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const TreeItem *item = itemOf(index);
    if (!item || !item->node)
        return {};
    const HierarchyTreeNode &n = *item->node;
    const int column = index.column();
    const bool unmatched = n.status == int(HierarchyNodeStatus::unmatched);

    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return n.name;
        case 1:
            return nodeStatusText(n);
        case 2:
            return n.counterpart.isEmpty() ? QStringLiteral("\u2014") : QStringLiteral("\u27f7 ") + n.counterpart;
        case 3:
            return QString::number(n.totalFilesCount);
        case 4:
            return platform::formatByteSize(n.totalByteSize);
        }
        return {};
    case Qt::DecorationRole:
        if (column == 0)
            return hig::symbolIcon(hig::nodeStatusSymbol(n.status), hig::nodeStatusColor(n.status), 16);
        return {};
    case Qt::ToolTipRole:
        return toolTipOf(n);
    case Qt::FontRole:
        if (column == 0 && n.match) {
            QFont font = QApplication::font();
            font.setWeight(QFont::Medium);
            return font;
        }
        if (column == 1 && !unmatched) {
            QFont font = hig::smallFont();
            font.setWeight(QFont::DemiBold);
            return font;
        }
        if (column == 3 || column == 4)
            return hig::monoFont(-1);
        return {};
    case Qt::TextAlignmentRole:
        if (column == 3 || column == 4)
            return kRightAligned;
        return {};
    case Qt::ForegroundRole:
        if (column == 0)
            return unmatched ? QVariant(QBrush(hig::secondaryLabelColor())) : QVariant();
        if (column == 1)
            return QBrush(hig::nodeStatusColor(n.status));
        return QBrush(hig::secondaryLabelColor());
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
        static const char *const titles[kColumnCount] = {"Folder", "Status", "Counterpart", "Files", "Size"};
        return QString::fromLatin1(titles[section]);
    }
    if (role == Qt::TextAlignmentRole && (section == 3 || section == 4))
        return kRightAligned;
    return {};
}

} // namespace qv::ui
