#pragma once

#include "engine/FolderIndexes.h"
#include "engine/PairEvaluation.h"
#include "engine/types/AnalysisTypes.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <utility>

namespace qv {

/// Loaded file sets of one walk over candidate pairs, kept only for folders
/// that the walk will load again, within a bound on the number of cached
/// file records. Costly loads of the coming pairs run ahead on the memo's
/// own threads while the walk goes on, in order, on the caller's thread.
class LoadedFilesMemo {
public:
    /// Loads from `files` stop at `limit` files of a folder.
    LoadedFilesMemo(const FolderFiles &files, int limit);
    ~LoadedFilesMemo();

    void expectUse(const FolderNode *folder) { ++m_remainingUses[folder]; }

    /// Called at each pair `i` of the walk over `pairs`; at the first pair of
    /// each window, the loads started for it are taken and those of the
    /// next window start. `addFolders(pair, folders)` adds the folders that
    /// the pair, if still wanted, will load.
    template<typename Pair, typename AddFolders>
    void loadAhead(const QList<Pair> &pairs, qsizetype i, const AddFolders &addFolders)
    {
        if (i % kLoadAheadPairs != 0)
            return;
        const auto window = [&](qsizetype start) {
            Folders folders;
            for (qsizetype j = start; j < std::min(pairs.size(), start + kLoadAheadPairs); ++j)
                addFolders(pairs[j], folders);
            return folders;
        };
        if (i == 0)
            advance(window(0));
        advance(window(i + kLoadAheadPairs));
    }

    LoadedFiles load(const FolderNode *folder);

    /// The whole of `folder`, for a pair that looked alike on its samples;
    /// kept like the samples while the folder has uses left.
    LoadedFiles loadComplete(const FolderNode *folder, const std::atomic<bool> *cancel);

    /// One use of `folder` is over.
    void release(const FolderNode *folder);

    /// `folder` is not loaded again in this walk.
    void forget(const FolderNode *folder);

private:
    // Pairs whose loads run together, one window ahead of the walk;
    // bounds the file sets held at once to four per pair.
    static constexpr qsizetype kLoadAheadPairs = 64;
    static constexpr qsizetype kMaxCachedFiles = 200000;
    using Cache = QHash<const FolderNode *, LoadedFiles>;
    using AheadResult = std::pair<const FolderNode *, LoadedFiles>;

    void advance(const Folders &upcoming);
    void keepIfUsedAgain(Cache &cache, const FolderNode *folder, const LoadedFiles &loaded);
    void drop(const FolderNode *folder);

    const FolderFiles &m_files;
    const int m_limit;
    QHash<const FolderNode *, int> m_remainingUses;
    Cache m_cache;
    Cache m_completeCache;
    qsizetype m_cachedFiles = 0;
    Cache m_ahead;
    QThreadPool m_pool;
    QFuture<AheadResult> m_pending;
};

} // namespace qv
