#include "engine/FileSample.h"

#include <algorithm>

namespace qv {

quint64 fileKeyRank(QStringView key)
{
    // FNV-1a over the UTF-16 code units, then the splitmix64 finaliser so
    // that names differing in their last letter spread over the whole range.
    quint64 h = 0xcbf29ce484222325ULL;
    for (const QChar c : key) {
        h ^= c.unicode();
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

std::vector<const QString *> lowestRankedKeys(const FileTable &files, qsizetype count)
{
    std::vector<const QString *> keys;
    if (count <= 0)
        return keys;
    if (files.size() <= count) {
        keys.reserve(size_t(files.size()));
        for (const FileTable::Row &entry : files.rows())
            keys.push_back(&entry.name);
        return keys;
    }
    std::vector<std::pair<quint64, const QString *>> ranked;
    ranked.reserve(size_t(files.size()));
    for (const FileTable::Row &entry : files.rows())
        ranked.emplace_back(fileKeyRank(entry.name), &entry.name);
    const auto lower = [](const auto &x, const auto &y) {
        return x.first != y.first ? x.first < y.first : *x.second < *y.second;
    };
    std::nth_element(ranked.begin(), ranked.begin() + count, ranked.end(), lower);
    keys.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        keys.push_back(ranked[size_t(i)].second);
    return keys;
}

} // namespace qv
