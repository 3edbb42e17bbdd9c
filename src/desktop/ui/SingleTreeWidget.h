#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;
class QTreeView;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class DeferredRebuild;
class FolderTreeModel;

/// One tree, the controller's active side, with Source A / Source B
/// segments (hidden for a single volume).
class SingleTreeWidget : public QWidget {
    Q_OBJECT

public:
    SingleTreeWidget(AnalyzerController *controller, QWidget *parent = nullptr);
    ~SingleTreeWidget() override;

public slots:
    /// The tree from the controller now, shown or not.
    void rebuildModel();

private:
    AnalyzerController *m_controller;
    FolderTreeModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    QPushButton *m_sourceAButton = nullptr;
    QPushButton *m_sourceBButton = nullptr;
    QCheckBox *m_showUniqueCheckBox = nullptr;
    DeferredRebuild *m_rebuild = nullptr;
    /// The side and mode the tree was last built for; -1 before the first build.
    int m_builtSide = -1;
    int m_builtMode = -1;
};

} // namespace qv::ui
