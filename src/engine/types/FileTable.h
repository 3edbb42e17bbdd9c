#pragma once

#include "engine/types/FileItem.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <iterator>
#include <utility>

namespace qv {

/// A folder's direct files keyed by file name, held as one array sorted by
/// name. It costs what its files cost (a hash table reserves room for dozens
/// of entries as soon as it holds one, which on a drive of millions of small
/// folders is most of the memory), and copies share the array until written.
///
/// A file as a scan records it (its relative path and name both the key, no
/// sampled hash) is held as a row of name, size and date alone; any other
/// file keeps its whole record beside the rows.
class FileTable {
public:
    /// A file given with the name it is kept under.
    struct Entry {
        QString key;
        FileItem file;
    };

    /// One file as held: `name` is the key.
    struct Row {
        QString name;
        qint64 size = 0;
        /// Null when the file has no date.
        QDateTime modified;
        /// Place of the whole record among the table's irregular files, or -1.
        qint32 irregular = -1;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = qsizetype;
        using value_type = FileItem;
        using pointer = void;
        using reference = FileItem;

        /// The file, held for `->` on the value an iterator gives.
        struct Arrow {
            FileItem file;
            const FileItem *operator->() const { return &file; }
        };

        const_iterator() = default;
        const_iterator(const FileTable *table, qsizetype at)
            : m_table(table)
            , m_at(at)
        {
        }
        const QString &key() const { return m_table->m_rows.at(m_at).name; }
        FileItem value() const { return m_table->fileAt(m_at); }
        FileItem operator*() const { return value(); }
        Arrow operator->() const { return Arrow{value()}; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        const FileTable *m_table = nullptr;
        qsizetype m_at = 0;
    };

    FileTable() = default;

    /// The table of any entries, in any order. A name given twice keeps its
    /// last file, as inserting one entry after another would.
    static FileTable fromEntries(QList<Entry> entries);
    /// The same for files keyed by their own names.
    static FileTable fromFiles(QList<FileItem> files);
    /// The table of rows in any order, names unique, none irregular: what a
    /// scan lists.
    static FileTable fromRows(QList<Row> rows);

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

    /// Adds the file under `name`, or replaces the one held there. Each call
    /// may move the rows after it: build large tables with fromEntries.
    void insert(const QString &name, FileItem file);
    bool contains(const QString &name) const { return find(name) != nullptr; }
    /// The row of `name`, or null; valid until the table changes.
    const Row *find(QStringView name) const;
    /// The file under `name`, or an empty FileItem.
    FileItem value(const QString &name) const;

    /// Rows in ascending name order, and the file of the row at `at`.
    const QList<Row> &rows() const { return m_rows; }
    FileItem fileAt(qsizetype at) const;
    const QString &keyAt(qsizetype at) const { return m_rows.at(at).name; }
    qint64 sizeAt(qsizetype at) const { return m_rows.at(at).size; }

    /// True when every key could name a file in a folder: not empty and
    /// without '/'. A scan's keys always do; a session may hold others.
    bool keysAreFileNames() const { return m_keysAreFileNames; }

    /// Names and files in ascending name order.
    QStringList keys() const;
    QList<FileItem> values() const;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_rows.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    static Row rowOf(QString key, FileItem &&file, QList<FileItem> &irregular);

    void noteKey(QStringView key);

    QList<Row> m_rows; // ascending by name, names unique
    QList<FileItem> m_irregular;
    bool m_keysAreFileNames = true;
};

} // namespace qv
