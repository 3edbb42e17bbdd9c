#include "engine/LoadedFilesMemo.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <thread>

namespace qv {

LoadedFilesMemo::LoadedFilesMemo(const FolderFiles &files, int limit)
    : m_files(files)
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
// ones `load` takes; then the loads of `upcoming` that cost more than handing
// them over start in the background, unless cached.
void LoadedFilesMemo::advance(const Folders &upcoming)
{
    m_ahead.clear();
    for (const AheadResult &result : m_pending.results())
        m_ahead.insert(result.first, result.second);
    Folders wanted;
    QSet<const FolderNode *> seen;
    for (const FolderNode *folder : upcoming) {
        if (!m_cache.contains(folder) && !seen.contains(folder) && m_files.isCostly(*folder)) {
            seen.insert(folder);
            wanted.append(folder);
        }
    }
    const FolderFiles *files = &m_files;
    const int limit = m_limit;
    m_pending = QtConcurrent::mapped(&m_pool, std::move(wanted), [files, limit](const FolderNode *folder) {
        return AheadResult(folder, files->load(*folder, limit));
    });
}

LoadedFiles LoadedFilesMemo::load(const FolderNode *folder)
{
    const auto cached = m_cache.constFind(folder);
    if (cached != m_cache.cend())
        return *cached;
    const auto ahead = m_ahead.constFind(folder);
    LoadedFiles loaded = ahead != m_ahead.cend() ? *ahead : m_files.load(*folder, m_limit);
    keepIfUsedAgain(m_cache, folder, loaded);
    return loaded;
}

LoadedFiles LoadedFilesMemo::loadComplete(const FolderNode *folder, const std::atomic<bool> *cancel)
{
    const auto cached = m_completeCache.constFind(folder);
    if (cached != m_completeCache.cend())
        return *cached;
    LoadedFiles loaded = m_files.load(*folder, 0, cancel);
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

// Every load ranks each of its files, so any set used again is kept.
void LoadedFilesMemo::keepIfUsedAgain(Cache &cache, const FolderNode *folder, const LoadedFiles &loaded)
{
    if (m_remainingUses.value(folder) > 1 && m_cachedFiles + loaded.files.size() <= kMaxCachedFiles) {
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
