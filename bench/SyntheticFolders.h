#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/AnalysisSession.h"

#include <QList>

namespace qv::bench {

/// Two scans' worth of folder records, built in memory with real totals and
/// structural fingerprints. B holds exact copies of some of A's trees, copies
/// with a few files changed, added or removed, and trees of its own. The
/// roots lie under a folder that does not exist, so that any pair evaluation
/// falls back to the recorded direct files and never reads the disk.
struct SyntheticPair {
    QList<FolderNode> a;
    QList<FolderNode> b;
    qint64 filesA = 0;
    qint64 filesB = 0;
};

SyntheticPair makeSyntheticPair(int foldersPerSide, int filesPerFolder, unsigned seed = 1);

/// A synthetic pair compared by the real engine (internal stages included),
/// as the analysis session of two drives: folders, matches and summary.
AnalysisSession makeComparedSession(int foldersPerSide, int filesPerFolder);

} // namespace qv::bench
