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
using json::listOfInParallel;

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

// In the order the root object keeps its keys.
const QLatin1String recordListKeys[] = {QLatin1String("matches"), QLatin1String("scannedNodesA"),
                                        QLatin1String("scannedNodesB")};

// The root object with the three record lists left empty.
QJsonObject rootWithoutRecords(const AnalysisSession &session)
{
    QJsonObject root;
    root.insert(QLatin1String("version"), session.version);
    root.insert(QLatin1String("createdAt"), session.createdAt.toUTC().toString(Qt::ISODate));
    root.insert(QLatin1String("mode"), analysisModeToString(session.mode));
    if (!session.folderAPath.isEmpty())
        root.insert(QLatin1String("folderAPath"), session.folderAPath);
    if (!session.folderBPath.isEmpty())
        root.insert(QLatin1String("folderBPath"), session.folderBPath);
    root.insert(QLatin1String("includeIntraVolumeDuplicates"), session.includeIntraVolumeDuplicates);
    root.insert(QLatin1String("settings"), settingsToJson(session.settings));
    if (session.summary)
        root.insert(QLatin1String("summary"), scanSummaryToJson(*session.summary));
    for (const QLatin1String key : recordListKeys)
        root.insert(key, QJsonArray());
    if (!session.plannedActions.isEmpty()) {
        QJsonObject actions;
        for (auto it = session.plannedActions.cbegin(); it != session.plannedActions.cend(); ++it) {
            if (it.value() != PlannedAction::noAction)
                actions.insert(it.key().toString(QUuid::WithoutBraces), plannedActionToString(it.value()));
        }
        root.insert(QLatin1String("plannedActions"), actions);
    }
    return root;
}

} // namespace

QJsonObject AnalysisSession::toJsonObject() const
{
    QJsonObject root = rootWithoutRecords(*this);
    root.insert(recordListKeys[0], arrayOf(matches, folderMatchToJson));
    root.insert(recordListKeys[1], arrayOf(scannedNodesA, folderNodeToJson));
    root.insert(recordListKeys[2], arrayOf(scannedNodesB, folderNodeToJson));
    return root;
}

QByteArray AnalysisSession::toJson() const
{
    // Qt writes the small root; the record lists, nearly all of the text,
    // are written element by element in parallel and put in place of the
    // root's empty lists, which stand as "[\n    ]" on the key's line.
    const QByteArray rootText = QJsonDocument(rootWithoutRecords(*this)).toJson(QJsonDocument::Indented);
    QList<QByteArray> lists[] = {json::indentedElementPieces(matches, folderMatchToJson),
                                 json::indentedElementPieces(scannedNodesA, folderNodeToJson),
                                 json::indentedElementPieces(scannedNodesB, folderNodeToJson)};
    qsizetype total = rootText.size();
    for (const QList<QByteArray> &list : lists) {
        for (const QByteArray &piece : list)
            total += piece.size() + 2;
    }
    QByteArray text;
    text.reserve(total);
    qsizetype copied = 0;
    // The keys are in the root's (sorted) order, so the places come in turn.
    for (int i = 0; i < 3; ++i) {
        const QByteArray emptyList = "\n    \"" + QByteArray(recordListKeys[i].data()) + "\": [\n";
        const qsizetype place = rootText.indexOf(emptyList, copied) + emptyList.size();
        text.append(rootText.constData() + copied, place - copied);
        for (QByteArray &piece : lists[i]) {
            text.append(piece);
            text.append(&piece == &lists[i].last() ? "\n" : ",\n");
            piece = {};
        }
        copied = place;
    }
    text.append(rootText.constData() + copied, rootText.size() - copied);
    return text;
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
    session.matches = listOfInParallel<FolderMatch>(root.value(recordListKeys[0]), folderMatchFromJson);
    session.scannedNodesA = listOfInParallel<FolderNode>(root.value(recordListKeys[1]), folderNodeFromJson);
    session.scannedNodesB = listOfInParallel<FolderNode>(root.value(recordListKeys[2]), folderNodeFromJson);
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
