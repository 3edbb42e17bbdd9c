#pragma once

#include <QtGlobal>

#include <limits>

namespace qv {

/// x + y for byte counts, held at the largest (or smallest) value instead
/// of overflowing: sizes read from a session file may be anything.
inline qint64 addBytes(qint64 x, qint64 y)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(x, y, &sum))
        return y > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace qv
