#pragma once

#include "engine/types/AnalysisTypes.h"
#include "results/ResultVocabulary.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace qv {

/// The content of one session file: a complete analysis with its staged
/// actions.
struct AnalysisSession {
    /// The largest session file either program reads or writes.
    static constexpr qint64 maxFileBytes = qint64(4) << 30;

    int version = 1;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    AnalysisMode mode = AnalysisMode::dualVolume;
    QString folderAPath;
    /// Empty in single-volume mode.
    QString folderBPath;
    AnalyzerSettings settings;
    bool includeIntraVolumeDuplicates = true;
    std::optional<ScanSummary> summary;
    QList<FolderMatch> matches;
    /// In single-volume mode the one volume's folders.
    QList<FolderNode> scannedNodesA;
    QList<FolderNode> scannedNodesB;
    /// Match id to decision.
    QHash<QUuid, PlannedAction> plannedActions;

    /// The indented UTF-8 JSON document: the text of
    /// QJsonDocument(toJsonObject()).toJson(QJsonDocument::Indented), made
    /// without the whole tree. No size limit.
    QByteArray toJson() const;
    QJsonObject toJsonObject() const;
    /// Nothing when the bytes are not JSON or the root is not an object, or
    /// when the records would need more memory than the machine has
    /// available; `error` (may be null) then gets the reason. Content never
    /// fails. The whole document is never held: see session::read.
    static std::optional<AnalysisSession> fromJson(const QByteArray &json, QString *error = nullptr);
    /// Only a regular file of at most maxFileBytes is read; a folder, pipe or
    /// device is refused with the reason in `error`.
    static std::optional<AnalysisSession> loadFromFile(const QString &path, QString *error = nullptr);
    /// Atomic: a failed save leaves any earlier file at `path` untouched. A
    /// session whose text would pass maxFileBytes is refused.
    bool saveToFile(const QString &path, QString *error = nullptr) const;
};

} // namespace qv
