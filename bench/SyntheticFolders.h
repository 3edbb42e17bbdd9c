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
AnalysisSession makeComparedSession(int foldersPerSide, int filesPerFolder, unsigned seed = 1);

/// `parts` compared sessions of `foldersPerPart` folders a side (seeds 1, 2,
/// ...), each moved below a folder "part-N" of one pair of roots: as many
/// folders as one session of parts x foldersPerPart, with the matches of
/// all parts. The comparison caps its candidates per analysis, so one large
/// analysis stays at about 8 thousand matches while this holds about 8
/// thousand per part.
AnalysisSession makeStackedSession(int parts, int foldersPerPart, int filesPerFolder);

} // namespace qv::bench
