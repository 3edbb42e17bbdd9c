#pragma once

#include <QString>

namespace qv::platform {

/// Locale data-size text of the default locale, one decimal, IEC units.
QString formatByteSize(qint64 bytes);

} // namespace qv::platform
