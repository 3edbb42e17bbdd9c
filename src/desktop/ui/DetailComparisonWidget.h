#pragma once

#include "desktop/HierarchyTree.h"
#include "engine/types/AnalysisTypes.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class ElidedLabel;
class PathText;

/// What the controller has selected: a matched pair with its four file
/// lists and an on-demand check of sampled file contents, a single folder,
/// or a placeholder. Reads the selection only; never changes the
/// controller. Several instances follow the same selection at once.
class DetailComparisonWidget : public QWidget {
    Q_OBJECT

public:
    DetailComparisonWidget(AnalyzerController *controller, QWidget *parent = nullptr);
    ~DetailComparisonWidget() override;

public slots:
    void refreshFromSelection();

private slots:
    /// Hashes the samples on the pool; the result comes back only while this
    /// widget exists and still shows the same pair.
    void verifySampleHashes();
    void applyFileFilter();

private:
    struct FolderCard {
        ElidedLabel *name = nullptr;
        PathText *path = nullptr;
        QLabel *size = nullptr;
        QPushButton *reveal = nullptr;
        QPushButton *copy = nullptr;
    };

    QWidget *makePlaceholderPage();
    QWidget *makePairPage();
    QWidget *makeFolderPage();
    FolderCard makeFolderCard(QWidget *parent, const QString &caption, const QColor &captionColor,
                              const QString &objectPrefix);
    void showPair(const FolderMatch &match);
    void showFolder(const HierarchyTreeNode &node);
    void showVerifyResult(const QUuid &matchId, int verified, int mismatches, int unreadable);
    void revealShown(bool sideA);
    void copyShown(bool sideA);

    AnalyzerController *m_controller;
    std::optional<FolderMatch> m_shownMatch;
    QStackedWidget *m_pages = nullptr;
    ElidedLabel *m_pairTitle = nullptr;
    QLabel *m_categoryPill = nullptr;
    QLabel *m_scopePill = nullptr;
    QLabel *m_similarity = nullptr;
    FolderCard m_cardA;
    FolderCard m_cardB;
    QPushButton *m_verifyButton = nullptr;
    QLabel *m_verifyResult = nullptr;
    QLineEdit *m_fileFilter = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_onlyInBTable = nullptr;
    QTableWidget *m_onlyInATable = nullptr;
    QTableWidget *m_modifiedTable = nullptr;
    QTableWidget *m_identicalTable = nullptr;
    ElidedLabel *m_folderTitle = nullptr;
    QLabel *m_folderStatusPill = nullptr;
    PathText *m_folderPath = nullptr;
    QLabel *m_folderSize = nullptr;
    QString m_shownFolderPath;
};

/// A DetailComparisonWidget in a pane of its own that scrolls where it is
/// given less room than the page shown needs, rather than squeeze that
/// page's rows over one another.
QScrollArea *makeDetailPane(AnalyzerController *controller, QWidget *parent);

} // namespace qv::ui
