/*
 * Turns a session into plain indented text, so that two sessions can be compared as strings and a
 * difference can be located. dumpSession() walks the session in a fixed order and hands its parts
 * to Dump, whose methods for files, folders and matches call each other and nest their output with
 * open() and close(). What may differ between two reads of the same document, such as ids that are
 * not in it or the current time, is replaced by fixed words.
 */
#include "support/SessionDump.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace qv::test {

namespace {

class Dump {
public:
    // QUuid writes its text in lower case, so the document is lowered once here to let id() find
    // ids given in capitals.
    explicit Dump(const QByteArray &document)
        : m_document(document.toLower())
    {
    }

    void text(const char *name, const QString &value)
    {
        QString shown;
        for (const QChar c : value) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\'))
                shown += c;
            else
                shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
        line(name, QLatin1Char('"') + shown + QLatin1Char('"'));
    }
    // With overloads for qint64 and double, an int argument would be ambiguous; that is why
    // callers cast counts, enumerations and flags to qint64.
    void number(const char *name, qint64 value) { line(name, QString::number(value)); }
    void number(const char *name, double value)
    {
        // The bits are printed beside the decimal text, so values that differ only in the last bit
        // give different lines; 1.0 gives 1 (3ff0000000000000).
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        line(name, QString::number(value, 'g', 17) + QStringLiteral(" (%1)").arg(bits, 16, 16, QLatin1Char('0')));
    }
    void id(const char *name, const QUuid &value)
    {
        const QByteArray textOf = value.toByteArray(QUuid::WithoutBraces);
        // An id missing from the document cannot have been read from it and may differ between two
        // reads, so only the fact that it is new is compared.
        line(name, m_document.contains(textOf) ? QString::fromLatin1(textOf) : QStringLiteral("fresh"));
    }
    // Three states stay apart: unset, set but invalid, and valid. Dates are turned to UTC, so one
    // moment given in two time zones makes one text.
    void date(const char *name, const std::optional<QDateTime> &value)
    {
        line(name, value ? value->toUTC().toString(Qt::ISODateWithMs) + (value->isValid() ? "" : " invalid")
                         : QStringLiteral("unset"));
    }
    void file(const char *name, const FileItem &item)
    {
        open(name);
        text("relativePath", item.relativePath);
        text("name", item.name);
        number("size", item.size);
        date("modificationDate", item.modificationDate);
        // A missing hash is written without quotes, so it cannot be confused with a hash whose
        // text is "unset".
        if (item.sampleHash)
            text("sampleHash", *item.sampleHash);
        else
            line("sampleHash", QStringLiteral("unset"));
        close();
    }
    void comparison(const char *name, const FileComparison &c)
    {
        open(name);
        text("relativePath", c.relativePath);
        number("status", qint64(c.status));
        if (c.fileA)
            file("fileA", *c.fileA);
        if (c.fileB)
            file("fileB", *c.fileB);
        close();
    }
    void node(const char *name, const FolderNode &n)
    {
        open(name);
        id("id", n.id);
        text("name", n.name);
        text("path", n.path);
        text("relativePathFromRoot", n.relativePathFromRoot);
        number("totalFilesCount", qint64(n.totalFilesCount));
        number("totalByteSize", n.totalByteSize);
        number("subfolderCount", qint64(n.subfolderCount));
        text("structuralFingerprint", n.structuralFingerprint);
        for (auto it = n.descendantFiles.cbegin(); it != n.descendantFiles.cend(); ++it) {
            text("key", it.key());
            file("file", it.value());
        }
        close();
    }
    void match(const FolderMatch &m)
    {
        open("match");
        id("id", m.id);
        node("folderA", m.folderA);
        node("folderB", m.folderB);
        number("category", qint64(m.category));
        number("scope", qint64(m.scope));
        number("similarityScore", m.similarityScore);
        number("commonFilesCount", qint64(m.commonFilesCount));
        number("commonByteSize", m.commonByteSize);
        number("onlyInAFilesCount", qint64(m.onlyInAFilesCount));
        number("onlyInAByteSize", m.onlyInAByteSize);
        number("onlyInBFilesCount", qint64(m.onlyInBFilesCount));
        number("onlyInBByteSize", m.onlyInBByteSize);
        number("modifiedFilesCount", qint64(m.modifiedFilesCount));
        for (const FileItem &f : m.filesOnlyInA)
            file("onlyInA", f);
        for (const FileItem &f : m.filesOnlyInB)
            file("onlyInB", f);
        for (const FileComparison &c : m.modifiedFiles)
            comparison("modified", c);
        for (const FileComparison &c : m.identicalFiles)
            comparison("identical", c);
        close();
    }

    void open(const char *name) { line(name, QStringLiteral("{")), ++m_depth; }
    // The depth drops before the indent is computed, so the brace lines up with the line open()
    // wrote. An open() without its close() would shift all later lines.
    void close() { --m_depth, m_out += QString(2 * m_depth, QLatin1Char(' ')) + QStringLiteral("}\n"); }
    // value goes in as it is, so a string from a session has to pass through text() first; a line
    // break in it would otherwise look like a new entry.
    void line(const char *name, const QString &value)
    {
        m_out += QString(2 * m_depth, QLatin1Char(' ')) + QLatin1String(name) + QStringLiteral(": ") + value
                 + QLatin1Char('\n');
    }

    QString result() const { return m_out; }

private:
    const QByteArray m_document;
    QString m_out;
    int m_depth = 0;
};

} // namespace

QString dumpSession(const AnalysisSession &s, const QByteArray &document)
{
    Dump d(document);
    d.number("version", qint64(s.version));
    // A reader that fills in the current time gives a slightly different one on each read, so a
    // time within a minute of now, before or after, prints as "now".
    if (qAbs(s.createdAt.secsTo(QDateTime::currentDateTimeUtc())) <= 60)
        d.line("createdAt", QStringLiteral("now"));
    else
        d.date("createdAt", s.createdAt);
    d.number("mode", qint64(s.mode));
    d.text("folderAPath", s.folderAPath);
    d.text("folderBPath", s.folderBPath);
    d.number("minFilesThreshold", qint64(s.settings.minFilesThreshold));
    d.number("minSizeBytesThreshold", s.settings.minSizeBytesThreshold);
    d.number("similarityThreshold", s.settings.similarityThreshold);
    d.number("ignoreHiddenAndSystemFiles", qint64(s.settings.ignoreHiddenAndSystemFiles));
    d.number("enableSampleHashing", qint64(s.settings.enableSampleHashing));
    d.number("parallelDistinctVolumes", qint64(s.settings.parallelDistinctVolumes));
    d.number("includeIntraVolumeDuplicates", qint64(s.includeIntraVolumeDuplicates));
    if (const std::optional<ScanSummary> &m = s.summary) {
        d.open("summary");
        // These numbers share the name "n", so only their position tells them apart. The casts
        // give the braced list the single element type it needs.
        for (const qint64 n :
             {qint64(m->foldersScannedA), qint64(m->foldersScannedB), qint64(m->filesScannedA),
              qint64(m->filesScannedB), m->bytesScannedA, m->bytesScannedB, qint64(m->exactDuplicatesCount),
              qint64(m->sourceBSupersetCount), qint64(m->sourceASupersetCount), qint64(m->divergedCount),
              m->potentialReclaimableBytes, qint64(m->crossVolumeMatchesCount), qint64(m->internalAMatchesCount),
              qint64(m->internalBMatchesCount), qint64(m->scannedInParallel)})
            d.number("n", n);
        d.number("durationSeconds", m->durationSeconds);
        d.close();
    }
    for (const FolderMatch &m : s.matches)
        d.match(m);
    for (const FolderNode &n : s.scannedNodesA)
        d.node("nodeA", n);
    for (const FolderNode &n : s.scannedNodesB)
        d.node("nodeB", n);
    QStringList actions;
    for (auto it = s.plannedActions.cbegin(); it != s.plannedActions.cend(); ++it)
        actions << it.key().toString(QUuid::WithoutBraces) + QLatin1Char('=') + QString::number(int(it.value()));
    // Sorting frees the line from the container's iteration order. The ids are written as they
    // are, never as "fresh".
    actions.sort();
    d.line("plannedActions", actions.join(QLatin1Char(' ')));
    return d.result();
}

} // namespace qv::test
