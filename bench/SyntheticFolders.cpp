/*
 * Builds folder scans in memory from a seeded random generator and can run the comparison engine
 * over them to get sessions with matches. Grower makes Tree nodes, makeSyntheticPair arranges them
 * into sides A and B, and flatten turns each side into a list of FolderNode records, each folder
 * ahead of its descendants. makeComparedSession passes such a pair to ComparisonEngine, and
 * makeStackedSession joins several of those sessions below one pair of roots. Both session
 * builders rely on the root being the first entry of its list.
 */
#include "SyntheticFolders.h"

#include "engine/ComparisonEngine.h"
#include "engine/Fingerprint.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace qv::bench {

namespace {

// A folder that has no path yet. Kids are shared pointers because one subtree may hang in several
// places, in A and in B; flatten gives each place its own path and record.
struct Tree {
    QString name;
    QList<FileItem> files;
    std::vector<std::shared_ptr<Tree>> kids;
    // This folder plus all those below it: leaf leaves it at 1 and tree adds up the kids. The two
    // side roots stay at 1, as makeSyntheticPair counts its sides in inA and inB.
    int folders = 1;
};
using TreePtr = std::shared_ptr<Tree>;

const char *const kCommonNames[] = {"src",       "Documents", "Photos", "2019",    "2020",    "Music",
                                    "Downloads", "docs",      "tests",  "Desktop", "Library", "old"};
const char *const kWords[] = {"alpha",   "budget",  "client",  "draft",   "garden", "holiday",
                              "invoice", "journal", "kitchen", "letter",  "notes",  "plan",
                              "report",  "summary", "travel",  "archive", "design", "family"};
const char *const kExtensions[] = {".jpg", ".pdf", ".docx", ".txt", ".mp3", ".cpp", ".xlsx"};

class Grower {
public:
    Grower(unsigned seed, int filesPerFolder)
        : rng(seed)
        , filesPerFolder(filesPerFolder)
    {
    }

    // The exponent of the size is drawn evenly, so small files are as common as large ones: a draw
    // of 0 gives 200 B, 0.5 gives 20,000 B.
    FileItem file()
    {
        FileItem f;
        f.name = QStringLiteral("%1 %2%3")
                     .arg(QLatin1String(kWords[rng() % std::size(kWords)]))
                     .arg(rng() % 1000000)
                     .arg(QLatin1String(kExtensions[rng() % std::size(kExtensions)]));
        f.relativePath = f.name;
        // Sizes spread over orders of magnitude, 200 B to 2 MB.
        f.size = qint64(200.0 * std::pow(10000.0, std::uniform_real_distribution<>(0, 1)(rng)));
        return f;
    }

    QString folderName()
    {
        // A third of the names are common ones (large name buckets); the
        // rest rarely repeat.
        if (rng() % 3 == 0)
            return QString::fromLatin1(kCommonNames[rng() % std::size(kCommonNames)]);
        return QStringLiteral("%1-%2").arg(QLatin1String(kWords[rng() % std::size(kWords)])).arg(rng() % 100000);
    }

    TreePtr leaf(const QString &name)
    {
        auto t = std::make_shared<Tree>();
        t->name = name;
        // From 0 to twice filesPerFolder, so filesPerFolder is the mean: 5 gives 0 to 10 files,
        // and a folder may be empty.
        const int n = int(rng() % unsigned(2 * filesPerFolder + 1));
        for (int i = 0; i < n; ++i)
            t->files.append(file());
        return t;
    }

    /// A tree of about `folders` folders, breadth first with 1 to 6
    /// children each, so its depth grows with the logarithm of its size.
    TreePtr tree(const QString &name, int folders)
    {
        TreePtr root = leaf(name);
        // These raw pointers survive the growth of a kids vector, which moves the shared pointers
        // but not the Tree objects they own.
        std::deque<Tree *> open{root.get()};
        std::vector<Tree *> made{root.get()};
        int left = folders - 1;
        while (left > 0 && !open.empty()) {
            Tree *t = open.front();
            open.pop_front();
            // Each opened folder gets at least one child, so the queue cannot run dry while
            // folders are left. The cut to `left` stops the tree at the size asked for: with 3
            // left, a draw of 5 becomes 3.
            const int k = std::min(left, 1 + int(rng() % 6));
            for (int i = 0; i < k; ++i) {
                t->kids.push_back(leaf(folderName()));
                open.push_back(t->kids.back().get());
                made.push_back(t->kids.back().get());
            }
            left -= k;
        }
        // Parents stand before their kids in `made`, so going backwards completes each kid's count
        // before it is added to its parent's.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            for (const TreePtr &kid : (*it)->kids)
                (*it)->folders += kid->folders;
        return root;
    }

    /// A copy of t where about one folder in ten gained, lost or changed a
    /// file; untouched subtrees stay shared.
    TreePtr changedCopy(const TreePtr &t)
    {
        // Copies the kid pointers too, which still lead to t's own kids; the loop at the end
        // replaces each one with a copy, so t is never changed. The file lists are implicitly
        // shared and detach only when one is modified.
        auto c = std::make_shared<Tree>(*t);
        if (rng() % 10 == 0) {
            switch (rng() % 3) {
            case 0:
                c->files.append(file());
                break;
            case 1:
                if (!c->files.isEmpty())
                    c->files.removeLast();
                break;
            default:
                // The added 1 keeps the size from staying the same when the draw is 0.
                if (!c->files.isEmpty())
                    c->files.first().size += 1 + qint64(rng() % 5000);
            }
        }
        for (TreePtr &kid : c->kids)
            kid = changedCopy(kid);
        return c;
    }

    // One stream feeds the trees and also the choices in makeSyntheticPair, so an extra draw
    // anywhere changes all that is built after it, even with the same seed.
    std::mt19937 rng;
    int filesPerFolder;
};

// What a parent needs from a flattened kid: its fingerprint, and the file and byte totals of its
// whole subtree.
struct Emitted {
    QString fingerprint;
    int files = 0;
    qint64 bytes = 0;
};

Emitted flatten(const Tree &t, const QString &path, const QString &rel, QList<FolderNode> &out)
{
    // An index and not a reference, because the recursion appends to `out` and may move its
    // elements. The blank record reserves the place ahead of all descendants.
    const qsizetype index = out.size();
    out.append(FolderNode());
    Emitted sum;
    QList<QPair<QString, QString>> subfolders;
    subfolders.reserve(qsizetype(t.kids.size()));
    for (const TreePtr &kid : t.kids) {
        // Siblings with one name would be one folder on disk.
        QString name = kid->name;
        // The number goes after the original name, not the last one tried: three kids named "src"
        // become "src", "src 2" and "src 3".
        for (int n = 2;
             std::any_of(subfolders.cbegin(), subfolders.cend(), [&](const auto &s) { return s.first == name; }); ++n)
            name = kid->name + QStringLiteral(" %1").arg(n);
        const Emitted e = flatten(*kid, path + u'/' + name, rel.isEmpty() ? name : rel + u'/' + name, out);
        subfolders.append({name, e.fingerprint});
        sum.files += e.files;
        sum.bytes += e.bytes;
    }
    // Taken only now that the recursion has finished appending; nothing below adds to `out`.
    FolderNode &node = out[index];
    node.name = path.section(u'/', -1);
    node.path = path;
    node.relativePathFromRoot = rel;
    node.subfolderCount = int(t.kids.size());
    // The first file of a name wins.
    QSet<QString> seen;
    QList<FileItem> files;
    for (const FileItem &f : t.files) {
        if (seen.contains(f.name))
            continue;
        seen.insert(f.name);
        files.append(f);
        sum.files += 1;
        sum.bytes += f.size;
    }
    // Holds the direct files only, while the two totals after it cover the whole subtree.
    node.descendantFiles = FileTable::fromFiles(std::move(files));
    node.totalFilesCount = sum.files;
    node.totalByteSize = sum.bytes;
    // Built from the kids' fingerprints, which is why they are flattened first. The folder's own
    // name is not passed in, so renaming the top of a copied machine leaves that machine's
    // fingerprint alone but affects its parent's.
    node.structuralFingerprint = computeStructuralFingerprint(node.descendantFiles.values(), subfolders);
    sum.fingerprint = node.structuralFingerprint;
    return sum;
}

// An existing folder ends the whole process with status 1, before any tree is grown.
QString absentRoot()
{
    const QString root = QStringLiteral("/qv-bench-absent-folder");
    if (QFileInfo::exists(root)) {
        std::fprintf(stderr, "%s exists; the synthetic folders must not\n", qPrintable(root));
        std::exit(1);
    }
    return root;
}

} // namespace

SyntheticPair makeSyntheticPair(int foldersPerSide, int filesPerFolder, unsigned seed)
{
    Grower grow(seed, filesPerFolder);
    const QString root = absentRoot();
    // Machines of a few thousand folders each; B copies, changes or leaves
    // out each of A's machines and fills up with machines of its own.
    const int perMachine = std::max(50, std::min(5000, foldersPerSide / 20));
    auto rootA = std::make_shared<Tree>();
    auto rootB = std::make_shared<Tree>();
    rootA->name = QStringLiteral("A");
    rootB->name = QStringLiteral("B");
    // Both counts start at 1 for the side's root. Each machine is cut to the room left, so a side
    // ends at exactly foldersPerSide.
    int inA = 1, inB = 1, n = 0;
    while (inA < foldersPerSide) {
        TreePtr machine = grow.tree(QStringLiteral("machine-%1").arg(n++), std::min(perMachine, foldersPerSide - inA));
        rootA->kids.push_back(machine);
        inA += machine->folders;
        // Now and then a copy inside A itself, for the internal stage.
        if (n % 8 == 0 && inA + machine->folders <= foldersPerSide) {
            // Only the top Tree is new and the kids are shared, so the copy can be renamed without
            // renaming the original.
            TreePtr copy = std::make_shared<Tree>(*machine);
            copy->name += QStringLiteral(" copy");
            rootA->kids.push_back(copy);
            inA += copy->folders;
        }
        switch (grow.rng() % 4) {
        case 0:
            // B holds the very same tree, name included; flatten only reads it.
            rootB->kids.push_back(machine);
            break;
        case 1:
        case 2: {
            TreePtr copy = grow.changedCopy(machine);
            copy->name += QStringLiteral(" (backup)");
            rootB->kids.push_back(copy);
            break;
        }
        default:
            // Goes on with the next machine and skips the count below, since B gained nothing and
            // its kids may still be empty.
            continue;
        }
        inB += rootB->kids.back()->folders;
    }
    while (inB < foldersPerSide) {
        TreePtr machine =
            grow.tree(QStringLiteral("b-machine-%1").arg(n++), std::min(perMachine, foldersPerSide - inB));
        rootB->kids.push_back(machine);
        inB += machine->folders;
    }

    SyntheticPair pair;
    // The counts equal the number of records flatten appends, so the lists need not grow on the
    // way.
    pair.a.reserve(inA);
    pair.b.reserve(inB);
    pair.filesA = flatten(*rootA, root + QStringLiteral("/A"), QString(), pair.a).files;
    pair.filesB = flatten(*rootB, root + QStringLiteral("/B"), QString(), pair.b).files;
    return pair;
}

AnalysisSession makeComparedSession(int foldersPerSide, int filesPerFolder, unsigned seed)
{
    SyntheticPair pair = makeSyntheticPair(foldersPerSide, filesPerFolder, seed);
    const ComparisonResult result =
        ComparisonEngine(AnalyzerSettings()).compare(pair.a, pair.b, true, 0.0, {}, nullptr);
    AnalysisSession session;
    // The paths and counts must be read before the lists are moved into the session below.
    session.folderAPath = pair.a.first().path;
    session.folderBPath = pair.b.first().path;
    session.summary = result.summary;
    session.summary->foldersScannedA = int(pair.a.size());
    session.summary->foldersScannedB = int(pair.b.size());
    session.summary->filesScannedA = int(pair.filesA);
    session.summary->filesScannedB = int(pair.filesB);
    session.matches = result.matches;
    session.scannedNodesA = std::move(pair.a);
    session.scannedNodesB = std::move(pair.b);
    return session;
}

namespace {

/// `folder` moved below `part`, a new folder right under the scanned root.
void moveBelow(FolderNode &folder, const QString &root, const QString &part)
{
    // Noted before the relative path is overwritten. With root "/r/A" and part "part-2",
    // "/r/A/src" becomes "/r/A/part-2/src", and the old root itself becomes "/r/A/part-2", named
    // "part-2".
    const bool wasRoot = folder.relativePathFromRoot.isEmpty();
    folder.path = root + u'/' + part + folder.path.mid(root.size());
    folder.relativePathFromRoot = wasRoot ? part : part + u'/' + folder.relativePathFromRoot;
    if (wasRoot)
        folder.name = part;
}

/// The root of a side whose direct subfolders are `parts`.
FolderNode stackedRoot(const QString &root, const QList<const FolderNode *> &parts)
{
    // This root has no files of its own, so its totals are the sums over the parts and its
    // fingerprint rests on their names and fingerprints alone.
    FolderNode node;
    node.name = root.section(u'/', -1);
    node.path = root;
    node.subfolderCount = int(parts.size());
    QList<QPair<QString, QString>> subfolders;
    for (const FolderNode *part : parts) {
        node.totalFilesCount += part->totalFilesCount;
        node.totalByteSize += part->totalByteSize;
        subfolders.append({part->name, part->structuralFingerprint});
    }
    node.structuralFingerprint = computeStructuralFingerprint({}, subfolders);
    return node;
}

} // namespace

AnalysisSession makeStackedSession(int parts, int foldersPerPart, int filesPerFolder)
{
    AnalysisSession stacked;
    QList<FolderNode> rootsA, rootsB;
    ScanSummary summary;
    for (int k = 0; k < parts; ++k) {
        AnalysisSession part = makeComparedSession(foldersPerPart, filesPerFolder, unsigned(k + 1));
        // Each part has the same two root paths, so without the move below its own "part-N" the
        // folders of different parts would collide.
        const QString rootA = part.folderAPath;
        const QString rootB = part.folderBPath;
        const QString name = QStringLiteral("part-%1").arg(k + 1);
        for (FolderNode &folder : part.scannedNodesA)
            moveBelow(folder, rootA, name);
        for (FolderNode &folder : part.scannedNodesB)
            moveBelow(folder, rootB, name);
        for (FolderMatch &match : part.matches) {
            // An internal match has both folders on one side: internalA puts both below rootA,
            // internalB both below rootB. Any other scope has folderA in A and folderB in B.
            const bool aInA = match.scope != MatchScope::internalB;
            const bool bInA = match.scope == MatchScope::internalA;
            moveBelow(match.folderA, aInA ? rootA : rootB, name);
            moveBelow(match.folderB, bInA ? rootA : rootB, name);
        }
        if (k == 0) {
            stacked.folderAPath = rootA;
            stacked.folderBPath = rootB;
        }
        // Copied after the move, so that it carries the "part-N" name, and before the list is
        // moved away below.
        rootsA.append(part.scannedNodesA.first());
        rootsB.append(part.scannedNodesB.first());
        const ScanSummary &s = *part.summary;
        summary.exactDuplicatesCount += s.exactDuplicatesCount;
        summary.sourceBSupersetCount += s.sourceBSupersetCount;
        summary.sourceASupersetCount += s.sourceASupersetCount;
        summary.divergedCount += s.divergedCount;
        summary.internalAMatchesCount += s.internalAMatchesCount;
        summary.internalBMatchesCount += s.internalBMatchesCount;
        summary.potentialReclaimableBytes += s.potentialReclaimableBytes;
        summary.crossVolumeMatchesCount += s.crossVolumeMatchesCount;
        summary.bytesScannedA += s.bytesScannedA;
        summary.bytesScannedB += s.bytesScannedB;
        summary.foldersScannedA += s.foldersScannedA;
        summary.foldersScannedB += s.foldersScannedB;
        summary.filesScannedA += s.filesScannedA;
        summary.filesScannedB += s.filesScannedB;
        stacked.scannedNodesA.append(std::move(part.scannedNodesA));
        stacked.scannedNodesB.append(std::move(part.scannedNodesB));
        stacked.matches.append(std::move(part.matches));
    }
    // Pointers are taken only once the root lists are complete, as an append could move the
    // elements.
    QList<const FolderNode *> partsA, partsB;
    for (const FolderNode &root : std::as_const(rootsA))
        partsA.append(&root);
    for (const FolderNode &root : std::as_const(rootsB))
        partsB.append(&root);
    // Put in front to keep the root as the first entry. The summary does not count it: 3 parts of
    // 100,000 folders give 300,001 records a side but 300,000 scanned.
    stacked.scannedNodesA.prepend(stackedRoot(stacked.folderAPath, partsA));
    stacked.scannedNodesB.prepend(stackedRoot(stacked.folderBPath, partsB));
    stacked.summary = summary;
    return stacked;
}

} // namespace qv::bench
