#pragma once

#include <QChar>
#include <QStringView>

namespace qv {

/// True for a Windows drive named alone, "C:": one ASCII letter and a colon.
/// Sessions and scripts may come from or go to a Windows system, whatever
/// system reads or writes them.
inline bool isDriveLetterAndColon(QStringView text)
{
    return text.size() == 2 && text.at(0).isLetter() && text.at(0).unicode() < 0x80
           && text.at(1) == QLatin1Char(':');
}

} // namespace qv
