// How long the main window does not answer after a click or a key, on the
// real widgets of a shown window (offscreen, 1220 by 800) holding a large
// analysis: switching layouts, a search keystroke, a keystroke in the
// decision queue's filter, staging one decision and auto-staging, Open and
// Save. Each figure is the longest gap between two turns of the event loop
// from the action until the window has settled and painted.
#include "GuiBenchmarkMain.h"
#include "SyntheticFolders.h"

#include "desktop/AnalyzerController.h"
#include "desktop/ui/MainWindow.h"
#include "results/AnalysisSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace {

using qv::ui::LayoutMode;

// Two shapes of two drives of 300 thousand folders each, a decision staged
// on every tenth match: one analysis (about 7.8 thousand matches), and
// three analyses of 100 thousand folders a side stacked below one pair of
// roots (about 26 thousand).
qv::AnalysisSession makeShape(int shape)
{
    qv::AnalysisSession s =
        shape == 0 ? qv::bench::makeComparedSession(300000, 1) : qv::bench::makeStackedSession(3, 100000, 1);
    for (qsizetype i = 0; i < s.matches.size(); i += 10)
        s.plannedActions.insert(s.matches.at(i).id, qv::PlannedAction::keepADeleteB);
    return s;
}

struct Loaded {
    qv::AnalysisSession session;
    std::unique_ptr<qv::ui::MainWindow> window;
};

/// How long the loop did not turn.
struct Freeze {
    double longestMs = 0;
    double settledMs = 0;
};

/// Runs `action` now and then the event loop until `settled` holds (at most
/// 60 s) and 100 ms more, in which the window paints and any queued work
/// runs. A timer of 1 ms records the gaps between its ticks; the first gap
/// includes `action` itself.
Freeze measure(const std::function<void()> &action, const std::function<bool()> &settled = {})
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    action();
    while ((settled && !settled()) && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 settledAt = clock.nsecsElapsed();
    while (clock.nsecsElapsed() - settledAt < 100'000'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, settledAt - last);
    return {double(longest) / 1e6, double(settledAt) / 1e6};
}

/// Lets the window settle after an untimed step.
void settle()
{
    measure([] {});
}

/// The loaded windows by shape; emptied before the application goes.
std::map<int, Loaded> loaded;

qv::ui::MainWindow &windowFor(int shape)
{
    Loaded &l = loaded[shape];
    if (!l.window) {
        // One shape at a time: the other's window and session go first.
        loaded.clear();
        Loaded &fresh = loaded[shape];
        fresh.session = makeShape(shape);
        fresh.window = std::make_unique<qv::ui::MainWindow>();
        fresh.window->resize(1220, 800);
        fresh.window->show();
        if (!QTest::qWaitForWindowExposed(fresh.window.get()))
            qFatal("the window is not shown");
        fresh.window->controller()->applySession(fresh.session);
        settle();
        return *fresh.window;
    }
    return *l.window;
}

template<typename T> T *child(QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

QPushButton *buttonWithText(QWidget &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    qFatal("no button %s", qPrintable(text));
}

QLineEdit *fieldNamed(QWidget &window, const QString &accessibleName)
{
    for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
        if (field->accessibleName() == accessibleName)
            return field;
    }
    qFatal("no field %s", qPrintable(accessibleName));
}

const char *segmentName(int layout)
{
    switch (LayoutMode(layout)) {
    case LayoutMode::dualTree:
        return "dualTreeSegment";
    case LayoutMode::decisionStudio:
        return "decisionStudioSegment";
    case LayoutMode::linkedTree:
        return "linkedTreeSegment";
    case LayoutMode::singleTree:
        return "singleTreeSegment";
    case LayoutMode::matchList:
        return "matchListSegment";
    }
    return "";
}

void showLayout(qv::ui::MainWindow &window, int layout)
{
    child<QPushButton>(window, QString::fromLatin1(segmentName(layout)))->click();
    settle();
}

void report(benchmark::State &state, const QList<Freeze> &freezes, qv::ui::MainWindow &window)
{
    double sum = 0;
    double worst = 0;
    for (const Freeze &f : freezes) {
        sum += f.longestMs;
        worst = std::max(worst, f.longestMs);
    }
    state.counters["freeze_ms"] = freezes.isEmpty() ? 0 : sum / double(freezes.size());
    state.counters["worst_ms"] = worst;
    state.counters["matches"] = double(window.controller()->matches().size());
}

// Clicking a layout segment while on the dual tree, after a search typed and
// cleared there left the other views to rebuild when next shown.
void BM_SwitchLayout(benchmark::State &state)
{
    qv::ui::MainWindow &window = windowFor(int(state.range(0)));
    const int layout = int(state.range(1));
    auto *search = child<QLineEdit>(window, QStringLiteral("searchField"));
    QList<Freeze> freezes;
    for (auto _ : state) {
        showLayout(window, int(LayoutMode::dualTree));
        search->setText(QStringLiteral("e"));
        settle();
        search->clear();
        settle();
        const Freeze f =
            measure([&] { child<QPushButton>(window, QString::fromLatin1(segmentName(layout)))->click(); });
        state.SetIterationTime(f.longestMs / 1000);
        freezes << f;
    }
    report(state, freezes, window);
}

// One key typed into a search field and, next round, BackSpace.
void keystrokes(benchmark::State &state, qv::ui::MainWindow &window, QLineEdit *field)
{
    field->clear();
    settle();
    QList<Freeze> freezes;
    bool typed = false;
    for (auto _ : state) {
        const Qt::Key key = typed ? Qt::Key_Backspace : Qt::Key_O;
        const Freeze f = measure([&] { QTest::keyClick(field, key); });
        typed = !typed;
        state.SetIterationTime(f.longestMs / 1000);
        freezes << f;
    }
    field->clear();
    settle();
    report(state, freezes, window);
}

void BM_SearchKeystroke(benchmark::State &state)
{
    qv::ui::MainWindow &window = windowFor(int(state.range(0)));
    showLayout(window, int(state.range(1)));
    keystrokes(state, window, child<QLineEdit>(window, QStringLiteral("searchField")));
}

void BM_QueueFilterKeystroke(benchmark::State &state)
{
    qv::ui::MainWindow &window = windowFor(int(state.range(0)));
    showLayout(window, int(LayoutMode::decisionStudio));
    keystrokes(state, window, fieldNamed(window, QStringLiteral("Filter triage queue")));
}

// "Keep A, Delete B" and, next round, "No Action" on the selected match.
void BM_StageDecision(benchmark::State &state)
{
    qv::ui::MainWindow &window = windowFor(int(state.range(0)));
    showLayout(window, int(LayoutMode::decisionStudio));
    qv::AnalyzerController *controller = window.controller();
    controller->setSelectedMatchId(controller->matches().at(1).id);
    settle();
    QList<Freeze> freezes;
    bool staged = false;
    for (auto _ : state) {
        QPushButton *segment =
            buttonWithText(window, staged ? QStringLiteral("No Action") : QStringLiteral("Keep A, Delete B"));
        const Freeze f = measure([&] { segment->click(); });
        staged = !staged;
        state.SetIterationTime(f.longestMs / 1000);
        freezes << f;
    }
    report(state, freezes, window);
}

// "Auto-Stage Exact Duplicates" with nothing staged before.
void BM_AutoStage(benchmark::State &state)
{
    qv::ui::MainWindow &window = windowFor(int(state.range(0)));
    showLayout(window, int(LayoutMode::decisionStudio));
    QPushButton *button = buttonWithText(window, QStringLiteral("Auto-Stage Exact Duplicates"));
    QList<Freeze> freezes;
    for (auto _ : state) {
        window.controller()->clearPlannedActions();
        settle();
        const Freeze f = measure([&] { button->click(); });
        state.SetIterationTime(f.longestMs / 1000);
        freezes << f;
    }
    report(state, freezes, window);
}

/// The session file of a shape, written once.
QString sessionFile(int shape)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    QString &path = paths[shape];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("shape%1.quorvelscan").arg(shape));
        QString error;
        if (!makeShape(shape).saveToFile(path, &error))
            qFatal("cannot write the session: %s", qPrintable(error));
    }
    return path;
}

// Open into a fresh window showing the dual tree, as the File menu does once
// its dialog has closed, until the dashboard is painted: "shown_ms" is the
// time from Return in the dialog to that point, "freeze_ms" the longest the
// window did not answer meanwhile.
void BM_Open(benchmark::State &state)
{
    const QString path = sessionFile(int(state.range(0)));
    QList<Freeze> freezes;
    double shown = 0;
    for (auto _ : state) {
        qv::ui::MainWindow window;
        window.resize(1220, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window is not shown");
        settle();
        // Memory freed earlier in this process goes back to the system, so
        // that every Open takes fresh pages as in a program just started,
        // whichever thread reads.
        malloc_trim(0);
        const Freeze f =
            measure([&] { window.openSessionFile(path); }, [&] { return !window.isBusyWithSessionFile(); });
        if (!window.controller()->hasResults())
            qFatal("the session did not open");
        state.SetIterationTime(f.longestMs / 1000);
        shown += f.settledMs;
        freezes << f;
        report(state, freezes, window);
    }
    state.counters["shown_ms"] = shown / double(state.iterations());
}

// Save as the File menu does once its dialog has closed: "written_ms" is
// the time until the file is on disk.
void BM_Save(benchmark::State &state)
{
    qv::ui::MainWindow &window = windowFor(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.quorvelscan"));
    QList<Freeze> freezes;
    double written = 0;
    for (auto _ : state) {
        QFile::remove(path);
        const Freeze f =
            measure([&] { window.saveSessionFile(path); }, [&] { return !window.isBusyWithSessionFile(); });
        if (!QFile::exists(path))
            qFatal("the session was not saved");
        state.SetIterationTime(f.longestMs / 1000);
        written += f.settledMs;
        freezes << f;
    }
    report(state, freezes, window);
    state.counters["written_ms"] = written / double(state.iterations());
}

void registerShape(int shape)
{
    const auto add = [shape](const char *name, void (*fn)(benchmark::State &), int iterations) {
        return benchmark::RegisterBenchmark(name, fn)
            ->Args({shape})
            ->ArgNames({"shape"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    };
    for (const int layout : {int(LayoutMode::decisionStudio), int(LayoutMode::linkedTree), int(LayoutMode::matchList)})
        benchmark::RegisterBenchmark("BM_SwitchLayout", BM_SwitchLayout)
            ->Args({shape, layout})
            ->ArgNames({"shape", "layout"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    for (const int layout : {int(LayoutMode::matchList), int(LayoutMode::linkedTree)})
        benchmark::RegisterBenchmark("BM_SearchKeystroke", BM_SearchKeystroke)
            ->Args({shape, layout})
            ->ArgNames({"shape", "layout"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(4);
    add("BM_QueueFilterKeystroke", BM_QueueFilterKeystroke, 4);
    add("BM_StageDecision", BM_StageDecision, 4);
    add("BM_AutoStage", BM_AutoStage, 3);
    add("BM_Save", BM_Save, 2);
    add("BM_Open", BM_Open, 2);
}

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(
        argc, argv,
        [] {
            registerShape(0);
            registerShape(1);
        },
        [] { loaded.clear(); });
}
