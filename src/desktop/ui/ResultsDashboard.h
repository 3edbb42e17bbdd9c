#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class DecisionStudioWidget;
class DualTreeWidget;
class LinkedTreeWidget;
class MatchListWidget;
class SingleTreeWidget;
class StatCard;

/// The results page: summary cards, the control bar (layouts, search, sort,
/// category pills, scope) and one view per layout. It owns no result data:
/// every control writes into the controller, and everything shown is
/// re-derived from the controller's signals.
class ResultsDashboard : public QWidget {
    Q_OBJECT

public:
    ResultsDashboard(AnalyzerController *controller, QWidget *parent = nullptr);

    /// Keyboard focus to the search field, its text selected.
    void focusSearch();

public slots:
    void refreshSummaryAndFilters();
    void syncLayoutMode();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildCardRow();
    QWidget *buildControlBar();
    QWidget *buildEmptyState();
    QWidget *splitterPage(QWidget *left, int leftWidth, int rightWidth);
    QPushButton *makeLayoutSegment(QWidget *bar, const QString &text, int glyph, int layoutMode,
                                   const QString &objectName);
    QPushButton *makeCategoryPill(QWidget *bar, const QString &text, int category, const QString &objectName);
    void toggleCategory(int category);

    AnalyzerController *m_controller;
    QWidget *m_cardRow = nullptr;
    StatCard *m_exactCard = nullptr;
    StatCard *m_bUpToDateCard = nullptr;
    StatCard *m_aUpToDateCard = nullptr;
    StatCard *m_divergedCard = nullptr;
    StatCard *m_internalCard = nullptr;
    QPushButton *m_allPill = nullptr;
    QPushButton *m_exactPill = nullptr;
    QPushButton *m_bNewerPill = nullptr;
    QPushButton *m_aNewerPill = nullptr;
    QPushButton *m_divergedPill = nullptr;
    QComboBox *m_scopeCombo = nullptr;
    QComboBox *m_sortCombo = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_dualTreeSegment = nullptr;
    QPushButton *m_decisionStudioSegment = nullptr;
    QPushButton *m_linkedTreeSegment = nullptr;
    QPushButton *m_singleTreeSegment = nullptr;
    QPushButton *m_matchListSegment = nullptr;
    QButtonGroup *m_segmentGroup = nullptr;
    QButtonGroup *m_pillGroup = nullptr;
    QStackedWidget *m_viewStack = nullptr;
    QLabel *m_emptyHint = nullptr;
    DualTreeWidget *m_dualTreeView = nullptr;
    DecisionStudioWidget *m_decisionStudioView = nullptr;
    LinkedTreeWidget *m_linkedTreeView = nullptr;
    SingleTreeWidget *m_singleTreeView = nullptr;
    MatchListWidget *m_matchListView = nullptr;
};

} // namespace qv::ui
