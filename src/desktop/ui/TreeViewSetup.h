#pragma once

class QTreeView;

namespace qv::ui {

/// What the folder trees share: alternating rows of one height, animated
/// expansion, one whole row selected at a time, and the column layout:
/// status, files and size fit their contents; the folder column takes the
/// room, always enough for the first ten characters of every name shown at
/// the depth of its row, the tree scrolling sideways where the pane is too
/// narrow for that; the counterpart column shows its title and the start of
/// every counterpart, and fits its contents within bounds (or keeps the
/// width the user gave it) where the pane has room; no column is squeezed
/// below what its title needs, the tree scrolling sideways instead. The
/// keyboard focus arriving in a tree without a current row does not choose
/// its first folder. Call after the model is set.
void setupFolderTreeView(QTreeView *view);

/// Expands the root and every folder that contains matches and is reached
/// through such folders; matched folders stay collapsed.
void expandMatchedBranches(QTreeView *view);

} // namespace qv::ui
