#pragma once

class QTreeView;

namespace qv::ui {

/// The column layout shared by the folder trees: the folder name
/// stretches, status, files and size fit their contents, the counterpart
/// column is the user's to size but narrows in a pane too narrow for the
/// folder names. Call after the model is set.
void setupFolderTreeColumns(QTreeView *view);

/// Expands the root and every folder that contains matches and is reached
/// through such folders; matched folders stay collapsed.
void expandMatchedBranches(QTreeView *view);

} // namespace qv::ui
