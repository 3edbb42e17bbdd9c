// What a user waits for when the trees of a large analysis are rebuilt: the
// folder tree model's reset, the dual tree's whole rebuild (two filtered
// copies, two resets, the matched branches expanded) and the first paint
// that follows, which lays out the expanded rows.
#include "GuiBenchmarkMain.h"
#include "HierarchyCount.h"
#include "SyntheticFolders.h"

#include "desktop/AnalyzerController.h"
#include "desktop/ui/DualTreeWidget.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/SingleTreeWidget.h"
#include "results/AnalysisSession.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPixmap>
#include <QTreeView>

namespace {

constexpr int kFolders = 300000;

// Two sides of 300 thousand folders each, compared by the real engine.
const qv::AnalysisSession &bigSession()
{
    static const qv::AnalysisSession session = qv::bench::makeComparedSession(kFolders, 3);
    return session;
}

qv::AnalyzerController &controllerWith(bool showUnique)
{
    static qv::AnalyzerController controller;
    static bool loaded = false;
    if (!loaded) {
        controller.applySession(bigSession());
        loaded = true;
    }
    controller.setShowUniqueFolders(showUnique);
    return controller;
}

void countFolders(benchmark::State &state, const std::shared_ptr<qv::HierarchyTreeNode> &root)
{
    state.counters["folders"] = double(qv::bench::countTreeNodes(root));
    state.counters["matches"] = double(bigSession().matches.size());
}

// setRoot alone, old items released included, on a tree copied beforehand.
void BM_ModelReset(benchmark::State &state)
{
    const bool showUnique = state.range(0) != 0;
    const auto root = controllerWith(showUnique).filteredTreeA();
    qv::ui::FolderTreeModel model;
    model.setRoot(root);
    for (auto _ : state)
        model.setRoot(root);
    countFolders(state, root);
}

// The first counterpart lookup after a reset builds the path hash.
void BM_ModelResetAndFirstLookup(benchmark::State &state)
{
    const bool showUnique = state.range(0) != 0;
    const auto root = controllerWith(showUnique).filteredTreeA();
    const QString deepest = bigSession().scannedNodesA.last().relativePathFromRoot;
    qv::ui::FolderTreeModel model;
    for (auto _ : state) {
        model.setRoot(root);
        benchmark::DoNotOptimize(model.indexForPath(deepest));
    }
    countFolders(state, root);
}

// The filtered copy each rebuild asks the controller for, for comparison.
void BM_FilteredCopy(benchmark::State &state)
{
    const bool showUnique = state.range(0) != 0;
    qv::AnalyzerController &controller = controllerWith(showUnique);
    for (auto _ : state)
        benchmark::DoNotOptimize(controller.filteredTreeA());
    countFolders(state, controller.filteredTreeA());
}

// A resize event and a synchronous paint of the whole widget, as the first
// frame after a rebuild gets.
void paintNow(QWidget &widget)
{
    benchmark::DoNotOptimize(widget.grab());
}

// One rebuild of the dual tree as the controller's signals start it, then
// its first paint; both timed, and each reported on its own.
void BM_DualTreeRebuildAndPaint(benchmark::State &state)
{
    const bool showUnique = state.range(0) != 0;
    qv::AnalyzerController &controller = controllerWith(showUnique);
    qv::ui::DualTreeWidget widget(&controller);
    widget.resize(1220, 800);
    paintNow(widget);
    double rebuildSeconds = 0;
    double paintSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(&widget, "rebuildModels");
        const qint64 rebuilt = timer.nsecsElapsed();
        paintNow(widget);
        rebuildSeconds += double(rebuilt) / 1e9;
        paintSeconds += double(timer.nsecsElapsed() - rebuilt) / 1e9;
    }
    const double n = double(state.iterations());
    state.counters["rebuild_ms"] = 1000.0 * rebuildSeconds / n;
    state.counters["paint_ms"] = 1000.0 * paintSeconds / n;
    countFolders(state, controller.filteredTreeA());
}

void BM_SingleTreeRebuildAndPaint(benchmark::State &state)
{
    const bool showUnique = state.range(0) != 0;
    qv::AnalyzerController &controller = controllerWith(showUnique);
    qv::ui::SingleTreeWidget widget(&controller);
    widget.resize(700, 800);
    paintNow(widget);
    for (auto _ : state) {
        QMetaObject::invokeMethod(&widget, "rebuildModel");
        paintNow(widget);
    }
    countFolders(state, controller.activeFilteredTree());
}

} // namespace

BENCHMARK(BM_ModelReset)->ArgName("unique")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModelResetAndFirstLookup)->ArgName("unique")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilteredCopy)->ArgName("unique")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DualTreeRebuildAndPaint)->ArgName("unique")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SingleTreeRebuildAndPaint)
    ->ArgName("unique")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
