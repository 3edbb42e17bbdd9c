#pragma once

#include <QWidget>

class QLabel;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

class ElidedLabel;

/// The progress card shown while an analysis runs: what is being done, the
/// folder being read, the counts so far, and Cancel. It follows the
/// controller's phase and progress; once the run is over it keeps the texts
/// of the last running phase until the next run overwrites them.
class ScanningOverlay : public QWidget {
    Q_OBJECT

public:
    /// `controller` is not owned and must outlive the overlay.
    explicit ScanningOverlay(AnalyzerController *controller, QWidget *parent = nullptr);

public slots:
    void refresh();

private:
    AnalyzerController *m_controller = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_phasePill = nullptr;
    ElidedLabel *m_pathLabel = nullptr;
    QLabel *m_countersLabel = nullptr;
};

} // namespace qv::ui
