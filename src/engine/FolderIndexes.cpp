#include "engine/FolderIndexes.h"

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
    for (int position = 0; position < folders.size(); ++position)
        index.add(keyOf(*folders.at(position)), position);
    return index;
}

FileKeyIndex::FileKeyIndex(const Folders &folders)
    : m_index(sampledKeyCount(folders))
{
    m_keysOf.reserve(size_t(sampledKeyCount(folders)));
    m_firstKeyOf.reserve(size_t(folders.size()) + 1);
    for (int position = 0; position < folders.size(); ++position) {
        m_firstKeyOf.push_back(int(m_keysOf.size()));
        forEachSampledKey(*folders.at(position),
                          [&](quint64 key) { m_keysOf.push_back(m_index.add(key, position)); });
    }
    m_firstKeyOf.push_back(int(m_keysOf.size()));
}

qsizetype FileKeyIndex::sampledKeyCount(const Folders &folders)
{
    qsizetype sampled = 0;
    for (const FolderNode *folder : folders)
        sampled += std::min<qsizetype>(folder->descendantFiles.size(), kSampledKeysPerFolder);
    return sampled;
}

} // namespace qv
