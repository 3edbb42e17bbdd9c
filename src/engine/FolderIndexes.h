#pragma once

#include "engine/FileSample.h"
#include "engine/types/AnalysisTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <climits>
#include <vector>

namespace qv {

// The indexes the comparison stages draw candidate pairs from: folders by
// a key of their own (fingerprint, name), and folders by sampled file keys.

/// Folders of one stage side, in the scan's order; a folder's place in the
/// list is its position in the indexes.
using Folders = QList<const FolderNode *>;

/// Keys to the positions (in one folder list) that hold them, in the order
/// they were added. The positions live in one flat array, chained per key,
/// so an index of hundreds of thousands of keys needs no list per key.
template<typename Key>
class KeyPositions {
public:
    explicit KeyPositions(qsizetype expected)
    {
        m_ids.reserve(expected);
        m_links.reserve(size_t(expected));
    }

    /// Returns the id of the key's chain.
    int add(const Key &key, int position)
    {
        const auto found = m_ids.constFind(key);
        const int id = found != m_ids.cend() ? *found : int(m_chains.size());
        if (found == m_ids.cend()) {
            m_ids.insert(key, id);
            m_chains.push_back({});
        }
        Chain &chain = m_chains[size_t(id)];
        const int added = int(m_links.size());
        m_links.push_back({position, -1});
        if (chain.tail >= 0)
            m_links[size_t(chain.tail)].next = added;
        else
            chain.head = added;
        chain.tail = added;
        ++chain.count;
        return id;
    }

    /// Calls `visit(position)` for the positions of `key` until it returns
    /// false; nothing when more than `maxCount` positions hold the key.
    template<typename Visit>
    void forEachPosition(const Key &key, int maxCount, Visit &&visit) const
    {
        const auto found = m_ids.constFind(key);
        if (found != m_ids.cend())
            forEachPositionOf(*found, maxCount, visit);
    }

    /// The same for the chain that `add` returned.
    template<typename Visit>
    void forEachPositionOf(int id, int maxCount, Visit &&visit) const
    {
        const Chain &chain = m_chains[size_t(id)];
        if (chain.count > maxCount)
            return;
        for (int at = chain.head; at >= 0; at = m_links[size_t(at)].next) {
            if (!visit(m_links[size_t(at)].position))
                return;
        }
    }

    /// Calls `visit(count, firstPositions)` for every key, with the number of
    /// its positions and the first `gathered` of them, until it returns false.
    template<typename Visit>
    void forEachGroup(qsizetype gathered, Visit &&visit) const
    {
        QVarLengthArray<int, 32> positions;
        for (int id = 0; id < int(m_chains.size()); ++id) {
            positions.clear();
            forEachPositionOf(id, INT_MAX, [&](int position) {
                positions.append(position);
                return positions.size() < gathered;
            });
            if (!visit(m_chains[size_t(id)].count, positions))
                return;
        }
    }

private:
    struct Chain {
        int head = -1;
        int tail = -1;
        int count = 0;
    };
    struct Link {
        int position;
        int next;
    };

    QHash<Key, int> m_ids;
    std::vector<Chain> m_chains;
    std::vector<Link> m_links;
};

using PositionIndex = KeyPositions<QString>;

/// What two folders must share to be offered as a pair.
using FolderKey = QString (*)(const FolderNode &folder);
QString fingerprintKey(const FolderNode &folder);
/// Names are compared ignoring case.
QString nameKey(const FolderNode &folder);

/// Each folder of `folders` at its position, under the key `keyOf` gives it.
PositionIndex indexFolders(const Folders &folders, FolderKey keyOf);

/// The first sampled file keys of each folder to the folders' positions,
/// ascending. Folders that share most file names share most sampled keys.
/// Keys are held by their fixed-hash rank, which tells names apart as surely
/// as candidates need and costs no text in the index.
class FileKeyIndex {
public:
    explicit FileKeyIndex(const Folders &folders);

    /// Calls `visit(position)` for the indexed folders that hold a sampled
    /// key of `folder` (one of another list), key after key, skipping keys
    /// that more than `maxCount` folders hold; `false` ends that key's folders.
    template<typename Visit>
    void forEachSharingKeysWith(const FolderNode &folder, int maxCount, Visit &&visit) const
    {
        forEachSampledKey(folder, [&](quint64 key) { m_index.forEachPosition(key, maxCount, visit); });
    }

    /// The same for the indexed folder at `position`, whose keys are not
    /// hashed again.
    template<typename Visit>
    void forEachSharingKeysWith(int position, int maxCount, Visit &&visit) const
    {
        for (int key = m_firstKeyOf[size_t(position)]; key < m_firstKeyOf[size_t(position) + 1]; ++key)
            m_index.forEachPositionOf(m_keysOf[size_t(key)], maxCount, visit);
    }

private:
    static constexpr int kSampledKeysPerFolder = 40;

    // The keys of lowest rank, so that folders sharing most names share most
    // sampled keys, the same ones in every run; in no particular order.
    template<typename Visit>
    static void forEachSampledKey(const FolderNode &folder, Visit &&visit)
    {
        for (const quint64 rank : lowestKeyRanks(folder.descendantFiles, kSampledKeysPerFolder))
            visit(rank);
    }

    static qsizetype sampledKeyCount(const Folders &folders);

    KeyPositions<quint64> m_index;
    std::vector<int> m_keysOf;     // chain ids, folder after folder
    std::vector<int> m_firstKeyOf; // where each folder's ids start in m_keysOf
};

} // namespace qv
