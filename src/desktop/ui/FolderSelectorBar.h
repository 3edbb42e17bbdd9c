#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class FolderDropCard;

/// The strip above the pages where the user picks the mode, the folders and
/// the internal-duplicates switch, swaps the sources and starts the run. It
/// keeps no state: every control writes into the controller, and the bar
/// redraws itself from the controller when its inputs or phase change.
class FolderSelectorBar : public QWidget {
    Q_OBJECT

public:
    /// `controller` is not owned and must outlive the bar.
    explicit FolderSelectorBar(AnalyzerController *controller, QWidget *parent = nullptr);

    FolderDropCard *cardA() const { return m_cardA; }
    FolderDropCard *cardB() const { return m_cardB; }

public slots:
    void syncFromController();

private slots:
    void browseA();
    void browseB();

private:
    /// Qt's own folder dialog (never a native or portal one); empty when
    /// cancelled.
    QString chooseFolder(const QString &caption, const QString &start);

    AnalyzerController *m_controller = nullptr;
    QPushButton *m_compareSegment = nullptr;
    QPushButton *m_singleSegment = nullptr;
    QCheckBox *m_intraCheck = nullptr;
    FolderDropCard *m_cardA = nullptr;
    QPushButton *m_swapButton = nullptr;
    FolderDropCard *m_cardB = nullptr;
    QPushButton *m_runButton = nullptr;
};

} // namespace qv::ui
