#include "results/AtomicFile.h"

#include "engine/platform/Platform.h"

namespace qv {

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // Through the platform, so that a name that is not valid UTF-8 is
    // written under its own bytes.
    return platform::replaceFile(path, bytes, error);
}

} // namespace qv
