/*
 * Converts between the JSON that agents see and the program's own types, and trims results to what
 * was asked for. Paging takes two steps: parsePageRequest checks limit and cursor, and only a
 * request with ok true may go on to pageMatches, which converts the matches through matchToJson.
 * projectFields works on finished data and is applied by CommandRegistry::execute after the
 * handler has returned. The functions share no state.
 */
#include "cli/AgentJson.h"

#include "results/JsonHelpers.h"
#include "results/ResultVocabulary.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace qv::agent {

// A limit of 20 stays 20, 9000 is cut to 500, and a negative one counts as not given and leaves
// 50. Cursor "100" gives offset 100; "-1" and "abc" are errors.
PageRequest parsePageRequest(const ExecutionOptions &options)
{
    PageRequest page;
    if (options.limit > 0)
        page.limit = qMin(options.limit, maxPageSize);
    // runCommand already refuses values below 1, so a 0 can only come from options filled in
    // another way.
    if (options.limit == 0) {
        page.ok = false;
        page.error = QStringLiteral("--limit must be a positive integer.");
        return page;
    }
    if (!options.cursor.isEmpty()) {
        bool ok = false;
        // The fixed base 10 reads "010" as ten, not as octal. A number beyond the int range clears
        // ok and is refused like any other bad cursor.
        const int offset = options.cursor.toInt(&ok, 10);
        if (!ok || offset < 0) {
            page.ok = false;
            page.error =
                QStringLiteral("Invalid cursor '%1': expected a non-negative integer offset.").arg(options.cursor);
            return page;
        }
        page.offset = offset;
    }
    return page;
}

// With 120 matches and limit 50, offset 50 returns matches 50 to 99 and next_cursor "100"; offset
// 100 returns the last 20 and null.
void pageMatches(QJsonObject &data, const QList<FolderMatch> &matches, const PageRequest &page)
{
    // 64-bit so that a large offset plus the limit cannot overflow.
    const qint64 total = matches.size();
    // An offset past the end is pulled back to total, which gives an empty page and a null cursor
    // instead of an index out of range.
    const qint64 start = qMin<qint64>(page.offset, total);
    const qint64 end = qMin<qint64>(start + page.limit, total);

    QJsonArray items;
    for (qint64 i = start; i < end; ++i)
        items.append(matchToJson(matches.at(i)));

    data.insert(QStringLiteral("matches"), items);
    data.insert(QStringLiteral("total_matches"), total);
    data.insert(QStringLiteral("returned_matches"), end - start);
    data.insert(QStringLiteral("next_cursor"),
                end < total ? QJsonValue(QString::number(end)) : QJsonValue(QJsonValue::Null));
}

namespace {

// Copies the members that exist. A name given twice just writes the same value again.
QJsonObject pickMembers(const QJsonObject &object, const QStringList &names)
{
    QJsonObject picked;
    for (const QString &name : names) {
        const auto it = object.constFind(name);
        if (it != object.constEnd())
            picked.insert(name, it.value());
    }
    return picked;
}

} // namespace

// Sorts the names into whole members and parent.child pairs, then builds a new object from both.
// "total_matches,matches.id,matches.scope" keeps the total and reduces each match to its id and
// scope.
QJsonObject projectFields(const QJsonObject &data, const QStringList &fields)
{
    if (fields.isEmpty())
        return data;

    QStringList topLevel;
    // Parent names in order of first mention, each with its children.
    QStringList parents;
    QHash<QString, QStringList> children;
    for (const QString &field : fields) {
        const QString entry = field.trimmed();
        if (entry.isEmpty())
            continue;
        // Only the first dot splits: "a.b.c" looks for a member literally named "b.c" inside a.
        // With nothing before or after the dot, as in ".x" or "x.", the entry is taken as a plain
        // top-level name.
        const qsizetype dot = entry.indexOf(QLatin1Char('.'));
        if (dot > 0 && dot < entry.size() - 1) {
            const QString parent = entry.left(dot);
            // Has to come before children[parent], which creates the entry; this way a parent is
            // listed only once.
            if (!children.contains(parent))
                parents.append(parent);
            children[parent].append(entry.mid(dot + 1));
        } else {
            topLevel.append(entry);
        }
    }

    // Whole members go in first, so a reduced parent replaces them: asking for both "matches" and
    // "matches.id" gives only the ids.
    QJsonObject result = pickMembers(data, topLevel);
    for (const QString &parent : parents) {
        const auto it = data.constFind(parent);
        if (it == data.constEnd())
            continue;
        const QStringList &wanted = children.value(parent);
        const QJsonValue value = it.value();
        if (value.isArray()) {
            QJsonArray reduced;
            for (const QJsonValue &element : value.toArray()) {
                // Elements that are not objects are dropped. An object without any wanted member
                // stays as an empty object, so the number of objects does not change.
                if (element.isObject())
                    reduced.append(pickMembers(element.toObject(), wanted));
            }
            result.insert(parent, reduced);
        } else if (value.isObject()) {
            // A parent that is neither array nor object adds nothing, so "total_matches.x" is
            // ignored.
            result.insert(parent, pickMembers(value.toObject(), wanted));
        }
    }
    return result;
}

namespace {

// scale is a power of ten that sets the decimals kept: 0.87654321 with 10000 becomes 8765.4321,
// then 8765, then 0.8765.
double roundTo(double value, double scale)
{
    return std::round(value * scale) / scale;
}

} // namespace

// Similarity keeps four decimals. The keys are also the names callers write after "matches." in
// --fields, so renaming one makes existing requests silently lose that member.
QJsonObject matchToJson(const FolderMatch &match)
{
    return QJsonObject{
        {QStringLiteral("id"), match.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("category"), matchCategoryToString(match.category)},
        {QStringLiteral("scope"), matchScopeToString(match.scope)},
        {QStringLiteral("similarity"), roundTo(match.similarityScore, 10000.0)},
        {QStringLiteral("folder_a_path"), match.folderA.path},
        {QStringLiteral("folder_a_files"), match.folderA.totalFilesCount},
        {QStringLiteral("folder_a_bytes"), match.folderA.totalByteSize},
        {QStringLiteral("folder_b_path"), match.folderB.path},
        {QStringLiteral("folder_b_files"), match.folderB.totalFilesCount},
        {QStringLiteral("folder_b_bytes"), match.folderB.totalByteSize},
        {QStringLiteral("common_files"), match.commonFilesCount},
        {QStringLiteral("common_bytes"), match.commonByteSize},
        {QStringLiteral("only_in_a_files"), match.onlyInAFilesCount},
        {QStringLiteral("only_in_b_files"), match.onlyInBFilesCount},
        {QStringLiteral("modified_files"), match.modifiedFilesCount},
    };
}

// The duration is rounded to milliseconds; the other values are passed on as they are.
QJsonObject summaryToJson(const ScanSummary &summary)
{
    return QJsonObject{
        {QStringLiteral("folders_scanned_a"), summary.foldersScannedA},
        {QStringLiteral("folders_scanned_b"), summary.foldersScannedB},
        {QStringLiteral("files_scanned_a"), summary.filesScannedA},
        {QStringLiteral("files_scanned_b"), summary.filesScannedB},
        {QStringLiteral("bytes_scanned_a"), summary.bytesScannedA},
        {QStringLiteral("bytes_scanned_b"), summary.bytesScannedB},
        {QStringLiteral("duration_seconds"), roundTo(summary.durationSeconds, 1000.0)},
        {QStringLiteral("exact_duplicates"), summary.exactDuplicatesCount},
        {QStringLiteral("source_b_supersets"), summary.sourceBSupersetCount},
        {QStringLiteral("source_a_supersets"), summary.sourceASupersetCount},
        {QStringLiteral("diverged"), summary.divergedCount},
        {QStringLiteral("reclaimable_bytes"), summary.potentialReclaimableBytes},
        {QStringLiteral("cross_volume_matches"), summary.crossVolumeMatchesCount},
        {QStringLiteral("internal_a_matches"), summary.internalAMatchesCount},
        {QStringLiteral("internal_b_matches"), summary.internalBMatchesCount},
    };
}

// A missing key reads as an undefined value, which fails the type tests below just like a wrong
// type, so the default stays in both cases.
AnalyzerSettings settingsFromArguments(const QJsonObject &arguments)
{
    AnalyzerSettings settings;
    const QJsonValue minFiles = arguments.value(QLatin1String("min_files"));
    // toInt falls back to its argument when the number is not whole or does not fit an int, so 2.5
    // also keeps the default.
    if (minFiles.isDouble())
        settings.minFilesThreshold = minFiles.toInt(settings.minFilesThreshold);
    const QJsonValue minSize = arguments.value(QLatin1String("min_size_bytes"));
    // Read as 64-bit because byte counts soon pass the int limit of about 2.1 billion.
    if (minSize.isDouble())
        settings.minSizeBytesThreshold = json::readInt64(minSize);
    const QJsonValue similarity = arguments.value(QLatin1String("similarity_threshold"));
    if (similarity.isDouble())
        settings.similarityThreshold = similarity.toDouble();
    const QJsonValue ignoreHidden = arguments.value(QLatin1String("ignore_hidden"));
    if (ignoreHidden.isBool())
        settings.ignoreHiddenAndSystemFiles = ignoreHidden.toBool();
    const QJsonValue sampleHashing = arguments.value(QLatin1String("sample_hashing"));
    if (sampleHashing.isBool())
        settings.enableSampleHashing = sampleHashing.toBool();
    return settings;
}

} // namespace qv::agent
