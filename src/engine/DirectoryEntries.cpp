/*
 * Decides which names in a directory listing are system clutter, and turns the remaining raw
 * entries into file records. The noise test and the list of character spellings describe the same
 * rule from two sides, one checking a whole name and the other giving the characters that may
 * stand for one letter, so a change to either must be matched in the other.
 */
#include "engine/DirectoryEntries.h"

#include <QHash>
#include <QSet>

namespace qv {

namespace {

// Entries must be lower case and plain ASCII: names with other characters are lower-cased and then
// looked up among these exactly.
const QLatin1StringView kNoiseNames[] = {
    QLatin1StringView(".ds_store"),
    QLatin1StringView("thumbs.db"),
    QLatin1StringView("desktop.ini"),
    QLatin1StringView(".spotlight-v100"),
    QLatin1StringView(".trashes"),
    QLatin1StringView(".fseventsd"),
    QLatin1StringView(".temporaryitems"),
    QLatin1StringView("$recycle.bin"),
    QLatin1StringView("system volume information"),
};

} // namespace

std::span<const QLatin1StringView> noiseFileNames()
{
    // The span refers to the static array, so it stays valid for as long as the program runs.
    return kNoiseNames;
}

QList<QChar> noiseNameSpellings(QChar c)
{
    // A name that is not plain ASCII is compared lower-cased, so a character
    // outside ASCII can stand for a letter of a noise name.
    static const QHash<QChar, QList<QChar>> others = [] {
        QHash<QChar, QList<QChar>> map;
        // Goes through the 16-bit characters once, on first use. Halves of surrogate pairs are
        // skipped because they are no characters by themselves.
        for (char32_t code = 0x80; code <= 0xFFFF; ++code) {
            if (QChar::isSurrogate(code))
                continue;
            const QString lower = QString(QChar(code)).toLower();
            // Only a character that lower-cases to exactly one ASCII character can replace a
            // letter of a noise name.
            if (lower.size() == 1 && lower.at(0).unicode() < 0x80)
                map[lower.at(0)].append(QChar(code));
        }
        return map;
    }();
    // For "k" this gives "k", "K" and the Kelvin sign; the checks against c keep it from being
    // listed twice by its own case forms.
    QList<QChar> spellings{c};
    const QChar lower = c.toLower();
    const QChar upper = c.toUpper();
    if (lower.unicode() < 0x80 && lower != c)
        spellings.append(lower);
    if (upper.unicode() < 0x80 && upper != c)
        spellings.append(upper);
    // The map is keyed by lower-case letters, hence the lookup by `lower` even when c is a
    // capital.
    spellings.append(others.value(lower));
    return spellings;
}

bool isNoiseFileName(const QString &name)
{
    if (name.startsWith(noiseNamePrefix))
        return true;
    // A plain ASCII name is compared without lower-casing (and allocating).
    for (const QChar c : name) {
        // The first character outside ASCII settles the path: the whole name is lower-cased and
        // looked up, so "desktop.ini" written with a Kelvin sign for its k is still noise.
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
        // Comparing lengths first spares the letter-by-letter comparison for nearly every ordinary
        // name.
        if (noise.size() == name.size() && name.compare(noise, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Takes the name out of the entry by moving it, so the caller must not use entry.name afterwards.
FileItem fileItemFromEntry(platform::RawDirEntry &&entry, QString relativePath)
{
    FileItem item;
    item.relativePath = std::move(relativePath);
    item.name = std::move(entry.name);
    item.size = entry.size;
    // An entry without a modification time leaves the date as the record's default.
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
