#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/AnalysisSession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

/// Two real folder trees, "Alpha" and "Beta", scanned and compared with the
/// real engine (internal duplicates included). Between them:
///   Photos/2019 = Pictures/2019      exact duplicate across
///   Docs < Docs                      B is a superset (+1 file)
///   Music ~ Music                    diverged (one file only in each)
///   Archive/Mail = Old/Mail          exact duplicate inside A
///   Notes, Pictures/Misc             unmatched
struct ScannedPair {
    ScannedPair();

    bool isValid() const { return ok; }
    /// The match whose two folders have these relative paths, or null.
    const FolderMatch *match(const QString &relA, const QString &relB) const;
    /// What the desktop program would save after this analysis.
    AnalysisSession session() const;

    QTemporaryDir dir;
    QString pathA;
    QString pathB;
    QList<FolderNode> foldersA;
    QList<FolderNode> foldersB;
    ComparisonResult result;

private:
    bool ok = false;
};

} // namespace qv::test
