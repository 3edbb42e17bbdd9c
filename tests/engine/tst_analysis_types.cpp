/*
 * Pins the value semantics of the engine's plain data types: what a default-constructed record
 * holds, what copying and moving do to a match, and how the file table behaves as a sorted map.
 * The cases share no state and use only in-memory values, so they can run in any order.
 */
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

    // A copy is the same match, so it carries the same ids instead of drawing new ones as default
    // construction does.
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

        // Taken before the move, as the reference the moved-to match is compared with.
        const FolderMatch copy = match;
        QCOMPARE(copy.id, match.id);
        QCOMPARE(copy.folderA.id, match.folderA.id);
        QCOMPARE(copy.folderB.id, match.folderB.id);

        FolderMatch moved = std::move(match);
        QCOMPARE(moved.id, copy.id);
        QCOMPARE(moved.filesOnlyInA.size(), 1);
        // The standard promises only a valid, unspecified state after a move; these checks ask for
        // more, namely that every container of the source is empty. The source's ids are not
        // checked.
        QVERIFY(match.filesOnlyInA.isEmpty());
        QVERIFY(match.filesOnlyInB.isEmpty());
        QVERIFY(match.modifiedFiles.isEmpty());
        QVERIFY(match.identicalFiles.isEmpty());
        QVERIFY(match.folderA.descendantFiles.isEmpty());
        QVERIFY(match.folderB.descendantFiles.isEmpty());
    }

    // The direct-file table behaves as a map by name: the last file given
    // for a name wins, lookups by name, keys in ascending order.
    void fileTableIsAMapByName()
    {
        auto file = [](const char *name, qint64 size) {
            return FileItem{QString::fromUtf8(name), QString::fromUtf8(name), size, std::nullopt, std::nullopt};
        };
        // "b" is given twice, with sizes 1 and 3, so four entries make three keys and size 3
        // remains. The last entry's key differs on purpose from its item's name, "e", which the
        // sum below relies on.
        FileTable table = FileTable::fromEntries({{QStringLiteral("b"), file("b", 1)},
                                                  {QStringLiteral("a"), file("a", 2)},
                                                  {QStringLiteral("b"), file("b", 3)},
                                                  {QStringLiteral("\u00e9"), file("e", 4)}});
        QCOMPARE(table.size(), 3);
        QCOMPARE(table.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\u00e9")}));
        QCOMPARE(table.value(QStringLiteral("b")).size, qint64(3));
        QVERIFY(!table.contains(QStringLiteral("c")));
        // Lookups are case-sensitive, and find() reports a missing name with a null pointer.
        QVERIFY(table.find(QStringLiteral("B")) == nullptr);
        // A missing name yields a default item, so a size of 0 alone does not tell it from an
        // empty file; contains() or find() does.
        QCOMPARE(table.value(QStringLiteral("c")).size, qint64(0));

        // Inserting into the copy, both a new name and a replacement for "a", must leave the
        // original table as it was.
        FileTable copy = table;
        copy.insert(QStringLiteral("c"), file("c", 5));
        copy.insert(QStringLiteral("a"), file("a", 6));
        QCOMPARE(copy.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                           QStringLiteral("\u00e9")}));
        QCOMPARE(copy.value(QStringLiteral("a")).size, qint64(6));
        QCOMPARE(table.value(QStringLiteral("a")).size, qint64(2));
        qint64 sum = 0;
        // Adds 100 for each entry whose key differs from its item's name. Only the accented key
        // does, so the total is 18 in sizes plus 100; this shows that key() returns the table's
        // key, not the item's name.
        for (auto it = copy.cbegin(); it != copy.cend(); ++it)
            sum += it.value().size + (it.key() == it->name ? 0 : 100);
        QCOMPARE(sum, qint64(3 + 6 + 4 + 5 + 100));
    }

    void defaultsOfPlainRecords()
    {
        // A fresh result counts as neither successful nor cancelled, so a scan has to set either
        // flag explicitly.
        const ScanResult result;
        QVERIFY(!result.success);
        QVERIFY(!result.cancelled);
        QVERIFY(result.nodes.isEmpty());

        const AnalyzerSettings settings;
        // These values apply wherever settings are not changed, so altering a default in the type
        // has to be matched here.
        QCOMPARE(settings.minFilesThreshold, 2);
        QCOMPARE(settings.minSizeBytesThreshold, qint64(1024));
        QCOMPARE(settings.similarityThreshold, 0.5);
        QVERIFY(settings.ignoreHiddenAndSystemFiles);
        QVERIFY(!settings.enableSampleHashing);
        QVERIFY(settings.parallelDistinctVolumes);

        const FileItem bare{QStringLiteral("x"), QStringLiteral("x"), 1, std::nullopt, std::nullopt};
        // Optional values that were never set stay unset in a copy, rather than turning into a
        // zero date or an empty hash.
        const FileItem copy = bare;
        QVERIFY(!copy.modificationDate.has_value());
        QVERIFY(!copy.sampleHash.has_value());

        const FileComparison comparison;
        QVERIFY(comparison.relativePath.isEmpty());
        QVERIFY(!comparison.fileA && !comparison.fileB);
        // The default status is identical even though both files are absent, so the status means
        // nothing until the sides are filled in.
        QCOMPARE(comparison.status, FileStatus::identical);
    }
};

// A core application without a GUI is enough, as no widget or window is used.
QTEST_GUILESS_MAIN(TestAnalysisTypes)
#include "tst_analysis_types.moc"
