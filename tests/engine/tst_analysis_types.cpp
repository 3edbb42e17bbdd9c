#include "engine/types/AnalysisTypes.h"

#include <QTest>

using namespace qv;

class TestAnalysisTypes : public QObject {
    Q_OBJECT

private slots:
    void defaultMatchHasThreeDistinctIds()
    {
        const FolderMatch match;
        QVERIFY(!match.id.isNull());
        QVERIFY(!match.folderA.id.isNull());
        QVERIFY(!match.folderB.id.isNull());
        QVERIFY(match.id != match.folderA.id);
        QVERIFY(match.id != match.folderB.id);
        QVERIFY(match.folderA.id != match.folderB.id);
        QCOMPARE(match.category, MatchCategory::exactDuplicate);
        QCOMPARE(match.scope, MatchScope::crossVolume);
        QCOMPARE(match.similarityScore, 0.0);
    }

    void copyKeepsIdsAndMoveEmptiesSource()
    {
        FolderMatch match;
        FileItem file{QStringLiteral("a.txt"), QStringLiteral("a.txt"), 3, std::nullopt, std::nullopt};
        match.folderA.descendantFiles.insert(file.name, file);
        match.folderB.descendantFiles.insert(file.name, file);
        match.filesOnlyInA.append(file);
        match.filesOnlyInB.append(file);
        match.modifiedFiles.append(FileComparison{file.name, file, file, FileStatus::modified});
        match.identicalFiles.append(FileComparison{file.name, file, file, FileStatus::identical});

        const FolderMatch copy = match;
        QCOMPARE(copy.id, match.id);
        QCOMPARE(copy.folderA.id, match.folderA.id);
        QCOMPARE(copy.folderB.id, match.folderB.id);

        FolderMatch moved = std::move(match);
        QCOMPARE(moved.id, copy.id);
        QCOMPARE(moved.filesOnlyInA.size(), 1);
        QVERIFY(match.filesOnlyInA.isEmpty());
        QVERIFY(match.filesOnlyInB.isEmpty());
        QVERIFY(match.modifiedFiles.isEmpty());
        QVERIFY(match.identicalFiles.isEmpty());
        QVERIFY(match.folderA.descendantFiles.isEmpty());
        QVERIFY(match.folderB.descendantFiles.isEmpty());
    }

    void defaultsOfPlainRecords()
    {
        const ScanResult result;
        QVERIFY(!result.success);
        QVERIFY(!result.cancelled);
        QVERIFY(result.nodes.isEmpty());

        const AnalyzerSettings settings;
        QCOMPARE(settings.minFilesThreshold, 2);
        QCOMPARE(settings.minSizeBytesThreshold, qint64(1024));
        QCOMPARE(settings.similarityThreshold, 0.5);
        QVERIFY(settings.ignoreHiddenAndSystemFiles);
        QVERIFY(!settings.enableSampleHashing);
        QVERIFY(settings.parallelDistinctVolumes);

        const FileItem bare{QStringLiteral("x"), QStringLiteral("x"), 1, std::nullopt, std::nullopt};
        const FileItem copy = bare;
        QVERIFY(!copy.modificationDate.has_value());
        QVERIFY(!copy.sampleHash.has_value());

        const FileComparison comparison;
        QVERIFY(comparison.relativePath.isEmpty());
        QVERIFY(!comparison.fileA && !comparison.fileB);
        QCOMPARE(comparison.status, FileStatus::identical);
    }
};

QTEST_GUILESS_MAIN(TestAnalysisTypes)
#include "tst_analysis_types.moc"
