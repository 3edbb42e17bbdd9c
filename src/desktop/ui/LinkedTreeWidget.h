#pragma once

#include <QWidget>

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class DeferredRebuild;
class LinkedTreeModel;
class MatchTreeView;

/// The linked-tree layout: one top row per folder A of the visible matches
/// and below it one row per match of that folder. Choosing a row selects its
/// match (a folder row selects its first match). The selected match's row is
/// current after every rebuild and selection change, and no rebuild changes
/// the controller's selection.
class LinkedTreeWidget : public QWidget {
    Q_OBJECT

public:
    LinkedTreeWidget(AnalyzerController *controller, QWidget *parent = nullptr);
    ~LinkedTreeWidget() override;

public slots:
    /// The rows from the controller now, shown or not, scrolled to the first.
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Makes the selected match's row current without any signal.
    void showSelection();
    /// The first column takes the room the others leave, but never less
    /// than its title: in a narrow pane the tree scrolls sideways instead.
    void fitFirstColumn();

    AnalyzerController *m_controller;
    MatchTreeView *m_treeView;
    LinkedTreeModel *m_model;
    DeferredRebuild *m_rebuild = nullptr;
};

} // namespace qv::ui
