/*
 * Decides which folder deletions may be written as script commands, in two stages.
 * `pairSkipReason` judges one pair by itself: first whether the script form can spell both paths,
 * then whether the two folders are really separate. `WrittenDeletions` judges a deletion against
 * those recorded before it: `conflict` only looks up, `add` only records, so a deletion that was
 * not added is invisible to later checks. Folders are compared by path and, where the location has
 * them, by disk identity and place.
 */
#include "results/ScriptSafetyChecks.h"

#include "engine/platform/Platform.h"
#include "results/DrivePaths.h"

#include <QStringList>

namespace qv {

namespace {

// The bash form runs on systems whose paths begin with "/"; the PowerShell
// form also takes Windows drive and UNC paths.
bool isAbsoluteFor(const QString &path, bool bash)
{
    if (path.startsWith(QLatin1Char('/')))
        return true;
    return !bash && (hasDrivePrefix(path) || isUncPath(path));
}

// True when the bytes the platform layer would hand to the system decode
// back to the very same text; anything else would reach another folder.
bool spellsExactBytes(const QString &path)
{
    // The round trip is the test: text that encoding changes or loses comes back different.
    return platform::decodeFileName(platform::encodeFileName(path)) == path;
}

bool holdsNul(const QString &text)
{
    return text.contains(QChar(0));
}

/// Every path that the path tests count as holding `path`.
QStringList pathsAbove(const QString &path)
{
    QStringList above;
    // Each slash gives the folder without and with its trailing slash, since the sets hold exact
    // strings. "/a/b" gives "/", "/a" and "/a/", but not "/a/b" itself; "/a/b/" also gives "/a/b".
    for (qsizetype i = path.indexOf(QLatin1Char('/')); i >= 0; i = path.indexOf(QLatin1Char('/'), i + 1)) {
        if (i > 0)
            above << path.left(i);
        if (i + 1 < path.size())
            above << path.left(i + 1);
    }
    return above;
}

} // namespace

std::optional<QString> pairSkipReason(const FolderNode &a, const FolderNode &b, const FolderLocation &atA,
                                      const FolderLocation &atB, bool bash)
{
    const struct {
        const FolderNode &node;
        QLatin1String side;
    } sides[] = {{a, QLatin1String("A")}, {b, QLatin1String("B")}};

    // Each test covers both sides before the next one starts, so an empty path B is reported ahead
    // of a NUL in path A.
    for (const auto &side : sides) {
        if (side.node.path.isEmpty())
            return QStringLiteral("folder %1 has an empty path").arg(side.side);
    }
    // The shell would cut the path at the NUL and reach another folder.
    for (const auto &side : sides) {
        if (holdsNul(side.node.path))
            return QStringLiteral("the path of folder %1 holds a NUL character").arg(side.side);
    }
    for (const auto &side : sides) {
        if (!isAbsoluteFor(side.node.path, bash))
            return QStringLiteral("the path of folder %1 is not absolute").arg(side.side);
    }
    for (const auto &side : sides) {
        // PowerShell reads its script as text, so it cannot reach such bytes.
        const QString &path = side.node.path;
        // For PowerShell an unpaired surrogate is enough to refuse the path.
        const bool writable =
            bash ? spellsExactBytes(path) : path.isValidUtf16() && !platform::containsUndecodableBytes(path);
        if (!writable)
            return QStringLiteral("the path of folder %1 is not valid UTF-8 and cannot be written exactly here")
                .arg(side.side);
    }
    if (atA.path == atB.path)
        return QStringLiteral("folders A and B are the same path");
    if (liesInside(atB.path, atA.path))
        return QStringLiteral("folder B lies inside folder A");
    if (liesInside(atA.path, atB.path))
        return QStringLiteral("folder A lies inside folder B");
    // Two different paths can still lead to one folder, so equality and nesting are tested again
    // by what the disk shows.
    if (sameFolderOnDisk(atA, atB))
        return QStringLiteral("folders A and B are the same folder on disk");
    if (insideOnDisk(atB, atA))
        return QStringLiteral("folder B lies inside folder A");
    if (insideOnDisk(atA, atB))
        return QStringLiteral("folder A lies inside folder B");
    return std::nullopt;
}

std::optional<QString> WrittenDeletions::conflict(const FolderLocation &removed, QLatin1String removedSide,
                                                  const FolderLocation &kept, QLatin1String keptSide) const
{
    // `add` stored the kept folders together with all that `pathsAbove` gives for them, so one
    // lookup answers both "is" and "holds". After "/a/b/c" was kept, deleting "/a/b" is refused
    // here.
    if (m_abovePaths.contains(removed.path) || (removed.identity && m_aboveIdentities.count(*removed.identity) > 0)
        || (removed.place && m_abovePlaces.contains(*removed.place)))
        return QStringLiteral("folder %1 is, or holds, a folder that an earlier deletion keeps").arg(removedSide);
    bool keptIsDeleted =
        m_deletedPaths.contains(kept.path) || (kept.identity && m_deletedIdentities.count(*kept.identity) > 0);
    // The deleted sets hold only the deleted folders themselves, so this direction climbs from the
    // kept folder. With "/x" deleted, keeping "/x/y/z" is refused when the climb reaches "/x".
    for (const QString &above : pathsAbove(kept.path))
        keptIsDeleted = keptIsDeleted || m_deletedPaths.contains(above);
    // The same climb by identity finds a deleted parent that was recorded under another path.
    for (const platform::FileIdentity &above : kept.parentIdentities)
        keptIsDeleted = keptIsDeleted || m_deletedIdentities.count(above) > 0;
    if (kept.place) {
        keptIsDeleted = keptIsDeleted || m_deletedPlaces.contains(*kept.place);
        for (const QString &above : pathsAbove(*kept.place))
            keptIsDeleted = keptIsDeleted || m_deletedPlaces.contains(above);
    }
    if (keptIsDeleted)
        return QStringLiteral("folder %1 is, or lies inside, a folder that an earlier deletion deletes").arg(keptSide);
    return std::nullopt;
}

// Tests nothing itself, so `conflict` has to be asked first. Adding the same folder again changes
// nothing, as these are sets.
void WrittenDeletions::add(const FolderLocation &removed, const FolderLocation &kept)
{
    m_deletedPaths.insert(removed.path);
    if (removed.identity)
        m_deletedIdentities.insert(*removed.identity);
    if (removed.place)
        m_deletedPlaces.insert(*removed.place);
    // Everything that is or holds the kept folder must stay.
    m_abovePaths.insert(kept.path);
    for (const QString &above : pathsAbove(kept.path))
        m_abovePaths.insert(above);
    if (kept.identity)
        m_aboveIdentities.insert(*kept.identity);
    m_aboveIdentities.insert(kept.parentIdentities.cbegin(), kept.parentIdentities.cend());
    if (kept.place) {
        m_abovePlaces.insert(*kept.place);
        for (const QString &above : pathsAbove(*kept.place))
            m_abovePlaces.insert(above);
    }
}

} // namespace qv
