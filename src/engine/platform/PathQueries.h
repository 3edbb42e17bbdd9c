#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace qv::platform {

/// Existence tests that reach paths longer than the system's path limit.
bool pathExists(const QString &path);
bool isDirectory(const QString &path);
/// The path with every link resolved (realpath); empty when it cannot be
/// resolved.
QString canonicalPath(const QString &path);

/// What a path leads to on disk, links followed: the same directory reached
/// through a bind mount, a link or another spelling has the same identity.
/// Never stored: identities mean nothing on another machine or after a
/// remount.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    friend auto operator<=>(const FileIdentity &, const FileIdentity &) = default;
};

/// Empty when the path cannot be examined.
std::optional<FileIdentity> fileIdentity(const QString &path);

/// What a path leads to, links followed.
enum class PathKind { missing, directory, regularFile, other };
struct PathStatus {
    /// `missing` also when the path cannot be examined.
    PathKind kind = PathKind::missing;
    /// The size of a regular file; 0 otherwise.
    qint64 size = 0;
};
PathStatus pathStatus(const QString &path);
/// The reason given for refusing a path of kind `other` (a pipe, a device,
/// a socket) where a regular file is wanted.
QString notRegularFileReason();

/// The current working folder, its name decoded like every listed name;
/// empty when it cannot be found (removed since).
QString currentDirectory();

/// The cleaned absolute form of `path` ('/' separators, no "." or ".."
/// parts): a relative path is taken against `currentDirectory`. An empty
/// path stays empty. A path holding NUL, which names nothing, is made
/// absolute but not cleaned, so that it still names nothing.
QString absolutePath(const QString &path);

/// True when both paths lie on one volume, or when either cannot be examined.
bool isSameVolume(const QString &pathA, const QString &pathB);

} // namespace qv::platform
