/*
 * Converts between file name bytes and QString without loss. Decoding scans for well-formed UTF-8
 * and turns each byte outside it into one lone low surrogate; encoding recognises such units and
 * writes the single byte back. The two directions fit together because the scanner refuses encoded
 * surrogates, so in decoded text a lone unit of the escape range stands for exactly one raw byte.
 */
#include "engine/platform/FileNameCodec.h"

namespace qv::platform {

namespace {

// An escape is the base plus the byte, so 0xFF becomes U+DCFF. Bytes below 0x80 are always
// well-formed, which is why the range starts at 0xDC80.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kEscapeFirst = 0xDC80;
constexpr char16_t kEscapeLast = 0xDCFF;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at `p` (1 to 4), or 0 when the
// byte there does not start one. Overlong forms, surrogates and code points
// above U+10FFFF are not well-formed.
int wellFormedSequenceLength(const unsigned char *p, const unsigned char *end, char32_t *codePoint)
{
    const unsigned char lead = p[0];
    const qsizetype left = end - p;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    // The leads 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they are left out here.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !isContinuation(p[1]))
            return 0;
        *codePoint = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        const char32_t cp = (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        // E0 80 80 would give 0, an overlong form. ED B2 80 would give U+DC80, which encoding
        // would then write as the single byte 0x80, breaking the round trip.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
            return 0;
        *codePoint = cp;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        const char32_t cp = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
                            | (p[3] & 0x3F);
        // The lead 0xF4 alone does not keep the value in range: F4 90 80 80 gives 0x110000.
        if (cp < 0x10000 || cp > 0x10FFFF)
            return 0;
        *codePoint = cp;
        return 4;
    }
    return 0;
}

bool isAscii(const char *bytes, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

QString decodeFileName(const char *bytes, qsizetype length)
{
    if (isAscii(bytes, length))
        return QString::fromLatin1(bytes, length);

    QString out;
    out.reserve(length);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const auto *end = p + length;
    while (p < end) {
        char32_t cp = 0;
        const int n = wellFormedSequenceLength(p, end, &cp);
        // Only one byte is consumed, so the scan resumes right after it: E2 82 41 becomes U+DCE2,
        // U+DC82 and "A".
        if (n == 0) {
            out.append(QChar(char16_t(kEscapeBase + *p)));
            ++p;
            continue;
        }
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        p += n;
    }
    return out;
}

QString decodeFileName(const QByteArray &bytes)
{
    return decodeFileName(bytes.constData(), bytes.size());
}

QByteArray encodeFileName(const QString &name)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype length = name.size();
    bool hasSurrogate = false;
    for (qsizetype i = 0; i < length && !hasSurrogate; ++i)
        hasSurrogate = QChar::isSurrogate(units[i]);
    // Without surrogates there are no escapes to restore, and Qt's own conversion is exact.
    if (!hasSurrogate)
        return name.toUtf8();

    QByteArray out;
    out.reserve(length * 3);
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        // Pairs must be tested before escapes, because the low half of a real character can lie in
        // the escape range: U+1F480 is stored as D83D DC80.
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(units[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1]));
            ++i;
        } else if (unit >= kEscapeFirst && unit <= kEscapeLast) {
            out.append(char(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate outside the escape range never came from a
            // file name; write it the way Qt writes it.
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QByteArray fileUriOf(const QString &path)
{
    // Encoding works on the raw bytes, so an escaped byte 0xFF appears as %FF.
    return QByteArrayLiteral("file://") + encodeFileName(path).toPercentEncoding(QByteArrayLiteral("/"));
}

bool containsUndecodableBytes(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        // A proper pair is skipped whole, or its low half could be mistaken for an escaped byte.
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(units[i + 1])) {
            ++i;
            continue;
        }
        if (unit >= kEscapeFirst && unit <= kEscapeLast)
            return true;
    }
    return false;
}

} // namespace qv::platform
