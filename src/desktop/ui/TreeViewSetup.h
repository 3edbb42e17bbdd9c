#pragma once

class QTreeView;

namespace qv::ui {

/// What the folder trees share: alternating rows of one height, animated
/// expansion, one whole row selected at a time, and the column layout: the
/// folder name stretches, status, files and size fit their contents, the
/// counterpart column is the user's to size but narrows in a pane too narrow
/// for the folder names. The keyboard focus arriving in a tree without a
/// current row does not choose its first folder. Call after the model is set.
void setupFolderTreeView(QTreeView *view);

/// Expands the root and every folder that contains matches and is reached
/// through such folders; matched folders stay collapsed.
void expandMatchedBranches(QTreeView *view);

} // namespace qv::ui
