#include "engine/DirectoryEntries.h"

#include <QSet>

namespace qv {

namespace {

const QLatin1StringView kNoiseNames[] = {
    QLatin1StringView(".ds_store"),       QLatin1StringView("thumbs.db"),
    QLatin1StringView("desktop.ini"),     QLatin1StringView(".spotlight-v100"),
    QLatin1StringView(".trashes"),        QLatin1StringView(".fseventsd"),
    QLatin1StringView(".temporaryitems"), QLatin1StringView("$recycle.bin"),
    QLatin1StringView("system volume information"),
};

} // namespace

bool isNoiseFileName(const QString &name)
{
    if (name.startsWith(QLatin1StringView("._")))
        return true;
    // A plain ASCII name is compared without lower-casing (and allocating).
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            static const QSet<QString> names = [] {
                QSet<QString> set;
                for (const QLatin1StringView noise : kNoiseNames)
                    set.insert(noise.toString());
                return set;
            }();
            return names.contains(name.toLower());
        }
    }
    for (const QLatin1StringView noise : kNoiseNames) {
        if (noise.size() == name.size() && name.compare(noise, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FileItem fileItemFromEntry(platform::RawDirEntry &&entry, QString relativePath)
{
    FileItem item;
    item.relativePath = std::move(relativePath);
    item.name = std::move(entry.name);
    item.size = entry.size;
    if (entry.modifiedMsecs)
        item.modificationDate = QDateTime::fromMSecsSinceEpoch(*entry.modifiedMsecs, Qt::UTC);
    return item;
}

FileTable::Row fileRowFromEntry(platform::RawDirEntry &&entry)
{
    FileTable::Row row;
    row.name = std::move(entry.name);
    row.size = entry.size;
    if (entry.modifiedMsecs)
        row.modified = QDateTime::fromMSecsSinceEpoch(*entry.modifiedMsecs, Qt::UTC);
    return row;
}

} // namespace qv
