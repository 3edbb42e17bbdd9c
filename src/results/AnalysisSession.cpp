/*
 * Hands the reading and writing of a session to the functions of session::, settling here only
 * where the bytes go and which limits apply.
 */
#include "results/AnalysisSession.h"

#include "results/SessionFile.h"

#include <limits>

namespace qv {

QByteArray AnalysisSession::toJson() const
{
    QByteArray text;
    session::write(
        *this,
        [&text](const char *data, qint64 size) {
            // Returning true tells the writer to go on; appending to memory reports no failure
            // here.
            text.append(data, size);
            return true;
        },
        std::numeric_limits<qint64>::max(), nullptr);
    return text;
}

std::optional<AnalysisSession> AnalysisSession::fromJson(const QByteArray &json, QString *error)
{
    return session::read(json, session::ReadLimits(), error);
}

std::optional<AnalysisSession> AnalysisSession::loadFromFile(const QString &path, QString *error)
{
    return session::load(path, session::ReadLimits(), error);
}

bool AnalysisSession::saveToFile(const QString &path, QString *error) const
{
    return session::save(*this, path, maxFileBytes, error);
}

} // namespace qv
