/*
 * Holds facts about the machine, gathered by hardwareProfile() and joined by summaryLine(), which
 * leaves out uiIntegration.
 */
#pragma once

#include <QString>

namespace qv::platform {

struct HardwareProfile {
    QString osName;
    QString cpuArchitecture;
    int logicalThreads = 1;
    int performanceCores = 1;
    QString cryptoBackend;
    QString filesystemBackend;
    QString uiIntegration;

    QString summaryLine() const;
};

HardwareProfile hardwareProfile();

} // namespace qv::platform
