#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace qv::ui {

/// The modal "Analysis Settings" dialog. It edits a copy of the settings it
/// is built with; the caller reads `currentSettings` after "Done" (accept)
/// and discards everything after "Cancel" (reject). Values the controls
/// cannot show are coerced when loaded, so "Done" writes them back coerced.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit SettingsDialog(const AnalyzerSettings &settings, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    AnalyzerSettings currentSettings() const;

private slots:
    void resetDefaults();

private:
    void loadSettings(const AnalyzerSettings &settings);

    QSpinBox *m_minFilesSpin = nullptr;
    QComboBox *m_minSizeCombo = nullptr;
    QSlider *m_similaritySlider = nullptr;
    QLabel *m_similarityValueLabel = nullptr;
    QCheckBox *m_hiddenFilesCheck = nullptr;
    QCheckBox *m_sampleHashCheck = nullptr;
    QCheckBox *m_parallelScanCheck = nullptr;
};

} // namespace qv::ui
