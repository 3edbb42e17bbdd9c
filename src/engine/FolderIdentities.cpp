/*
 * Reads the disk identity of each folder in a list and answers whether folders are the same
 * directory or nested, even when their paths do not show it. The identities are held twice: by
 * list position, for looking up a known folder, and sorted together with their positions, for
 * finding folders by identity and for comparing two lists. Everything is filled in by the
 * constructor and only read afterwards. The list is referred to, not copied, so it must outlive
 * the object and keep its elements in place.
 */
#include "engine/FolderIdentities.h"

#include "engine/RelativePaths.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace qv {

namespace {

// Lists below this size are looked at on the calling thread.
constexpr qsizetype kParallelFrom = 4096;

} // namespace

FolderIdentities::FolderIdentities(const QList<FolderNode> &folders)
    : m_folders(&folders)
{
    // Leaves both tables empty, after which each lookup finds nothing and each test answers false.
    if (folders.isEmpty() || !platform::fileIdentity(folders.constFirst().path))
        return;
    // Sized before any thread starts: each one writes only to the slots of its own range, so no
    // lock is needed.
    m_identities.resize(size_t(folders.size()));
    const auto lookUp = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            m_identities[size_t(i)] = platform::fileIdentity(folders.at(i).path);
    };
    const qsizetype count = folders.size();
    // The system may report 0 processors when it does not know; the lower bound turns that into
    // one thread.
    const int threads = count < kParallelFrom ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    {
        // The helpers join when this block ends, so all identities are in place before the sorted
        // table is built.
        std::vector<std::jthread> helpers;
        // Each range ends where the next begins, even when the count does not divide evenly. With
        // 10000 folders and 4 threads, the helpers start at 2500, 5000 and 7500, and this thread
        // takes 0 to 2499.
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(lookUp, count * t / threads, count * (t + 1) / threads);
        lookUp(0, count / threads);
    }
    m_sorted.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        if (m_identities[size_t(i)])
            m_sorted.emplace_back(*m_identities[size_t(i)], int(i));
    }
    // Orders by identity and then by position, so among several paths to one directory the
    // earliest in the list comes first.
    std::sort(m_sorted.begin(), m_sorted.end());
}

std::optional<platform::FileIdentity> FolderIdentities::of(const FolderNode *folder) const
{
    if (m_identities.empty() || !m_folders)
        return std::nullopt;
    const FolderNode *begin = m_folders->constData();
    const FolderNode *end = begin + m_identities.size();
    // The position comes from the address, so a copy of a folder is not recognised. std::less is
    // used because plain < gives no dependable order for pointers into different arrays.
    if (std::less<>()(folder, begin) || !std::less<>()(folder, end))
        return std::nullopt;
    return m_identities[size_t(folder - begin)];
}

bool FolderIdentities::holdsAtOrBelow(const FolderNode &folder, const platform::FileIdentity &identity) const
{
    // The comparison ignores positions, so the 0 in the probe has no effect and the range covers
    // each path by which the directory is listed.
    const auto range = std::equal_range(m_sorted.begin(), m_sorted.end(), Entry{identity, 0},
                                        [](const Entry &x, const Entry &y) { return x.first < y.first; });
    for (auto it = range.first; it != range.second; ++it) {
        if (isAtOrBelow(m_folders->at(it->second).relativePathFromRoot, folder.relativePathFromRoot))
            return true;
    }
    return false;
}

const FolderNode *FolderIdentities::folderWith(const platform::FileIdentity &identity) const
{
    const auto found = std::lower_bound(m_sorted.begin(), m_sorted.end(), Entry{identity, 0},
                                        [](const Entry &x, const Entry &y) { return x.first < y.first; });
    // The search stops at the first entry not below the identity, which may belong to another
    // directory.
    if (found == m_sorted.end() || found->first != identity)
        return nullptr;
    return &m_folders->at(found->second);
}

bool FolderIdentities::hasAliases() const
{
    // In the sorted table equal identities are neighbours, so one pass is enough.
    return std::adjacent_find(m_sorted.begin(), m_sorted.end(),
                              [](const Entry &x, const Entry &y) { return x.first == y.first; })
           != m_sorted.end();
}

bool FolderIdentities::sharesDirectoriesWith(const FolderIdentities &other) const
{
    auto x = m_sorted.begin();
    auto y = other.m_sorted.begin();
    // Walks both sorted tables side by side, always advancing the one with the smaller identity,
    // so the time grows with the sum of their lengths.
    while (x != m_sorted.end() && y != other.m_sorted.end()) {
        if (x->first == y->first)
            return true;
        if (x->first < y->first)
            ++x;
        else
            ++y;
    }
    return false;
}

bool sameOrNestedOnDisk(const FolderNode &a, const FolderIdentities &ofA, const FolderNode &b,
                        const FolderIdentities &ofB)
{
    const std::optional<platform::FileIdentity> idA = ofA.of(&a);
    const std::optional<platform::FileIdentity> idB = ofB.of(&b);
    // Two folders without a known identity must not count as equal, hence both are checked first.
    if (idA && idB && *idA == *idB)
        return true;
    // The scans walk every folder below their roots, so a directory inside
    // another turns up in the list below it under some path.
    return (idB && ofA.holdsAtOrBelow(a, *idB)) || (idA && ofB.holdsAtOrBelow(b, *idA));
}

} // namespace qv
