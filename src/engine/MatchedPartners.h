#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace qv {

/// Relative path of a matched folder to the relative paths of its partners.
using MatchedPartners = QHash<QString, QSet<QString>>;

/// True when relA and relB sit at the same relative place below a pair of
/// ancestors (either may be a root) that is already matched.
bool isCoveredByMatchedAncestor(const QString &relA, const QString &relB, const MatchedPartners &matchedPartners);

} // namespace qv
