#include "engine/types/FileTable.h"

#include <algorithm>

namespace qv {

namespace {

bool keyBefore(const FileTable::Entry &entry, QStringView name)
{
    return QStringView(entry.key) < name;
}

} // namespace

FileTable FileTable::fromEntries(QList<Entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &x, const Entry &y) { return x.key < y.key; });
    // Of each run of one name, the last one given wins.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i + 1 < entries.size() && entries.at(i + 1).key == entries.at(i).key)
            continue;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    entries.squeeze();
    FileTable table;
    table.m_entries = std::move(entries);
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

void FileTable::insert(const QString &name, FileItem file)
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), QStringView(name), keyBefore);
    if (at != m_entries.end() && at->key == name)
        at->file = std::move(file);
    else
        m_entries.insert(at, Entry{name, std::move(file)});
}

const FileItem *FileTable::find(QStringView name) const
{
    const auto at = std::lower_bound(m_entries.cbegin(), m_entries.cend(), name, keyBefore);
    if (at == m_entries.cend() || QStringView(at->key) != name)
        return nullptr;
    return &at->file;
}

FileItem FileTable::value(const QString &name) const
{
    const FileItem *file = find(name);
    return file ? *file : FileItem{};
}

QStringList FileTable::keys() const
{
    QStringList names;
    names.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        names.append(entry.key);
    return names;
}

QList<FileItem> FileTable::values() const
{
    QList<FileItem> files;
    files.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        files.append(entry.file);
    return files;
}

} // namespace qv
