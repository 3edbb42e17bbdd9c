/*
 * Builds the indexes that candidate pairs are drawn from: folders by fingerprint or by name, and
 * folders by a sample of their file keys. A folder is known throughout by its position in the
 * list, so an index is meaningful only together with the list it was built from. For file keys,
 * the samples are worked out first, in parallel, and then entered into the index one folder after
 * another.
 */
#include "engine/FolderIndexes.h"

#include "engine/PoolWait.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace qv {

QString fingerprintKey(const FolderNode &folder)
{
    return folder.structuralFingerprint;
}

QString nameKey(const FolderNode &folder)
{
    return folder.name.toLower();
}

PositionIndex indexFolders(const Folders &folders, FolderKey keyOf)
{
    PositionIndex index(folders.size());
    // Positions are added in ascending order, and a key's positions are later visited in that same
    // order.
    for (int position = 0; position < folders.size(); ++position)
        index.add(keyOf(*folders.at(position)), position);
    return index;
}

SampledKeys::SampledKeys(const Folders &folders)
{
    m_first.reserve(size_t(folders.size()) + 1);
    qsizetype total = 0;
    for (const FolderNode *folder : folders) {
        m_first.push_back(total);
        // Must equal the number of ranks that lowestKeyRanks returns for this folder, since the
        // space is set aside here and filled later. Folders with 3, 100 and 10 files start at 0, 3
        // and 43.
        total += std::min<qsizetype>(folder->descendantFiles.size(), kPerFolder);
    }
    // One extra entry marks the end of the last folder, so begin and end work alike for each
    // position.
    m_first.push_back(total);
    m_ranks.resize(size_t(total));

    // Blocks of folders, so that a task is worth handing over.
    constexpr qsizetype kBlock = 256;
    // Holds the first position of each block: 600 folders give 0, 256 and 512.
    QList<qsizetype> blocks;
    for (qsizetype first = 0; first < folders.size(); first += kBlock)
        blocks.append(first);
    const auto work = [&](qsizetype first) {
        for (qsizetype i = first; i < std::min(first + kBlock, folders.size()); ++i) {
            const QVarLengthArray<quint64, 40> ranks = lowestKeyRanks(folders.at(i)->descendantFiles, kPerFolder);
            // Blocks write to separate stretches of an array that is no longer resized, so they
            // can run at once without a lock.
            std::copy(ranks.cbegin(), ranks.cend(), m_ranks.begin() + m_first[size_t(i)]);
        }
    };
    // Up to 256 folders make a single block, which is done right here without the pool.
    if (blocks.size() < 2) {
        for (const qsizetype first : blocks)
            work(first);
        return;
    }
    // The comparison may itself run as a pool task.
    waitOnGlobalPool(QtConcurrent::map(QThreadPool::globalInstance(), blocks, work));
}

FileKeyIndex::FileKeyIndex(const Folders &folders, const Folders *voters)
    : FileKeyIndex(SampledKeys(folders), voters ? std::optional<SampledKeys>(SampledKeys(*voters)) : std::nullopt)
{
}

// Copies what it needs out of `keys`, which may be a temporary; only the voters' samples are kept.
FileKeyIndex::FileKeyIndex(const SampledKeys &keys, std::optional<SampledKeys> voterKeys)
    : m_index(keys.totalCount())
    , m_voterKeys(std::move(voterKeys))
{
    m_keysOf.reserve(size_t(keys.totalCount()));
    m_firstKeyOf.reserve(size_t(keys.folderCount()) + 1);
    for (int position = 0; position < keys.folderCount(); ++position) {
        m_firstKeyOf.push_back(int(m_keysOf.size()));
        // Remembers the chain of each key, so a folder that votes within its own list needs no
        // second lookup by rank.
        for (const quint64 *key = keys.begin(position); key != keys.end(position); ++key)
            m_keysOf.push_back(m_index.add(*key, position));
    }
    m_firstKeyOf.push_back(int(m_keysOf.size()));
}

} // namespace qv
