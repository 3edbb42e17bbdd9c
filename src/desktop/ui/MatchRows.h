#pragma once

#include <QString>
#include <QUuid>

#include <functional>

class QAbstractItemView;
class QModelIndex;

namespace qv {
class AnalyzerController;
struct FolderMatch;
struct FolderNode;
}

/// Texts and the row-to-selection link shared by every view that lists
/// matches one row each (match list, linked tree, decision queue).
namespace qv::ui {

/// "Delete B", "Delete A", "Update B", "Update A" for the four staged
/// actions; "None" for any other value.
QString plannedActionShortLabel(int action);

/// "Duplicate", "B has +files", "A has +files"; "Diverged" for any other
/// category value.
QString matchKindText(int category);

/// "A ⟷ B" by the two folders' names, each on one line (oneLineText): the
/// first line of a match row.
QString matchPairText(const FolderMatch &match);

/// The score as a whole percent, halves away from zero: 0.875 gives "88%".
QString similarityText(double score);

/// The tool tip of a match row: both folders' full paths, each on one line
/// (oneLineText), as escaped rich text so that a name holding markup shows
/// literally.
QString matchPathsToolTip(const FolderMatch &match);
/// The same for one folder.
QString folderPathToolTip(const FolderNode &folder);

/// The id text a match row carries under Qt::UserRole (braced form).
QString matchIdText(const QUuid &id);

/// Selects the match a row stands for (the id text under Qt::UserRole in
/// the row's first column). An invalid row, or one without id text, does
/// nothing.
void selectMatchFromListItem(AnalyzerController *controller, const QModelIndex &current);

/// The same for a row given by its id text.
void selectMatchFromIdText(AnalyzerController *controller, const QString &idText);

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

} // namespace qv::ui
