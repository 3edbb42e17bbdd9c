#pragma once

#include <QListView>
#include <QTreeView>

namespace qv::ui {

/// The list view of the match list and the decision queue. It announces a
/// change of its current row with a signal of its own, as a list widget
/// does, so that blocking the view's signals (while a rebuild or a guard
/// moves the current row) keeps such moves from selecting a match, while
/// the view itself still follows them.
class MatchRowView : public QListView {
    Q_OBJECT

public:
    explicit MatchRowView(QWidget *parent = nullptr);

signals:
    void currentRowChanged(const QModelIndex &current);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

/// The same for the linked tree.
class MatchTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit MatchTreeView(QWidget *parent = nullptr);

signals:
    void currentRowChanged(const QModelIndex &current);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

} // namespace qv::ui
