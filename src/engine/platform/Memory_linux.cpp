#include "engine/platform/Memory.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <malloc.h>
#include <unistd.h>

namespace qv::platform {

namespace {

// A number of bytes from a line "Name:   123 kB" of a /proc file, or from a
// file holding one number (or "max"); -1 when missing.
qint64 kernelNumber(const char *file, const char *field = nullptr)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = f.readAll();
    if (!field) {
        bool ok = false;
        const qint64 n = text.trimmed().toLongLong(&ok);
        return ok ? n : -1;
    }
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(field))
            continue;
        const QList<QByteArray> parts = line.mid(qsizetype(std::strlen(field))).simplified().split(' ');
        bool ok = false;
        const qint64 n = parts.value(0).toLongLong(&ok);
        if (!ok)
            return -1;
        return parts.value(1) == "kB" ? n * 1024 : n;
    }
    return -1;
}

// Pages counted by sysconf's `name`, in bytes; 0 when unknown.
qint64 pagesInBytes(int name)
{
    const long pages = ::sysconf(name);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

std::atomic<int> largeAllocationScopes{0};
// glibc's default step.
constexpr int defaultTopPad = 128 * 1024;

} // namespace

qint64 availableMemoryBytes()
{
    qint64 available = kernelNumber("/proc/meminfo", "MemAvailable:");
    if (available < 0)
        available = pagesInBytes(_SC_AVPHYS_PAGES);
    // A container's memory limit may be far below the machine's: the
    // process's control group, version 2 or version 1.
    QFile cgroup(QStringLiteral("/proc/self/cgroup"));
    if (cgroup.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cgroup.readAll().split('\n')) {
            QByteArray limitFile;
            QByteArray usageFile;
            if (line.startsWith("0::")) {
                limitFile = "/sys/fs/cgroup" + line.mid(3) + "/memory.max";
                usageFile = "/sys/fs/cgroup" + line.mid(3) + "/memory.current";
            } else if (const qsizetype at = line.indexOf(":memory:"); at > 0) {
                const QByteArray folder = "/sys/fs/cgroup/memory" + line.mid(at + 8);
                limitFile = folder + "/memory.limit_in_bytes";
                usageFile = folder + "/memory.usage_in_bytes";
            } else {
                continue;
            }
            const qint64 limit = kernelNumber(limitFile.constData());
            const qint64 used = kernelNumber(usageFile.constData());
            if (limit > 0 && used >= 0)
                available = std::min(available, std::max<qint64>(limit - used, 0));
        }
    }
    return available;
}

LargeAllocations::LargeAllocations()
{
    if (largeAllocationScopes.fetch_add(1) == 0)
        ::mallopt(M_TOP_PAD, 64 << 20);
}

LargeAllocations::~LargeAllocations()
{
    if (largeAllocationScopes.fetch_sub(1) == 1)
        ::mallopt(M_TOP_PAD, defaultTopPad);
}

} // namespace qv::platform
