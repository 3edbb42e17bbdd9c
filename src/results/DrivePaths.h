#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace qv {

/// True for a Windows drive named alone, "C:": one ASCII letter and a colon.
/// Sessions and scripts may come from or go to a Windows system, whatever
/// system reads or writes them.
inline bool isDriveLetterAndColon(QStringView text)
{
    return text.size() == 2 && text.at(0).isLetter() && text.at(0).unicode() < 0x80 && text.at(1) == QLatin1Char(':');
}

/// Either separator of a Windows path.
inline bool isWindowsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

/// "C:", "C:\..." or "C:/...".
inline bool hasDrivePrefix(const QString &path)
{
    return isDriveLetterAndColon(QStringView(path).left(2)) && (path.size() == 2 || isWindowsSeparator(path.at(2)));
}

/// "\\server\share..." with either separator.
inline bool isUncPath(const QString &path)
{
    return path.size() >= 2 && isWindowsSeparator(path.at(0)) && isWindowsSeparator(path.at(1));
}

} // namespace qv
