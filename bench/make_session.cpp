// Writes a session file for the command line's session benchmark: two
// drives of the same shape (B a copy of A), every folder holding the same
// number of direct files, and an exact-duplicate match for one folder pair
// in fifty.
//
//   bench_make_session OUT [--folders N] [--files N] [--indented] [--compared]
//
// --folders is the total over both sides (default 700000), --files the
// number of direct files of each folder (default 8). The JSON is compact,
// as a script would write it (700 thousand folders of 8 files make about
// 0.9 GB); --indented writes it as the desktop program saves it (about 1.7
// times the size). --compared writes instead the synthetic drives that
// bench_session uses, compared by the real engine, with about --files
// files per folder: bench_session's own file is
// `--compared --folders 600000 --files 1 --indented`.
#include "SyntheticFolders.h"
#include "engine/platform/FileReplacement.h"
#include "results/AnalysisSession.h"
#include "results/ResultJson.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>

#include <cstdio>
#include <random>

namespace {

constexpr int foldersPerGroup = 100;

const char *const kWords[] = {"alpha",   "budget",  "client",  "draft",   "garden", "holiday",
                              "invoice", "journal", "kitchen", "letter",  "notes",  "plan",
                              "report",  "summary", "travel",  "archive", "design", "family"};
const char *const kExtensions[] = {".jpg", ".pdf", ".docx", ".txt", ".mp3", ".cpp", ".xlsx"};

// Side `side` ("A" or "B") of `count` folders: a root, groups of a hundred
// folders under it, the folders under the groups.
QList<qv::FolderNode> makeSide(const QString &side, int count, int files, std::mt19937 &rng)
{
    const QString root = QStringLiteral("/qv-bench-absent-folder/") + side;
    QList<qv::FolderNode> nodes;
    nodes.reserve(count);
    const int groups = std::max(1, (count - 1) / (foldersPerGroup + 1));
    for (int i = 0; i < count; ++i) {
        qv::FolderNode node;
        // The same folder of A and B shares its ids' and fingerprints' seed.
        const int group = i == 0 ? -1 : (i - 1) % groups;
        if (i == 0) {
            node.relativePathFromRoot.clear();
        } else if (i <= groups) {
            node.relativePathFromRoot = QStringLiteral("group-%1").arg(group);
        } else {
            node.relativePathFromRoot = QStringLiteral("group-%1/folder-%2").arg(group).arg(i);
        }
        node.path = node.relativePathFromRoot.isEmpty() ? root : root + u'/' + node.relativePathFromRoot;
        node.name = node.path.section(u'/', -1);
        node.subfolderCount = i == 0 ? groups : i <= groups ? (count - 1 - groups) / groups : 0;
        QList<qv::FileItem> list;
        // Names may repeat in a folder; the table keeps one file per name.
        for (int f = 0; f < files; ++f) {
            qv::FileItem file;
            file.name = QStringLiteral("%1 %2%3")
                            .arg(QLatin1String(kWords[rng() % std::size(kWords)]))
                            .arg(rng() % 1000000)
                            .arg(QLatin1String(kExtensions[(f + rng()) % std::size(kExtensions)]));
            file.relativePath = file.name;
            file.size = qint64(rng() % 2000000);
            node.totalByteSize += file.size;
            list.append(file);
        }
        node.descendantFiles = qv::FileTable::fromFiles(std::move(list));
        node.totalFilesCount = int(node.descendantFiles.size());
        node.structuralFingerprint = QString::fromLatin1(
            QCryptographicHash::hash(node.relativePathFromRoot.toUtf8(), QCryptographicHash::Sha256).toHex());
        nodes.append(std::move(node));
    }
    return nodes;
}

// The compact document: the root as Qt writes it, with the record lists
// written one record at a time into its empty lists.
QByteArray compactText(const qv::AnalysisSession &session)
{
    qv::AnalysisSession root = session;
    root.matches.clear();
    root.scannedNodesA.clear();
    root.scannedNodesB.clear();
    QByteArray text = QJsonDocument(root.toJsonObject()).toJson(QJsonDocument::Compact);
    const auto fill = [&text](const char *key, const auto &records, auto write) {
        QByteArray list;
        for (const auto &record : records) {
            if (!list.isEmpty())
                list.append(',');
            list.append(QJsonDocument(write(record)).toJson(QJsonDocument::Compact));
        }
        const QByteArray empty = QByteArray("\"") + key + "\":[]";
        text.replace(empty, QByteArray("\"") + key + "\":[" + list + ']');
    };
    fill("matches", session.matches, qv::folderMatchToJson);
    fill("scannedNodesA", session.scannedNodesA, qv::folderNodeToJson);
    fill("scannedNodesB", session.scannedNodesB, qv::folderNodeToJson);
    return text;
}

// Every folder of the same shape, B a copy of A.
qv::AnalysisSession makeUniformSession(int folders, int files)
{
    std::mt19937 rng(1);
    qv::AnalysisSession session;
    session.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    session.scannedNodesA = makeSide(QStringLiteral("A"), folders / 2, files, rng);
    session.scannedNodesB = session.scannedNodesA;
    for (qv::FolderNode &node : session.scannedNodesB) {
        node.id = QUuid::createUuid();
        node.path.replace(QLatin1String("-folder/A"), QLatin1String("-folder/B"));
    }
    session.folderAPath = session.scannedNodesA.first().path;
    session.folderBPath = session.scannedNodesB.first().path;
    qv::ScanSummary summary;
    summary.foldersScannedA = summary.foldersScannedB = int(session.scannedNodesA.size());
    for (const qv::FolderNode &node : session.scannedNodesA)
        summary.filesScannedA += int(node.descendantFiles.size());
    summary.filesScannedB = summary.filesScannedA;
    for (qsizetype i = 1; i < session.scannedNodesA.size(); i += 50) {
        qv::FolderMatch match;
        match.folderA = session.scannedNodesA.at(i);
        match.folderB = session.scannedNodesB.at(i);
        match.category = qv::MatchCategory::exactDuplicate;
        match.similarityScore = 1.0;
        match.commonFilesCount = int(match.folderA.descendantFiles.size());
        match.commonByteSize = match.folderA.totalByteSize;
        for (const qv::FileItem &file : match.folderA.descendantFiles)
            match.identicalFiles.append(qv::FileComparison{file.relativePath, file, file, qv::FileStatus::identical});
        summary.exactDuplicatesCount += 1;
        summary.potentialReclaimableBytes += match.commonByteSize;
        summary.crossVolumeMatchesCount += 1;
        session.matches.append(std::move(match));
        if (session.matches.size() % 10 == 1)
            session.plannedActions.insert(session.matches.last().id, qv::PlannedAction::keepADeleteB);
    }
    session.summary = summary;
    return session;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString out;
    int folders = 700000;
    int files = 8;
    bool indented = false;
    bool compared = false;
    bool ok = true;
    for (qsizetype i = 0; i < args.size() && ok; ++i) {
        const QString &arg = args.at(i);
        if ((arg == QLatin1String("--folders") || arg == QLatin1String("--files")) && i + 1 < args.size())
            (arg == QLatin1String("--folders") ? folders : files) = args.at(++i).toInt(&ok);
        else if (arg == QLatin1String("--indented"))
            indented = true;
        else if (arg == QLatin1String("--compared"))
            compared = true;
        else if (!arg.startsWith(u'-') && out.isEmpty())
            out = arg;
        else
            ok = false;
    }
    if (!ok || out.isEmpty() || folders < 2 || files < 0) {
        std::fprintf(stderr, "usage: bench_make_session OUT [--folders N] [--files N] [--indented] [--compared]\n");
        return 2;
    }

    qv::AnalysisSession session;
    if (compared) {
        session = qv::bench::makeComparedSession(folders / 2, files);
        for (qsizetype i = 0; i < session.matches.size(); i += 10)
            session.plannedActions.insert(session.matches.at(i).id, qv::PlannedAction::keepADeleteB);
    } else {
        session = makeUniformSession(folders, files);
    }

    QString error;
    if (!(indented ? session.saveToFile(out, &error) : qv::platform::replaceFile(out, compactText(session), &error))) {
        std::fprintf(stderr, "bench_make_session: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s: %lld folders, %lld files, %lld matches, %lld bytes\n", qPrintable(out),
                qlonglong(session.scannedNodesA.size() + session.scannedNodesB.size()),
                qlonglong(session.summary->filesScannedA) + session.summary->filesScannedB,
                qlonglong(session.matches.size()), qlonglong(QFileInfo(out).size()));
    return 0;
}
