/*
 * Times three calls of ComparisonEngine on synthetic folder pairs: the matches across both sides,
 * the duplicates inside A, and the full comparison. Each benchmark hands runStage a lambda for its
 * call; runStage gets the pair from pairOf before the timed loop starts and reports through
 * setCounters afterwards.
 */
#include "SyntheticFolders.h"

#include "engine/ComparisonEngine.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// One pair per size, built once: building takes longer than a comparison.
const qv::bench::SyntheticPair &pairOf(int folders)
{
    // Shared by all benchmarks in the process. Adding a size does not move the pairs already in a
    // std::map, so references returned earlier stay valid.
    static std::map<int, qv::bench::SyntheticPair> pairs;
    auto it = pairs.find(folders);
    if (it == pairs.end())
        it = pairs.emplace(folders, qv::bench::makeSyntheticPair(folders, 5)).first;
    return it->second;
}

void setCounters(benchmark::State &state, const qv::bench::SyntheticPair &pair, qsizetype matches, bool bothSides)
{
    // A stage that reads only A must not count B: size 100000 gives 200,000 folders for both
    // sides, 100,000 for one.
    const qint64 folders = pair.a.size() + (bothSides ? pair.b.size() : 0);
    state.counters["folders"] = double(folders);
    state.counters["matches"] = double(matches);
    // The library multiplies this by the iterations and divides by the time, so the count here is
    // that of one iteration.
    state.counters["folders/s"] = benchmark::Counter(double(folders), benchmark::Counter::kIsIterationInvariantRate);
}

// Times one stage call on the pair of the benchmark's size.
template<typename Stage> void runStage(benchmark::State &state, bool bothSides, Stage stage)
{
    const auto &pair = pairOf(int(state.range(0)));
    const qv::ComparisonEngine engine{qv::AnalyzerSettings()};
    // Keeps the count of the last iteration. The result is a temporary, so destroying it is timed
    // too.
    qsizetype matches = 0;
    for (auto _ : state)
        matches = stage(engine, pair).matches.size();
    setCounters(state, pair, matches, bothSides);
}

void BM_CrossVolume(benchmark::State &state)
{
    runStage(state, true, [](const qv::ComparisonEngine &engine, const qv::bench::SyntheticPair &pair) {
        return engine.findCrossVolumeMatches(pair.a, pair.b, 0.0, nullptr);
    });
}

void BM_InternalDuplicates(benchmark::State &state)
{
    runStage(state, false, [](const qv::ComparisonEngine &engine, const qv::bench::SyntheticPair &pair) {
        return engine.findInternalDuplicates(pair.a, 0.0, qv::MatchScope::internalA, nullptr);
    });
}

void BM_CompareWithInternal(benchmark::State &state)
{
    runStage(state, true, [](const qv::ComparisonEngine &engine, const qv::bench::SyntheticPair &pair) {
        return engine.compare(pair.a, pair.b, true, 0.0, {}, nullptr);
    });
}

BENCHMARK(BM_CrossVolume)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InternalDuplicates)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompareWithInternal)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
