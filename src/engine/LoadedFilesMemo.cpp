#include "engine/LoadedFilesMemo.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <thread>

namespace qv {

LoadedFilesMemo::LoadedFilesMemo(const AnalyzerSettings &settings, int limit)
    : m_settings(settings)
    , m_limit(limit)
{
    // Not the global pool: the engine may itself run in one of its tasks.
    m_pool.setMaxThreadCount(int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));
}

LoadedFilesMemo::~LoadedFilesMemo()
{
    m_pending.cancel();
    m_pending.waitForFinished();
}

// The sets started by the previous call, once all are loaded, become the
// ones `load` takes; then the disk walks start in the background for those
// of `upcoming` that need one and are not cached.
void LoadedFilesMemo::advance(const Folders &upcoming)
{
    m_ahead.clear();
    for (const AheadResult &result : m_pending.results())
        m_ahead.insert(result.first, result.second);
    Folders wanted;
    QSet<const FolderNode *> seen;
    for (const FolderNode *folder : upcoming) {
        if (folder->subfolderCount != 0 && !m_cache.contains(folder) && !seen.contains(folder)) {
            seen.insert(folder);
            wanted.append(folder);
        }
    }
    const AnalyzerSettings *settings = &m_settings;
    const int limit = m_limit;
    m_pending = QtConcurrent::mapped(&m_pool, std::move(wanted), [settings, limit](const FolderNode *folder) {
        return AheadResult(folder, loadFilesIfNeeded(*settings, *folder, limit));
    });
}

LoadedFiles LoadedFilesMemo::load(const FolderNode *folder)
{
    const auto cached = m_cache.constFind(folder);
    if (cached != m_cache.cend())
        return *cached;
    const auto ahead = m_ahead.constFind(folder);
    LoadedFiles loaded = ahead != m_ahead.cend() ? *ahead : loadFilesIfNeeded(m_settings, *folder, m_limit);
    keepIfUsedAgain(m_cache, folder, loaded);
    return loaded;
}

LoadedFiles LoadedFilesMemo::loadComplete(const FolderNode *folder, const std::atomic<bool> *cancel)
{
    const auto cached = m_completeCache.constFind(folder);
    if (cached != m_completeCache.cend())
        return *cached;
    LoadedFiles loaded = loadFilesIfNeeded(m_settings, *folder, 0, cancel);
    if (!loaded.cancelled)
        keepIfUsedAgain(m_completeCache, folder, loaded);
    return loaded;
}

void LoadedFilesMemo::release(const FolderNode *folder)
{
    const auto it = m_remainingUses.find(folder);
    if (it == m_remainingUses.end())
        return;
    if (--it.value() <= 0) {
        m_remainingUses.erase(it);
        drop(folder);
    }
}

void LoadedFilesMemo::forget(const FolderNode *folder)
{
    m_remainingUses.remove(folder);
    drop(folder);
}

// Recorded direct files taken whole come as a shared copy anyway; disk walks
// and samples drawn from recorded files (every key ranked again) are worth
// keeping.
void LoadedFilesMemo::keepIfUsedAgain(Cache &cache, const FolderNode *folder, const LoadedFiles &loaded)
{
    if ((folder->subfolderCount != 0 || loaded.cutShort) && m_remainingUses.value(folder) > 1
        && m_cachedFiles + loaded.files.size() <= kMaxCachedFiles) {
        m_cachedFiles += loaded.files.size();
        cache.insert(folder, loaded);
    }
}

void LoadedFilesMemo::drop(const FolderNode *folder)
{
    for (Cache *cache : {&m_cache, &m_completeCache}) {
        const auto it = cache->find(folder);
        if (it == cache->end())
            continue;
        m_cachedFiles -= it->files.size();
        cache->erase(it);
    }
}

} // namespace qv
