#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

namespace qv {

class AnalyzerController;

/// How a worker reaches the controller that started it. The controller's
/// destructor clears `controller` under the lock, and a worker queues a
/// hand-back only while holding the lock and seeing it set, so nothing is
/// ever queued to, or run on, a destroyed controller.
struct ControllerGuard {
    std::mutex mutex;
    AnalyzerController *controller = nullptr;
};

/// The copy of the inputs that travels to the worker; the task owns it.
struct AnalysisRequest {
    std::shared_ptr<ControllerGuard> controller;
    /// The run's own flag, shared with the controller.
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    /// Every hand-back carries it; the controller drops stale ones.
    quint64 generation = 0;
    int mode = 0;
    QString folderAPath;
    QString folderBPath;
    AnalyzerSettings settings;
    bool includeIntraVolumeDuplicates = true;
};

} // namespace qv
