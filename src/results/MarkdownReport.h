#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/ResultVocabulary.h"

#include <QList>
#include <QString>

namespace qv {

/// The Markdown report of one analysis. Paths and names are inserted
/// verbatim; counts and sizes come from the count fields of the matches.
QString buildMarkdownReport(AnalysisMode mode, const QString &folderAPath, const QString &folderBPath,
                            const ScanSummary &summary, const QList<FolderMatch> &matches);

} // namespace qv
