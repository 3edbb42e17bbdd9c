#include "results/SessionFile.h"

#include "engine/platform/Platform.h"
#include "results/JsonHelpers.h"
#include "results/ResultJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <deque>

namespace qv {

namespace {

/// The elements [begin, end) of an array member of the root object as
/// QJsonDocument::Indented writes them there, each element's object two
/// levels deep, joined by ",\n"; each element is written by Qt's own writer.
template<typename T, typename Writer>
QByteArray indentedElementsText(const QList<T> &items, qsizetype begin, qsizetype end, Writer write)
{
    QByteArray text;
    for (qsizetype i = begin; i < end; ++i) {
        // A document's text has its members one level deep and ends in
        // "}\n"; strings never hold a raw line break, so every line moves
        // two levels in.
        const QByteArray element = QJsonDocument(write(items.at(i))).toJson(QJsonDocument::Indented);
        if (i > begin)
            text.append(",\n");
        const char *line = element.constData();
        const char *const last = line + element.size() - 1;
        while (line < last) {
            const char *lineEnd = static_cast<const char *>(memchr(line, '\n', size_t(last - line)));
            if (!lineEnd)
                lineEnd = last;
            text.append("        ", 8);
            text.append(line, lineEnd - line);
            if (lineEnd < last)
                text.append('\n');
            line = lineEnd + 1;
        }
    }
    return text;
}

// The root object with the three record lists left empty.
QJsonObject rootWithoutRecords(const AnalysisSession &session)
{
    QJsonObject root;
    root.insert(QLatin1String("version"), session.version);
    root.insert(QLatin1String("createdAt"), session.createdAt.toUTC().toString(Qt::ISODate));
    root.insert(QLatin1String("mode"), analysisModeToString(session.mode));
    if (!session.folderAPath.isEmpty())
        root.insert(QLatin1String("folderAPath"), session.folderAPath);
    if (!session.folderBPath.isEmpty())
        root.insert(QLatin1String("folderBPath"), session.folderBPath);
    root.insert(QLatin1String("includeIntraVolumeDuplicates"), session.includeIntraVolumeDuplicates);
    root.insert(QLatin1String("settings"), analyzerSettingsToJson(session.settings));
    if (session.summary)
        root.insert(QLatin1String("summary"), scanSummaryToJson(*session.summary));
    for (const QLatin1String key : session::recordListKeys)
        root.insert(key, QJsonArray());
    if (!session.plannedActions.isEmpty()) {
        QJsonObject actions;
        for (auto it = session.plannedActions.cbegin(); it != session.plannedActions.cend(); ++it) {
            if (it.value() != PlannedAction::noAction)
                actions.insert(it.key().toString(QUuid::WithoutBraces), plannedActionToString(it.value()));
        }
        root.insert(QLatin1String("plannedActions"), actions);
    }
    return root;
}

// About how much text a record makes: its files dominate.
qsizetype weightOf(const FolderNode &node)
{
    return 1 + node.descendantFiles.size();
}

qsizetype weightOf(const FolderMatch &match)
{
    return 2 + weightOf(match.folderA) + weightOf(match.folderB) + match.filesOnlyInA.size() + match.filesOnlyInB.size()
           + 2 * (match.modifiedFiles.size() + match.identicalFiles.size());
}

// A batch of about this many files' worth of records is written by one pool
// task: a few hundred kilobytes of text.
constexpr qsizetype batchWeight = 2048;

// The text so far, its length held to the limit.
class Output {
public:
    Output(const session::TextSink &sink, qint64 maxBytes)
        : m_sink(sink)
        , m_maxBytes(maxBytes)
    {
    }

    bool put(const char *data, qint64 size)
    {
        if (m_failed)
            return false;
        if (size > m_maxBytes - m_written) {
            m_tooLarge = true;
            m_failed = true;
            return false;
        }
        if (!m_sink(data, size)) {
            m_failed = true;
            return false;
        }
        m_written += size;
        return true;
    }
    bool put(const QByteArray &text) { return put(text.constData(), text.size()); }
    bool tooLarge() const { return m_tooLarge; }

private:
    const session::TextSink &m_sink;
    const qint64 m_maxBytes;
    qint64 m_written = 0;
    bool m_failed = false;
    bool m_tooLarge = false;
};

// The list's elements, written in batches on the pool and put out in order
// as they come; only a few batches per thread are held at a time.
template<typename T, typename Writer> bool putElements(const QList<T> &items, Writer write, Output &out)
{
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const std::size_t maxInFlight = std::size_t(2 * threads);
    std::deque<QFuture<QByteArray>> inFlight;
    qsizetype next = 0;
    bool ok = true;
    while (ok && (next < items.size() || !inFlight.empty())) {
        while (next < items.size() && inFlight.size() < maxInFlight) {
            const qsizetype begin = next;
            qsizetype weight = 0;
            while (next < items.size() && weight < batchWeight)
                weight += weightOf(items.at(next++));
            const qsizetype end = next;
            inFlight.push_back(QtConcurrent::run(
                [&items, begin, end, write] { return indentedElementsText(items, begin, end, write); }));
        }
        const QByteArray text = inFlight.front().takeResult();
        inFlight.pop_front();
        const bool last = next == items.size() && inFlight.empty();
        ok = out.put(text) && out.put(last ? "\n" : ",\n", last ? 1 : 2);
    }
    // The tasks read the list: none may outlive this call.
    for (QFuture<QByteArray> &future : inFlight)
        future.waitForFinished();
    return ok;
}

} // namespace

QJsonObject AnalysisSession::toJsonObject() const
{
    QJsonObject root = rootWithoutRecords(*this);
    root.insert(session::recordListKeys[0], json::arrayOf(matches, folderMatchToJson));
    root.insert(session::recordListKeys[1], json::arrayOf(scannedNodesA, folderNodeToJson));
    root.insert(session::recordListKeys[2], json::arrayOf(scannedNodesB, folderNodeToJson));
    return root;
}

bool session::write(const AnalysisSession &session, const TextSink &sink, qint64 maxBytes, QString *error)
{
    // Qt writes the small root; the record lists, nearly all of the text,
    // go in place of the root's empty lists, which stand as "[\n    ]" on
    // the key's line. The keys are in the root's (sorted) order, so the
    // places come in turn.
    const platform::LargeAllocations largeAllocations;
    const QByteArray rootText = QJsonDocument(rootWithoutRecords(session)).toJson(QJsonDocument::Indented);
    Output out(sink, maxBytes);
    qsizetype copied = 0;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        const QByteArray emptyList = "\n    \"" + QByteArray(session::recordListKeys[i].data()) + "\": [\n";
        const qsizetype place = rootText.indexOf(emptyList, copied) + emptyList.size();
        ok = out.put(rootText.constData() + copied, place - copied);
        copied = place;
        if (ok && i == 0)
            ok = putElements(session.matches, folderMatchToJson, out);
        else if (ok)
            ok = putElements(i == 1 ? session.scannedNodesA : session.scannedNodesB, folderNodeToJson, out);
    }
    if (ok)
        ok = out.put(rootText.constData() + copied, rootText.size() - copied);
    if (!ok && out.tooLarge() && error)
        *error = QStringLiteral("This session is too large to save: a session file may hold at most %1.")
                     .arg(platform::formatByteSize(maxBytes));
    return ok;
}

bool session::save(const AnalysisSession &session, const QString &path, qint64 maxBytes, QString *error)
{
    platform::FileReplacement file(path);
    QString writeError;
    if (!write(
            session, [&file](const char *data, qint64 size) { return file.write(data, size); }, maxBytes,
            &writeError)) {
        // A refusal of the size has its own text; any other failure is the
        // file's, which commit() gives.
        if (!writeError.isEmpty()) {
            file.discard();
            if (error)
                *error = writeError;
            return false;
        }
    }
    if (file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace qv
