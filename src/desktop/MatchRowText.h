#pragma once

#include <QString>
#include <QUuid>

namespace qv {
struct FolderMatch;
struct FolderNode;
} // namespace qv

/// The texts of a match row, shared by every view that lists matches one
/// row each (match list, linked tree, decision queue).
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

} // namespace qv::ui
