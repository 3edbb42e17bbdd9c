#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

// Helpers shared by the result-file readers and writers.
namespace qv::json {

/// 64-bit numbers come back through double, truncated toward zero; values
/// beyond the 64-bit range are clamped rather than converted undefined.
inline qint64 readInt64(const QJsonValue &value, qint64 fallback = 0)
{
    const double number = value.toDouble(static_cast<double>(fallback));
    if (!std::isfinite(number))
        return fallback;
    if (number >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (number <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

/// A byte size: read as a 64-bit number, and a negative one is taken as 0,
/// as a missing one is, so that no total can go below zero.
inline qint64 readSize(const QJsonValue &value)
{
    return std::max<qint64>(readInt64(value), 0);
}

template<typename T, typename Writer> QJsonArray arrayOf(const QList<T> &items, Writer write)
{
    QJsonArray array;
    for (const T &item : items)
        array.append(write(item));
    return array;
}

/// Every element is read as an object (a non-object gives a default record);
/// a value that is not an array gives an empty list.
template<typename T, typename Reader> QList<T> listOf(const QJsonValue &value, Reader read)
{
    QList<T> items;
    const QJsonArray array = value.toArray();
    items.reserve(array.size());
    for (const QJsonValue &element : array)
        items.append(read(element.toObject()));
    return items;
}

// Large enough that a slice outweighs its scheduling.
constexpr qsizetype sliceSize = 256;

inline qsizetype sliceCount(qsizetype count)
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

/// As listOf, with the elements read on the thread pool; the list keeps the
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

} // namespace qv::json
