#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace qv::test {

void pinLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

bool writeFile(const QString &path, qint64 size, char fill)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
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
    const bool ok = ::write(fd, data.constData(), data.size()) == data.size();
    ::close(fd);
    return ok;
}

bool makeTree(const QString &root, const QStringList &entries, char fill)
{
    for (const QString &entry : entries) {
        const QString path = root + QLatin1Char('/') + entry.section(QLatin1Char('='), 0, 0);
        bool ok = true;
        if (entry.endsWith(QLatin1Char('/'))) {
            ok = QDir().mkpath(path);
        } else {
            const qint64 size = entry.contains(QLatin1Char('='))
                                    ? entry.section(QLatin1Char('='), 1).toLongLong()
                                    : 0;
            ok = writeFile(path, size, fill);
        }
        if (!ok) {
            QTest::qFail(qPrintable(QStringLiteral("cannot make %1").arg(path)), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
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
    if (!process.waitForStarted(30000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(300000);
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString cliPath()
{
    return QStringLiteral(QV_CLI_PATH);
}

ProcessResult runCli(const QStringList &args, const QByteArray &input, const QString &workingDir)
{
    return runProcess(cliPath(), args, input, workingDir);
}

} // namespace qv::test
