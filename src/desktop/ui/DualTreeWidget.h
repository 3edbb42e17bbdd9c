#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QModelIndex;
class QTreeView;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class DeferredRebuild;
class ElidedLabel;
class FolderTreeModel;

/// Tree A and tree B side by side above a pair detail view. Choosing a
/// folder selects it in the controller and, when it carries a match, only
/// highlights the matched folder: in the other tree for a cross-volume
/// match, in the same tree for a duplicate inside one source.
class DualTreeWidget : public QWidget {
    Q_OBJECT

public:
    DualTreeWidget(AnalyzerController *controller, QWidget *parent = nullptr);
    ~DualTreeWidget() override;

public slots:
    /// Both trees from the controller now, shown or not.
    void rebuildModels();

private slots:
    void onTreeASelected(const QModelIndex &current);
    void onTreeBSelected(const QModelIndex &current);
    void expandMatched();
    void collapseAll();

private:
    QWidget *makeTreePane(ElidedLabel *&header, QTreeView *&view, FolderTreeModel *model, const QColor &color,
                          const QString &caption, const QString &objectPrefix);
    void onTreeSelected(bool treeA, const QModelIndex &current);
    /// Moves `view`'s current row to the folder without telling the
    /// controller; does nothing when the folder is not in the tree.
    void selectPathIn(QTreeView *view, FolderTreeModel *model, const QString &relativePath);

    AnalyzerController *m_controller;
    FolderTreeModel *m_modelA = nullptr;
    FolderTreeModel *m_modelB = nullptr;
    QTreeView *m_viewA = nullptr;
    QTreeView *m_viewB = nullptr;
    ElidedLabel *m_headerA = nullptr;
    ElidedLabel *m_headerB = nullptr;
    QCheckBox *m_showUniqueCheckBox = nullptr;
    DeferredRebuild *m_rebuild = nullptr;
    /// Set while this widget moves a current index itself, so that the
    /// tree it moves does not answer with a selection of its own.
    bool m_syncingSelection = false;
};

} // namespace qv::ui
