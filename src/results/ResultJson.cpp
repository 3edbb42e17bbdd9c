/*
 * Turns the records of an analysis into JSON objects and back, with a writer and a reader for each
 * record that share the same member names. The functions nest as the records do: a match is built
 * from two folder nodes and four lists, a folder node from its table of files, and a comparison
 * from up to two files. Enumerations pass through the vocabulary functions and are stored as text,
 * not as numbers. Counts and sizes are stored and read as they stand, not worked out again from
 * the lists beside them. A new member needs a line in both the writer and the reader, or it is
 * lost on the way.
 */
#include "results/ResultJson.h"

#include "results/DrivePaths.h"
#include "results/JsonHelpers.h"
#include "results/ResultVocabulary.h"

#include <QUrl>

namespace qv {

using json::arrayOf;
using json::listOf;
using json::readSize;

namespace {

// A value that is not a string gives an empty text and so a null id, which is replaced like an
// unreadable one. Reading the same object twice then yields two different ids, so nothing may rely
// on such an id staying the same between loads.
QUuid readId(const QJsonValue &value)
{
    const QUuid id = QUuid::fromString(value.toString());
    return id.isNull() ? QUuid::createUuid() : id;
}

// Ids are written without braces; QUuid::fromString, used in readId, takes both spellings.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

// Takes the folder's path from "path" when that is a string, even an empty one, and looks at "url"
// only otherwise. With neither member the path is empty.
QString folderPathOf(const QJsonObject &object)
{
    const QJsonValue pathValue = object.value(QLatin1String("path"));
    if (pathValue.isString())
        return pathValue.toString();
    const QJsonValue urlValue = object.value(QLatin1String("url"));
    if (urlValue.isUndefined())
        return {};
    const QString text = urlValue.toString();
    const QUrl url(text, QUrl::TolerantMode);
    // Text that is not a file URL is returned unchanged, so a plain path stored under "url", such
    // as /data/photos, still works.
    if (!url.isLocalFile())
        return text;
    QString path = url.toLocalFile();
    // file:///C:/Data names the drive path C:/Data, as on the system that
    // wrote it.
    if (path.size() >= 3 && path.at(0) == QLatin1Char('/') && isDriveLetterAndColon(QStringView(path).mid(1, 2))
        && (path.size() == 3 || path.at(3) == QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

} // namespace

// The date and the hash are optional and are left out when unset, so that the reader can tell "not
// known" from an empty value.
QJsonObject fileItemToJson(const FileItem &item)
{
    QJsonObject object;
    object.insert(QLatin1String("relativePath"), item.relativePath);
    object.insert(QLatin1String("name"), item.name);
    object.insert(QLatin1String("size"), item.size);
    // Dates are stored in UTC and in whole seconds: 12:30:15.700 at two hours ahead of UTC is
    // written as 10:30:15Z. A date read back can thus be up to a second earlier than the one in
    // memory, which matters when the two are compared.
    if (item.modificationDate && item.modificationDate->isValid())
        object.insert(QLatin1String("modificationDate"), item.modificationDate->toUTC().toString(Qt::ISODate));
    if (item.sampleHash)
        object.insert(QLatin1String("sampleHash"), *item.sampleHash);
    return object;
}

// The counterpart of fileItemToJson. The two optional members are set only when the object holds a
// usable value, so an absent hash stays unset and does not turn into an empty text.
FileItem fileItemFromJson(const QJsonObject &object)
{
    FileItem item;
    item.name = object.value(QLatin1String("name")).toString();
    item.relativePath = object.value(QLatin1String("relativePath")).toString();
    // A direct file's path is its name: one text for both, which on a
    // drive of millions of files is much of the memory and of the time.
    if (item.relativePath == item.name)
        item.relativePath = item.name;
    item.size = readSize(object.value(QLatin1String("size")));
    const QJsonValue date = object.value(QLatin1String("modificationDate"));
    // A text that is no ISO date leaves the date unset, so an item read here has either a valid
    // date or none.
    if (date.isString()) {
        const QDateTime parsed = QDateTime::fromString(date.toString(), Qt::ISODate);
        if (parsed.isValid())
            item.modificationDate = parsed;
    }
    const QJsonValue hash = object.value(QLatin1String("sampleHash"));
    if (hash.isString())
        item.sampleHash = hash.toString();
    return item;
}

// A side without a file has no member at all, which is how a file found in one folder only is
// stored. The status is written beside it and not derived from the sides.
QJsonObject fileComparisonToJson(const FileComparison &comparison)
{
    QJsonObject object;
    object.insert(QLatin1String("relativePath"), comparison.relativePath);
    object.insert(QLatin1String("status"), fileStatusToString(comparison.status));
    if (comparison.fileA)
        object.insert(QLatin1String("fileA"), fileItemToJson(*comparison.fileA));
    if (comparison.fileB)
        object.insert(QLatin1String("fileB"), fileItemToJson(*comparison.fileB));
    return object;
}

// Whether a side exists is decided by its member being an object: null, a text or a missing member
// leaves it unset, while an empty object gives a file with default values. The status is taken
// from its own member and is not checked against the sides.
FileComparison fileComparisonFromJson(const QJsonObject &object)
{
    FileComparison comparison;
    comparison.relativePath = object.value(QLatin1String("relativePath")).toString();
    comparison.status = fileStatusFromString(object.value(QLatin1String("status")).toString());
    const QJsonValue fileA = object.value(QLatin1String("fileA"));
    if (fileA.isObject())
        comparison.fileA = fileItemFromJson(fileA.toObject());
    const QJsonValue fileB = object.value(QLatin1String("fileB"));
    if (fileB.isObject())
        comparison.fileB = fileItemFromJson(fileB.toObject());
    return comparison;
}

// Writes the folder with all its descendant files, so the size of the result grows with the
// folder's whole tree and not only with its direct files.
QJsonObject folderNodeToJson(const FolderNode &node)
{
    QJsonObject files;
    // The table's key becomes the member name. The file is stored whole below it, with its own
    // relative path and name, so the reader does not need to derive these from the key.
    for (auto it = node.descendantFiles.cbegin(); it != node.descendantFiles.cend(); ++it)
        files.insert(it.key(), fileItemToJson(it.value()));

    QJsonObject object;
    object.insert(QLatin1String("id"), idText(node.id));
    object.insert(QLatin1String("name"), node.name);
    // The location is written twice, as a URL and as a plain path. folderPathOf reads the URL only
    // when the path is missing or not a string, so a change to how paths are written has to cover
    // both lines.
    object.insert(QLatin1String("url"), QUrl::fromLocalFile(node.path).toString());
    object.insert(QLatin1String("path"), node.path);
    object.insert(QLatin1String("relativePathFromRoot"), node.relativePathFromRoot);
    object.insert(QLatin1String("totalFilesCount"), node.totalFilesCount);
    object.insert(QLatin1String("totalByteSize"), node.totalByteSize);
    object.insert(QLatin1String("subfolderCount"), node.subfolderCount);
    object.insert(QLatin1String("structuralFingerprint"), node.structuralFingerprint);
    object.insert(QLatin1String("descendantFiles"), files);
    return object;
}

// The counterpart of folderNodeToJson. The totals and the fingerprint come from their own members,
// so they do not change when the stored file table holds fewer entries than they say.
FolderNode folderNodeFromJson(const QJsonObject &object)
{
    FolderNode node;
    node.id = readId(object.value(QLatin1String("id")));
    node.name = object.value(QLatin1String("name")).toString();
    node.path = folderPathOf(object);
    node.relativePathFromRoot = object.value(QLatin1String("relativePathFromRoot")).toString();
    // toInt gives its default also for a number that is not whole: 12 reads as 12, but 12.5 reads
    // as 0.
    node.totalFilesCount = object.value(QLatin1String("totalFilesCount")).toInt(0);
    node.totalByteSize = readSize(object.value(QLatin1String("totalByteSize")));
    node.subfolderCount = object.value(QLatin1String("subfolderCount")).toInt(0);
    node.structuralFingerprint = object.value(QLatin1String("structuralFingerprint")).toString();
    // A missing or ill-typed member gives an empty object, so the loop does not run and the table
    // is made from an empty list.
    const QJsonObject files = object.value(QLatin1String("descendantFiles")).toObject();
    QList<FileTable::Entry> entries;
    entries.reserve(files.size());
    // A JSON object holds a key once, so the entries that go into the table have distinct keys.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        FileItem file = fileItemFromJson(it.value().toObject());
        // A direct file's key equals its name. Assigning the name lets both strings share one
        // buffer, as fileItemFromJson does for the relative path, so key, path and name of such a
        // file cost one text. It has to happen before the file is moved into its entry.
        QString key = it.key();
        if (key == file.name)
            key = file.name;
        entries.append(FileTable::Entry{std::move(key), std::move(file)});
    }
    // The list is handed over by move and is not used afterwards, which spares a second copy of a
    // possibly very long list.
    node.descendantFiles = FileTable::fromEntries(std::move(entries));
    return node;
}

// Stores both folders in full and then the result of comparing them. A file can therefore appear
// several times in the output: in its folder's descendantFiles and again in one of the four lists.
QJsonObject folderMatchToJson(const FolderMatch &match)
{
    QJsonObject object;
    object.insert(QLatin1String("id"), idText(match.id));
    object.insert(QLatin1String("folderA"), folderNodeToJson(match.folderA));
    object.insert(QLatin1String("folderB"), folderNodeToJson(match.folderB));
    object.insert(QLatin1String("category"), matchCategoryToString(match.category));
    object.insert(QLatin1String("scope"), matchScopeToString(match.scope));
    object.insert(QLatin1String("similarityScore"), match.similarityScore);
    // The counts and byte sizes are members of their own and do not depend on the length of the
    // lists written below them.
    object.insert(QLatin1String("commonFilesCount"), match.commonFilesCount);
    object.insert(QLatin1String("commonByteSize"), match.commonByteSize);
    object.insert(QLatin1String("onlyInAFilesCount"), match.onlyInAFilesCount);
    object.insert(QLatin1String("onlyInAByteSize"), match.onlyInAByteSize);
    object.insert(QLatin1String("onlyInBFilesCount"), match.onlyInBFilesCount);
    object.insert(QLatin1String("onlyInBByteSize"), match.onlyInBByteSize);
    object.insert(QLatin1String("modifiedFilesCount"), match.modifiedFilesCount);
    // Each list becomes an array, with the writer for a single record applied to its elements:
    // plain files for the one-sided lists, comparisons with both sides for the other two.
    object.insert(QLatin1String("filesOnlyInA"), arrayOf(match.filesOnlyInA, fileItemToJson));
    object.insert(QLatin1String("filesOnlyInB"), arrayOf(match.filesOnlyInB, fileItemToJson));
    object.insert(QLatin1String("modifiedFiles"), arrayOf(match.modifiedFiles, fileComparisonToJson));
    object.insert(QLatin1String("identicalFiles"), arrayOf(match.identicalFiles, fileComparisonToJson));
    return object;
}

// The counterpart of folderMatchToJson. A missing folder is read from an empty object and so
// becomes a node with an empty path and a fresh id; the match itself is still returned.
FolderMatch folderMatchFromJson(const QJsonObject &object)
{
    FolderMatch match;
    match.id = readId(object.value(QLatin1String("id")));
    match.folderA = folderNodeFromJson(object.value(QLatin1String("folderA")).toObject());
    match.folderB = folderNodeFromJson(object.value(QLatin1String("folderB")).toObject());
    // A missing or unknown category reads as diverged and so does not claim that one folder holds
    // the other.
    match.category = matchCategoryFromString(object.value(QLatin1String("category")).toString());
    match.scope = matchScopeFromString(object.value(QLatin1String("scope")).toString());
    match.similarityScore = object.value(QLatin1String("similarityScore")).toDouble(0.0);
    match.commonFilesCount = object.value(QLatin1String("commonFilesCount")).toInt(0);
    match.commonByteSize = readSize(object.value(QLatin1String("commonByteSize")));
    match.onlyInAFilesCount = object.value(QLatin1String("onlyInAFilesCount")).toInt(0);
    match.onlyInAByteSize = readSize(object.value(QLatin1String("onlyInAByteSize")));
    match.onlyInBFilesCount = object.value(QLatin1String("onlyInBFilesCount")).toInt(0);
    match.onlyInBByteSize = readSize(object.value(QLatin1String("onlyInBByteSize")));
    match.modifiedFilesCount = object.value(QLatin1String("modifiedFilesCount")).toInt(0);
    // The arrays are read with the same single-record readers that the folder nodes and
    // comparisons use, so defaults and shared texts work alike throughout.
    match.filesOnlyInA = listOf<FileItem>(object.value(QLatin1String("filesOnlyInA")), fileItemFromJson);
    match.filesOnlyInB = listOf<FileItem>(object.value(QLatin1String("filesOnlyInB")), fileItemFromJson);
    match.modifiedFiles = listOf<FileComparison>(object.value(QLatin1String("modifiedFiles")), fileComparisonFromJson);
    match.identicalFiles =
        listOf<FileComparison>(object.value(QLatin1String("identicalFiles")), fileComparisonFromJson);
    return match;
}

// The summary is flat: numbers only, with no nested records and no id.
QJsonObject scanSummaryToJson(const ScanSummary &summary)
{
    QJsonObject object;
    object.insert(QLatin1String("foldersScannedA"), summary.foldersScannedA);
    object.insert(QLatin1String("foldersScannedB"), summary.foldersScannedB);
    object.insert(QLatin1String("filesScannedA"), summary.filesScannedA);
    object.insert(QLatin1String("filesScannedB"), summary.filesScannedB);
    object.insert(QLatin1String("bytesScannedA"), summary.bytesScannedA);
    object.insert(QLatin1String("bytesScannedB"), summary.bytesScannedB);
    object.insert(QLatin1String("durationSeconds"), summary.durationSeconds);
    object.insert(QLatin1String("exactDuplicatesCount"), summary.exactDuplicatesCount);
    object.insert(QLatin1String("sourceBSupersetCount"), summary.sourceBSupersetCount);
    object.insert(QLatin1String("sourceASupersetCount"), summary.sourceASupersetCount);
    object.insert(QLatin1String("divergedCount"), summary.divergedCount);
    object.insert(QLatin1String("potentialReclaimableBytes"), summary.potentialReclaimableBytes);
    object.insert(QLatin1String("crossVolumeMatchesCount"), summary.crossVolumeMatchesCount);
    object.insert(QLatin1String("internalAMatchesCount"), summary.internalAMatchesCount);
    object.insert(QLatin1String("internalBMatchesCount"), summary.internalBMatchesCount);
    return object;
}

// Each missing number reads as zero. Since `scannedInParallel` is not stored, it keeps the value
// that a new ScanSummary gives it.
ScanSummary scanSummaryFromJson(const QJsonObject &object)
{
    ScanSummary summary;
    summary.foldersScannedA = object.value(QLatin1String("foldersScannedA")).toInt(0);
    summary.foldersScannedB = object.value(QLatin1String("foldersScannedB")).toInt(0);
    summary.filesScannedA = object.value(QLatin1String("filesScannedA")).toInt(0);
    summary.filesScannedB = object.value(QLatin1String("filesScannedB")).toInt(0);
    // Byte totals go through readSize and not through toInt, since an int ends at 2,147,483,647
    // and a scanned drive easily holds more bytes than that.
    summary.bytesScannedA = readSize(object.value(QLatin1String("bytesScannedA")));
    summary.bytesScannedB = readSize(object.value(QLatin1String("bytesScannedB")));
    summary.durationSeconds = object.value(QLatin1String("durationSeconds")).toDouble(0.0);
    summary.exactDuplicatesCount = object.value(QLatin1String("exactDuplicatesCount")).toInt(0);
    summary.sourceBSupersetCount = object.value(QLatin1String("sourceBSupersetCount")).toInt(0);
    summary.sourceASupersetCount = object.value(QLatin1String("sourceASupersetCount")).toInt(0);
    summary.divergedCount = object.value(QLatin1String("divergedCount")).toInt(0);
    summary.potentialReclaimableBytes = readSize(object.value(QLatin1String("potentialReclaimableBytes")));
    summary.crossVolumeMatchesCount = object.value(QLatin1String("crossVolumeMatchesCount")).toInt(0);
    summary.internalAMatchesCount = object.value(QLatin1String("internalAMatchesCount")).toInt(0);
    summary.internalBMatchesCount = object.value(QLatin1String("internalBMatchesCount")).toInt(0);
    return summary;
}

// Writes every setting it knows, including those still at their defaults, so a stored session
// keeps its values even when the defaults in AnalyzerSettings change.
QJsonObject analyzerSettingsToJson(const AnalyzerSettings &settings)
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

// Unlike the other readers, this one does not fall back to zero, which would be a real choice for
// a threshold or a switch. A missing member takes the value of a newly made AnalyzerSettings.
AnalyzerSettings analyzerSettingsFromJson(const QJsonObject &object)
{
    // The defaults are read from the struct and not repeated here, so changing them there is
    // enough.
    const AnalyzerSettings defaults;
    AnalyzerSettings settings;
    settings.minFilesThreshold = object.value(QLatin1String("minFilesThreshold")).toInt(defaults.minFilesThreshold);
    // Read with an explicit default, unlike the sizes elsewhere, so that a missing threshold does
    // not become 0.
    settings.minSizeBytesThreshold =
        json::readInt64(object.value(QLatin1String("minSizeBytesThreshold")), defaults.minSizeBytesThreshold);
    settings.similarityThreshold =
        object.value(QLatin1String("similarityThreshold")).toDouble(defaults.similarityThreshold);
    // A stored false is kept; the default applies only when the member is missing or not a
    // boolean.
    settings.ignoreHiddenAndSystemFiles =
        object.value(QLatin1String("ignoreHiddenAndSystemFiles")).toBool(defaults.ignoreHiddenAndSystemFiles);
    settings.enableSampleHashing =
        object.value(QLatin1String("enableSampleHashing")).toBool(defaults.enableSampleHashing);
    settings.parallelDistinctVolumes =
        object.value(QLatin1String("parallelDistinctVolumes")).toBool(defaults.parallelDistinctVolumes);
    return settings;
}

} // namespace qv
