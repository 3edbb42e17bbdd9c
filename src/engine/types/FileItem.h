#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace qv {

struct FileItem {
    /// Equal to `name` after a scan; relative to the compared folder when
    /// pair evaluation gathers deeper files.
    QString relativePath;
    QString name;
    qint64 size = 0;
    std::optional<QDateTime> modificationDate;
    /// Never computed by the engine; carried unchanged from session files.
    std::optional<QString> sampleHash;
};

} // namespace qv
