#include "results/SessionFile.h"

#include "engine/platform/Platform.h"
#include "results/ResultJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <deque>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// Large enough that a slice outweighs its scheduling.
constexpr qsizetype sliceSize = 256;

qsizetype sliceCount(qsizetype count)
{
    return (count + sliceSize - 1) / sliceSize;
}

/// Runs `work(slice, begin, end)` for the consecutive slices of [0, count)
/// on the global thread pool and returns when every slice is done; a single
/// slice runs in the calling thread.
template<typename Work> void inSlices(qsizetype count, Work work)
{
    if (count <= sliceSize) {
        if (count > 0)
            work(qsizetype(0), qsizetype(0), count);
        return;
    }
    QList<qsizetype> slices(sliceCount(count));
    std::iota(slices.begin(), slices.end(), qsizetype(0));
    QtConcurrent::blockingMap(slices, [&](const qsizetype &slice) {
        work(slice, slice * sliceSize, std::min((slice + 1) * sliceSize, count));
    });
}

/// As json::listOf, with the elements read on the thread pool; the list keeps the
/// array's order.
template<typename T, typename Reader> QList<T> listOfInParallel(const QJsonValue &value, Reader read)
{
    const QJsonArray array = value.toArray();
    const qsizetype count = array.size();
    QList<QList<T>> slices(sliceCount(count));
    QList<T> *const sliceData = slices.data();
    inSlices(count, [&](qsizetype index, qsizetype begin, qsizetype end) {
        QList<T> &slice = sliceData[index];
        slice.reserve(end - begin);
        for (qsizetype i = begin; i < end; ++i)
            slice.append(read(array.at(i).toObject()));
    });
    QList<T> items;
    items.reserve(count);
    for (QList<T> &slice : slices) {
        for (T &item : slice)
            items.append(std::move(item));
        slice = {};
    }
    return items;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

const QString invalidRoot = QStringLiteral("Invalid JSON root object.");

// Every member of the root but the three record lists, in reading order.
void readRootMembers(const QJsonObject &root, AnalysisSession &session)
{
    session.version = root.value(QLatin1String("version")).toInt(1);
    const QJsonValue created = root.value(QLatin1String("createdAt"));
    const QDateTime createdAt = QDateTime::fromString(created.toString(), Qt::ISODate);
    session.createdAt = created.isString() && createdAt.isValid() ? createdAt : QDateTime::currentDateTimeUtc();
    session.mode = analysisModeFromString(root.value(QLatin1String("mode")).toString());
    session.folderAPath = root.value(QLatin1String("folderAPath")).toString();
    session.folderBPath = root.value(QLatin1String("folderBPath")).toString();
    session.includeIntraVolumeDuplicates = root.value(QLatin1String("includeIntraVolumeDuplicates")).toBool(true);
    const QJsonValue settings = root.value(QLatin1String("settings"));
    if (settings.isObject())
        session.settings = analyzerSettingsFromJson(settings.toObject());
    const QJsonValue summary = root.value(QLatin1String("summary"));
    if (summary.isObject())
        session.summary = scanSummaryFromJson(summary.toObject());
}

void readPlannedActions(const QJsonObject &root, AnalysisSession &session)
{
    const QJsonObject actions = root.value(QLatin1String("plannedActions")).toObject();
    for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
        const QUuid id = QUuid::fromString(it.key());
        if (!id.isNull())
            session.plannedActions.insert(id, plannedActionFromString(it.value().toString()));
    }
}

// ---------------------------------------------------------------------------
// The pass over the bytes. It finds the root's members and the elements of
// every array that is a member of the root (or is the root), and checks only
// what it must to find them: every byte it does not check is read by Qt's
// parser, either in one of those elements or in the rest of the root, which
// is kept with each such array's content replaced by its number ("[0]",
// "[1]"...). Qt's reading of that rest tells which array, if any, holds each
// record list, under Qt's own rules for keys and for keys given twice.

// Qt's parser refuses deeper documents.
constexpr int nestingLimit = 1024;

// A slice of the bytes.
struct Span {
    qint64 begin = 0;
    qint64 end = 0;
};

// What the elements of one array will cost.
struct Tally {
    qint64 objects = 0;
    // Member names, which records do not keep (but for file names, which
    // are the files' names too), and all other strings.
    qint64 keys = 0;
    qint64 values = 0;
    qint64 valueBytes = 0;

    Tally minus(const Tally &other) const
    {
        return {objects - other.objects, keys - other.keys, values - other.values, valueBytes - other.valueBytes};
    }
};

// Rough costs in bytes of what the records take: a file's record (128
// bytes in a folder's table, 256 as a compared pair) for each object, an
// allocation for each text, two bytes a character; and of what Qt's parse
// takes: a container with room per member for each object.
constexpr qint64 recordObjectCost = 160;
constexpr qint64 recordStringCost = 32;
constexpr qint64 parsedObjectCost = 160;
constexpr qint64 parsedStringCost = 48;

qint64 parsedCost(const Tally &tally, qint64 bytes)
{
    return tally.objects * parsedObjectCost + (tally.keys + tally.values) * parsedStringCost + 2 * bytes;
}

struct ArrayFound {
    qsizetype firstElement = 0;
    qsizetype elementCount = 0;
    Tally tally;
    // The most Qt's parse of one of its elements takes.
    qint64 largestParse = 0;
};

struct Scan {
    bool rootIsObject = false;
    // Where the pass found the bytes not to be JSON; -1 when it did not.
    qint64 errorAt = -1;
    // The root with every array member's content replaced by its number.
    QByteArray rest;
    Tally restTally;
    QList<ArrayFound> arrays;
    std::vector<Span> elements;
};

// Whitespace as Qt's parser knows it.
inline bool isSpace(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a bare value (number, true, false, null or anything else that Qt
// will judge) may end.
inline bool endsBareValue(uchar c)
{
    return isSpace(c) || c == ',' || c == ']' || c == '}' || c == ':' || c == '"' || c == '[' || c == '{';
}

class Scanner {
public:
    Scanner(const char *data, qint64 size)
        : m_data(reinterpret_cast<const uchar *>(data))
        , m_end(size)
    {
    }

    Scan run()
    {
        qint64 pos = 0;
        // Qt's parser skips a byte order mark.
        if (m_end > 3 && m_data[0] == 0xef && m_data[1] == 0xbb && m_data[2] == 0xbf)
            pos = 3;
        pos = skipSpace(pos);
        if (pos < m_end && m_data[pos] == '{') {
            m_scan.rootIsObject = true;
            pos = rootObject(pos);
        } else if (pos < m_end && m_data[pos] == '[') {
            pos = arrayMember(pos, 2);
        } else {
            pos = fail(pos);
        }
        if (pos >= 0 && skipSpace(pos) != m_end)
            fail(pos);
        if (m_scan.errorAt < 0)
            m_scan.rest.append(reinterpret_cast<const char *>(m_data) + m_copied, m_end - m_copied);
        return std::move(m_scan);
    }

private:
    qint64 fail(qint64 pos)
    {
        if (m_scan.errorAt < 0)
            m_scan.errorAt = pos;
        return -1;
    }

    qint64 skipSpace(qint64 pos) const
    {
        while (pos < m_end && isSpace(m_data[pos]))
            ++pos;
        return pos;
    }

    // The first of `a` or `b` at or after `pos`, or the end.
    qint64 findEither(qint64 pos, uchar a, uchar b) const
    {
#if defined(__SSE2__)
        const __m128i va = _mm_set1_epi8(char(a));
        const __m128i vb = _mm_set1_epi8(char(b));
        while (pos + 16 <= m_end) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_data + pos));
            const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)));
            if (mask)
                return pos + __builtin_ctz(unsigned(mask));
            pos += 16;
        }
#endif
        while (pos < m_end && m_data[pos] != a && m_data[pos] != b)
            ++pos;
        return pos;
    }

    // The next quote or bracket at or after `pos`, or the end.
    qint64 findStructure(qint64 pos) const
    {
#if defined(__SSE2__)
        // '[' and ']' are '{' and '}' without the 0x20 bit.
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i open = _mm_set1_epi8('{');
        const __m128i close = _mm_set1_epi8('}');
        const __m128i bit = _mm_set1_epi8(0x20);
        while (pos + 16 <= m_end) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_data + pos));
            const __m128i folded = _mm_or_si128(x, bit);
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, quote),
                                             _mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)));
            const int mask = _mm_movemask_epi8(hit);
            if (mask)
                return pos + __builtin_ctz(unsigned(mask));
            pos += 16;
        }
#endif
        while (pos < m_end) {
            const uchar c = m_data[pos] | 0x20;
            if (m_data[pos] == '"' || c == '{' || c == '}')
                break;
            ++pos;
        }
        return pos;
    }

    // `pos` is just after an opening quote: the position after the closing
    // one, or -1. Whether the string is valid is Qt's to judge.
    qint64 string(qint64 pos, Tally &tally)
    {
        const qint64 begin = pos;
        for (;;) {
            pos = findEither(pos, '"', '\\');
            if (pos >= m_end)
                return fail(m_end);
            if (m_data[pos] == '"')
                break;
            pos += 2;
        }
        // A member's name is followed by its colon (in the files written,
        // at once).
        qint64 after = pos + 1;
        while (after < m_end && isSpace(m_data[after]))
            ++after;
        if (after < m_end && m_data[after] == ':') {
            tally.keys += 1;
        } else {
            tally.values += 1;
            tally.valueBytes += pos - begin;
        }
        return pos + 1;
    }

    // An object or array at `pos`, `depth` deep counting the root as 1: the
    // position after its closing bracket, or -1. Brackets are only counted:
    // Qt judges whether they pair.
    qint64 container(qint64 pos, int depth, Tally &tally)
    {
        int open = 0;
        for (;;) {
            pos = findStructure(pos);
            if (pos >= m_end)
                return fail(m_end);
            const uchar c = m_data[pos];
            if (c == '"') {
                pos = string(pos + 1, tally);
                if (pos < 0)
                    return -1;
                continue;
            }
            if (c == '{' || c == '[') {
                if (depth + open > nestingLimit)
                    return fail(pos);
                ++open;
                if (c == '{')
                    tally.objects += 1;
                ++pos;
                continue;
            }
            ++pos;
            if (--open == 0)
                return pos;
        }
    }

    // Any value at `pos` (not at the end): the position after it, or -1.
    qint64 value(qint64 pos, int depth, Tally &tally)
    {
        const uchar c = m_data[pos];
        if (c == '{' || c == '[')
            return container(pos, depth, tally);
        if (c == '"')
            return string(pos + 1, tally);
        const qint64 begin = pos;
        while (pos < m_end && !endsBareValue(m_data[pos]))
            ++pos;
        return pos > begin ? pos : fail(pos);
    }

    // An array at `pos` whose elements are `depth` deep: each element is
    // noted, and the array stands in the rest as its number.
    qint64 arrayMember(qint64 pos, int depth)
    {
        // Noted before its elements, so that those found before any damage
        // are known too.
        const qsizetype number = m_scan.arrays.size();
        m_scan.rest.append(reinterpret_cast<const char *>(m_data) + m_copied, pos - m_copied);
        m_scan.rest.append('[').append(QByteArray::number(number)).append(']');
        m_scan.arrays.append(ArrayFound{qsizetype(m_scan.elements.size()), 0, {}, 0});
        ArrayFound &found = m_scan.arrays.last();
        pos = skipSpace(pos + 1);
        if (pos < m_end && m_data[pos] == ']') {
            m_copied = pos + 1;
            return pos + 1;
        }
        for (;;) {
            if (pos >= m_end)
                return fail(pos);
            const Tally before = found.tally;
            const qint64 begin = pos;
            pos = value(pos, depth, found.tally);
            if (pos < 0)
                return -1;
            m_scan.elements.push_back(Span{begin, pos});
            ++found.elementCount;
            found.largestParse = std::max(found.largestParse, parsedCost(found.tally.minus(before), pos - begin));
            pos = skipSpace(pos);
            if (pos < m_end && m_data[pos] == ',') {
                pos = skipSpace(pos + 1);
                // Qt reports a comma before the closing bracket.
                if (pos < m_end && m_data[pos] == ']')
                    return fail(pos);
                continue;
            }
            if (pos < m_end && m_data[pos] == ']') {
                m_copied = pos + 1;
                return pos + 1;
            }
            return fail(pos);
        }
    }

    qint64 rootObject(qint64 pos)
    {
        pos = skipSpace(pos + 1);
        if (pos < m_end && m_data[pos] == '}')
            return pos + 1;
        for (;;) {
            if (pos >= m_end || m_data[pos] != '"')
                return fail(pos);
            pos = string(pos + 1, m_scan.restTally);
            if (pos < 0)
                return -1;
            pos = skipSpace(pos);
            if (pos >= m_end || m_data[pos] != ':')
                return fail(pos);
            pos = skipSpace(pos + 1);
            if (pos >= m_end)
                return fail(pos);
            pos = m_data[pos] == '[' ? arrayMember(pos, 3) : value(pos, 2, m_scan.restTally);
            if (pos < 0)
                return -1;
            pos = skipSpace(pos);
            if (pos < m_end && m_data[pos] == ',') {
                pos = skipSpace(pos + 1);
                continue;
            }
            if (pos < m_end && m_data[pos] == '}')
                return pos + 1;
            return fail(pos);
        }
    }

    const uchar *const m_data;
    const qint64 m_end;
    qint64 m_copied = 0;
    Scan m_scan;
};

// ---------------------------------------------------------------------------
// The elements, read by Qt on the pool.

enum class Records { none, matches, nodes };

// One element as Qt reads it inside its array: an object or array as a
// document of its own, anything else inside brackets (Qt's documents are
// objects or arrays, and a byte order mark is skipped only at a document's
// start).
bool parseElement(const char *data, const Span &span, QJsonObject *object)
{
    QJsonParseError error;
    if (data[span.begin] == '{' || data[span.begin] == '[') {
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(data + span.begin, span.end - span.begin), &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        *object = document.object();
        return true;
    }
    QByteArray wrapped;
    wrapped.reserve(span.end - span.begin + 2);
    wrapped.append('[').append(data + span.begin, span.end - span.begin).append(']');
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *object = QJsonObject();
    return true;
}

struct BatchResult {
    QList<FolderMatch> matches;
    QList<FolderNode> nodes;
    // Index (in the scan's elements) of the first element Qt refused, or -1.
    qsizetype refused = -1;
};

BatchResult readBatch(const char *data, const std::vector<Span> &elements, qsizetype begin, qsizetype end,
                      Records records)
{
    BatchResult result;
    if (records == Records::matches)
        result.matches.reserve(end - begin);
    else if (records == Records::nodes)
        result.nodes.reserve(end - begin);
    QJsonObject object;
    for (qsizetype i = begin; i < end; ++i) {
        if (!parseElement(data, elements[std::size_t(i)], &object)) {
            result.refused = i;
            break;
        }
        if (records == Records::matches)
            result.matches.append(folderMatchFromJson(object));
        else if (records == Records::nodes)
            result.nodes.append(folderNodeFromJson(object));
    }
    return result;
}

// A batch is about this many bytes of elements, or this many elements.
constexpr qint64 batchBytes = qint64(1) << 20;
constexpr qsizetype batchElements = 512;

// Reads the elements [first, last) on the pool, a few batches per thread at
// a time, and hands each batch's records on in order. The index of the
// first element that Qt refused, or -1.
template<typename Take>
qsizetype readElements(const char *data, const Scan &scan, qsizetype first, qsizetype last, Records records, Take take)
{
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const std::size_t maxInFlight = std::size_t(3 * threads);
    std::deque<QFuture<BatchResult>> inFlight;
    qsizetype next = first;
    qsizetype refused = -1;
    while (next < last || !inFlight.empty()) {
        while (refused < 0 && next < last && inFlight.size() < maxInFlight) {
            const qsizetype begin = next;
            const qint64 startByte = scan.elements[std::size_t(begin)].begin;
            while (next < last && next - begin < batchElements
                   && scan.elements[std::size_t(next)].end - startByte < batchBytes)
                ++next;
            if (next == begin)
                ++next;
            const qsizetype end = next;
            inFlight.push_back(QtConcurrent::run(
                [data, &scan, begin, end, records] { return readBatch(data, scan.elements, begin, end, records); }));
        }
        BatchResult result = inFlight.front().takeResult();
        inFlight.pop_front();
        if (result.refused >= 0 && refused < 0)
            refused = result.refused;
        if (refused < 0)
            take(result);
    }
    return refused;
}

template<typename T> void appendAll(QList<T> &to, QList<T> &from)
{
    for (T &item : from)
        to.append(std::move(item));
    from = {};
}

// ---------------------------------------------------------------------------
// A document that is not valid JSON: Qt's parser gives the reason. It reads
// the bytes without the elements already known to be valid that a comma and
// another element follow (Qt's parser is where it was before such an
// element once past the comma), so that a damaged large file is not parsed
// up to its damage.
QString parseErrorOf(const QByteArray &bytes, const Scan &scan, qsizetype firstRefused)
{
    qint64 errorAt = scan.errorAt >= 0 ? scan.errorAt : bytes.size();
    if (firstRefused >= 0)
        errorAt = std::min(errorAt, scan.elements[std::size_t(firstRefused)].begin);
    QByteArray shortened;
    qint64 copied = 0;
    for (const ArrayFound &array : scan.arrays) {
        for (qsizetype i = array.firstElement; i + 1 < array.firstElement + array.elementCount; ++i) {
            const Span &element = scan.elements[std::size_t(i)];
            const qint64 following = scan.elements[std::size_t(i) + 1].begin;
            if (following > errorAt)
                break;
            if (element.begin > copied)
                shortened.append(bytes.constData() + copied, element.begin - copied);
            copied = following;
        }
    }
    // Qt's parser takes at most INT_MAX bytes; it stops at the damage, long
    // before.
    QJsonParseError error;
    if (copied == 0) {
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.constData(), std::min<qsizetype>(bytes.size(), INT_MAX)),
                                &error);
    } else {
        shortened.append(bytes.constData() + copied,
                         std::min<qint64>(bytes.size() - copied, INT_MAX - shortened.size()));
        QJsonDocument::fromJson(shortened, &error);
    }
    return error.error != QJsonParseError::NoError ? error.errorString() : QString();
}

QString memoryRefusal(qint64 needed, qint64 budget)
{
    return QStringLiteral("Not enough memory to open this session: its records would need about %1, "
                          "and %2 is available.")
        .arg(platform::formatByteSize(needed), platform::formatByteSize(budget));
}

qint64 budgetOf(const session::ReadLimits &limits)
{
    if (limits.memoryBudget >= 0)
        return limits.memoryBudget;
    const qint64 available = platform::availableMemoryBytes();
    return available > 0 ? available : std::numeric_limits<qint64>::max();
}

// What a record list's records take, and what Qt's parse takes at once.
qint64 recordsCost(const ArrayFound &array, Records records)
{
    if (records == Records::none)
        return 0;
    const qint64 base = records == Records::matches ? qint64(sizeof(FolderMatch)) : qint64(sizeof(FolderNode));
    return array.elementCount * (base + 64) + (array.tally.objects - array.elementCount) * recordObjectCost
           + array.tally.values * recordStringCost + 2 * array.tally.valueBytes;
}

} // namespace

namespace {

void release(FolderNode &node)
{
    node.descendantFiles = FileTable();
    node.name = node.path = node.relativePathFromRoot = node.structuralFingerprint = QString();
}

void release(FolderMatch &match)
{
    release(match.folderA);
    release(match.folderB);
    match.filesOnlyInA = match.filesOnlyInB = QList<FileItem>();
    match.modifiedFiles = match.identicalFiles = QList<FileComparison>();
}

template<typename T> void releaseList(QList<T> &list)
{
    QList<T> held = std::move(list);
    if (held.isDetached()) {
        T *const items = held.data();
        inSlices(held.size(), [items](qsizetype, qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                release(items[i]);
        });
    }
}

} // namespace

void session::releaseInParallel(AnalysisSession &session)
{
    releaseList(session.matches);
    releaseList(session.scannedNodesA);
    releaseList(session.scannedNodesB);
}

std::optional<AnalysisSession> session::readWholeDocument(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        setError(error, invalidRoot);
        return std::nullopt;
    }
    const QJsonObject root = document.object();

    AnalysisSession session;
    readRootMembers(root, session);
    session.matches = listOfInParallel<FolderMatch>(root.value(session::recordListKeys[0]), folderMatchFromJson);
    session.scannedNodesA = listOfInParallel<FolderNode>(root.value(session::recordListKeys[1]), folderNodeFromJson);
    session.scannedNodesB = listOfInParallel<FolderNode>(root.value(session::recordListKeys[2]), folderNodeFromJson);
    readPlannedActions(root, session);
    return session;
}

std::optional<AnalysisSession> session::read(const QByteArray &bytes, const ReadLimits &limits, QString *error)
{
    const char *const data = bytes.constData();
    const platform::LargeAllocations largeAllocations;
    const Scan scan = Scanner(data, bytes.size()).run();

    // Which array holds each record list, by Qt's reading of the rest.
    QJsonObject root;
    bool restValid = false;
    // The largest element's parse, on every thread of the pool at once.
    qint64 largestParse = 0;
    for (const ArrayFound &array : scan.arrays)
        largestParse = std::max(largestParse, array.largestParse);
    const qint64 parsesCost = largestParse * QThreadPool::globalInstance()->maxThreadCount();
    if (scan.errorAt < 0) {
        const qint64 budget = budgetOf(limits);
        const qint64 restCost = parsedCost(scan.restTally, scan.rest.size()) + parsesCost;
        if (restCost > budget) {
            setError(error, memoryRefusal(restCost, budget));
            return std::nullopt;
        }
        QJsonParseError parseError;
        const QJsonDocument rest = QJsonDocument::fromJson(scan.rest, &parseError);
        restValid = parseError.error == QJsonParseError::NoError;
        root = rest.object();
    }
    QList<Records> kinds(scan.arrays.size(), Records::none);
    int holder[3] = {-1, -1, -1};
    if (restValid && scan.rootIsObject) {
        for (int list = 0; list < 3; ++list) {
            const QJsonValue value = root.value(session::recordListKeys[list]);
            const int index = value.toArray().at(0).toInt(-1);
            if (value.isArray() && index >= 0 && index < kinds.size()) {
                holder[list] = index;
                kinds[index] = list == 0 ? Records::matches : Records::nodes;
            }
        }
        qint64 records = 0;
        for (qsizetype i = 0; i < scan.arrays.size(); ++i)
            records += recordsCost(scan.arrays.at(i), kinds.at(i));
        if (records > limits.amplificationCheckedAbove && records / limits.maxMemoryPerByte > bytes.size()) {
            setError(error, QStringLiteral("Refusing a session whose records would need about %1 of memory, "
                                           "%2 times the size of its file.")
                                .arg(platform::formatByteSize(records))
                                .arg(records / std::max<qint64>(bytes.size(), 1)));
            return std::nullopt;
        }
        const qint64 needed = records + parsesCost;
        const qint64 budget = budgetOf(limits);
        if (needed > budget) {
            setError(error, memoryRefusal(needed, budget));
            return std::nullopt;
        }
    }

    // Every array's elements are read, those of the record lists into
    // records, the others only to know that they are valid.
    AnalysisSession session;
    QList<FolderNode> *const nodeLists[] = {nullptr, &session.scannedNodesA, &session.scannedNodesB};
    qsizetype firstRefused = -1;
    for (qsizetype i = 0; i < scan.arrays.size() && firstRefused < 0; ++i) {
        const ArrayFound &array = scan.arrays.at(i);
        if (kinds.at(i) == Records::none) {
            // Arrays that hold no records are only checked, all those in a
            // row at once, however many tiny ones a file holds.
            qsizetype last = i;
            while (last + 1 < scan.arrays.size() && kinds.at(last + 1) == Records::none)
                ++last;
            const ArrayFound &lastArray = scan.arrays.at(last);
            firstRefused = readElements(data, scan, array.firstElement, lastArray.firstElement + lastArray.elementCount,
                                        Records::none, [](BatchResult &) {});
            i = last;
            continue;
        }
        QList<FolderNode> *nodes = nullptr;
        for (int list = 1; list < 3; ++list) {
            if (holder[list] == i)
                nodes = nodeLists[list];
        }
        if (kinds.at(i) == Records::matches)
            session.matches.reserve(array.elementCount);
        if (nodes)
            nodes->reserve(array.elementCount);
        firstRefused = readElements(data, scan, array.firstElement, array.firstElement + array.elementCount,
                                    kinds.at(i), [&](BatchResult &result) {
                                        appendAll(session.matches, result.matches);
                                        if (nodes)
                                            appendAll(*nodes, result.nodes);
                                    });
    }

    if (scan.errorAt >= 0 || !restValid || firstRefused >= 0) {
        const QString reason = parseErrorOf(bytes, scan, firstRefused);
        // The pass and Qt should never disagree; if they do, Qt's reading
        // of the whole document decides.
        if (reason.isEmpty())
            return readWholeDocument(bytes, error);
        setError(error, reason);
        return std::nullopt;
    }
    if (!scan.rootIsObject) {
        setError(error, invalidRoot);
        return std::nullopt;
    }
    readRootMembers(root, session);
    readPlannedActions(root, session);
    return session;
}

std::optional<AnalysisSession> session::load(const QString &path, const ReadLimits &limits, QString *error)
{
    const auto tooLarge = [error](qint64 size) {
        setError(error, QStringLiteral("File too large for a session (%1 bytes).").arg(size));
        return std::nullopt;
    };
    const platform::PathStatus status = platform::pathStatus(path);
    if (status.kind == platform::PathKind::regularFile && status.size > limits.maxFileBytes)
        return tooLarge(status.size);
    // Through the platform, so that a name that is not valid UTF-8 is found.
    QByteArray bytes;
    if (!platform::readWholeFile(path, &bytes, error))
        return std::nullopt;
    // The file may have grown since its size was read.
    if (bytes.size() > limits.maxFileBytes)
        return tooLarge(bytes.size());
    return read(bytes, limits, error);
}

} // namespace qv
