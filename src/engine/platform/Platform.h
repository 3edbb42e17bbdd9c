#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

/// The only code that talks to the operating system. Everything else is
/// written against Qt and the standard library.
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

/// File names are bytes and need not be valid UTF-8. Decoding keeps every
/// byte that is not part of valid UTF-8 as the lone surrogate
/// U+DC80 + (byte - 0x80), so `encodeFileName(decodeFileName(b)) == b` for
/// any bytes. Every path handed back to the system goes through
/// `encodeFileName`, never through QFile::encodeName.
QString decodeFileName(const char *bytes, qsizetype length);
QString decodeFileName(const QByteArray &bytes);
QByteArray encodeFileName(const QString &name);
/// The file URI of `path` spelled from its bytes ("file://" and the path
/// percent-encoded, slashes kept), so that a name that is not valid UTF-8
/// still leads to the same folder. Plain ASCII.
QByteArray fileUriOf(const QString &path);
/// True when `text` holds bytes that are not valid UTF-8 (see above).
bool containsUndecodableBytes(const QString &text);

/// Every operation below that takes a path refuses one holding a NUL
/// character: no system call could see more than the part before it, so
/// such a path names nothing (it is missing, cannot be listed, read, written
/// or made).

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

/// Where a folder lies on its file system: the file system (by the device
/// the mount table names) and the folder's path from that file system's
/// root. A bind mount shows a folder at a second path that shares no folder
/// with the first, so only places tell that one lies inside the other.
struct FileSystemPlace {
    QString device;
    QString path;

    friend bool operator==(const FileSystemPlace &, const FileSystemPlace &) = default;
};

/// This process's mount table, read once when made.
class MountTable {
public:
    MountTable();

    /// The place of `resolvedPath`, an absolute path with every link
    /// resolved (see `canonicalPath`), by the last-made of the longest mount
    /// points that hold it. Empty when none does or the table could not be
    /// read.
    std::optional<FileSystemPlace> placeOf(const QString &resolvedPath) const;

private:
    struct Mount {
        QString device;
        QString root;
        QString mountPoint;
    };
    QList<Mount> m_mounts;
};

/// What a path leads to, links followed.
enum class PathKind { missing, directory, regularFile, other };
struct PathStatus {
    /// `missing` also when the path cannot be examined.
    PathKind kind = PathKind::missing;
    /// The size of a regular file; 0 otherwise.
    qint64 size = 0;
};
PathStatus pathStatus(const QString &path);

/// The current working folder, its name decoded like every listed name;
/// empty when it cannot be found (removed since).
QString currentDirectory();

/// The cleaned absolute form of `path` ('/' separators, no "." or ".."
/// parts): a relative path is taken against `currentDirectory`. An empty
/// path stays empty. A path holding NUL, which names nothing, is made
/// absolute but not cleaned, so that it still names nothing.
QString absolutePath(const QString &path);

/// Reads the whole regular file at `path` into `bytes`. Anything else (a
/// folder, a pipe, a device) is refused without blocking. On failure
/// `error` (may be null) gets the reason.
bool readWholeFile(const QString &path, QByteArray *bytes, QString *error = nullptr);

/// Replaces the file at `path` with `bytes`, whole or not at all: they go to
/// a new file beside it that takes the place of `path` only once every byte
/// is written and flushed to disk, with the permissions of the file it
/// replaces. A link at `path` is followed to the file it leads to. A folder,
/// pipe, device or socket at `path` is refused, and so is a missing parent
/// folder. On failure `error` (may be null) gets the reason and an earlier
/// file at `path` is left as it was.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
/// The same, giving the new file `permissions` (QFileDevice::Permissions
/// bits) before it takes the place of `path`, so that it appears with them
/// or not at all.
bool replaceFile(const QString &path, const QByteArray &bytes, int permissions, QString *error = nullptr);

/// The machine's memory in bytes; 0 when unknown.
qint64 physicalMemoryBytes();
/// What the system can still give this process without swapping: the
/// memory it counts as available, within the limit of the process's control
/// group when it has one; 0 when unknown.
qint64 availableMemoryBytes();

/// While one lives, the allocator takes memory from the system in steps of
/// many megabytes instead of a few hundred kilobytes, so that threads that
/// build large structures at once seldom wait on each other for the
/// process's memory map. Pages it takes but does not touch cost nothing.
class LargeAllocations {
public:
    LargeAllocations();
    ~LargeAllocations();
    LargeAllocations(const LargeAllocations &) = delete;
    LargeAllocations &operator=(const LargeAllocations &) = delete;
};

/// Makes the folder `path` and every missing parent; true when it exists
/// as a folder afterwards.
bool makeDirectories(const QString &path);

/// Removes the file (or link) at `path`; never a folder. On failure `error`
/// (may be null) gets the reason.
bool removeFile(const QString &path, QString *error = nullptr);

using DirEntryVisitor = std::function<void(RawDirEntry &&)>;

/// Lists the direct entries of `path`, calling `visitor` for each one on the
/// calling thread. False when the directory cannot be opened or `cancel` was
/// seen (it is read before every entry), and also when some entry could not
/// be read or examined (the entries delivered before stay delivered); true
/// otherwise, also when empty. Links are delivered as reparse points and
/// never followed; FIFOs, sockets and devices as files of size 0.
bool enumerateDirectory(const QString &path, bool skipHidden, const std::atomic<bool> &cancel,
                        const DirEntryVisitor &visitor);

/// True when both paths lie on one volume, or when either cannot be examined.
bool isSameVolume(const QString &pathA, const QString &pathB);

/// Best effort; the priority is never lowered again.
void raiseCurrentThreadPriority();

/// Locale data-size text of the default locale, one decimal, IEC units.
QString formatByteSize(qint64 bytes);

struct HardwareProfile {
    QString osName;
    QString cpuArchitecture;
    int logicalThreads = 1;
    int performanceCores = 1;
    QString cryptoBackend;
    QString filesystemBackend;
    QString uiIntegration;

    QString summaryLine() const;
};

HardwareProfile hardwareProfile();

} // namespace qv::platform
