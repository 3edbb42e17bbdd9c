#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QAbstractListModel>
#include <QList>

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

/// One row per match for the match list and the decision queue: which
/// matches, in which order, is the owner's choice; texts, the icon, the id
/// and the tool tip are made when the view asks for them, so only the rows
/// on screen ever cost anything. The staged action shown in a row is taken
/// when the row is listed and renewed by refreshActions().
class MatchListModel : public QAbstractListModel {
    Q_OBJECT

public:
    /// The text of the row of `match` staged with `action`.
    using RowText = QString (*)(const FolderMatch &match, int action);

    /// How setRows() tells the view about new rows.
    enum class Update {
        /// A new list: the view forgets its current row and scroll place.
        reset,
        /// Rows that stay keep their place, and only the rows that come or
        /// go are announced; a reset when the two lists are not both in
        /// ascending order or differ in too many places.
        inPlace,
    };

    MatchListModel(AnalyzerController *controller, RowText text, int iconSize, QObject *parent = nullptr);

    /// Lists matches.at(i) for every i of `indexes`, in that order. The
    /// model keeps a shared copy of `matches` (the controller's list), so
    /// its rows stay whole even after the controller has replaced it.
    void setRows(const QList<FolderMatch> &matches, QList<qsizetype> indexes, Update update = Update::reset);
    /// No rows, and nothing of the old results held.
    void clear();
    /// Re-reads the staged action of every row; only rows whose action
    /// changed are announced.
    void refreshActions();

    /// The row of the match with this id, or -1.
    int rowOf(const QUuid &id) const;
    const QList<qsizetype> &indexes() const { return m_indexes; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    bool updateInPlace(const QList<qsizetype> &indexes);
    qint8 actionOf(qsizetype index) const;

    AnalyzerController *m_controller;
    RowText m_text;
    int m_iconSize;
    QList<FolderMatch> m_matches;
    QList<qsizetype> m_indexes;
    /// The staged action each row shows.
    QList<qint8> m_actions;
};

} // namespace qv::ui
