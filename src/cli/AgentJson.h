#pragma once

#include "cli/CommandTypes.h"
#include "engine/types/AnalysisTypes.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Paging, field projection and the snake_case agent form of matches and
// summaries.
namespace qv::agent {

inline constexpr int defaultPageSize = 50;
inline constexpr int maxPageSize = 500;

struct PageRequest {
    bool ok = true;
    int offset = 0;
    int limit = defaultPageSize;
    /// The message when `ok` is false.
    QString error;
};

/// Reads `limit` and `cursor` of the options. A limit of 0 or a cursor that is
/// not a non-negative integer gives `ok` false with the message in `error`.
PageRequest parsePageRequest(const ExecutionOptions &options);

/// Adds "matches", "total_matches", "returned_matches" and "next_cursor" (the
/// next offset as text, or null on the last page) to `data`. Only the matches
/// of the page are converted. `page.ok` must be true.
void pageMatches(QJsonObject &data, const QList<FolderMatch> &matches, const PageRequest &page);

/// Keeps only the named members of `data`. "parent.child" keeps `child` of
/// an object member, or of every object element of an array member. An empty
/// list returns `data` unchanged; unknown names are ignored.
QJsonObject projectFields(const QJsonObject &data, const QStringList &fields);

QJsonObject matchToJson(const FolderMatch &match);
QJsonObject summaryToJson(const ScanSummary &summary);

/// The scan options of a validated argument object over the defaults; a value
/// of the wrong type keeps the default. "min_size_bytes" beyond the 64-bit
/// range clamps to the largest 64-bit value.
AnalyzerSettings settingsFromArguments(const QJsonObject &arguments);

} // namespace qv::agent
