#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

namespace qv {

/// A rank of a file key that is the same in every process and on every
/// machine (Qt's own hash is seeded afresh per process). Samples and sampled
/// keys take the lowest ranks, so a folder gives the same sample every run
/// and two folders that share most names share most of their samples,
/// wherever the names fall in name order.
quint64 fileKeyRank(QStringView key);

/// fileKeyRank of the paths below one folder ("directory/name"), without
/// joining them and hashing the folder's part again for every file.
class FileKeyRanker {
public:
    /// For the names in `directory`; an empty one ranks names alone.
    explicit FileKeyRanker(QStringView directory);
    quint64 rankOf(QStringView name) const;

private:
    quint64 m_state;
};

/// The ranks of the `count` keys of `files` with the lowest ranks (ties by
/// the key itself), in no particular order; of every key when there are no
/// more.
QVarLengthArray<quint64, 40> lowestKeyRanks(const FileTable &files, qsizetype count);

} // namespace qv
