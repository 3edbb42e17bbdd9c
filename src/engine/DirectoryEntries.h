#pragma once

#include "engine/platform/Platform.h"
#include "engine/types/AnalysisTypes.h"

#include <QLatin1StringView>
#include <QString>

namespace qv {

// How the scan and pair evaluation's disk walk read the entries of a
// listing, so that both see the same files of a folder.

/// Begins the fingerprint of a folder that could not be listed completely.
inline constexpr QLatin1StringView unlistedFingerprintPrefix("unlisted:");

/// True for the system clutter names that scans skip, in any letter case.
bool isNoiseFileName(const QString &name);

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
