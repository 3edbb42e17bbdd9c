#include "results/AnalysisSession.h"

#include "engine/platform/Platform.h"
#include "results/AtomicFile.h"

#include "results/JsonHelpers.h"
#include "results/ResultJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qv {

using json::arrayOf;
using json::listOf;

namespace {

QJsonObject settingsToJson(const AnalyzerSettings &settings)
{
    QJsonObject object;
    object.insert(QLatin1String("minFilesThreshold"), settings.minFilesThreshold);
    object.insert(QLatin1String("minSizeBytesThreshold"), settings.minSizeBytesThreshold);
    object.insert(QLatin1String("similarityThreshold"), settings.similarityThreshold);
    object.insert(QLatin1String("ignoreHiddenAndSystemFiles"), settings.ignoreHiddenAndSystemFiles);
    object.insert(QLatin1String("enableSampleHashing"), settings.enableSampleHashing);
    object.insert(QLatin1String("parallelDistinctVolumes"), settings.parallelDistinctVolumes);
    return object;
}

AnalyzerSettings settingsFromJson(const QJsonObject &object)
{
    const AnalyzerSettings defaults;
    AnalyzerSettings settings;
    settings.minFilesThreshold = object.value(QLatin1String("minFilesThreshold")).toInt(defaults.minFilesThreshold);
    settings.minSizeBytesThreshold = json::readInt64(object.value(QLatin1String("minSizeBytesThreshold")),
                                                     defaults.minSizeBytesThreshold);
    settings.similarityThreshold =
        object.value(QLatin1String("similarityThreshold")).toDouble(defaults.similarityThreshold);
    settings.ignoreHiddenAndSystemFiles =
        object.value(QLatin1String("ignoreHiddenAndSystemFiles")).toBool(defaults.ignoreHiddenAndSystemFiles);
    settings.enableSampleHashing =
        object.value(QLatin1String("enableSampleHashing")).toBool(defaults.enableSampleHashing);
    settings.parallelDistinctVolumes =
        object.value(QLatin1String("parallelDistinctVolumes")).toBool(defaults.parallelDistinctVolumes);
    return settings;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QByteArray AnalysisSession::toJson() const
{
    QJsonObject root;
    root.insert(QLatin1String("version"), version);
    root.insert(QLatin1String("createdAt"), createdAt.toUTC().toString(Qt::ISODate));
    root.insert(QLatin1String("mode"), analysisModeToString(mode));
    if (!folderAPath.isEmpty())
        root.insert(QLatin1String("folderAPath"), folderAPath);
    if (!folderBPath.isEmpty())
        root.insert(QLatin1String("folderBPath"), folderBPath);
    root.insert(QLatin1String("includeIntraVolumeDuplicates"), includeIntraVolumeDuplicates);
    root.insert(QLatin1String("settings"), settingsToJson(settings));
    if (summary)
        root.insert(QLatin1String("summary"), scanSummaryToJson(*summary));
    root.insert(QLatin1String("matches"), arrayOf(matches, folderMatchToJson));
    root.insert(QLatin1String("scannedNodesA"), arrayOf(scannedNodesA, folderNodeToJson));
    root.insert(QLatin1String("scannedNodesB"), arrayOf(scannedNodesB, folderNodeToJson));
    if (!plannedActions.isEmpty()) {
        QJsonObject actions;
        for (auto it = plannedActions.cbegin(); it != plannedActions.cend(); ++it) {
            if (it.value() != PlannedAction::noAction)
                actions.insert(it.key().toString(QUuid::WithoutBraces), plannedActionToString(it.value()));
        }
        root.insert(QLatin1String("plannedActions"), actions);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<AnalysisSession> AnalysisSession::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        setError(error, QStringLiteral("Invalid JSON root object."));
        return std::nullopt;
    }
    const QJsonObject root = document.object();

    AnalysisSession session;
    session.version = root.value(QLatin1String("version")).toInt(1);
    const QJsonValue created = root.value(QLatin1String("createdAt"));
    const QDateTime createdAt = QDateTime::fromString(created.toString(), Qt::ISODate);
    session.createdAt = created.isString() && createdAt.isValid() ? createdAt : QDateTime::currentDateTimeUtc();
    session.mode = analysisModeFromString(root.value(QLatin1String("mode")).toString());
    session.folderAPath = root.value(QLatin1String("folderAPath")).toString();
    session.folderBPath = root.value(QLatin1String("folderBPath")).toString();
    session.includeIntraVolumeDuplicates = root.value(QLatin1String("includeIntraVolumeDuplicates")).toBool(true);
    const QJsonValue settings = root.value(QLatin1String("settings"));
    if (settings.isObject())
        session.settings = settingsFromJson(settings.toObject());
    const QJsonValue summary = root.value(QLatin1String("summary"));
    if (summary.isObject())
        session.summary = scanSummaryFromJson(summary.toObject());
    session.matches = listOf<FolderMatch>(root.value(QLatin1String("matches")), folderMatchFromJson);
    session.scannedNodesA = listOf<FolderNode>(root.value(QLatin1String("scannedNodesA")), folderNodeFromJson);
    session.scannedNodesB = listOf<FolderNode>(root.value(QLatin1String("scannedNodesB")), folderNodeFromJson);
    const QJsonObject actions = root.value(QLatin1String("plannedActions")).toObject();
    for (auto it = actions.constBegin(); it != actions.constEnd(); ++it) {
        const QUuid id = QUuid::fromString(it.key());
        if (!id.isNull())
            session.plannedActions.insert(id, plannedActionFromString(it.value().toString()));
    }
    return session;
}

std::optional<AnalysisSession> AnalysisSession::loadFromFile(const QString &path, QString *error)
{
    // Through the platform, so that a name that is not valid UTF-8 is found.
    QByteArray bytes;
    if (!platform::readWholeFile(path, &bytes, error))
        return std::nullopt;
    return fromJson(bytes, error);
}

bool AnalysisSession::saveToFile(const QString &path, QString *error) const
{
    return saveFileAtomically(path, toJson(), error);
}

} // namespace qv
