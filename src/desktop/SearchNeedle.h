#pragma once

#include <QString>

namespace qv {

struct FolderMatch;

/// The search text of the filters: trimmed and lower-cased, and found in a
/// text when it occurs in that text lower-cased. An empty needle is found
/// in every text.
class SearchNeedle {
public:
    explicit SearchNeedle(const QString &filterText);

    bool isEmpty() const { return m_needle.isEmpty(); }
    bool foundIn(const QString &text) const;
    /// Found in a folder's name or in its path from its root: what the
    /// folder and match filters search. `Folder` is anything with those two
    /// texts (a scanned folder, a tree node).
    template<typename Folder> bool foundInFolder(const Folder &folder) const
    {
        return foundIn(folder.name) || foundIn(folder.relativePathFromRoot);
    }
    /// Found in either folder of the match.
    bool foundIn(const FolderMatch &match) const;

private:
    QString m_needle;
    bool m_ascii = true;
};

} // namespace qv
