// Reads each input with the session reader and with Qt's reading of the
// whole document, and stops at the first input on which they differ: in
// being accepted, in the error text or in any field of the session.
#include "results/SessionFile.h"
#include "support/SessionDump.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qv::session::ReadLimits limits;
    limits.memoryBudget = std::numeric_limits<qint64>::max();
    QString error;
    QString expectedError;
    const std::optional<qv::AnalysisSession> read = qv::session::read(bytes, limits, &error);
    const std::optional<qv::AnalysisSession> expected = qv::session::readWholeDocument(bytes, &expectedError);
    const QString dump = read ? qv::test::dumpSession(*read, bytes) : QString();
    const QString expectedDump = expected ? qv::test::dumpSession(*expected, bytes) : QString();
    if (bool(read) != bool(expected) || error != expectedError || dump != expectedDump) {
        std::fprintf(stderr, "readers differ: accepted %d and %d, errors \"%s\" and \"%s\"\n%s\n----\n%s\n",
                     int(bool(read)), int(bool(expected)), qPrintable(error), qPrintable(expectedError),
                     qPrintable(dump), qPrintable(expectedDump));
        std::abort();
    }
    return 0;
}
