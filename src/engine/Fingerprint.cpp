/*
 * Computes the two hashes that stand for content: a structural one for a folder, from names, sizes
 * and the fingerprints of its subfolders, and a sample one for a file, from its size and parts of
 * its bytes. A folder's hash takes its subfolders' fingerprints as input, so these must be
 * computed first, from the deepest folder upwards. Both folder variants bring their files into one
 * common form and share the same hashing routine, so equal files give equal fingerprints from
 * either.
 */
#include "engine/Fingerprint.h"

#include "engine/platform/Platform.h"
#include "engine/platform/ReadOnlyFile.h"
#include "engine/platform/Sha256Hasher.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr qint64 kSampleBytes = 8192;

// A name is hashed as its original bytes. Backslash and line feed are
// escaped so that no name can forge a line of its own; names without them
// hash unchanged.
void appendNameBytes(QByteArray &line, const QString &name)
{
    // Most names are plain ASCII without those two: their bytes are their
    // units, copied without encoding them apart first.
    const char16_t *units = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype length = name.size();
    qsizetype plain = 0;
    // Counts the leading characters that can be copied as they are; only if that run covers the
    // whole name is the short path taken.
    while (plain < length && units[plain] < 0x80 && units[plain] != u'\\' && units[plain] != u'\n')
        ++plain;
    if (plain == length) {
        const qsizetype at = line.size();
        line.resize(at + length);
        char *out = line.data() + at;
        for (qsizetype i = 0; i < length; ++i)
            out[i] = char(units[i]);
        return;
    }
    const QByteArray bytes = platform::encodeFileName(name);
    if (!bytes.contains('\\') && !bytes.contains('\n')) {
        line += bytes;
        return;
    }
    // Doubling the backslash keeps the escapes unambiguous: a line feed becomes backslash and n,
    // while a name that really contains backslash and n gets two backslashes and n.
    for (const char c : bytes) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
}

// Files as (name, size).
using NamedSizes = std::vector<std::pair<const QString *, qint64>>;

// `sortedFiles` in ascending name order.
QString fingerprintOf(const NamedSizes &sortedFiles, const QList<QPair<QString, QString>> &subfolders)
{
    // A fixed word instead of a hash, so all folders with neither files nor subfolders share one
    // fingerprint.
    if (sortedFiles.empty() && subfolders.isEmpty())
        return QStringLiteral("empty-folder");

    // Pointers are sorted rather than the pairs, which leaves the caller's list untouched and
    // copies no strings.
    std::vector<const QPair<QString, QString> *> sortedFolders;
    sortedFolders.reserve(size_t(subfolders.size()));
    for (const auto &folder : subfolders)
        sortedFolders.push_back(&folder);
    // Sorting makes the result independent of the order in which subfolders were listed.
    std::sort(sortedFolders.begin(), sortedFolders.end(),
              [](const auto *a, const auto *b) { return a->first < b->first; });

    // A file "a.txt" of 12 bytes adds the line "F:a.txt:12", and a subfolder "src" adds "D:src:"
    // followed by its fingerprint. The leading letter keeps files and folders apart, and all file
    // lines come before the folder lines.
    platform::Sha256Hasher hasher;
    QByteArray line;
    line.reserve(256);
    for (const auto &[name, size] : sortedFiles) {
        // Emptying the line keeps its reserved memory, so most files need no new allocation.
        line.truncate(0);
        line += "F:";
        appendNameBytes(line, *name);
        line += ':';
        // Room for any 64-bit number, which takes at most 20 characters with its sign.
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, size);
        line.append(digits, written.ptr - digits);
        line += '\n';
        hasher.addData(line.constData(), line.size());
    }
    for (const auto *folder : sortedFolders) {
        line.truncate(0);
        line += "D:";
        appendNameBytes(line, folder->first);
        line += ':';
        // Because the child's fingerprint is part of the line, a change deep in the tree alters
        // the fingerprint of each folder above it.
        line += folder->second.toUtf8();
        line += '\n';
        hasher.addData(line.constData(), line.size());
    }
    return hasher.resultHex();
}

} // namespace

QString computeStructuralFingerprint(const QList<FileItem> &files, const QList<QPair<QString, QString>> &subfolders)
{
    NamedSizes sortedFiles;
    // Holds pointers to the names in `files`, which stay valid because the list is not touched
    // before the hash is done.
    sortedFiles.reserve(size_t(files.size()));
    for (const FileItem &file : files)
        sortedFiles.emplace_back(&file.relativePath, file.size);
    std::sort(sortedFiles.begin(), sortedFiles.end(), [](const auto &a, const auto &b) { return *a.first < *b.first; });
    return fingerprintOf(sortedFiles, subfolders);
}

QString structuralFingerprintOfTable(const FileTable &files, const QList<QPair<QString, QString>> &subfolders)
{
    NamedSizes sortedFiles;
    sortedFiles.reserve(size_t(files.size()));
    for (const FileTable::Row &row : files.rows())
        sortedFiles.emplace_back(&row.name, row.size);
    // Nothing is sorted here: the rows must already be in ascending name order, or the same files
    // would give another fingerprint than in the list variant.
    return fingerprintOf(sortedFiles, subfolders);
}

std::optional<QString> computeSampleHash(const QString &path, qint64 size)
{
    if (size <= 0)
        return QStringLiteral("empty-file");

    platform::ReadOnlyFile file(path);
    if (!file.isOpen())
        return std::nullopt;

    platform::Sha256Hasher hasher;
    // The size goes in first, so files of different length feed different data even when their
    // sampled bytes agree. The colon ends the number before the content starts.
    const QByteArray prefix = QByteArray::number(size) + ':';
    hasher.addData(prefix.constData(), prefix.size());

    char buffer[kSampleBytes];
    qint64 n = file.read(buffer, kSampleBytes);
    if (n > 0)
        hasher.addData(buffer, n);
    // The limit keeps the two samples from overlapping. A file of 20000 bytes is read at 0 to 8191
    // and at 11808 to 19999; one of 16384 bytes or less gets only the first read.
    if (size > 2 * kSampleBytes && file.seek(size - kSampleBytes)) {
        n = file.read(buffer, kSampleBytes);
        if (n > 0)
            hasher.addData(buffer, n);
    }
    return hasher.resultHex();
}

} // namespace qv
