#pragma once

#include "engine/platform/Platform.h"
#include "engine/types/AnalysisTypes.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <span>

namespace qv {

// How the scan and pair evaluation's disk walk read the entries of a
// listing, so that both see the same files of a folder.

/// Begins the fingerprint of a folder that could not be listed completely.
inline constexpr QLatin1StringView unlistedFingerprintPrefix("unlisted:");

/// True for the system clutter names that scans skip, in any letter case.
bool isNoiseFileName(const QString &name);

/// Any name that begins with this is noise.
inline constexpr QLatin1StringView noiseNamePrefix("._");

/// The other noise names, in lower case: a name is noise when it is one of
/// them in any letter case.
std::span<const QLatin1StringView> noiseFileNames();

/// Every character that `isNoiseFileName` takes for the character `c` of a
/// noise name: `c`, its other ASCII case, and any other character that
/// lower-cases to it (the Kelvin sign for "k").
QList<QChar> noiseNameSpellings(QChar c);

/// True for an entry that no walk counts: a link is never followed, and
/// noise names are dropped with the hidden and system files.
inline bool isSkippedEntry(const platform::RawDirEntry &entry, bool ignoreNoise)
{
    return entry.isReparsePoint || (ignoreNoise && isNoiseFileName(entry.name));
}

/// True for an entry recorded as a file rather than walked into.
inline bool isFileEntry(const platform::RawDirEntry &entry)
{
    return !entry.isDir || entry.treatAsFile;
}

/// The record of a listed entry that is not walked into as a folder.
FileItem fileItemFromEntry(platform::RawDirEntry &&entry, QString relativePath);
/// The same as a scan keeps it in its folder's table.
FileTable::Row fileRowFromEntry(platform::RawDirEntry &&entry);

} // namespace qv
