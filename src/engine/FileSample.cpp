/*
 * Gives file keys a fixed 64-bit rank and picks the lowest ranks of a folder's table. Hashing is
 * split into a running part and a closing mix, so a ranker can stop after the directory, keep that
 * state and resume from it for each name.
 */
#include "engine/FileSample.h"

#include <algorithm>

namespace qv {

namespace {

// FNV-1a over the UTF-16 code units, then the splitmix64 finaliser so that
// names differing in their last letter spread over the whole range.
constexpr quint64 kRankBasis = 0xcbf29ce484222325ULL;

// Can be continued: feeding "a/" and then "b" gives the same state as feeding "a/b" at once.
quint64 feed(quint64 h, QStringView text)
{
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 0x100000001b3ULL;
    }
    return h;
}

quint64 finish(quint64 h)
{
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

} // namespace

quint64 fileKeyRank(QStringView key)
{
    return finish(feed(kRankBasis, key));
}

FileKeyRanker::FileKeyRanker(QStringView directory)
    : m_state(directory.isEmpty() ? kRankBasis : feed(feed(kRankBasis, directory), u"/"))
{
}

quint64 FileKeyRanker::rankOf(QStringView name) const
{
    // The stored state is not changed, so one ranker serves any number of names in any order.
    return finish(feed(m_state, name));
}

QVarLengthArray<quint64, 40> lowestKeyRanks(const FileTable &files, qsizetype count)
{
    QVarLengthArray<quint64, 40> ranks;
    if (count <= 0)
        return ranks;
    // With no more files than asked for, each one is in the sample and nothing needs selecting.
    if (files.size() <= count) {
        for (const FileTable::Row &row : files.rows())
            ranks.append(fileKeyRank(row.name));
        return ranks;
    }
    // Holds pointers to the names inside the table, which must not change while this runs.
    std::vector<std::pair<quint64, const QString *>> ranked;
    ranked.reserve(size_t(files.size()));
    for (const FileTable::Row &row : files.rows())
        ranked.emplace_back(fileKeyRank(row.name), &row.name);
    const auto lower = [](const auto &x, const auto &y) {
        return x.first != y.first ? x.first < y.first : *x.second < *y.second;
    };
    // Moves the `count` lowest to the front without sorting them, which is cheaper than a full
    // sort. The early returns above guarantee that begin + count lies inside the vector.
    std::nth_element(ranked.begin(), ranked.begin() + count, ranked.end(), lower);
    for (qsizetype i = 0; i < count; ++i)
        ranks.append(ranked[size_t(i)].first);
    return ranks;
}

} // namespace qv
