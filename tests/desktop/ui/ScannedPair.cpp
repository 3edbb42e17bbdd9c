/*
 * Builds the two trees on disk, scans and compares them once in the constructor, and keeps the
 * outcome in public fields that the lookup and the session copy then read. Callers must check
 * isValid() first, because a step that fails returns early and leaves the later fields empty.
 */
#include "ScannedPair.h"

#include "engine/ComparisonEngine.h"
#include "support/TestSupport.h"

namespace qv::test {

ScannedPair::ScannedPair()
{
    if (!dir.isValid())
        return;
    pathA = dir.filePath(QStringLiteral("Alpha"));
    pathB = dir.filePath(QStringLiteral("Beta"));
    const bool made =
        makeTree(pathA, {"Photos/2019/img1.jpg=1500", "Photos/2019/img2.jpg=1600", "Photos/2019/img3.jpg=1700",
                         "Docs/a.txt=1200", "Docs/b.txt=1300", "Music/x.mp3=2000", "Music/y.mp3=2100",
                         "Music/z.mp3=2200", "Archive/Mail/m1.eml=1100", "Archive/Mail/m2.eml=1150",
                         "Old/Mail/m1.eml=1100", "Old/Mail/m2.eml=1150", "Notes/note-only-here.txt=900"})
        && makeTree(pathB, {"Pictures/2019/img1.jpg=1500", "Pictures/2019/img2.jpg=1600", "Pictures/2019/img3.jpg=1700",
                            "Docs/a.txt=1200", "Docs/b.txt=1300", "Docs/c.txt=1400", "Music/x.mp3=2000",
                            "Music/y.mp3=2100", "Music/w.mp3=2300", "Pictures/Misc/unrelated.png=800"});
    if (!made)
        return;
    foldersA = scanFolders(pathA);
    foldersB = scanFolders(pathB);
    if (foldersA.isEmpty() || foldersB.isEmpty())
        return;
    result = ComparisonEngine(AnalyzerSettings()).compare(foldersA, foldersB, true, 0.0, {}, nullptr);
    // Reached only when the folder, both trees and both scans succeeded, so isValid() stays false
    // after any early return.
    ok = true;
}

// Sides are compared in the stored order, so swapped paths give null. The pointer refers into
// result.matches and lasts only while that list is unchanged.
const FolderMatch *ScannedPair::match(const QString &relA, const QString &relB) const
{
    for (const FolderMatch &m : result.matches) {
        if (m.folderA.relativePathFromRoot == relA && m.folderB.relativePathFromRoot == relB)
            return &m;
    }
    return nullptr;
}

AnalysisSession ScannedPair::session() const
{
    AnalysisSession session;
    session.folderAPath = pathA;
    session.folderBPath = pathB;
    session.summary = result.summary;
    session.matches = result.matches;
    session.scannedNodesA = foldersA;
    session.scannedNodesB = foldersB;
    return session;
}

} // namespace qv::test
