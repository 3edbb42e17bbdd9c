#include "GuiBenchmarkMain.h"
#include "ProcessMemory.h"
#include "SyntheticFolders.h"

#include "desktop/AnalyzerController.h"
#include "desktop/ui/MainWindow.h"
#include "results/AnalysisSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <memory>

namespace {

using qv::bench::statusMb;

/// What the large session holds, counted once when it is made.
struct Contents {
    double folders = 0;
    double files = 0;
    double matches = 0;
    double staged = 0;
};
Contents contents;

// An analysis of two drives of 300 thousand folders each, with the matches
// that the real comparison finds between them and inside each, and a
// decision staged on every tenth match, as the desktop program would save it.
qv::AnalysisSession makeLargeSession()
{
    qv::AnalysisSession s = qv::bench::makeComparedSession(300000, 1);
    for (qsizetype i = 0; i < s.matches.size(); i += 10)
        s.plannedActions.insert(s.matches.at(i).id, qv::PlannedAction::keepADeleteB);
    contents = {double(s.scannedNodesA.size() + s.scannedNodesB.size()),
                double(s.summary->filesScannedA + s.summary->filesScannedB), double(s.matches.size()),
                double(s.plannedActions.size())};
    return s;
}

const qv::AnalysisSession &largeSession()
{
    static const qv::AnalysisSession session = makeLargeSession();
    return session;
}

/// The session file, written once per process by a session that is gone
/// again before any Open is measured.
const QString &sessionFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("large.quorvelscan"));
        QString error;
        if (!makeLargeSession().saveToFile(p, &error))
            qFatal("cannot write the session: %s", qPrintable(error));
        return p;
    }();
    return path;
}

/// The resident memory of one benchmark: what the process held when it
/// started ("base") and its highest mark while it ran ("peak"). The kernel's
/// high-water mark is reset at the start, so earlier benchmarks of the same
/// process do not count.
class ResidentMemory {
public:
    ResidentMemory()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        m_base = statusMb("VmRSS:");
    }

    /// What the process holds now, its freed heap given back first.
    static double heldMb()
    {
        malloc_trim(0);
        return statusMb("VmRSS:");
    }

    /// The resident memory now, counted as "after RSS MB": what the
    /// measured step leaves in memory.
    void noteAfter() { m_after = statusMb("VmRSS:"); }

    /// `file` is the session read; without it the large session's file,
    /// whose contents are counted too.
    void report(benchmark::State &state, const QString &file = {}) const
    {
        // Read first: making the large session's file would raise it.
        const double peak = statusMb("VmHWM:");
        if (file.isEmpty()) {
            state.counters["folders"] = contents.folders;
            state.counters["files"] = contents.files;
            state.counters["matches"] = contents.matches;
            state.counters["staged"] = contents.staged;
        }
        state.counters["file MB"] = double(QFile(file.isEmpty() ? sessionFile() : file).size()) / 1e6;
        state.counters["base RSS MB"] = m_base;
        if (m_after > 0)
            state.counters["after RSS MB"] = m_after;
        // Without the reset, the peak of the whole process so far.
        state.counters[m_reset ? "peak RSS MB" : "process peak RSS MB"] = peak;
    }

private:
    double m_base = 0;
    double m_after = 0;
    bool m_reset = false;
};

/// The session's bytes, read once.
const QByteArray &sessionBytes()
{
    static const QByteArray bytes = [] {
        QFile file(sessionFile());
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the session");
        return file.readAll();
    }();
    return bytes;
}

// Open as the main window does it, in its order: read the file into a
// session, then hand it to the controller, which rebuilds both hierarchy
// trees. Each round opens into a fresh `Target` (made untimed), whose
// controller `controllerOf` gives.
template<typename Target, typename ControllerOf>
void openInto(benchmark::State &state, ControllerOf controllerOf, const QString &given = {})
{
    const QString &path = given.isEmpty() ? sessionFile() : given;
    ResidentMemory memory;
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<Target>();
        state.ResumeTiming();
        QString error;
        std::optional<qv::AnalysisSession> loaded = qv::AnalysisSession::loadFromFile(path, &error);
        if (!loaded) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        controllerOf(*target)->applySession(*loaded);
        state.PauseTiming();
        memory.noteAfter();
        loaded.reset();
        // What the opened session costs while it is shown.
        held = std::max(held, ResidentMemory::heldMb());
        target.reset();
        state.ResumeTiming();
    }
    memory.report(state, given);
    state.counters["after Open RSS MB"] = held;
}

void BM_Open(benchmark::State &state)
{
    openInto<qv::AnalyzerController>(state, [](qv::AnalyzerController &controller) { return &controller; });
}

// Open of the file that QV_BENCH_SESSION_FILE names, for sessions made by
// bench_make_session.
void BM_OpenGivenFile(benchmark::State &state)
{
    openInto<qv::AnalyzerController>(
        state, [](qv::AnalyzerController &controller) { return &controller; },
        qEnvironmentVariable("QV_BENCH_SESSION_FILE"));
}

// The same into the whole main window: every view of the dashboard rebuilds
// itself from the new results as well.
void BM_OpenInWindow(benchmark::State &state)
{
    openInto<qv::ui::MainWindow>(state, [](qv::ui::MainWindow &window) { return window.controller(); });
}

// The steps of Open, one by one: the file's bytes, the session made from
// them, and the controller taking it; and for comparison Qt's parse of the
// whole document, which Open no longer makes.
void BM_OpenReadFile(benchmark::State &state)
{
    const QString &path = sessionFile();
    const ResidentMemory memory;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open the session");
        benchmark::DoNotOptimize(file.readAll());
    }
    memory.report(state);
}

void BM_OpenParseJson(benchmark::State &state)
{
    const QByteArray &bytes = sessionBytes();
    const ResidentMemory memory;
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    memory.report(state);
}

void BM_OpenSessionFromJson(benchmark::State &state)
{
    const QByteArray &bytes = sessionBytes();
    const ResidentMemory memory;
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::AnalysisSession::fromJson(bytes));
    memory.report(state);
}

void BM_OpenApply(benchmark::State &state)
{
    const qv::AnalysisSession &session = largeSession();
    const ResidentMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto controller = std::make_unique<qv::AnalyzerController>(nullptr);
        state.ResumeTiming();
        controller->applySession(session);
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
    memory.report(state);
}

// Save as the main window does it: the controller's snapshot, then the
// atomic write of its JSON; and the JSON alone.
void BM_Save(benchmark::State &state)
{
    qv::AnalyzerController controller(nullptr);
    controller.applySession(largeSession());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.quorvelscan"));
    const ResidentMemory memory;
    for (auto _ : state) {
        QString error;
        if (!controller.sessionSnapshot().saveToFile(path, &error))
            state.SkipWithError(qPrintable(error));
    }
    memory.report(state);
}

void BM_SaveToJson(benchmark::State &state)
{
    const qv::AnalysisSession &session = largeSession();
    const ResidentMemory memory;
    for (auto _ : state)
        benchmark::DoNotOptimize(session.toJson());
    memory.report(state);
}

// The Open steps run first, before the session of the Save steps is held
// in memory.
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenReadFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenParseJson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSessionFromJson)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenApply)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveToJson)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The window needs a GUI application.
int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv, [] {
        if (!qEnvironmentVariableIsEmpty("QV_BENCH_SESSION_FILE"))
            benchmark::RegisterBenchmark("BM_OpenGivenFile", BM_OpenGivenFile)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    });
}
