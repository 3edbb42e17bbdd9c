#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#include "engine/types/AnalysisTypes.h"

namespace qv::test {

/// Pins the default locale, so byte-size texts do not depend on the machine.
void pinLocale();

/// Builds a tree below `root` from compact lines:
///   "a/b/file.txt=10"  a file of 10 bytes (filled with `fill`)
///   "a/b/file.txt"     an empty file
///   "a/empty/"         a folder
/// Missing parent folders are made. Fails the current test on error.
bool makeTree(const QString &root, const QStringList &entries, char fill = 'x');

/// `count` lines for makeTree, files of `size` bytes numbered in name order:
/// "<prefix>0000=<size>", "<prefix>0001=<size>", ...
QStringList numberedFiles(const QString &prefix, int count, int size = 10);

/// Writes `size` bytes of `fill` to `path`, making missing parent folders.
bool writeFile(const QString &path, qint64 size, char fill = 'x');

/// The same with a raw byte path, for names that are not valid UTF-8.
bool writeFileBytes(const QByteArray &path, qint64 size, char fill = 'x');

QByteArray readFile(const QString &path);

/// rwxr-xr-x, the mode of a script written to be run.
constexpr QFileDevice::Permissions kExecutableMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

/// The permission bits of `path` as the file system holds them, without
/// Qt's user-dependent duplicates.
QFileDevice::Permissions modeOf(const QString &path);

/// The bytes of the file at a raw byte path, or "<unreadable>".
QByteArray readFileBytes(const QByteArray &path);

struct ProcessResult {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

/// Runs `program` with `args`, feeding `input` on stdin and closing it.
ProcessResult runProcess(const QString &program, const QStringList &args, const QByteArray &input = {},
                         const QString &workingDir = {},
                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

/// What `runBashSandboxed` gave: the run, and whether it ran confined.
struct SandboxedRun : ProcessResult {
    bool confined = false;
};

/// Runs `bash script` in `root` with a bare environment (PATH, HOME set to
/// `root`, and a UTF-8 locale). Where a private mount namespace may be
/// made, it runs in one where everything but `root` is read-only, after the
/// shell commands `setup` (bind mounts, say), run there in `root`; the
/// mounts end with it. Without a namespace it runs plainly, or, when `setup`
/// is not empty, not at all (exitCode -1).
SandboxedRun runBashSandboxed(const QString &script, const QString &root, const QString &setup = {});

/// Runs the real quorvel-cli binary.
ProcessResult runCli(const QStringList &args, const QByteArray &input = {}, const QString &workingDir = {});

QString cliPath();

/// The one JSON object that an `agent` invocation printed: stdout must be
/// exactly one compact line. Empty when it is not.
QJsonObject cliJsonLine(const ProcessResult &result);

/// Runs a copy of `program` as the unprivileged user "nobody" (uid and gid
/// 65534, no groups) when the tests run as root, so that permission bits
/// apply; `program` itself directly otherwise. The files it is given must be
/// reachable by that user. Needs setpriv when root.
ProcessResult runProgramUnprivileged(const QString &program, const QStringList &args, const QString &workingDir = {});

/// runProgramUnprivileged with quorvel-cli.
ProcessResult runCliUnprivileged(const QStringList &args, const QString &workingDir = {});

/// Sends one MCP tools/call to `quorvel-cli mcp` and returns the "result"
/// member of its answer (empty when the answer is not one JSON-RPC line).
QJsonObject mcpToolCall(const QString &tool, const QJsonObject &arguments);

/// What one `quorvel-cli agent run` printed: its exit code, its one JSON line
/// (empty when stdout was not exactly that) and its stderr.
struct AgentRun {
    int exitCode = -1;
    QJsonObject json;
    QByteArray err;
};

/// `quorvel-cli agent run <command> --json <arguments> <flags...>`.
AgentRun agentRun(const QString &command, const QJsonObject &arguments, const QStringList &flags = {},
                  const QString &workingDir = {});

/// The message Qt's JSON parser gives for `json`, which the CLI passes on.
QByteArray qtParseError(const QByteArray &json);

/// {"error": {"code", "message", "hint" only when not empty}}.
QJsonObject errorEnvelope(const QString &code, const QString &message, const QString &hint = {});

/// Nests folders named `segment` below `root` until the deepest path is longer
/// than `minBytes` (beyond the system's path limit if asked) and returns that
/// path, or an empty text on failure. Works by descending with openat.
QString makeDeepFolders(const QString &root, const QString &segment, int minBytes);

/// Writes `size` bytes of `fill` at a path of any length; the folders must exist.
bool writeDeepFile(const QString &path, qint64 size, char fill = 'x');

/// Makes the folder `rawName` (bytes that need not be valid UTF-8) below
/// `root` and the link `root`/`linkName` to it, through which a child process
/// can be started in it (QProcess cannot spell such a working folder).
/// Returns the folder's path as the platform decodes it, empty on failure.
QString makeUndecodableFolder(const QString &root, const QByteArray &rawName, const QString &linkName);

/// Removes a tree of any depth (QDir cannot remove beyond the path limit).
bool removeDeepTree(const QString &path);

/// Runs `work` on a thread whose file-system identity is an unprivileged
/// user (uid and gid 65534), so permission tests mean something when the
/// suite runs as root. Runs it on a plain thread when not root. False when
/// that identity cannot be taken; `work` has not run then.
bool runWithUnprivilegedFileAccess(const std::function<void()> &work);

/// Scans `root` with the real scanner and returns its folders; empty when
/// the scan does not succeed.
QList<qv::FolderNode> scanFolders(const QString &root, const qv::AnalyzerSettings &settings = {});

/// The folder of `folders` whose relativePathFromRoot is `relativePath`, or null.
const qv::FolderNode *folderAt(const QList<qv::FolderNode> &folders, const QString &relativePath);

} // namespace qv::test
