// Memory and time of a crafted session file of 1 MB of empty match records
// ("{}", each read as a match of fresh ids and empty folders), opened into
// the main window and shown in the decision studio, the linked tree and the
// match list. Run under `/usr/bin/time -v` for the peak resident memory, or
// read the figures it prints itself.
#include "ProcessMemory.h"

#include "desktop/AnalyzerController.h"
#include "desktop/ui/MainWindow.h"
#include "results/AnalysisSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using qv::bench::statusMb;

/// `{"version": 1, "matches": [{}, {}, ...]}` of about `bytes` bytes.
bool writeCraftedSession(const QString &path, qsizetype bytes)
{
    QByteArray text = "{\"version\": 1, \"matches\": [{}";
    text.reserve(bytes + 16);
    while (text.size() + 4 < bytes)
        text += ",{}";
    text += "]}";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

void settle(int ms = 100)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crafted.quorvelscan"));
    if (!writeCraftedSession(path, 1000000)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    qv::ui::MainWindow window;
    window.resize(1220, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // As the File menu opens it once its dialog has closed.
    window.openSessionFile(path);
    while (window.isBusyWithSessionFile())
        settle(5);
    if (!window.controller()->hasResults() && window.controller()->matches().isEmpty()) {
        std::fprintf(stderr, "the session did not open\n");
        return 1;
    }
    settle();
    std::printf("opened: %lld matches, %.1f s, %.0f MB resident\n", qlonglong(window.controller()->matches().size()),
                double(clock.elapsed()) / 1000, statusMb("VmRSS:"));
    for (const char *segment : {"decisionStudioSegment", "linkedTreeSegment", "matchListSegment"}) {
        window.findChild<QPushButton *>(QString::fromLatin1(segment))->click();
        settle();
        std::printf("%s shown: %.1f s, %.0f MB resident\n", segment, double(clock.elapsed()) / 1000,
                    statusMb("VmRSS:"));
    }
    std::printf("peak: %.0f MB resident, %.1f s in all\n", statusMb("VmHWM:"), double(clock.elapsed()) / 1000);
    return 0;
}
