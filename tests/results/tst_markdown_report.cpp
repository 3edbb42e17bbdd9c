/*
 * Compares what buildMarkdownReport returns with text written out by hand. The whole-report tests
 * pass the result through a helper that replaces the date, since that line changes between runs.
 * The other tests build a report with one match and pick single lines by index, so adding or
 * removing a header line shifts those indexes as well as changing the full expected texts.
 */
#include "results/MarkdownReport.h"

#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;

namespace {

// The date line is the only one that changes from run to run.
QString stableText(const QString &report)
{
    // Built once and reused. The pattern is anchored at both ends, so a zone suffix or fractional
    // seconds after the time would not match.
    static const QRegularExpression date(
        QStringLiteral("^- \\*\\*Date\\*\\*: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    QStringList lines = report.split(QLatin1Char('\n'));
    // The date is the third line, after the title and a blank one. The size test comes first
    // because at(2) needs three lines. The returned marker makes the caller's comparison fail with
    // a readable reason.
    if (lines.size() < 3 || !date.match(lines.at(2)).hasMatch())
        return QStringLiteral("<no Date line>");
    lines[2] = QStringLiteral("- **Date**: <now>");
    return lines.join(QLatin1Char('\n'));
}

// The values pin the formatting: 1536 bytes prints as 1.5 KiB, 1048576 as 1.0 MiB, 3072 as 3.0 KiB
// and 12.34 seconds as 12.3s. The four category counts differ, so swapped lines would show. They
// are not tied to the matches passed alongside: they add up to 10 while the reports list two.
ScanSummary summary()
{
    ScanSummary s;
    s.filesScannedA = 12;
    s.filesScannedB = 34;
    s.bytesScannedA = 1536;
    s.bytesScannedB = 1048576;
    s.durationSeconds = 12.34;
    s.exactDuplicatesCount = 1;
    s.sourceBSupersetCount = 2;
    s.sourceASupersetCount = 3;
    s.divergedCount = 4;
    s.potentialReclaimableBytes = 3072;
    return s;
}

// Nonzero counts make the lines for files in one folder only and for modified files appear. The
// names hold Markdown characters, which the expected text repeats unescaped, even inside
// backticks.
FolderMatch fullMatch()
{
    FolderMatch m;
    m.folderA.name = QStringLiteral("Photos *2024*");
    m.folderA.path = QStringLiteral("/mnt/a/Photos *2024*");
    m.folderB.name = QStringLiteral("[Photos] `b`");
    m.folderB.path = QStringLiteral("/mnt/b/[Photos] `b`");
    m.category = MatchCategory::sourceBIsSuperset;
    m.scope = MatchScope::crossVolume;
    m.similarityScore = 0.876;
    m.commonFilesCount = 10;
    m.commonByteSize = 2048;
    m.onlyInAFilesCount = 1;
    m.onlyInAByteSize = 1;
    m.onlyInBFilesCount = 5;
    m.onlyInBByteSize = 1024;
    m.modifiedFilesCount = 2;
    return m;
}

// Leaves the one-sided and modified counts at their defaults, and the expected reports then have
// no lines for them. A common size of 0 still prints, as "3 (0 bytes)". Several tests copy this
// match and change a field or two.
FolderMatch plainMatch()
{
    FolderMatch m;
    m.folderA.name = QStringLiteral("x");
    m.folderA.path = QStringLiteral("/a/x");
    m.folderB.name = QStringLiteral("y");
    m.folderB.path = QStringLiteral("/a/y");
    m.category = MatchCategory::exactDuplicate;
    m.scope = MatchScope::internalA;
    m.similarityScore = 1.0;
    m.commonFilesCount = 3;
    m.commonByteSize = 0;
    return m;
}

// Matches the numbers in summary(), so the two must change together. It starts at the duration
// line because the source lines before it differ between the modes.
const QString kSummaryPart = QStringLiteral("- **Analysis Duration**: 12.3s\n"
                                            "\n"
                                            "## Summary\n"
                                            "\n"
                                            "- **Exact Duplicates**: 1\n"
                                            "- **Drive B More Up-to-Date (Supersets)**: 2\n"
                                            "- **Drive A More Up-to-Date (Supersets)**: 3\n"
                                            "- **Diverged / Modified**: 4\n"
                                            "- **Potential Reclaimable Storage**: 3.0 KiB\n"
                                            "\n");

} // namespace

class TestMarkdownReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qv::test::pinLocale(); }
    void dualVolumeReport();
    void singleVolumeReport();
    void noMatches();
    void similarity_data();
    void similarity();
    void scopes_data();
    void scopes();
    void placeholdersInPaths();
};

void TestMarkdownReport::dualVolumeReport()
{
    // The heading count and the numbering from 1 follow the list of matches in the order given.
    // The score 0.876 becomes 88%, and a count of one still reads "1 files".
    const QString expected = QStringLiteral("# Quorvel Report\n"
                                            "\n"
                                            "- **Date**: <now>\n"
                                            "- **Mode**: Compare Two Volumes\n"
                                            "- **Source A**: `/mnt/a` (1.5 KiB, 12 files)\n"
                                            "- **Source B**: `/mnt/b` (1.0 MiB, 34 files)\n")
                             + kSummaryPart
                             + QStringLiteral("## Detailed Matches (2)\n"
                                              "\n"
                                              "### 1. [Drive B More Up-to-Date] Photos *2024* <-> [Photos] `b`\n"
                                              "\n"
                                              "- **Scope**: Cross-Volume (A \u27F7 B)\n"
                                              "- **Folder A**: `/mnt/a/Photos *2024*`\n"
                                              "- **Folder B**: `/mnt/b/[Photos] `b``\n"
                                              "- **Similarity**: 88%\n"
                                              "- **Common Files**: 10 (2.0 KiB)\n"
                                              "- **Only in A**: 1 files (1 bytes)\n"
                                              "- **Only in B**: 5 files (1.0 KiB)\n"
                                              "- **Modified Files**: 2\n"
                                              "\n"
                                              "### 2. [Exact Duplicate] x <-> y\n"
                                              "\n"
                                              "- **Scope**: Internal in Source A\n"
                                              "- **Folder A**: `/a/x`\n"
                                              "- **Folder B**: `/a/y`\n"
                                              "- **Similarity**: 100%\n"
                                              "- **Common Files**: 3 (0 bytes)\n"
                                              "\n");
    QCOMPARE(stableText(buildMarkdownReport(AnalysisMode::dualVolume, QStringLiteral("/mnt/a"),
                                            QStringLiteral("/mnt/b"), summary(), {fullMatch(), plainMatch()})),
             expected);
}

void TestMarkdownReport::singleVolumeReport()
{
    // The same data under the two superset categories: here the match headings say Folder where
    // the two-volume report says Drive. The summary lines keep the word Drive in both modes.
    FolderMatch aSuperset = plainMatch();
    aSuperset.category = MatchCategory::sourceAIsSuperset;
    FolderMatch bSuperset = plainMatch();
    bSuperset.category = MatchCategory::sourceBIsSuperset;
    const QString expected = QStringLiteral("# Quorvel Report\n"
                                            "\n"
                                            "- **Date**: <now>\n"
                                            "- **Mode**: Analyze Single Volume\n"
                                            "- **Volume / Folder**: `/v` (1.5 KiB, 12 files)\n")
                             + kSummaryPart
                             + QStringLiteral("## Detailed Matches (2)\n"
                                              "\n"
                                              "### 1. [Folder A More Up-to-Date] x <-> y\n"
                                              "\n"
                                              "- **Scope**: Internal in Source A\n"
                                              "- **Folder A**: `/a/x`\n"
                                              "- **Folder B**: `/a/y`\n"
                                              "- **Similarity**: 100%\n"
                                              "- **Common Files**: 3 (0 bytes)\n"
                                              "\n"
                                              "### 2. [Folder B More Up-to-Date] x <-> y\n"
                                              "\n"
                                              "- **Scope**: Internal in Source A\n"
                                              "- **Folder A**: `/a/x`\n"
                                              "- **Folder B**: `/a/y`\n"
                                              "- **Similarity**: 100%\n"
                                              "- **Common Files**: 3 (0 bytes)\n"
                                              "\n");
    // The second path and the B totals are passed in, but the expected text has neither "/ignored"
    // nor the 34 files of B.
    QCOMPARE(stableText(buildMarkdownReport(AnalysisMode::singleVolume, QStringLiteral("/v"),
                                            QStringLiteral("/ignored"), summary(), {aSuperset, bSuperset})),
             expected);
}

void TestMarkdownReport::noMatches()
{
    const QString expected = QStringLiteral("# Quorvel Report\n"
                                            "\n"
                                            "- **Date**: <now>\n"
                                            "- **Mode**: Compare Two Volumes\n"
                                            "- **Source A**: `` (0 bytes, 0 files)\n"
                                            "- **Source B**: `` (0 bytes, 0 files)\n"
                                            "- **Analysis Duration**: 0.0s\n"
                                            "\n"
                                            "## Summary\n"
                                            "\n"
                                            "- **Exact Duplicates**: 0\n"
                                            "- **Drive B More Up-to-Date (Supersets)**: 0\n"
                                            "- **Drive A More Up-to-Date (Supersets)**: 0\n"
                                            "- **Diverged / Modified**: 0\n"
                                            "- **Potential Reclaimable Storage**: 0 bytes\n"
                                            "\n"
                                            "## Detailed Matches (0)\n"
                                            "\n");
    // The mode value 5 is expected to give the two-volume layout. Empty paths leave an empty pair
    // of backticks, and an empty match list still gets its heading with a count of 0.
    QCOMPARE(stableText(buildMarkdownReport(static_cast<AnalysisMode>(5), {}, {}, ScanSummary(), {})), expected);
}

void TestMarkdownReport::similarity_data()
{
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0%";
    QTest::newRow("0.499 rounds up") << 0.499 << "50%";
    QTest::newRow("half") << 0.5 << "50%";
    // 0.125 is exact in binary, so this is a true tie: 12.5 goes up to 13, where rounding half to
    // even would give 12.
    QTest::newRow("half percent away from zero") << 0.125 << "13%";
    QTest::newRow("0.876") << 0.876 << "88%";
    QTest::newRow("one") << 1.0 << "100%";
}

void TestMarkdownReport::similarity()
{
    QFETCH(double, score);
    QFETCH(QString, text);
    FolderMatch m = plainMatch();
    m.similarityScore = score;
    const QStringList lines = buildMarkdownReport(AnalysisMode::dualVolume, {}, {}, ScanSummary(), {m}).split('\n');
    QCOMPARE(lines.at(23), QStringLiteral("- **Similarity**: ") + text);
}

void TestMarkdownReport::scopes_data()
{
    // The column is an int so that rows can hold values without a named scope. The numbers 0, 1
    // and 2 also pin the order of the enum, while 3 and -1 are expected to print as cross-volume.
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("text");
    QTest::newRow("cross") << 0 << "Cross-Volume (A \u27F7 B)";
    QTest::newRow("internal A") << 1 << "Internal in Source A";
    QTest::newRow("internal B") << 2 << "Internal in Source B";
    QTest::newRow("out of range") << 3 << "Cross-Volume (A \u27F7 B)";
    QTest::newRow("negative") << -1 << "Cross-Volume (A \u27F7 B)";
}

void TestMarkdownReport::scopes()
{
    QFETCH(int, scope);
    QFETCH(QString, text);
    FolderMatch m = plainMatch();
    m.scope = static_cast<MatchScope>(scope);
    const QStringList lines = buildMarkdownReport(AnalysisMode::dualVolume, {}, {}, ScanSummary(), {m}).split('\n');
    QCOMPARE(lines.at(20), QStringLiteral("- **Scope**: ") + text);
}

// Paths and names may contain text that looks like QString::arg markers. With chained arg() calls,
// a later value would replace a marker that came in with an earlier path, for example putting the
// file count 7 into "/a/%1 %2 %3".
void TestMarkdownReport::placeholdersInPaths()
{
    ScanSummary s;
    s.filesScannedA = 7;
    s.filesScannedB = 8;
    FolderMatch m = plainMatch();
    m.folderA.name = QStringLiteral("%1 and %2");
    m.folderB.name = QStringLiteral("%4%3");
    m.folderA.path = QStringLiteral("/x/%1");
    const QStringList lines = buildMarkdownReport(AnalysisMode::dualVolume, QStringLiteral("/a/%1 %2 %3"),
                                                  QStringLiteral("/b/%3%2%1"), s, {m})
                                  .split('\n');
    QCOMPARE(lines.at(4), QStringLiteral("- **Source A**: `/a/%1 %2 %3` (0 bytes, 7 files)"));
    QCOMPARE(lines.at(5), QStringLiteral("- **Source B**: `/b/%3%2%1` (0 bytes, 8 files)"));
    QCOMPARE(lines.at(18), QStringLiteral("### 1. [Exact Duplicate] %1 and %2 <-> %4%3"));
    QCOMPARE(lines.at(21), QStringLiteral("- **Folder A**: `/x/%1`"));
}

QTEST_GUILESS_MAIN(TestMarkdownReport)
#include "tst_markdown_report.moc"
