/*
 * Gives tests their file trees, child processes and checked CLI answers. Child processes all go
 * through runProcess, and the CLI helpers reduce its raw output to one strictly checked JSON
 * object with cliJsonLine. Ordinary paths are handled through Qt, while undecodable names and
 * paths beyond the system's limit go through POSIX calls on bytes and folder descriptors. Failures
 * come back as values (false, an empty result, exit code -1), so callers have to check them;
 * makeTree also reports to Qt Test itself. The sandbox probe and the unprivileged program copies
 * are made once and kept for the life of the test process.
 */
#include "support/TestSupport.h"

#include "engine/ScannerEngine.h"
#include "engine/platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace qv::test {

void pinLocale()
{
    // Reaches only QLocale objects default-constructed afterwards, so it has to run before the
    // code under test makes its own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

bool writeFile(const QString &path, qint64 size, char fill)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // At most 64 KiB is held in memory, whatever the size: 100000 bytes go out as 65536 and then
    // 34464. For size 0 the loop is skipped and the file just opened stays empty.
    const QByteArray chunk(qMin<qint64>(size, 1 << 16), fill);
    for (qint64 left = size; left > 0;) {
        const qint64 n = qMin<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

bool writeFileBytes(const QByteArray &path, qint64 size, char fill)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray data(size, fill);
    // One write call has to take all the bytes; a short count is reported as failure.
    const bool ok = ::write(fd, data.constData(), data.size()) == data.size();
    ::close(fd);
    return ok;
}

bool makeTree(const QString &root, const QStringList &entries, char fill)
{
    for (const QString &entry : entries) {
        // The first '=' ends the path and the rest is the size, so "a/b.txt=10" gives "a/b.txt"
        // and 10. A file name in an entry therefore cannot hold '='.
        const QString path = root + QLatin1Char('/') + entry.section(QLatin1Char('='), 0, 0);
        bool ok = true;
        if (entry.endsWith(QLatin1Char('/'))) {
            ok = QDir().mkpath(path);
        } else {
            const qint64 size = entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1).toLongLong() : 0;
            ok = writeFile(path, size, fill);
        }
        if (!ok) {
            // qFail records the failure but does not return from the test function; the caller
            // needs the false below to stop.
            QTest::qFail(qPrintable(QStringLiteral("cannot make %1").arg(path)), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

QStringList numberedFiles(const QString &prefix, int count, int size)
{
    QStringList entries;
    // Numbers are padded to four digits: prefix "d/f", index 7 and size 10 give "d/f0007=10". Name
    // order matches number order up to a count of 10000, since "10000" would sort before "1001".
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("%1%2=%3").arg(prefix).arg(i, 4, 10, QLatin1Char('0')).arg(size);
    return entries;
}

QFileDevice::Permissions modeOf(const QString &path)
{
    // Masking to these nine flags lets a result be compared by plain equality: mode 0644 gives
    // ReadOwner, WriteOwner, ReadGroup and ReadOther, without ReadUser or WriteUser.
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                         | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFile::permissions(path) & all;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unopenable file and an empty one look the same here; readFileBytes tells them apart by
    // its marker.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray readFileBytes(const QByteArray &path)
{
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

ProcessResult runProcess(const QString &program, const QStringList &args, const QByteArray &input,
                         const QString &workingDir, const QProcessEnvironment &env)
{
    ProcessResult result;
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, args);
    // A program that does not start keeps the defaults, exitCode -1 and crashed false, which tells
    // it from one that ran and crashed.
    if (!process.waitForStarted(30000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Queued input is still delivered before the channel closes. Without the close, a child that
    // reads stdin to its end would wait for more.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

SandboxedRun runBashSandboxed(const QString &script, const QString &root, const QString &setup)
{
    // Starts empty, not from the system environment, so no variable of the test run reaches the
    // script.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The folder is bound onto itself before "/" is made read-only, and
    // entered again through that mount, which stays writable.
    const auto confined = [&root](const QString &commands, const QStringList &command) {
        // The shell takes root as $0 and the setup commands as $1. After the shift, "$@" is the
        // command alone: for bash x.sh, $2 and $3 become $1 and $2. If a mount, the cd or the
        // setup fails, the shell leaves with 97 before the command runs. Private propagation keeps
        // the mounts from reaching the parent namespace.
        return QStringList{QStringLiteral("--mount"),
                           QStringLiteral("--propagation"),
                           QStringLiteral("private"),
                           QStringLiteral("sh"),
                           QStringLiteral("-c"),
                           QStringLiteral("mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro / && cd \"$0\" "
                                          "&& eval \"$1\" || exit 97; shift; exec \"$@\""),
                           root,
                           commands}
               + command;
    };
    // Tried once per process, with the first caller's root, by running "true" through the same
    // mounts; later calls reuse the answer. A missing unshare gives exitCode -1 and so also counts
    // as no.
    static const bool canConfine =
        runProcess(QStringLiteral("unshare"), confined(QStringLiteral("true"), {QStringLiteral("true")}), {}, root, env)
            .exitCode
        == 0;
    SandboxedRun run;
    if (canConfine) {
        // The cast assigns only the ProcessResult part, leaving `confined` to be set separately.
        static_cast<ProcessResult &>(run) =
            runProcess(QStringLiteral("unshare"),
                       confined(setup.isEmpty() ? QStringLiteral("true") : setup, {QStringLiteral("bash"), script}), {},
                       root, env);
        // Also set when the setup failed, so exit code 97 with `confined` true can mean that the
        // script never started.
        run.confined = true;
    } else if (setup.isEmpty()) {
        static_cast<ProcessResult &>(run) = runProcess(QStringLiteral("bash"), {script}, {}, root, env);
    }
    return run;
}

QString cliPath()
{
    return QStringLiteral(QV_CLI_PATH);
}

ProcessResult runCli(const QStringList &args, const QByteArray &input, const QString &workingDir)
{
    return runProcess(cliPath(), args, input, workingDir);
}

namespace {

// Opens the folder `path` (absolute, any length) one component at a time.
int openFolderDeep(const QByteArray &path)
{
    // O_PATH needs no read permission on the folder, and the descriptor still serves as a base for
    // openat and mkdirat. The caller owns the one returned and must close it.
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray &part : path.split('/')) {
        // Leading and doubled slashes give empty parts, which are skipped. Once a step has failed,
        // fd stays -1 through the remaining parts and is returned as such.
        if (part.isEmpty() || fd < 0)
            continue;
        const int next = ::openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

} // namespace

QString makeDeepFolders(const QString &root, const QString &segment, int minBytes)
{
    int fd = openFolderDeep(QFile::encodeName(root));
    const QByteArray name = QFile::encodeName(segment);
    QString path = root;
    // Length is counted in UTF-8 bytes: with root "/tmp/r" (6), segment "abcd" and minBytes 15,
    // the path grows to 11 and then 16, and stops there.
    while (fd >= 0 && path.toUtf8().size() <= minBytes) {
        // A folder that already exists is entered, so a repeated call succeeds. On other errors
        // the loop ends with fd still open, and the length check at the end turns the short path
        // into an empty text.
        if (::mkdirat(fd, name.constData(), 0755) != 0 && errno != EEXIST)
            break;
        const int next = ::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        path += QLatin1Char('/') + segment;
    }
    if (fd < 0)
        return {};
    ::close(fd);
    return path.toUtf8().size() > minBytes ? path : QString();
}

bool writeDeepFile(const QString &path, qint64 size, char fill)
{
    const QByteArray native = QFile::encodeName(path);
    // The slash stays with the name: "/a/b/f" splits into "/a/b" and "/f", so with descriptor 7
    // the file opened is "/proc/self/fd/7/f". That descriptor must stay open until the write is
    // done.
    const qsizetype slash = native.lastIndexOf('/');
    const int dir = openFolderDeep(native.left(slash));
    if (dir < 0)
        return false;
    // The folder's descriptor link keeps the path handed to open() short.
    const bool ok = writeFileBytes("/proc/self/fd/" + QByteArray::number(dir) + native.mid(slash), size, fill);
    ::close(dir);
    return ok;
}

QString makeUndecodableFolder(const QString &root, const QByteArray &rawName, const QString &linkName)
{
    const QByteArray base = qv::platform::encodeFileName(root);
    // The link's target is the bare name, resolved from the link's own folder, so it points to its
    // sibling. An existing folder or link of either name counts as failure.
    if (::mkdir((base + '/' + rawName).constData(), 0755) != 0
        || ::symlink(rawName.constData(), (base + '/' + QFile::encodeName(linkName)).constData()) != 0)
        return {};
    return qv::platform::canonicalPath(root) + QLatin1Char('/') + qv::platform::decodeFileName(rawName);
}

bool removeDeepTree(const QString &path)
{
    // With -f, a path that does not exist counts as removed.
    return runProcess(QStringLiteral("rm"), {QStringLiteral("-rf"), path}).exitCode == 0;
}

bool runWithUnprivilegedFileAccess(const std::function<void()> &work)
{
    bool ran = false;
    std::thread thread([&] {
        if (::geteuid() == 0) {
            // The file-system ids are per thread; leaving 0 also drops the
            // capability to read past permissions.
            ::setfsgid(65534);
            ::setfsuid(65534);
            // setfsuid and setfsgid return the previous id and report no error. Passing the
            // invalid id -1 changes nothing and so reads back whether the switch took hold.
            if (::setfsuid(-1) != 65534 || ::setfsgid(-1) != 65534)
                return;
        }
        work();
        ran = true;
    });
    // The join keeps the captured references valid and makes `ran` readable here. `work` must not
    // throw: an exception leaving the thread would end the whole test program.
    thread.join();
    return ran;
}

QJsonObject cliJsonLine(const ProcessResult &result)
{
    if (!result.out.endsWith('\n') || result.out.count('\n') != 1)
        return {};
    const QByteArray line = result.out.chopped(1);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    // Writing the object out again must give the same bytes, which refuses extra spaces and keys
    // out of Qt's sorted order: {"b":1,"a":2} comes back as {"a":2,"b":1} and is rejected.
    if (!document.isObject() || document.toJson(QJsonDocument::Compact) != line)
        return {};
    return document.object();
}

ProcessResult runProgramUnprivileged(const QString &program, const QStringList &args, const QString &workingDir)
{
    if (::geteuid() != 0)
        return runProcess(program, args, {}, workingDir);
    // The build folder may sit where the unprivileged user cannot reach it,
    // so that user runs a copy of the binary from a folder open to all.
    static QTemporaryDir copyDir;
    static QHash<QString, QString> copies;
    QString &copy = copies[program];
    // The lookup above adds an empty entry for a new program, so empty means not copied yet.
    // QTemporaryDir opens its folder to the owner alone, hence the mode changes after the copy.
    if (copy.isEmpty()) {
        copy = copyDir.filePath(QFileInfo(program).fileName());
        QFile::copy(program, copy);
        ::chmod(QFile::encodeName(copyDir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(copy).constData(), 0755);
    }
    // setpriv replaces itself with the copy, so the exit code and output are the program's own.
    const QStringList dropped{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), copy};
    return runProcess(QStringLiteral("setpriv"), dropped + args, {}, workingDir);
}

ProcessResult runCliUnprivileged(const QStringList &args, const QString &workingDir)
{
    return runProgramUnprivileged(cliPath(), args, workingDir);
}

QJsonObject mcpToolCall(const QString &tool, const QJsonObject &arguments)
{
    const QJsonObject request{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), 1},
        {QStringLiteral("method"), QStringLiteral("tools/call")},
        {QStringLiteral("params"),
         QJsonObject{{QStringLiteral("name"), tool}, {QStringLiteral("arguments"), arguments}}},
    };
    const ProcessResult result =
        runCli({QStringLiteral("mcp")}, QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const QJsonObject answer = cliJsonLine(result);
    // An error answer with id 1 passes this check but has no "result", so it too comes back as an
    // empty object.
    if (result.exitCode != 0 || answer.value(QStringLiteral("id")).toInt() != 1)
        return {};
    return answer.value(QStringLiteral("result")).toObject();
}

AgentRun agentRun(const QString &command, const QJsonObject &arguments, const QStringList &flags,
                  const QString &workingDir)
{
    // The JSON travels as a single argument with no shell between, so it needs no quoting.
    const QStringList args =
        QStringList{QStringLiteral("agent"), QStringLiteral("run"), command, QStringLiteral("--json"),
                    QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))}
        + flags;
    const ProcessResult result = runCli(args, {}, workingDir);
    // The exit code is passed on unjudged, unlike in mcpToolCall, so tests can examine failing
    // runs too.
    return {result.exitCode, cliJsonLine(result), result.err};
}

QByteArray qtParseError(const QByteArray &json)
{
    // Valid JSON gives Qt's text for "no error", not an empty one.
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    return error.errorString().toUtf8();
}

QJsonObject errorEnvelope(const QString &code, const QString &message, const QString &hint)
{
    QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
    if (!hint.isEmpty())
        error.insert(QStringLiteral("hint"), hint);
    return QJsonObject{{QStringLiteral("error"), error}};
}

QList<qv::FolderNode> scanFolders(const QString &root, const qv::AnalyzerSettings &settings)
{
    // Never set, so the scan is not cancelled from here.
    const std::atomic<bool> cancel{false};
    const qv::ScanResult result = qv::ScannerEngine::scan(root, settings, cancel, {});
    return result.success ? result.nodes : QList<qv::FolderNode>();
}

// Returns the first exact match as a pointer into `folders`, valid only while that list lives
// unchanged. Keep the result of scanFolders in a variable; passing it directly would leave the
// pointer dangling.
const qv::FolderNode *folderAt(const QList<qv::FolderNode> &folders, const QString &relativePath)
{
    for (const qv::FolderNode &folder : folders) {
        if (folder.relativePathFromRoot == relativePath)
            return &folder;
    }
    return nullptr;
}

} // namespace qv::test
