/*
 * Serves matches as list rows from three lists that setRows() fills together: the matches, the
 * positions shown and the staged action of each shown position. data() goes from the row to a
 * position and from there to the match, so the positions and the actions must keep equal length
 * and order. setRows() replaces everything or, through updateInPlace(), turns the old positions
 * into the new ones run by run. refreshActions() renews the actions alone.
 */
#include "desktop/ui/MatchListModel.h"

#include "desktop/AnalyzerController.h"
#include "desktop/MatchRowText.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"

#include <QSize>

#include <algorithm>

namespace qv::ui {

namespace {

// More runs of rows that come or go than this are announced as a reset:
// each run is a separate round of the view's bookkeeping.
constexpr qsizetype kMaxRuns = 64;

struct Run {
    bool insert = false;
    qsizetype row = 0;
    /// The positions inserted, or how many rows go.
    QList<qsizetype> indexes;
    qsizetype count = 0;
};

} // namespace

MatchListModel::MatchListModel(AnalyzerController *controller, RowText text, int iconSize, QObject *parent)
    : QAbstractListModel(parent)
    , m_controller(controller)
    , m_text(text)
    , m_iconSize(iconSize)
{
}

// `index` is a position in m_matches, not a row; callers look it up in m_indexes or in the new
// positions first.
qint8 MatchListModel::actionOf(qsizetype index) const
{
    return qint8(m_controller->plannedAction(m_matches.at(index).id));
}

void MatchListModel::setRows(const QList<FolderMatch> &matches, QList<qsizetype> indexes, Update update)
{
    // An equal data pointer and size mean that both lists share one buffer, so old and new
    // positions refer to the same matches and can be compared. m_matches keeps that buffer alive,
    // so another list cannot turn up at its address.
    const bool sameMatches = m_matches.constData() == matches.constData() && m_matches.size() == matches.size();
    if (update == Update::inPlace && sameMatches && updateInPlace(indexes))
        return;
    beginResetModel();
    m_matches = matches;
    m_indexes = std::move(indexes);
    m_actions.resize(m_indexes.size());
    for (qsizetype row = 0; row < m_indexes.size(); ++row)
        m_actions[row] = actionOf(m_indexes.at(row));
    endResetModel();
}

bool MatchListModel::updateInPlace(const QList<qsizetype> &indexes)
{
    if (!std::is_sorted(m_indexes.cbegin(), m_indexes.cend()) || !std::is_sorted(indexes.cbegin(), indexes.cend()))
        return false;
    // Both lists are ascending: one walk finds the runs that go and come.
    QList<Run> runs;
    // `row` counts in the list as it stands once the earlier runs are applied, so a removal does
    // not advance it. From {1, 3, 5} to {1, 4, 5}: 1 stays, 3 gives a removal of one row at row 1,
    // 4 gives an insertion at row 1, and 5 stays.
    qsizetype i = 0, j = 0, row = 0;
    while (i < m_indexes.size() || j < indexes.size()) {
        if (i < m_indexes.size() && j < indexes.size() && m_indexes.at(i) == indexes.at(j)) {
            ++i, ++j, ++row;
            continue;
        }
        Run run;
        run.row = row;
        if (i == m_indexes.size() || (j < indexes.size() && indexes.at(j) < m_indexes.at(i))) {
            run.insert = true;
            while (j < indexes.size() && (i == m_indexes.size() || indexes.at(j) < m_indexes.at(i)))
                run.indexes.append(indexes.at(j++));
            row += run.indexes.size();
        } else {
            while (i < m_indexes.size() && (j == indexes.size() || m_indexes.at(i) < indexes.at(j))) {
                ++i;
                ++run.count;
            }
        }
        runs.append(std::move(run));
        // Nothing has been changed or announced up to here, so setRows() can still fall back to a
        // reset.
        if (runs.size() > kMaxRuns)
            return false;
    }
    // The runs must be applied front to back, as the row of each one counts on those before it
    // being done.
    for (const Run &run : std::as_const(runs)) {
        if (run.insert) {
            const qsizetype n = run.indexes.size();
            beginInsertRows({}, int(run.row), int(run.row + n - 1));
            // Both lists grow before endInsertRows(), because the view may ask for the new rows as
            // soon as that is called.
            m_indexes.insert(run.row, n, 0);
            m_actions.insert(run.row, n, 0);
            for (qsizetype k = 0; k < n; ++k) {
                m_indexes[run.row + k] = run.indexes.at(k);
                m_actions[run.row + k] = actionOf(run.indexes.at(k));
            }
            endInsertRows();
        } else {
            beginRemoveRows({}, int(run.row), int(run.row + run.count - 1));
            m_indexes.remove(run.row, run.count);
            m_actions.remove(run.row, run.count);
            endRemoveRows();
        }
    }
    return true;
}

void MatchListModel::clear()
{
    if (m_matches.isEmpty() && m_indexes.isEmpty())
        return;
    beginResetModel();
    m_matches = {};
    m_indexes = {};
    m_actions = {};
    endResetModel();
}

void MatchListModel::refreshActions()
{
    // One signal spans the first to the last changed row: changes in rows 2 and 7 announce rows 2
    // to 7, those between included.
    qsizetype first = -1, last = -1;
    for (qsizetype row = 0; row < m_indexes.size(); ++row) {
        const qint8 action = actionOf(m_indexes.at(row));
        if (action == m_actions.at(row))
            continue;
        m_actions[row] = action;
        if (first < 0)
            first = row;
        last = row;
    }
    if (first >= 0)
        emit dataChanged(index(int(first)), index(int(last)), {Qt::DisplayRole});
}

int MatchListModel::rowOf(const QUuid &id) const
{
    // A null id stands for no match and is answered without a search.
    if (id.isNull())
        return -1;
    for (qsizetype row = 0; row < m_indexes.size(); ++row) {
        if (m_matches.at(m_indexes.at(row)).id == id)
            return int(row);
    }
    return -1;
}

int MatchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_indexes.size());
}

QVariant MatchListModel::data(const QModelIndex &index, int role) const
{
    // Keeps a stale or foreign index from reaching the at() calls below, which need a row within
    // both lists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FolderMatch &match = m_matches.at(m_indexes.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return m_text(match, m_actions.at(index.row()));
    case Qt::DecorationRole: {
        const int category = int(match.category);
        return hig::symbolIcon(hig::categorySymbol(category), hig::categoryColor(category), m_iconSize);
    }
    case Qt::ToolTipRole:
        return matchPathsToolTip(match);
    case Qt::UserRole:
        return matchIdText(match.id);
    case Qt::SizeHintRole:
        return QSize(0, 48);
    default:
        return {};
    }
}

} // namespace qv::ui
