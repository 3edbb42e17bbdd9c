#pragma once

#include <QByteArray>
#include <QString>

namespace qv::platform {

/// File names are bytes and need not be valid UTF-8. Decoding keeps every
/// byte that is not part of valid UTF-8 as the lone surrogate
/// U+DC80 + (byte - 0x80), so `encodeFileName(decodeFileName(b)) == b` for
/// any bytes. Every path handed back to the system goes through
/// `encodeFileName`, never through QFile::encodeName.
QString decodeFileName(const char *bytes, qsizetype length);
QString decodeFileName(const QByteArray &bytes);
QByteArray encodeFileName(const QString &name);
/// The file URI of `path` spelled from its bytes ("file://" and the path
/// percent-encoded, slashes kept), so that a name that is not valid UTF-8
/// still leads to the same folder. Plain ASCII.
QByteArray fileUriOf(const QString &path);
/// True when `text` holds bytes that are not valid UTF-8 (see above).
bool containsUndecodableBytes(const QString &text);

} // namespace qv::platform
