#pragma once

#include "engine/types/AnalysisTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace qv {

/// Merkle-style SHA-256 over the sorted direct files (name and size) and the
/// sorted direct subfolders (name and fingerprint); "empty-folder" when both
/// lists are empty.
QString computeStructuralFingerprint(const QList<FileItem> &files, const QList<QPair<QString, QString>> &subfolders);
/// The same for a table's files, named by their keys.
QString structuralFingerprintOfTable(const FileTable &files, const QList<QPair<QString, QString>> &subfolders);

/// SHA-256 over the size, the first 8 KiB and (above 16 KiB) the last 8 KiB.
/// "empty-file" for a size of 0 or less without reading; nothing when the
/// file cannot be opened.
std::optional<QString> computeSampleHash(const QString &path, qint64 size);

} // namespace qv
