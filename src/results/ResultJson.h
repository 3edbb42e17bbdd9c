#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QJsonObject>

/// JSON objects of the analysis records as stored in session files.
/// Readers never fail: a missing or ill-typed member takes its default, a
/// missing or unreadable id becomes a fresh random one.
namespace qv {

QJsonObject fileItemToJson(const FileItem &item);
QJsonObject fileComparisonToJson(const FileComparison &comparison);
QJsonObject folderNodeToJson(const FolderNode &node);
QJsonObject folderMatchToJson(const FolderMatch &match);
/// `scannedInParallel` is never written.
QJsonObject scanSummaryToJson(const ScanSummary &summary);
QJsonObject analyzerSettingsToJson(const AnalyzerSettings &settings);

FileItem fileItemFromJson(const QJsonObject &object);
FileComparison fileComparisonFromJson(const QJsonObject &object);
FolderNode folderNodeFromJson(const QJsonObject &object);
FolderMatch folderMatchFromJson(const QJsonObject &object);
ScanSummary scanSummaryFromJson(const QJsonObject &object);
AnalyzerSettings analyzerSettingsFromJson(const QJsonObject &object);

} // namespace qv
