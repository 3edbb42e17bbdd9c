/*
 * Times computeStructuralFingerprint on made-up files and subfolders, whose numbers come from the
 * two benchmark arguments and which are built before the timed loop.
 */
#include "engine/Fingerprint.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QPair>
#include <QString>

namespace {

QList<qv::FileItem> makeFiles(int n)
{
    QList<qv::FileItem> files;
    files.reserve(n);
    for (int i = 0; i < n; ++i) {
        qv::FileItem f;
        // Reverse order so that the sort has work to do.
        f.name = QStringLiteral("IMG_%1.JPG").arg(100000 - i);
        f.relativePath = f.name;
        // Sizes differ from file to file: 1000, 1037, 1074 and so on, up to 740,963 for the last
        // of 20,000.
        f.size = 1000 + 37 * i;
        files.append(f);
    }
    return files;
}

QList<QPair<QString, QString>> makeSubfolders(int n)
{
    QList<QPair<QString, QString>> folders;
    folders.reserve(n);
    for (int i = 0; i < n; ++i)
        folders.append({QStringLiteral("folder %1").arg(n - i), QString(64, QChar(u'a' + i % 6))});
    return folders;
}

// Arguments: direct files, direct subfolders.
void BM_StructuralFingerprint(benchmark::State &state)
{
    const auto files = makeFiles(int(state.range(0)));
    const auto folders = makeSubfolders(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::computeStructuralFingerprint(files, folders));
    // Files and subfolders both count as items: {20000, 50} gives 20,050 per iteration, {0, 0}
    // none.
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(1)));
}
BENCHMARK(BM_StructuralFingerprint)
    ->Args({0, 0})
    ->Args({10, 3})
    ->Args({40, 8})
    ->Args({1000, 0})
    ->Args({0, 1000})
    ->Args({20000, 50});

} // namespace

BENCHMARK_MAIN();
