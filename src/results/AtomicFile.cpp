/*
 * Passes whole-file saves to platform::replaceFile and wraps a platform::FileReplacement for bytes
 * that come in pieces.
 */
#include "results/AtomicFile.h"

#include "engine/platform/FileReplacement.h"
#include "engine/platform/Platform.h"

namespace qv {

// Through the platform, so that a name that is not valid UTF-8 is written
// under its own bytes.
bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return platform::replaceFile(path, bytes, error);
}

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                        QString *error)
{
    return platform::replaceFile(path, bytes, int(permissions), error);
}

AtomicFileWriter::AtomicFileWriter(const QString &path)
    : m_file(std::make_unique<platform::FileReplacement>(path))
{
}

// Defined here because the header only declares FileReplacement, and unique_ptr needs the whole
// type to delete it.
AtomicFileWriter::~AtomicFileWriter() = default;

bool AtomicFileWriter::write(const char *data, qint64 size)
{
    // A replacement that did not open gives false without a write being tried.
    return m_file->isOpen() && m_file->write(data, size);
}

bool AtomicFileWriter::commit(QString *error)
{
    if (m_file->isOpen() && m_file->commit())
        return true;
    // The reason is fetched before discard() gives the replacement up.
    if (error)
        *error = m_file->errorString();
    m_file->discard();
    return false;
}

void AtomicFileWriter::abandon()
{
    m_file->discard();
}

} // namespace qv
