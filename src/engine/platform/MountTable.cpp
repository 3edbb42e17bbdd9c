/*
 * Finds the longest mount point that holds a path and joins the rest of the path to that mount's
 * root.
 */
#include "engine/platform/MountTable.h"

namespace qv::platform {

std::optional<FileSystemPlace> MountTable::placeOf(const QString &resolvedPath) const
{
    if (!resolvedPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const Mount *holder = nullptr;
    for (const Mount &mount : m_mounts) {
        const QString &point = mount.mountPoint;
        // The slash test keeps "/homework" out of "/home".
        const bool holds = point == QLatin1String("/") || resolvedPath == point
                           || (resolvedPath.startsWith(point) && resolvedPath.at(point.size()) == QLatin1Char('/'));
        // A later mount on the same point hides the earlier one.
        if (holds && (!holder || point.size() >= holder->mountPoint.size()))
            holder = &mount;
    }
    if (!holder)
        return std::nullopt;
    // Skips the slash after the mount point too: with "/home" showing root "/vol", "/home/pics/x"
    // is cut at 6 and gives "/vol/pics/x".
    const qsizetype cut = holder->mountPoint == QLatin1String("/") ? 1 : holder->mountPoint.size() + 1;
    const QString rest = resolvedPath.mid(cut);
    QString path = holder->root;
    if (!rest.isEmpty())
        path += (path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + rest;
    return FileSystemPlace{holder->device, path};
}

} // namespace qv::platform
