/*
 * Finds where folders lie and compares the findings. locate() cleans the path as text and adds
 * what the disk shows; the comparisons then use only these records. Results are kept as long as
 * the locator lives, so later changes on disk go unseen.
 */
#include "results/FolderLocator.h"

#include "results/DrivePaths.h"

#include <QDir>

namespace qv {

namespace {

QString comparablePath(const QString &path, bool bash)
{
    QString text = path;
    // Left alone for bash, where a backslash is an ordinary character of a name.
    if (!bash)
        text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text = QDir::cleanPath(text);
    if (!bash) {
        // Makes "C:" and "C:\" compare equal: both end as "c:/".
        if (isDriveLetterAndColon(text))
            text += QLatin1Char('/');
        text = text.toCaseFolded();
    }
    return text;
}

} // namespace

FolderLocator::FolderLocator(bool bash)
    : m_bash(bash)
{
}

FolderLocation FolderLocator::locate(const QString &path)
{
    const auto known = m_locations.constFind(path);
    if (known != m_locations.cend())
        return *known;
    FolderLocation location;
    location.path = comparablePath(path, m_bash);
    // Only paths of this system name anything here.
    if (path.startsWith(QLatin1Char('/')))
        location.identity = identity(path);
    if (location.identity) {
        const QString resolved = platform::canonicalPath(path);
        QString folder = resolved;
        for (qsizetype cut = folder.lastIndexOf(QLatin1Char('/')); cut >= 0;
             cut = folder.lastIndexOf(QLatin1Char('/'))) {
            // Climbs to the root: "/a/b/c" gives "/a/b", "/a" and "/". The break at cut 0 is
            // needed, since "/" would find its own slash again for ever.
            folder = cut == 0 ? QStringLiteral("/") : folder.left(cut);
            if (const auto above = identity(folder))
                location.parentIdentities.append(*above);
            if (cut == 0)
                break;
        }
        if (!m_mounts)
            m_mounts.emplace();
        if (const auto place = m_mounts->placeOf(resolved))
            location.place = place->device + QLatin1Char(' ') + place->path;
    }
    m_locations.insert(path, location);
    return location;
}

std::optional<platform::FileIdentity> FolderLocator::identity(const QString &path)
{
    auto known = m_identities.constFind(path);
    // A path without an identity is stored too, so it is not looked up again.
    if (known == m_identities.cend())
        known = m_identities.insert(path, platform::fileIdentity(path));
    return *known;
}

bool liesInside(const QString &child, const QString &parent)
{
    // The added slash keeps "/a/bc" from counting as inside "/a/b"; a folder is not inside itself
    // either.
    const QString prefix = parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/');
    return child.startsWith(prefix);
}

bool sameFolderOnDisk(const FolderLocation &a, const FolderLocation &b)
{
    // Two empty optionals compare equal, so a value must be present before the comparison means
    // anything.
    return (a.identity && a.identity == b.identity) || (a.place && a.place == b.place);
}

bool insideOnDisk(const FolderLocation &inner, const FolderLocation &outer)
{
    return (outer.identity && inner.parentIdentities.contains(*outer.identity))
           || (inner.place && outer.place && liesInside(*inner.place, *outer.place));
}

} // namespace qv
