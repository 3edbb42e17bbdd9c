#include "results/AtomicFile.h"

#include <QSaveFile>

#include <optional>

namespace qv {

namespace {

bool save(const QString &path, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions,
          QString *error)
{
    const auto fail = [error](const QSaveFile &file) {
        if (error)
            *error = file.errorString();
        return false;
    };
    // Unbuffered, so a short write shows here and is never committed: a
    // buffered flush inside commit() can lose the tail and still succeed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file);
    // After open, which gives the temporary file the permissions of an
    // earlier file at `path`.
    if (permissions && !file.setPermissions(*permissions)) {
        fail(file);
        file.cancelWriting();
        return false;
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != bytes.size()) {
        fail(file);
        file.cancelWriting();
        return false;
    }
    return file.commit() || fail(file);
}

} // namespace

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return save(path, bytes, std::nullopt, error);
}

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                        QString *error)
{
    return save(path, bytes, permissions, error);
}

} // namespace qv
