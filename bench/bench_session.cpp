#include "SyntheticFolders.h"

#include "results/AnalysisSession.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// About one million files over both sides, with a few hundred matches that
// carry their capped samples, as an analysis of two large drives would.
const qv::AnalysisSession &bigSession()
{
    static const qv::AnalysisSession session = [] {
        qv::bench::SyntheticPair pair = qv::bench::makeSyntheticPair(100000, 5);
        qv::AnalysisSession s;
        s.folderAPath = pair.a.first().path;
        s.folderBPath = pair.b.first().path;
        qv::ScanSummary summary;
        summary.foldersScannedA = int(pair.a.size());
        summary.foldersScannedB = int(pair.b.size());
        summary.filesScannedA = int(pair.filesA);
        summary.filesScannedB = int(pair.filesB);
        s.summary = summary;
        for (qsizetype i = 1; i < pair.a.size() && s.matches.size() < 400; i += 97) {
            qv::FolderMatch m;
            m.folderA = pair.a[i];
            m.folderB = pair.b[i % pair.b.size()];
            m.category = qv::MatchCategory::diverged;
            m.similarityScore = 0.75;
            for (const qv::FileItem &f : m.folderA.descendantFiles) {
                if (m.identicalFiles.size() >= 30)
                    break;
                m.identicalFiles.append({f.relativePath, f, f, qv::FileStatus::identical});
                m.filesOnlyInA.append(f);
            }
            m.commonFilesCount = int(m.identicalFiles.size());
            s.matches.append(m);
        }
        s.scannedNodesA = std::move(pair.a);
        s.scannedNodesB = std::move(pair.b);
        return s;
    }();
    return session;
}

qint64 filesOf(const qv::AnalysisSession &s)
{
    qint64 n = 0;
    for (const auto *nodes : {&s.scannedNodesA, &s.scannedNodesB})
        for (const qv::FolderNode &node : *nodes)
            n += node.descendantFiles.size();
    return n;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_SessionSave(benchmark::State &state)
{
    const qv::AnalysisSession &session = bigSession();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.quorvelscan"));
    for (auto _ : state) {
        QString error;
        if (!session.saveToFile(path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["files"] = double(filesOf(session));
    state.counters["file MB"] = double(QFile(path).size()) / 1e6;
    state.counters["peak RSS MB"] = double(peakRssKb()) / 1024;
}

void BM_SessionLoad(benchmark::State &state)
{
    const qv::AnalysisSession &session = bigSession();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.quorvelscan"));
    QString error;
    if (!session.saveToFile(path, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    qint64 loadedFiles = 0;
    for (auto _ : state) {
        auto loaded = qv::AnalysisSession::loadFromFile(path, &error);
        if (!loaded) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        loadedFiles = filesOf(*loaded);
    }
    state.counters["files"] = double(loadedFiles);
    state.counters["peak RSS MB"] = double(peakRssKb()) / 1024;
}

BENCHMARK(BM_SessionSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SessionLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
