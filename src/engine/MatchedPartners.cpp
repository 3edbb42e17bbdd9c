/*
 * Checks the pair itself, then walks up from relA's nearest ancestor to the root, asking whether
 * relB minus the same tail is a recorded partner.
 */
#include "engine/MatchedPartners.h"

namespace qv {

bool isCoveredByMatchedAncestor(const QString &relA, const QString &relB, const MatchedPartners &matchedPartners)
{
    if (matchedPartners.isEmpty())
        return false;
    const auto own = matchedPartners.constFind(relA);
    if (own != matchedPartners.cend() && own->contains(relB))
        return true;

    // Does relB sit below one of `partners` exactly as relA's tail `suffix`
    // sits below the ancestor they were matched with?
    const auto partnerHasSameTail = [&relB](const QSet<QString> &partners, QStringView suffix) {
        // The '/' check keeps the tail to whole names: with suffix "b", "y/b" leads to partner
        // "y", while "y/ab" does not.
        if (relB.size() > suffix.size() && relB.endsWith(suffix)
            && relB.at(relB.size() - suffix.size() - 1) == QLatin1Char('/'))
            return partners.contains(relB.left(relB.size() - suffix.size() - 1));
        return relB == suffix && partners.contains(QString());
    };

    // For "x/a/b" the cuts are 3 and 1; ending at 0 avoids passing -1, which would restart the
    // search at the last character.
    for (qsizetype cut = relA.lastIndexOf(QLatin1Char('/')); cut > 0;
         cut = relA.lastIndexOf(QLatin1Char('/'), cut - 1)) {
        const auto ancestor = matchedPartners.constFind(relA.left(cut));
        if (ancestor != matchedPartners.cend() && partnerHasSameTail(*ancestor, QStringView(relA).mid(cut + 1)))
            return true;
    }
    // The root has no '/' to cut at, so all of relA is its tail.
    if (!relA.isEmpty()) {
        const auto root = matchedPartners.constFind(QString());
        if (root != matchedPartners.cend() && partnerHasSameTail(*root, relA))
            return true;
    }
    return false;
}

} // namespace qv
