#pragma once

#include "engine/platform/Platform.h"
#include "engine/types/AnalysisTypes.h"

#include <atomic>
#include <functional>

namespace qv {

using ScanProgressCallback = std::function<void(const ScanProgress &)>;

class ScannerEngine {
public:
    /// Walks `rootPath` into one record per folder with subtree totals and
    /// structural fingerprints. Read-only: it lists directories and never
    /// opens a file. `progress` may be empty and runs on the calling thread.
    /// A folder that could not be listed completely gets the fingerprint
    /// "unlisted:" followed by its own id, so neither it nor any folder
    /// above it equals another folder's fingerprint.
    static ScanResult scan(const QString &rootPath, const AnalyzerSettings &settings, const std::atomic<bool> &cancel,
                           const ScanProgressCallback &progress);
};

} // namespace qv
