#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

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

} // namespace qv::json
