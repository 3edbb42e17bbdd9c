#pragma once

#include <QModelIndex>
#include <QObject>

#include <functional>

class QAbstractItemView;

namespace qv {
class AnalyzerController;
}

/// The row-to-selection link and the row behaviour shared by every view
/// that lists matches one row each (match list, linked tree, decision
/// queue); the rows' texts are in MatchRowText.h.
namespace qv::ui {

/// Selects the match a row stands for (the id text under Qt::UserRole in
/// the row's first column). An invalid row, or one without id text, does
/// nothing.
void selectMatchFromListItem(AnalyzerController *controller, const QModelIndex &current);

/// Makes `row` current and selected in `view` without any signal of the
/// view; an invalid row leaves no row current or selected.
void showSelectedRow(QAbstractItemView *view, const QModelIndex &row);

/// Scrolls `view` to its first rows, then runs `showCurrent` (which makes
/// the selected row current) without letting that scroll the view to it: a
/// new list starts at its first rows, wherever the selected one is.
void showFromFirstRow(QAbstractItemView *view, const std::function<void()> &showCurrent);

/// An item view without a current row makes its first row current when it
/// gains keyboard focus, and so would select that match whenever focus
/// merely passes to it (a page switch hides the focused widget). This makes
/// that row current silently instead; a click or a key still selects.
void keepSelectionOnFocus(QAbstractItemView *view);

/// A row the user makes current in `view` (a MatchRowView or MatchTreeView)
/// selects its match; focus alone selects none (keepSelectionOnFocus).
template<typename View> void selectMatchesFromRows(View *view, AnalyzerController *controller)
{
    keepSelectionOnFocus(view);
    QObject::connect(view, &View::currentRowChanged, view,
                     [controller](const QModelIndex &current) { selectMatchFromListItem(controller, current); });
}

} // namespace qv::ui
