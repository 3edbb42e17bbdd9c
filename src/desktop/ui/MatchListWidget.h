#pragma once

#include <QWidget>

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class DeferredRebuild;
class MatchListModel;
class MatchRowView;

/// The match-list layout: one two-line row per visible match, tagged with
/// the match's staged action. Choosing a row selects its match; the selected
/// match's row stays current through rebuilds and selection changes made
/// elsewhere, and no rebuild changes the selection. A staged decision
/// changes only the rows whose tag changes.
class MatchListWidget : public QWidget {
    Q_OBJECT

public:
    MatchListWidget(AnalyzerController *controller, QWidget *parent = nullptr);
    ~MatchListWidget() override;

public slots:
    /// The rows from the controller now, shown or not, scrolled to the first.
    void rebuild();

private:
    /// Makes the selected match's row current without any signal.
    void showSelection();

    AnalyzerController *m_controller;
    MatchRowView *m_view;
    MatchListModel *m_model;
    DeferredRebuild *m_rebuild = nullptr;
    DeferredRebuild *m_tagRefresh = nullptr;
};

} // namespace qv::ui
