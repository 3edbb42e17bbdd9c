#pragma once

#include "engine/FileSample.h"
#include "engine/types/AnalysisTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <optional>
#include <type_traits>
#include <vector>

namespace qv {

// The indexes the comparison stages draw candidate pairs from: folders by
// a key of their own (fingerprint, name), and folders by sampled file keys.

/// Folders of one stage side, in the scan's order; a folder's place in the
/// list is its position in the indexes.
using Folders = QList<const FolderNode *>;

/// Ranks of file keys to numbers, in one open table: a rank is already a
/// well-spread hash, so it needs no hashing of its own.
class RankIds {
public:
    explicit RankIds(qsizetype expected) { rehash(capacityFor(expected)); }

    /// The number of `rank`, or -1.
    int find(quint64 rank) const
    {
        for (size_t at = size_t(rank) & m_mask;; at = (at + 1) & m_mask) {
            if (m_ids[at] < 0 || m_ranks[at] == rank)
                return m_ids[at];
        }
    }

    /// Enters a rank that `find` does not know.
    void insert(quint64 rank, int id)
    {
        if (2 * (m_count + 1) > m_ids.size())
            rehash(2 * m_ids.size());
        place(rank, id);
        ++m_count;
    }

private:
    static size_t capacityFor(qsizetype expected)
    {
        size_t capacity = 16;
        while (capacity < 2 * size_t(std::max<qsizetype>(expected, 0)))
            capacity *= 2;
        return capacity;
    }

    void place(quint64 rank, int id)
    {
        size_t at = size_t(rank) & m_mask;
        while (m_ids[at] >= 0)
            at = (at + 1) & m_mask;
        m_ranks[at] = rank;
        m_ids[at] = id;
    }

    void rehash(size_t capacity)
    {
        std::vector<quint64> ranks(capacity);
        std::vector<int> ids(capacity, -1);
        ranks.swap(m_ranks);
        ids.swap(m_ids);
        m_mask = capacity - 1;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] >= 0)
                place(ranks[i], ids[i]);
        }
    }

    std::vector<quint64> m_ranks;
    std::vector<int> m_ids; // -1 for a free slot
    size_t m_mask = 0;
    size_t m_count = 0;
};

/// Keys to the positions (in one folder list) that hold them, in the order
/// they were added. The positions live in one flat array, chained per key,
/// so an index of hundreds of thousands of keys needs no list per key.
template<typename Key> class KeyPositions {
public:
    explicit KeyPositions(qsizetype expected)
        : m_ids(makeIds(expected))
    {
        m_links.reserve(size_t(expected));
    }

    /// Returns the id of the key's chain.
    int add(const Key &key, int position)
    {
        int id = idOf(key);
        if (id < 0) {
            id = int(m_chains.size());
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
    template<typename Visit> void forEachPosition(const Key &key, int maxCount, Visit &&visit) const
    {
        if (const int id = idOf(key); id >= 0)
            forEachPositionOf(id, maxCount, visit);
    }

    /// The same for the chain that `add` returned.
    template<typename Visit> void forEachPositionOf(int id, int maxCount, Visit &&visit) const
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
    template<typename Visit> void forEachGroup(qsizetype gathered, Visit &&visit) const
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

    using Ids = std::conditional_t<std::is_same_v<Key, quint64>, RankIds, QHash<Key, int>>;

    static Ids makeIds(qsizetype expected)
    {
        if constexpr (std::is_same_v<Ids, RankIds>) {
            return RankIds(expected);
        } else {
            Ids ids;
            ids.reserve(expected);
            return ids;
        }
    }

    int idOf(const Key &key) const
    {
        if constexpr (std::is_same_v<Ids, RankIds>)
            return m_ids.find(key);
        else
            return m_ids.value(key, -1);
    }

    Ids m_ids;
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

/// The sampled file keys of each folder of a list: the ranks of the keys of
/// lowest rank, so that folders sharing most names share most sampled keys,
/// the same ones in every run. Worked out on the thread pool, a folder's
/// keys being its own business.
class SampledKeys {
public:
    explicit SampledKeys(const Folders &folders);

    int folderCount() const { return int(m_first.size()) - 1; }
    qsizetype totalCount() const { return qsizetype(m_ranks.size()); }
    const quint64 *begin(int position) const { return m_ranks.data() + m_first[size_t(position)]; }
    const quint64 *end(int position) const { return m_ranks.data() + m_first[size_t(position) + 1]; }

private:
    static constexpr int kPerFolder = 40;

    std::vector<quint64> m_ranks;   // folder after folder, in no order within one
    std::vector<qsizetype> m_first; // where each folder's ranks start
};

/// The sampled file keys of each folder to the folders' positions,
/// ascending. Folders that share most file names share most sampled keys.
/// Keys are held by their fixed-hash rank, which tells names apart as surely
/// as candidates need and costs no text in the index.
class FileKeyIndex {
public:
    /// Indexes `folders` for the folders of `voters`, another list, or for
    /// its own folders when `voters` is null.
    FileKeyIndex(const Folders &folders, const Folders *voters);

    /// Calls `visit(position)` for the indexed folders that hold a sampled
    /// key of the voter at `voter`, key after key, skipping keys that more
    /// than `maxCount` folders hold; `false` ends that key's folders.
    template<typename Visit> void forEachSharingKeysWith(int voter, int maxCount, Visit &&visit) const
    {
        if (m_voterKeys) {
            for (const quint64 *key = m_voterKeys->begin(voter); key != m_voterKeys->end(voter); ++key)
                m_index.forEachPosition(*key, maxCount, visit);
            return;
        }
        // A folder of the indexed list itself: its keys' chains are known.
        for (int key = m_firstKeyOf[size_t(voter)]; key < m_firstKeyOf[size_t(voter) + 1]; ++key)
            m_index.forEachPositionOf(m_keysOf[size_t(key)], maxCount, visit);
    }

private:
    FileKeyIndex(const SampledKeys &keys, std::optional<SampledKeys> voterKeys);

    KeyPositions<quint64> m_index;
    std::vector<int> m_keysOf;     // chain ids, folder after folder
    std::vector<int> m_firstKeyOf; // where each folder's ids start in m_keysOf
    std::optional<SampledKeys> m_voterKeys;
};

} // namespace qv
