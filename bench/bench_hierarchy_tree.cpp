#include "HierarchyCount.h"
#include "SyntheticFolders.h"

#include "desktop/AnalyzerController.h"
#include "desktop/HierarchyTree.h"
#include "results/AnalysisSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// 300 thousand folders a side with the matches the engine finds in them,
// built once: the comparison takes longer than every benchmark here.
const qv::AnalysisSession &analysis()
{
    static const qv::AnalysisSession session = qv::bench::makeComparedSession(300000, 5);
    return session;
}

// Tree A or B of a two-volume analysis. The time of taking the previous
// tree apart is counted on its own.
void BM_BuildHierarchyTree(benchmark::State &state)
{
    const qv::AnalysisSession &a = analysis();
    const bool isTreeA = state.range(0) == 0;
    const QList<qv::FolderNode> &folders = isTreeA ? a.scannedNodesA : a.scannedNodesB;
    std::shared_ptr<qv::HierarchyTreeNode> root;
    double destroySeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        root.reset();
        destroySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
        root = qv::buildHierarchyTree(folders, a.matches, isTreeA, 0);
        benchmark::DoNotOptimize(root.get());
    }
    state.counters["destroy ms"] = 1000 * destroySeconds / double(state.iterations() - 1);
    state.counters["folders"] = double(folders.size());
    state.counters["matches"] = double(a.matches.size());
}

// Filtered copies of tree A: matched folders only, the whole tree, and a
// search text that many names contain.
void BM_FilteredCopy(benchmark::State &state)
{
    static const std::shared_ptr<qv::HierarchyTreeNode> tree =
        qv::buildHierarchyTree(analysis().scannedNodesA, analysis().matches, true, 0);
    const bool showUnique = state.range(0) != 0;
    const QString needle = state.range(1) != 0 ? QStringLiteral("photos") : QString();
    std::shared_ptr<qv::HierarchyTreeNode> copy;
    for (auto _ : state) {
        copy = tree->filteredCopy(showUnique, needle);
        benchmark::DoNotOptimize(copy.get());
    }
    state.counters["kept"] = double(qv::bench::countTreeNodes(copy));
    state.counters["of"] = double(qv::bench::countTreeNodes(tree));
}

// Both trees of the controller, as results or a loaded session bring them.
void BM_ControllerRebuildTrees(benchmark::State &state)
{
    const qv::AnalysisSession &a = analysis();
    qv::AnalyzerController controller;
    controller.applySession(a);
    for (auto _ : state)
        controller.rebuildTrees();
    state.counters["folders"] = double(a.scannedNodesA.size() + a.scannedNodesB.size());
}

// The fastest of three rounds is the figure to compare: on a shared machine
// the others mostly measure the neighbours.
double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_BuildHierarchyTree)
    ->ArgName("treeB")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ControllerRebuildTrees)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();
BENCHMARK(BM_FilteredCopy)
    ->ArgNames({"showUnique", "search"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
