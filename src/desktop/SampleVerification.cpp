#include "desktop/SampleVerification.h"

#include "engine/Fingerprint.h"
#include "engine/RelativePaths.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReadOnlyFile.h"

#include <QHash>
#include <QStringView>

#include <atomic>
#include <optional>

namespace qv::ui {

namespace {

constexpr qsizetype kSampledFiles = 50;

// Relative paths come from session files, which anyone can edit.
bool staysInsideFolder(const QString &relativePath)
{
    if (relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/')) || relativePath.contains(QChar(u'\0')))
        return false;
    for (const QStringView part : QStringView(relativePath).split(QLatin1Char('/'))) {
        if (part == u"..")
            return false;
    }
    return true;
}

// Current sizes of regular files, read from listings of their folders
// through the platform layer, so that names that are not valid UTF-8 and
// very long paths are reached. Each folder is listed once.
class CurrentSizes {
public:
    std::optional<qint64> of(const QString &path)
    {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return std::nullopt;
        const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
        auto listed = m_folders.constFind(folder);
        if (listed == m_folders.cend())
            listed = m_folders.insert(folder, list(folder));
        const auto size = listed->constFind(path.mid(slash + 1));
        if (size == listed->cend())
            return std::nullopt;
        return *size;
    }

private:
    static QHash<QString, qint64> list(const QString &folder)
    {
        static const std::atomic<bool> never{false};
        QHash<QString, qint64> sizes;
        // A listing that fails part way still names what it delivered.
        platform::enumerateDirectory(folder, false, never, [&sizes](platform::RawDirEntry &&entry) {
            if (!entry.isDir && !entry.isReparsePoint)
                sizes.insert(entry.name, entry.size);
        });
        return sizes;
    }

    QHash<QString, QHash<QString, qint64>> m_folders;
};

// The sampled hash of a file as it is now, or nothing when it cannot be read.
std::optional<QString> currentSampleHash(const QString &path, qint64 size)
{
    // The hash of an empty file reads nothing, so make sure it is still a
    // regular file that opens.
    if (size == 0 && !platform::ReadOnlyFile(path).isOpen())
        return std::nullopt;
    return computeSampleHash(path, size);
}

} // namespace

SampleVerificationCounts runSampleVerification(const FolderMatch &match)
{
    SampleVerificationCounts counts;
    const QString &folderA = match.folderA.path;
    const QString &folderB = match.folderB.path;
    const bool foldersUsable = folderA.startsWith(QLatin1Char('/')) && folderB.startsWith(QLatin1Char('/'));
    CurrentSizes sizesA;
    CurrentSizes sizesB;
    const qsizetype n = qMin(match.identicalFiles.size(), kSampledFiles);
    for (qsizetype i = 0; i < n; ++i) {
        const QString &relativePath = match.identicalFiles.at(i).relativePath;
        if (!foldersUsable || !staysInsideFolder(relativePath)) {
            ++counts.unreadable;
            continue;
        }
        const QString pathA = joinPath(folderA, relativePath);
        const QString pathB = joinPath(folderB, relativePath);
        const std::optional<qint64> sizeA = sizesA.of(pathA);
        const std::optional<qint64> sizeB = sizesB.of(pathB);
        if (!sizeA || !sizeB) {
            ++counts.unreadable;
            continue;
        }
        if (*sizeA != *sizeB) {
            ++counts.mismatches;
            continue;
        }
        const std::optional<QString> hashA = currentSampleHash(pathA, *sizeA);
        const std::optional<QString> hashB = currentSampleHash(pathB, *sizeB);
        if (!hashA || !hashB)
            ++counts.unreadable;
        else if (*hashA == *hashB)
            ++counts.verified;
        else
            ++counts.mismatches;
    }
    return counts;
}

} // namespace qv::ui
