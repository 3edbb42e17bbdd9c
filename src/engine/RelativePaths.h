#pragma once

#include <QChar>
#include <QString>

namespace qv {

// Places below a scan's root ('/' separated; the empty path is the root).

/// True when `path` is `ancestor` or lies below it; the root holds every path.
inline bool isAtOrBelow(const QString &path, const QString &ancestor)
{
    if (ancestor.isEmpty() || path == ancestor)
        return true;
    return path.size() > ancestor.size() && path.startsWith(ancestor) && path.at(ancestor.size()) == QLatin1Char('/');
}

/// True when one path is the other or lies below it.
inline bool isSameOrNested(const QString &x, const QString &y)
{
    return isAtOrBelow(x, y) || isAtOrBelow(y, x);
}

/// The path of `relative` below the folder at `folder` (which may end in '/').
inline QString joinPath(const QString &folder, const QString &relative)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + relative : folder + QLatin1Char('/') + relative;
}

/// 0 for the root, else the number of names in the path.
inline int depthOf(const QString &path)
{
    return path.isEmpty() ? 0 : int(path.count(QLatin1Char('/'))) + 1;
}

} // namespace qv
