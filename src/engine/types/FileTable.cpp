/*
 * Keeps files as rows sorted by name, so that lookups are binary searches. A file its row can
 * reproduce is stored as the row alone; others go whole into a side list, and the row holds their
 * index there. The builders and insert keep the sort order, and fileAt turns a row back into a
 * file.
 */
#include "engine/types/FileTable.h"

#include <algorithm>

namespace qv {

namespace {

bool nameBefore(const FileTable::Row &row, QStringView name)
{
    return QStringView(row.name) < name;
}

bool rowBefore(const FileTable::Row &x, const FileTable::Row &y)
{
    return x.name < y.name;
}

} // namespace

// A file that the row alone gives back as it was: relative path and name
// equal to the key, no sampled hash, and no date or a valid one.
FileTable::Row FileTable::rowOf(QString key, FileItem &&file, QList<FileItem> &irregular)
{
    Row row;
    row.size = file.size;
    // A date that is present but null makes the file irregular: fileAt reads a null row date as no
    // date, so the difference would be lost.
    const bool regular = file.relativePath == key && file.name == key && !file.sampleHash
                         && (!file.modificationDate || !file.modificationDate->isNull());
    if (regular) {
        if (file.modificationDate)
            row.modified = *file.modificationDate;
        // The row's name shares the file's text.
        row.name = std::move(file.name);
        return row;
    }
    row.name = std::move(key);
    // Taken before the append, so it is the position the file is about to get, 0 for the first.
    // fileAt recognises irregular rows by an index of 0 or more.
    row.irregular = qint32(irregular.size());
    irregular.append(std::move(file));
    return row;
}

FileTable FileTable::fromEntries(QList<Entry> entries)
{
    // Stability keeps equal keys in the order given, which the loop below relies on: b(1), a, b(2)
    // sorts to a, b(1), b(2), and b(1) is skipped because the next key is the same.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &x, const Entry &y) { return x.key < y.key; });
    FileTable table;
    table.m_rows.reserve(entries.size());
    // Of each run of one name, the last one given wins.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries.at(i + 1).key == entries.at(i).key)
            continue;
        Entry &entry = entries[i];
        // Must run before the next statement moves the key away.
        table.noteKey(entry.key);
        table.m_rows.append(rowOf(std::move(entry.key), std::move(entry.file), table.m_irregular));
    }
    table.m_rows.squeeze();
    return table;
}

FileTable FileTable::fromFiles(QList<FileItem> files)
{
    QList<Entry> entries;
    entries.reserve(files.size());
    for (FileItem &file : files) {
        QString key = file.name;
        entries.append(Entry{std::move(key), std::move(file)});
    }
    return fromEntries(std::move(entries));
}

FileTable FileTable::fromRows(QList<Row> rows)
{
    // Equal names are not merged here and the new table's irregular list is empty, so rows must
    // come with unique names and no irregular index.
    std::sort(rows.begin(), rows.end(), rowBefore);
    rows.squeeze();
    FileTable table;
    for (const Row &row : rows)
        table.noteKey(row.name);
    table.m_rows = std::move(rows);
    return table;
}

void FileTable::noteKey(QStringView key)
{
    // One such key clears the flag for the whole table; replacing its row later does not set it
    // again.
    if (key.isEmpty() || key.contains(QLatin1Char('/')))
        m_keysAreFileNames = false;
}

void FileTable::insert(const QString &name, FileItem file)
{
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), QStringView(name), nameBefore);
    const bool replaces = at != m_rows.end() && at->name == name;
    const qsizetype index = at - m_rows.begin();
    // A replaced irregular file stays in the list unused: tables built one
    // insert at a time are small.
    noteKey(name);
    Row row = rowOf(name, std::move(file), m_irregular);
    if (replaces)
        m_rows[index] = std::move(row);
    else
        m_rows.insert(index, std::move(row));
}

const FileTable::Row *FileTable::find(QStringView name) const
{
    const auto at = std::lower_bound(m_rows.cbegin(), m_rows.cend(), name, nameBefore);
    if (at == m_rows.cend() || QStringView(at->name) != name)
        return nullptr;
    return &*at;
}

FileItem FileTable::value(const QString &name) const
{
    const Row *row = find(name);
    // The distance from the first row is the index fileAt needs; an unknown name gives a default
    // FileItem.
    return row ? fileAt(row - m_rows.constData()) : FileItem{};
}

FileItem FileTable::fileAt(qsizetype at) const
{
    const Row &row = m_rows.at(at);
    if (row.irregular >= 0)
        return m_irregular.at(row.irregular);
    FileItem file;
    file.relativePath = row.name;
    file.name = row.name;
    file.size = row.size;
    if (!row.modified.isNull())
        file.modificationDate = row.modified;
    return file;
}

QStringList FileTable::keys() const
{
    QStringList names;
    names.reserve(m_rows.size());
    for (const Row &row : m_rows)
        names.append(row.name);
    return names;
}

QList<FileItem> FileTable::values() const
{
    QList<FileItem> files;
    files.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        files.append(fileAt(i));
    return files;
}

} // namespace qv
