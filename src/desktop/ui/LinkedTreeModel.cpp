/*
 * Presents folder matches as a tree of two levels: a top row for each group, showing folder A, and
 * below it a row for each match, showing folder B. The matches stay in their own list, and the
 * groups only hold positions into it, which matchAt resolves. An index stores its level and group
 * in the internal id, so no row objects exist. data() checks the index, then passes it to
 * groupData or matchData according to that id.
 */
#include "desktop/ui/LinkedTreeModel.h"

#include "desktop/MatchRowText.h"
#include "desktop/OneLineText.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "engine/platform/Platform.h"

#include <QBrush>

namespace qv::ui {

namespace {

constexpr int kColumns = 3;
constexpr Qt::Alignment kSizeAlignment = Qt::AlignRight | Qt::AlignVCenter;

// The root of a scan has an empty relative path, so its name is shown instead of a blank cell.
QString shownPath(const FolderNode &folder)
{
    return oneLineText(folder.relativePathFromRoot.isEmpty() ? folder.name : folder.relativePathFromRoot);
}

// A top row's internal id is 0; a match row's is its group's row plus one.
constexpr quintptr kGroupRow = 0;

} // namespace

LinkedTreeModel::LinkedTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

// Matches and groups must come as a pair, since the groups index into that very list; both are
// swapped within one reset so that no view sees a mix. `starts` needs one entry more than there
// are groups, and no group may be empty, because groupData reads its first member.
void LinkedTreeModel::setGroups(const QList<FolderMatch> &matches, MatchIndexGroups groups)
{
    beginResetModel();
    m_matches = matches;
    m_groups = std::move(groups);
    endResetModel();
}

void LinkedTreeModel::clear()
{
    // Skips the reset when there is nothing to remove, which spares the views a needless rebuild.
    if (m_matches.isEmpty() && m_groups.count() == 0)
        return;
    setGroups({}, {});
}

// With starts {0, 2, 5} and indexes {4, 1, 0, 3, 2}, member 2 of group 1 is entry 2 + 2 = 4 of
// indexes, which holds 2, so the result is m_matches[2]. Callers must pass a group and member in
// range.
const FolderMatch &LinkedTreeModel::matchAt(qsizetype group, qsizetype member) const
{
    return m_matches.at(m_groups.indexes.at(m_groups.starts.at(group) + member));
}

qsizetype LinkedTreeModel::groupSize(qsizetype group) const
{
    // The group ends where the next one starts, so the last group relies on the closing entry of
    // `starts`. With {0, 2, 5}, group 1 has 5 - 2 = 3 members.
    return m_groups.starts.at(group + 1) - m_groups.starts.at(group);
}

// Searches group by group, so its cost grows with the number of matches. A null id finds nothing,
// even if a match should carry one.
QModelIndex LinkedTreeModel::indexOfMatch(const QUuid &id) const
{
    if (id.isNull())
        return {};
    for (qsizetype g = 0; g < m_groups.count(); ++g) {
        for (qsizetype m = 0; m < groupSize(g); ++m) {
            if (matchAt(g, m).id == id)
                return createIndex(int(m), 0, quintptr(g + 1));
        }
    }
    return {};
}

QModelIndex LinkedTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= kColumns)
        return {};
    if (!parent.isValid())
        return row < m_groups.count() ? createIndex(row, column, kGroupRow) : QModelIndex();
    // The id test has to come first: only for a top row is parent.row() a group number that
    // groupSize can take. Match rows have no children.
    if (parent.internalId() != kGroupRow || parent.column() != 0 || row >= groupSize(parent.row()))
        return {};
    // A child of group row 2 gets id 3, and parent() subtracts the one again to return to row 2.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex LinkedTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kGroupRow);
}

int LinkedTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.count());
    if (parent.internalId() != kGroupRow || parent.column() != 0)
        return 0;
    return int(groupSize(parent.row()));
}

int LinkedTreeModel::columnCount(const QModelIndex &) const
{
    return kColumns;
}

QVariant LinkedTreeModel::data(const QModelIndex &index, int role) const
{
    // Confirms that the index belongs to this model and that its row and column exist now. The
    // lookups below do no range handling of their own and depend on it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.internalId() == kGroupRow)
        return groupData(index.row(), index.column(), role);
    return matchData(int(index.internalId() - 1), index.row(), index.column(), role);
}

QVariant LinkedTreeModel::groupData(int group, int column, int role) const
{
    // The folder comes from the first match alone, so the members of a group are expected to share
    // their folder A.
    const FolderNode &folder = matchAt(group, 0).folderA;
    const qsizetype count = groupSize(group);
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return shownPath(folder);
        // Yields "1 linked match" but "3 linked matches".
        if (column == 1)
            return QStringLiteral("%1 linked match%2")
                .arg(QString::number(count), count == 1 ? QString() : QStringLiteral("es"));
        // Only the size column is left here, as data() has ruled out columns beyond it.
        return platform::formatByteSize(folder.totalByteSize);
    case Qt::DecorationRole:
        return column == 0 ? QVariant(hig::symbolIcon(hig::glyph::folderWithDot, hig::systemPurple(), 16)) : QVariant();
    case Qt::ToolTipRole:
        return column == 0 ? QVariant(folderPathToolTip(folder)) : QVariant();
    case Qt::UserRole:
        // A folder row stands for its first match.
        return column == 0 ? QVariant(matchIdText(matchAt(group, 0).id)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == 2 ? QVariant(int(kSizeAlignment)) : QVariant();
    default:
        return {};
    }
}

QVariant LinkedTreeModel::matchData(int group, int member, int column, int role) const
{
    // The row above already shows folder A, so path and size here are those of folder B.
    const FolderMatch &match = matchAt(group, member);
    const int category = int(match.category);
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return QStringLiteral("\u27F7  ") + shownPath(match.folderB);
        if (column == 1)
            return matchKindText(category) + QStringLiteral(" \u00B7 ") + similarityText(match.similarityScore);
        return platform::formatByteSize(match.folderB.totalByteSize);
    case Qt::DecorationRole:
        return column == 0 ? QVariant(hig::symbolIcon(hig::categorySymbol(category), hig::categoryColor(category), 15))
                           : QVariant();
    // Only the relation text takes the category's colour; the other columns keep the view's own.
    case Qt::ForegroundRole:
        return column == 1 ? QVariant(QBrush(hig::categoryColor(category))) : QVariant();
    case Qt::ToolTipRole:
        return column == 0 ? QVariant(matchPathsToolTip(match)) : QVariant();
    // The same role as on a group row, so a reader gets a match id from column 0 at either level.
    case Qt::UserRole:
        return column == 0 ? QVariant(matchIdText(match.id)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == 2 ? QVariant(int(kSizeAlignment)) : QVariant();
    default:
        return {};
    }
}

QVariant LinkedTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The sections must keep the column order used in groupData and matchData.
    switch (section) {
    case 0:
        return QStringLiteral("Source Folder / Linked Counterpart");
    case 1:
        return QStringLiteral("Relation");
    case 2:
        return QStringLiteral("Size");
    default:
        return {};
    }
}

} // namespace qv::ui
