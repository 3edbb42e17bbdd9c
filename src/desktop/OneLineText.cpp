/*
 * Replaces line breaks and control characters with visible marks, and returns a text that has
 * neither unchanged.
 */
#include "desktop/OneLineText.h"

namespace qv::ui {

namespace {

bool breaksLine(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

} // namespace

QString oneLineText(const QString &text)
{
    qsizetype first = 0;
    // Both tests are needed: 0x2028 and 0x2029 break lines but lie outside the isControl ranges.
    while (first < text.size() && !isControl(text.at(first).unicode()) && !breaksLine(text.at(first).unicode()))
        ++first;
    if (first == text.size())
        return text;

    QString shown = text.left(first);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Tested before isControl, which also matches LF, CR and 0x85 and would show them as hex
        // codes.
        if (breaksLine(c)) {
            // CR LF is one break.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            shown += QChar(0x23CE);
        } else if (c == u'\t') {
            shown += QChar(0x21E5);
        } else if (isControl(c)) {
            // Controls end at 0x9f, so two digits suffice: 0x1b gives \x1B.
            shown += QStringLiteral("\\x") + QString::number(uint(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}

} // namespace qv::ui
