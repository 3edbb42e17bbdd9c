#pragma once

#include "desktop/AnalyzerController.h"

#include <QObject>
#include <QStringList>

namespace qv::test {

/// Records every signal of one controller in the order emitted (one
/// recorder for all of them, since separate spies lose the order between
/// signals), and on each phaseChanged the phase with its status text.
class SignalRecorder : public QObject {
public:
    explicit SignalRecorder(AnalyzerController &controller)
        : m_controller(controller)
    {
        record(&AnalyzerController::inputsChanged, "inputsChanged");
        record(&AnalyzerController::settingsChanged, "settingsChanged");
        record(&AnalyzerController::phaseChanged, "phaseChanged");
        record(&AnalyzerController::progressUpdated, "progressUpdated");
        record(&AnalyzerController::resultsChanged, "resultsChanged");
        record(&AnalyzerController::filtersChanged, "filtersChanged");
        record(&AnalyzerController::layoutChanged, "layoutChanged");
        record(&AnalyzerController::selectionChanged, "selectionChanged");
        record(&AnalyzerController::plannedActionsChanged, "plannedActionsChanged");
        connect(&controller, &AnalyzerController::phaseChanged, this,
                [this] { phases << QStringLiteral("%1 %2").arg(m_controller.phase()).arg(m_controller.statusText()); });
    }

    void clear()
    {
        signalNames.clear();
        phases.clear();
    }

    QStringList signalNames;
    /// "<phase> <status text>" at every phaseChanged.
    QStringList phases;

private:
    template<typename Signal> void record(Signal signal, const char *name)
    {
        connect(&m_controller, signal, this, [this, name] { signalNames << QString::fromLatin1(name); });
    }

    AnalyzerController &m_controller;
};

} // namespace qv::test
