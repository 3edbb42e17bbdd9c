/*
 * Both views let the base class follow the new current row first and then emit currentRowChanged,
 * which is also emitted with an invalid index when no row is current.
 */
#include "desktop/ui/MatchViews.h"

namespace qv::ui {

MatchRowView::MatchRowView(QWidget *parent)
    : QListView(parent)
{
}

void MatchRowView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    emit currentRowChanged(current);
}

MatchTreeView::MatchTreeView(QWidget *parent)
    : QTreeView(parent)
{
}

void MatchTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    emit currentRowChanged(current);
}

} // namespace qv::ui
