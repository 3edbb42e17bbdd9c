#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace qv::platform {

/// One entry of a directory listing.
struct RawDirEntry {
    QString name;
    /// The listed path as passed, then "/", then `name` (never a doubled "/").
    QString fullPath;
    bool isDir = false;
    /// A link (or other entry) that leads elsewhere; never followed.
    bool isReparsePoint = false;
    bool isHidden = false;
    /// Always false from this listing.
    bool treatAsFile = false;
    /// 0 for a directory.
    qint64 size = 0;
    /// Last write time in ms since the epoch, UTC; 0 for times before 1970.
    std::optional<qint64> modifiedMsecs;
};

using DirEntryVisitor = std::function<void(RawDirEntry &&)>;

/// Lists the direct entries of `path`, calling `visitor` for each one on the
/// calling thread. False when the directory cannot be opened or `cancel` was
/// seen (it is read before every entry), and also when some entry could not
/// be read or examined (the entries delivered before stay delivered); true
/// otherwise, also when empty. Links are delivered as reparse points and
/// never followed; FIFOs, sockets and devices as files of size 0.
bool enumerateDirectory(const QString &path, bool skipHidden, const std::atomic<bool> &cancel,
                        const DirEntryVisitor &visitor);

} // namespace qv::platform
