/*
 * Turns 1536 into "1.5 KiB" when the default locale is an English one.
 */
#include "engine/platform/ByteSizeText.h"

#include <QLocale>

namespace qv::platform {

QString formatByteSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}

} // namespace qv::platform
