#include "desktop/SearchNeedle.h"

#include "engine/types/AnalysisTypes.h"

#include <QStringView>

namespace qv {

SearchNeedle::SearchNeedle(const QString &filterText)
    : m_needle(filterText.trimmed().toLower())
    , m_ascii(QtPrivate::isAscii(QStringView(m_needle)))
{
}

bool SearchNeedle::foundIn(const QString &text) const
{
    // Between ASCII texts, ignoring case is lower-casing both, and needs no
    // lower-cased copy; any other text is lower-cased in full.
    if (m_ascii && QtPrivate::isAscii(QStringView(text)))
        return QStringView(text).contains(m_needle, Qt::CaseInsensitive);
    return text.toLower().contains(m_needle);
}

bool SearchNeedle::foundIn(const FolderMatch &match) const
{
    return foundInFolder(match.folderA) || foundInFolder(match.folderB);
}

} // namespace qv
