// Writes the session of a scan_compare of two folders, as the desktop
// program would save it, for the cleanup script measurement (bench/cleanup).
//
//   cleanup_session A B SESSION

#include "engine/ComparisonEngine.h"
#include "engine/ScannerEngine.h"
#include "engine/platform/Platform.h"
#include "results/AnalysisSession.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <cstdio>

using namespace qv;

// Scans the two folders one after the other, compares them across sides and saves the summary and
// matches, without copying the scanned node lists into the session. Exits with 2 on a wrong
// argument count and 1 when a scan or the save fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts, so three operands make 4.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: cleanup_session A B SESSION\n");
        return 2;
    }
    AnalysisSession session;
    session.mode = AnalysisMode::dualVolume;
    session.folderAPath = platform::absolutePath(args.at(1));
    session.folderBPath = platform::absolutePath(args.at(2));
    // Matches the comparison below, which looks only for cross-volume matches.
    session.includeIntraVolumeDuplicates = false;
    // Never set, so nothing here cancels the scans or the comparison.
    const std::atomic<bool> cancel{false};
    const ScanResult a = ScannerEngine::scan(session.folderAPath, session.settings, cancel, {});
    const ScanResult b = ScannerEngine::scan(session.folderBPath, session.settings, cancel, {});
    if (!a.success || !b.success) {
        // If both scans failed, only A's message is printed.
        std::fprintf(stderr, "cleanup_session: %s\n", qPrintable(a.success ? b.errorMessage : a.errorMessage));
        return 1;
    }
    const ComparisonResult result =
        ComparisonEngine(session.settings).findCrossVolumeMatches(a.nodes, b.nodes, 0, &cancel);
    session.summary = result.summary;
    session.matches = result.matches;
    QString error;
    if (!session.saveToFile(args.at(3), &error)) {
        std::fprintf(stderr, "cleanup_session: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
