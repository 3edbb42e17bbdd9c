#include "engine/platform/MountTable.h"

#include "engine/platform/FileNameCodec.h"
#include "engine/platform/FileReading.h"

namespace qv::platform {

namespace {

// The mount table writes a space, tab, line feed and backslash in a path as
// a backslash and three octal digits.
QByteArray unescapeMountPath(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

} // namespace

MountTable::MountTable()
{
    QByteArray table;
    if (!readWholeFile(QStringLiteral("/proc/self/mountinfo"), &table))
        return;
    // "id parent major:minor root mount-point options ...", in mount order.
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        m_mounts.append(Mount{QString::fromLatin1(fields.at(2)), decodeFileName(unescapeMountPath(fields.at(3))),
                              decodeFileName(unescapeMountPath(fields.at(4)))});
    }
}

} // namespace qv::platform
