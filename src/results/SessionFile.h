#pragma once

#include "results/AnalysisSession.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

/// The session file's reader and writer with their limits made explicit, for
/// AnalysisSession and for tests that cannot write or fill gigabytes.
namespace qv::session {

/// The root's three record lists, in the order the root keeps its keys.
inline constexpr QLatin1String recordListKeys[] = {QLatin1String("matches"), QLatin1String("scannedNodesA"),
                                                   QLatin1String("scannedNodesB")};

struct ReadLimits {
    /// A larger file is refused before it is read.
    qint64 maxFileBytes = AnalysisSession::maxFileBytes;
    /// The memory the records may take while they are built; a file whose
    /// records would need more is refused before they are. Negative: what the
    /// machine has available when the file has been read.
    qint64 memoryBudget = -1;
    /// Records needing more than this much memory are refused when they also
    /// need more than `maxMemoryPerByte` times the file's size: the files the
    /// programs write need 1 to 3 times (5 for folders of one-letter file
    /// names), while each empty record of a crafted file becomes a whole
    /// record (5 MB of empty matches would take 1 GB).
    qint64 amplificationCheckedAbove = qint64(256) << 20;
    int maxMemoryPerByte = 16;
};

/// Builds the session record by record from the document's bytes, never the
/// whole document at once: a pass over the bytes finds the elements of the
/// root's lists, each of which Qt's parser reads on the thread pool, and the
/// rest of the root, which Qt reads with the lists left empty. The session
/// is the one `readWholeDocument` gives for the same bytes, and so is the
/// error text of a document that is not valid JSON.
std::optional<AnalysisSession> read(const QByteArray &bytes, const ReadLimits &limits, QString *error);
std::optional<AnalysisSession> load(const QString &path, const ReadLimits &limits, QString *error);

/// Empties the session's record lists, freeing the records on the thread
/// pool: a session of millions of files takes most of a second to free on
/// one thread. Lists shared with another copy are only let go.
void releaseInParallel(AnalysisSession &session);

/// The reader through one QJsonDocument of the whole file, kept as the
/// reference the reader above is held to.
std::optional<AnalysisSession> readWholeDocument(const QByteArray &bytes, QString *error);

/// Receives the document's text piece by piece, in order; false stops the
/// writing.
using TextSink = std::function<bool(const char *data, qint64 size)>;

/// Writes the text of AnalysisSession::toJson to `sink` piece by piece, the
/// records written on the thread pool in bounded batches. Fails, with the
/// reason in `error`, once the text would pass `maxBytes`.
bool write(const AnalysisSession &session, const TextSink &sink, qint64 maxBytes, QString *error);
/// The same into a file that replaces `path` only when all of it is written.
bool save(const AnalysisSession &session, const QString &path, qint64 maxBytes, QString *error);

} // namespace qv::session
