/*
 * Builds the Markdown report of an analysis as one string: the sources, the summary, then a
 * numbered block for each match in the order of the list. Figures are taken from the ScanSummary
 * and the matches as they stand, and nothing is added up again here. The number of detailed
 * matches is the length of the list passed in, independent of the summary's counts.
 */
#include "results/MarkdownReport.h"

#include "engine/platform/Platform.h"

#include <QDateTime>

#include <cmath>

namespace qv {

namespace {

using platform::formatByteSize;

// crossVolume leaves the switch for the last return, which also gives a text to a value outside
// the enumeration.
QString scopeText(MatchScope scope)
{
    switch (scope) {
    case MatchScope::internalA:
        return QStringLiteral("Internal in Source A");
    case MatchScope::internalB:
        return QStringLiteral("Internal in Source B");
    case MatchScope::crossVolume:
        break;
    }
    return QStringLiteral("Cross-Volume (A \u27F7 B)");
}

// Whole percent, halves away from zero.
QString percentText(double score)
{
    const double percent = std::round(score * 100.0);
    // A small negative score such as -0.002 rounds to negative zero, which would print as "-0";
    // the comparison catches it and puts plain 0 in its place. A score of 0.876 gives "88%".
    return QString::number(percent == 0.0 ? 0.0 : percent, 'f', 0) + QLatin1Char('%');
}

QString sourceLine(const QString &label, const QString &path, qint64 bytes, int files)
{
    // One arg() call with all the values fills the places in a single pass, so a path that holds
    // "%3" is kept as it is. Chained calls would put the size into that path.
    return QStringLiteral("- **%1**: `%2` (%3, %4 files)\n")
        .arg(label, path, formatByteSize(bytes), QString::number(files));
}

QString matchBlock(int number, const FolderMatch &match, AnalysisMode mode)
{
    // Folder names may hold "%" and a digit as well, so here too all the values go into one call,
    // with the number turned into text first.
    QString block =
        QStringLiteral("### %1. [%2] %3 <-> %4\n\n")
            .arg(QString::number(number), matchTypeLabel(match.category, mode), match.folderA.name, match.folderB.name);
    block += QStringLiteral("- **Scope**: %1\n").arg(scopeText(match.scope));
    block += QStringLiteral("- **Folder A**: `%1`\n").arg(match.folderA.path);
    block += QStringLiteral("- **Folder B**: `%1`\n").arg(match.folderB.path);
    block += QStringLiteral("- **Similarity**: %1\n").arg(percentText(match.similarityScore));
    block += QStringLiteral("- **Common Files**: %1 (%2)\n")
                 .arg(QString::number(match.commonFilesCount), formatByteSize(match.commonByteSize));
    // The lines on differences appear only for counts above zero: a match with 0, 0 and 0 ends
    // after its common files.
    if (match.onlyInAFilesCount > 0)
        block += QStringLiteral("- **Only in A**: %1 files (%2)\n")
                     .arg(QString::number(match.onlyInAFilesCount), formatByteSize(match.onlyInAByteSize));
    if (match.onlyInBFilesCount > 0)
        block += QStringLiteral("- **Only in B**: %1 files (%2)\n")
                     .arg(QString::number(match.onlyInBFilesCount), formatByteSize(match.onlyInBByteSize));
    if (match.modifiedFilesCount > 0)
        block += QStringLiteral("- **Modified Files**: %1\n").arg(QString::number(match.modifiedFilesCount));
    // The blank line parts this block from the heading of the next match.
    block += QLatin1Char('\n');
    return block;
}

} // namespace

QString buildMarkdownReport(AnalysisMode mode, const QString &folderAPath, const QString &folderBPath,
                            const ScanSummary &summary, const QList<FolderMatch> &matches)
{
    const bool single = mode == AnalysisMode::singleVolume;
    QString report = QStringLiteral("# Quorvel Report\n\n");
    // Local time, which Qt::ISODate writes without an offset from UTC.
    report += QStringLiteral("- **Date**: %1\n").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    report += QStringLiteral("- **Mode**: %1\n")
                  .arg(single ? QStringLiteral("Analyze Single Volume") : QStringLiteral("Compare Two Volumes"));
    // In single-volume mode only the A side is read; folderBPath and the B totals are not used.
    if (single) {
        report +=
            sourceLine(QStringLiteral("Volume / Folder"), folderAPath, summary.bytesScannedA, summary.filesScannedA);
    } else {
        report += sourceLine(QStringLiteral("Source A"), folderAPath, summary.bytesScannedA, summary.filesScannedA);
        report += sourceLine(QStringLiteral("Source B"), folderBPath, summary.bytesScannedB, summary.filesScannedB);
    }
    // Always one decimal: 12.34 seconds is written as "12.3s".
    report += QStringLiteral("- **Analysis Duration**: %1s\n\n").arg(QString::number(summary.durationSeconds, 'f', 1));
    report += QStringLiteral("## Summary\n\n");
    report += QStringLiteral("- **Exact Duplicates**: %1\n").arg(QString::number(summary.exactDuplicatesCount));
    report += QStringLiteral("- **Drive B More Up-to-Date (Supersets)**: %1\n")
                  .arg(QString::number(summary.sourceBSupersetCount));
    report += QStringLiteral("- **Drive A More Up-to-Date (Supersets)**: %1\n")
                  .arg(QString::number(summary.sourceASupersetCount));
    report += QStringLiteral("- **Diverged / Modified**: %1\n").arg(QString::number(summary.divergedCount));
    report += QStringLiteral("- **Potential Reclaimable Storage**: %1\n\n")
                  .arg(formatByteSize(summary.potentialReclaimableBytes));
    report += QStringLiteral("## Detailed Matches (%1)\n\n").arg(QString::number(matches.size()));
    int number = 0;
    // The number is raised before use, so the first match is 1.
    for (const FolderMatch &match : matches)
        report += matchBlock(++number, match, mode);
    return report;
}

} // namespace qv
