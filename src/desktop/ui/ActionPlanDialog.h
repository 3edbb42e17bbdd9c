#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;

namespace qv {
class AnalyzerController;
}

namespace qv::ui {

/// Shows the decisions staged in the controller as a reviewable cleanup
/// script (bash with rsync, or PowerShell with robocopy) with a summary of
/// what it does, and copies or exports it. It never runs the script; staged
/// decisions change here only through "Clear All Staged".
class ActionPlanDialog : public QDialog {
    Q_OBJECT

public:
    ActionPlanDialog(AnalyzerController *controller, QWidget *parent = nullptr);
    ~ActionPlanDialog() override;

private slots:
    void refreshScript();
    void copyScript();
    void exportScript();

private:
    int currentFormat() const;

    AnalyzerController *m_controller;
    QComboBox *m_formatCombo;
    QLabel *m_summaryLabel;
    QPlainTextEdit *m_scriptView;
    /// The script as generated; copied and exported as it is, because the
    /// view's plain text turns some characters of names (no-break and line
    /// separator spaces) into others.
    QString m_script;
};

} // namespace qv::ui
