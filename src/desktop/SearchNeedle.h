#pragma once

#include <QString>

namespace qv {

/// The search text of the filters: trimmed and lower-cased, and found in a
/// text when it occurs in that text lower-cased.
class SearchNeedle {
public:
    explicit SearchNeedle(const QString &filterText);

    bool isEmpty() const { return m_needle.isEmpty(); }
    bool foundIn(const QString &text) const;

private:
    QString m_needle;
    bool m_ascii = true;
};

} // namespace qv
