#pragma once

#include "desktop/AnalyzerController.h"

#include <QAbstractItemModel>

namespace qv::ui {

/// The rows of the linked tree: one top row per folder A of the visible
/// matches, below it one row per match of that folder, three columns.
/// Texts and icons are made when the view asks for them.
class LinkedTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit LinkedTreeModel(QObject *parent = nullptr);

    /// The groups of positions in `matches` (the controller's list, kept as
    /// a shared copy, so that rows stay whole after the controller has
    /// replaced it).
    void setGroups(const QList<FolderMatch> &matches, MatchIndexGroups groups);
    void clear();

    /// The row of the match with this id below its folder's row, or an
    /// invalid index.
    QModelIndex indexOfMatch(const QUuid &id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const FolderMatch &matchAt(qsizetype group, qsizetype member) const;
    qsizetype groupSize(qsizetype group) const;
    QVariant groupData(int group, int column, int role) const;
    QVariant matchData(int group, int member, int column, int role) const;

    QList<FolderMatch> m_matches;
    MatchIndexGroups m_groups;
};

} // namespace qv::ui
