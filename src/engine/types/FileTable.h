#pragma once

#include "engine/types/FileItem.h"

#include <QList>
#include <QStringList>

#include <utility>
#include <vector>

namespace qv {

/// A folder's direct files keyed by file name, held as one array sorted by
/// name. It costs what its files cost (a hash table reserves room for dozens
/// of entries as soon as it holds one, which on a drive of millions of small
/// folders is most of the memory), and copies share the array until written.
class FileTable {
public:
    struct Entry {
        QString key;
        FileItem file;
    };

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using difference_type = qsizetype;
        using value_type = FileItem;
        using pointer = const FileItem *;
        using reference = const FileItem &;

        const_iterator() = default;
        explicit const_iterator(QList<Entry>::const_iterator at) : m_at(at) {}
        const QString &key() const { return m_at->key; }
        const FileItem &value() const { return m_at->file; }
        const FileItem &operator*() const { return m_at->file; }
        const FileItem *operator->() const { return &m_at->file; }
        const_iterator &operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_at; return was; }
        difference_type operator-(const const_iterator &other) const { return m_at - other.m_at; }
        bool operator==(const const_iterator &other) const = default;

    private:
        QList<Entry>::const_iterator m_at;
    };

    FileTable() = default;

    /// The table of any entries, in any order. A name given twice keeps its
    /// last file, as inserting one entry after another would.
    static FileTable fromEntries(QList<Entry> entries);
    /// The same for files keyed by their own names.
    static FileTable fromFiles(QList<FileItem> files);

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }
    void reserve(qsizetype count) { m_entries.reserve(count); }

    /// Adds the file under `name`, or replaces the one held there. Each call
    /// may move the entries after it: build large tables with fromEntries.
    void insert(const QString &name, FileItem file);
    bool contains(const QString &name) const { return find(name) != nullptr; }
    /// The file under `name`, or null; valid until the table changes.
    const FileItem *find(QStringView name) const;
    /// The file under `name`, or an empty FileItem.
    FileItem value(const QString &name) const;

    /// Names and files in ascending name order.
    QStringList keys() const;
    QList<FileItem> values() const;
    const QList<Entry> &entries() const { return m_entries; }

    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    QList<Entry> m_entries; // ascending by key, keys unique
};

} // namespace qv
