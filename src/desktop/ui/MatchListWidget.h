#pragma once

#include <QWidget>

class QListWidget;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class DeferredRebuild;

/// The match-list layout: one two-line row per visible match, tagged with
/// the match's staged action. Choosing a row selects its match; the selected
/// match's row stays current through rebuilds and selection changes made
/// elsewhere, and no rebuild changes the selection.
class MatchListWidget : public QWidget {
    Q_OBJECT

public:
    MatchListWidget(AnalyzerController *controller, QWidget *parent = nullptr);
    ~MatchListWidget() override;

public slots:
    /// The rows from the controller now, shown or not.
    void rebuild();

private:
    AnalyzerController *m_controller;
    QListWidget *m_listWidget;
    DeferredRebuild *m_rebuild = nullptr;
};

} // namespace qv::ui
