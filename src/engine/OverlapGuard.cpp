#include "engine/OverlapGuard.h"

#include "engine/RelativePaths.h"
#include "engine/platform/Platform.h"

#include <optional>
#include <utility>

namespace qv {

namespace {

// One pair of directories, whichever side each was met on.
using DirectoryPair = QPair<QString, QString>;

// The place of a list's root on disk, derived from any of its folders.
QString rootPathOf(const QList<FolderNode> &folders)
{
    if (folders.isEmpty())
        return {};
    const FolderNode &folder = folders.constFirst();
    const QString &rel = folder.relativePathFromRoot;
    if (rel.isEmpty())
        return folder.path;
    if (!folder.path.endsWith(QLatin1Char('/') + rel))
        return {};
    const QString root = folder.path.chopped(rel.size() + 1);
    return root.isEmpty() ? QStringLiteral("/") : root;
}

QString resolvedRoot(const QList<FolderNode> &folders)
{
    const QString root = rootPathOf(folders);
    if (root.isEmpty())
        return {};
    const QString resolved = platform::canonicalPath(root);
    // A root that is gone (a session from elsewhere) keeps its recorded place.
    return resolved.isEmpty() ? root : resolved;
}

const FolderNode *rootOf(const QList<FolderNode> &folders)
{
    for (const FolderNode &folder : folders) {
        if (folder.relativePathFromRoot.isEmpty())
            return &folder;
    }
    return nullptr;
}

// The path of `inner` relative to `outer`, empty unless strictly inside.
QString pathBelow(const QString &outer, const QString &inner)
{
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    if (inner.size() <= prefix.size() || !inner.startsWith(prefix))
        return {};
    return inner.mid(prefix.size());
}

// What a folder is on disk for telling pairs apart: its identity when it
// has one, else its path, else (a record without a path) its own id.
QString directoryKey(const FolderNode &folder, const std::optional<platform::FileIdentity> &identity)
{
    if (identity)
        return QStringLiteral("i%1:%2").arg(identity->device).arg(identity->inode);
    if (!folder.path.isEmpty())
        return QLatin1Char('p') + folder.path;
    return QLatin1Char('u') + folder.id.toString(QUuid::WithoutBraces);
}

DirectoryPair directoryPair(const FolderNode &x, const std::optional<platform::FileIdentity> &idX, const FolderNode &y,
                            const std::optional<platform::FileIdentity> &idY)
{
    QString keyX = directoryKey(x, idX);
    QString keyY = directoryKey(y, idY);
    if (keyY < keyX)
        std::swap(keyX, keyY);
    return {keyX, keyY};
}

} // namespace

// The roots are resolved once, by path and, where the paths are apart, by
// identity on disk; folders below a root are real folders (the scan follows
// no links), so their relative paths give their places.
OverlapGuard::OverlapGuard(const QList<FolderNode> &foldersA, const FolderIdentities &identitiesA,
                           const QList<FolderNode> &foldersB, const FolderIdentities &identitiesB)
{
    if (identitiesA.sharesDirectoriesWith(identitiesB)) {
        m_identitiesFirst = &identitiesA;
        m_identitiesSecond = &identitiesB;
    }
    const QString rootA = resolvedRoot(foldersA);
    const QString rootB = resolvedRoot(foldersB);
    if (rootA.isEmpty() || rootB.isEmpty())
        return;
    if (rootA == rootB) {
        m_relation = Relation::same;
    } else if (const QString below = pathBelow(rootA, rootB); !below.isEmpty()) {
        m_relation = Relation::bInsideA;
        m_offset = below;
    } else if (const QString above = pathBelow(rootB, rootA); !above.isEmpty()) {
        m_relation = Relation::aInsideB;
        m_offset = above;
    } else {
        placeByIdentity(foldersA, foldersB, identitiesA, identitiesB);
    }
    m_tracksPlaces = m_relation != Relation::apart;
}

// One list is one root, and each pair of its folders is offered once.
OverlapGuard::OverlapGuard(const FolderIdentities &identities)
    : m_relation(Relation::same)
{
    if (identities.hasAliases()) {
        m_identitiesFirst = &identities;
        m_identitiesSecond = &identities;
    }
}

bool OverlapGuard::overlaps(const FolderNode &a, const FolderNode &b) const
{
    switch (m_relation) {
    case Relation::apart:
        return false;
    case Relation::same:
        return isSameOrNested(a.relativePathFromRoot, b.relativePathFromRoot);
    case Relation::bInsideA:
        return isSameOrNested(a.relativePathFromRoot, placed(b.relativePathFromRoot));
    case Relation::aInsideB:
        return isSameOrNested(placed(a.relativePathFromRoot), b.relativePathFromRoot);
    }
    return false;
}

bool OverlapGuard::excludes(const FolderNode &first, const FolderNode &second) const
{
    if (m_tracksPlaces) {
        const QPair<QString, QString> met = places(first, second);
        if (m_reportedPlaces.contains({met.second, met.first}))
            return true;
    }
    if (!m_identitiesFirst)
        return false;
    return sameOrNestedOnDisk(first, *m_identitiesFirst, second, *m_identitiesSecond)
           || m_reportedDirectories.contains(directoriesOf(first, second));
}

void OverlapGuard::recordReported(const FolderNode &first, const FolderNode &second)
{
    if (m_tracksPlaces)
        m_reportedPlaces.insert(places(first, second));
    if (m_identitiesFirst)
        m_reportedDirectories.insert(directoriesOf(first, second));
}

// One root reached through a bind mount of the other, or of a folder
// inside it: the scan of the outer source holds the inner root's directory.
void OverlapGuard::placeByIdentity(const QList<FolderNode> &foldersA, const QList<FolderNode> &foldersB,
                                   const FolderIdentities &identitiesA, const FolderIdentities &identitiesB)
{
    const FolderNode *nodeA = rootOf(foldersA);
    const FolderNode *nodeB = rootOf(foldersB);
    const std::optional<platform::FileIdentity> idA = nodeA ? identitiesA.of(nodeA) : std::nullopt;
    const std::optional<platform::FileIdentity> idB = nodeB ? identitiesB.of(nodeB) : std::nullopt;
    if (!idA || !idB)
        return;
    if (*idA == *idB) {
        m_relation = Relation::same;
    } else if (const FolderNode *inA = identitiesA.folderWith(*idB)) {
        m_relation = Relation::bInsideA;
        m_offset = inA->relativePathFromRoot;
    } else if (const FolderNode *inB = identitiesB.folderWith(*idA)) {
        m_relation = Relation::aInsideB;
        m_offset = inB->relativePathFromRoot;
    }
}

QString OverlapGuard::placed(const QString &innerRelative) const
{
    return innerRelative.isEmpty() ? m_offset : m_offset + QLatin1Char('/') + innerRelative;
}

// The places of a and b on disk, both relative to the outer root.
QPair<QString, QString> OverlapGuard::places(const FolderNode &a, const FolderNode &b) const
{
    switch (m_relation) {
    case Relation::bInsideA:
        return {a.relativePathFromRoot, placed(b.relativePathFromRoot)};
    case Relation::aInsideB:
        return {placed(a.relativePathFromRoot), b.relativePathFromRoot};
    case Relation::apart:
    case Relation::same:
        break;
    }
    return {a.relativePathFromRoot, b.relativePathFromRoot};
}

QPair<QString, QString> OverlapGuard::directoriesOf(const FolderNode &first, const FolderNode &second) const
{
    return directoryPair(first, m_identitiesFirst->of(&first), second, m_identitiesSecond->of(&second));
}

void keepFirstOfEachDirectoryPair(std::initializer_list<QList<FolderMatch> *> lists, bool byIdentity)
{
    const auto identityOf = [byIdentity](const FolderNode &folder) {
        return byIdentity ? platform::fileIdentity(folder.path) : std::nullopt;
    };
    QSet<DirectoryPair> reported;
    for (QList<FolderMatch> *matches : lists) {
        QList<FolderMatch> kept;
        kept.reserve(matches->size());
        for (FolderMatch &match : *matches) {
            const DirectoryPair pair =
                directoryPair(match.folderA, identityOf(match.folderA), match.folderB, identityOf(match.folderB));
            if (reported.contains(pair))
                continue;
            reported.insert(pair);
            kept.append(std::move(match));
        }
        *matches = std::move(kept);
    }
}

} // namespace qv
