#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qv::test {

/// Pins the default locale, so byte-size texts do not depend on the machine.
void pinLocale();

/// Builds a tree below `root` from compact lines:
///   "a/b/file.txt=10"  a file of 10 bytes (filled with `fill`)
///   "a/b/file.txt"     an empty file
///   "a/empty/"         a folder
/// Missing parent folders are made. Fails the current test on error.
bool makeTree(const QString &root, const QStringList &entries, char fill = 'x');

/// Writes `size` bytes of `fill` to `path`, making missing parent folders.
bool writeFile(const QString &path, qint64 size, char fill = 'x');

/// The same with a raw byte path, for names that are not valid UTF-8.
bool writeFileBytes(const QByteArray &path, qint64 size, char fill = 'x');

QByteArray readFile(const QString &path);

struct ProcessResult {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

/// Runs `program` with `args`, feeding `input` on stdin and closing it.
ProcessResult runProcess(const QString &program, const QStringList &args,
                         const QByteArray &input = {}, const QString &workingDir = {},
                         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

/// Runs the real quorvel-cli binary.
ProcessResult runCli(const QStringList &args, const QByteArray &input = {},
                     const QString &workingDir = {});

QString cliPath();

} // namespace qv::test
