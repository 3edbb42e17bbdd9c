#include "results/ActionScriptWriter.h"

#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace qv;

namespace {

const QString kEq = QStringLiteral("# ==============================================================================");
const QString kDash = QStringLiteral("# ------------------------------------------------------------------------------");

FolderNode folder(const QString &name, const QString &path, qint64 bytes)
{
    FolderNode node;
    node.name = name;
    node.path = path;
    node.totalByteSize = bytes;
    return node;
}

FolderMatch match(const QString &pathA, const QString &pathB, const QString &nameA = QStringLiteral("Photos"),
                  const QString &nameB = QStringLiteral("Photos"))
{
    FolderMatch m;
    m.folderA = folder(nameA, pathA, 1024);
    m.folderB = folder(nameB, pathB, 2048);
    m.onlyInAFilesCount = 3;
    m.onlyInBFilesCount = 5;
    return m;
}

// The "Generated on" line is the only one that changes from run to run.
QString stableText(const QString &script)
{
    static const QRegularExpression generated(
        QStringLiteral("^# Generated on: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    QStringList lines = script.split(QLatin1Char('\n'));
    const qsizetype index = script.startsWith(QLatin1String("#!")) ? 3 : 2;
    if (lines.size() <= index || !generated.match(lines.at(index)).hasMatch())
        return QStringLiteral("<no Generated line>");
    lines[index] = QStringLiteral("# Generated on: <now>");
    return lines.join(QLatin1Char('\n'));
}

QString script(ScriptFormat format, const QList<FolderMatch> &matches, const QList<PlannedAction> &actions,
               AnalysisMode mode = AnalysisMode::dualVolume)
{
    QHash<QUuid, PlannedAction> planned;
    for (int i = 0; i < matches.size(); ++i)
        planned.insert(matches.at(i).id, actions.at(i));
    return stableText(buildActionScript(mode, matches, planned, format));
}

QString bashHeader(int deletions, int syncs, const QString &reclaimed,
                   const QString &mode = QStringLiteral("Dual Drive Synchronization"))
{
    return QStringList{QStringLiteral("#!/usr/bin/env bash"), kEq, QStringLiteral("# Quorvel Staged Actions Plan"),
                       QStringLiteral("# Generated on: <now>"), QStringLiteral("# Mode: ") + mode,
                       QStringLiteral("# Staged Deletions: %1").arg(deletions),
                       QStringLiteral("# Staged Synchronizations: %1").arg(syncs),
                       QStringLiteral("# Estimated Space Reclaimed: ") + reclaimed, kEq, QString(),
                       QStringLiteral("set -euo pipefail"), QString(),
                       QStringLiteral("echo \"Starting execution of Quorvel staged actions...\""), QString()}
               .join(QLatin1Char('\n'))
           + QLatin1Char('\n');
}

QString psHeader(int deletions, int syncs, const QString &reclaimed,
                 const QString &mode = QStringLiteral("Dual Drive Synchronization"))
{
    return QStringList{kEq, QStringLiteral("# Quorvel Staged Actions Plan (PowerShell)"),
                       QStringLiteral("# Generated on: <now>"), QStringLiteral("# Mode: ") + mode,
                       QStringLiteral("# Staged Deletions: %1").arg(deletions),
                       QStringLiteral("# Staged Synchronizations: %1").arg(syncs),
                       QStringLiteral("# Estimated Space Reclaimed: ") + reclaimed, kEq, QString(),
                       QStringLiteral("$ErrorActionPreference = 'Stop'"),
                       QStringLiteral("Write-Host 'Starting execution of Quorvel staged actions...'"), QString()}
               .join(QLatin1Char('\n'))
           + QLatin1Char('\n');
}

const QString kBashDone = QStringLiteral("echo \"All staged actions completed successfully!\"");
const QString kPsDone = QStringLiteral("Write-Host 'All staged actions completed successfully!'");
const QString kBashPhase1 = kDash + QStringLiteral("\n# PHASE 1: SYNCHRONIZATION OPERATIONS\n") + kDash + QLatin1Char('\n');
const QString kBashPhase2 = kDash + QStringLiteral("\n# PHASE 2: REDUNDANT CLEANUP OPERATIONS\n") + kDash + QLatin1Char('\n');
const QString kPsPhase1 = QStringLiteral("# PHASE 1: SYNCHRONIZATION OPERATIONS\n");
const QString kPsPhase2 = QStringLiteral("# PHASE 2: REDUNDANT CLEANUP OPERATIONS\n");
const QString kRobocopyCheck =
    QStringLiteral("if ($LASTEXITCODE -ge 8) { throw \"Robocopy failed with code $LASTEXITCODE\" }\n");

} // namespace

class TestActionScript : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qv::test::pinLocale(); }

    void noDecisions_data();
    void noDecisions();
    void eachDecision_data();
    void eachDecision();
    void syncsComeBeforeDeletions();
    void singleVolumeMode();
    void escapeForBash_data();
    void escapeForBash();
    void bashPathWithSpecialCharacters();
    void powerShellQuotes();
    void placeholdersInNames_data();
    void placeholdersInNames();
    void lineBreaksInNames();
    void undecodableNames();
    void unsafePairsAreSkipped_data();
    void unsafePairsAreSkipped();
    void windowsPathsInPowerShell_data();
    void windowsPathsInPowerShell();
};

void TestActionScript::noDecisions_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bash") << 0 << bashHeader(0, 0, QStringLiteral("0 bytes")) + kBashDone;
    QTest::newRow("powershell") << 1 << psHeader(0, 0, QStringLiteral("0 bytes")) + kPsDone;
    QTest::newRow("other format is powershell") << 7 << psHeader(0, 0, QStringLiteral("0 bytes")) + kPsDone;
}

void TestActionScript::noDecisions()
{
    QFETCH(int, format);
    QFETCH(QString, expected);
    const FolderMatch staged = match(QStringLiteral("/a/Photos"), QStringLiteral("/b/Photos"));
    const FolderMatch other = match(QStringLiteral("/a/X"), QStringLiteral("/b/X"));
    // An explicit noAction, no entry, and an entry for no match: all write nothing.
    QHash<QUuid, PlannedAction> planned{{staged.id, PlannedAction::noAction},
                                        {QUuid::createUuid(), PlannedAction::keepADeleteB}};
    const QString text = stableText(buildActionScript(AnalysisMode::dualVolume, {staged, other}, planned,
                                                      static_cast<ScriptFormat>(format)));
    QCOMPARE(text, expected);
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
}

void TestActionScript::eachDecision_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bash keepADeleteB")
        << 0 << int(PlannedAction::keepADeleteB)
        << bashHeader(1, 0, QStringLiteral("2.0 KiB")) + kBashPhase2
               + QStringLiteral("# Keep A, Delete redundant B: PhotosB (reclaims 2.0 KiB)\n"
                                "echo \"--> Deleting duplicate: /mnt/b/Photos\"\n"
                                "rm -rf \"/mnt/b/Photos\"\n\n")
               + kBashDone;
    QTest::newRow("bash keepBDeleteA")
        << 0 << int(PlannedAction::keepBDeleteA)
        << bashHeader(1, 0, QStringLiteral("1.0 KiB")) + kBashPhase2
               + QStringLiteral("# Keep B, Delete redundant A: PhotosA (reclaims 1.0 KiB)\n"
                                "echo \"--> Deleting duplicate: /mnt/a/Photos\"\n"
                                "rm -rf \"/mnt/a/Photos\"\n\n")
               + kBashDone;
    QTest::newRow("bash syncAtoB")
        << 0 << int(PlannedAction::syncAtoB)
        << bashHeader(0, 1, QStringLiteral("0 bytes")) + kBashPhase1
               + QStringLiteral("# Update B from A: PhotosA (3 unique files)\n"
                                "echo \"--> Syncing: /mnt/a/Photos -> /mnt/b/Photos\"\n"
                                "rsync -avh --update \"/mnt/a/Photos/\" \"/mnt/b/Photos/\"\n\n")
               + kBashDone;
    QTest::newRow("bash syncBtoA")
        << 0 << int(PlannedAction::syncBtoA)
        << bashHeader(0, 1, QStringLiteral("0 bytes")) + kBashPhase1
               + QStringLiteral("# Update A from B: PhotosB (5 unique files)\n"
                                "echo \"--> Syncing: /mnt/b/Photos -> /mnt/a/Photos\"\n"
                                "rsync -avh --update \"/mnt/b/Photos/\" \"/mnt/a/Photos/\"\n\n")
               + kBashDone;
    QTest::newRow("powershell keepADeleteB")
        << 1 << int(PlannedAction::keepADeleteB)
        << psHeader(1, 0, QStringLiteral("2.0 KiB")) + kPsPhase2
               + QStringLiteral("# Keep A, Delete redundant B: PhotosB (reclaims 2.0 KiB)\n"
                                "Write-Host '--> Deleting duplicate: /mnt/b/Photos'\n"
                                "Remove-Item -LiteralPath '/mnt/b/Photos' -Recurse -Force\n\n")
               + kPsDone;
    QTest::newRow("powershell keepBDeleteA")
        << 1 << int(PlannedAction::keepBDeleteA)
        << psHeader(1, 0, QStringLiteral("1.0 KiB")) + kPsPhase2
               + QStringLiteral("# Keep B, Delete redundant A: PhotosA (reclaims 1.0 KiB)\n"
                                "Write-Host '--> Deleting duplicate: /mnt/a/Photos'\n"
                                "Remove-Item -LiteralPath '/mnt/a/Photos' -Recurse -Force\n\n")
               + kPsDone;
    QTest::newRow("powershell syncAtoB")
        << 1 << int(PlannedAction::syncAtoB)
        << psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1
               + QStringLiteral("# Update B from A: PhotosA (3 unique files)\n"
                                "Write-Host '--> Syncing: /mnt/a/Photos -> /mnt/b/Photos'\n"
                                "robocopy '/mnt/a/Photos' '/mnt/b/Photos' /E /XO /COPY:DAT /R:2 /W:2 /MT\n")
               + kRobocopyCheck + QLatin1Char('\n') + kPsDone;
    QTest::newRow("powershell syncBtoA")
        << 1 << int(PlannedAction::syncBtoA)
        << psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1
               + QStringLiteral("# Update A from B: PhotosB (5 unique files)\n"
                                "Write-Host '--> Syncing: /mnt/b/Photos -> /mnt/a/Photos'\n"
                                "robocopy '/mnt/b/Photos' '/mnt/a/Photos' /E /XO /COPY:DAT /R:2 /W:2 /MT\n")
               + kRobocopyCheck + QLatin1Char('\n') + kPsDone;
}

void TestActionScript::eachDecision()
{
    QFETCH(int, format);
    QFETCH(int, action);
    QFETCH(QString, expected);
    FolderMatch m = match(QStringLiteral("/mnt/a/Photos"), QStringLiteral("/mnt/b/Photos"), QStringLiteral("PhotosA"),
                          QStringLiteral("PhotosB"));
    // The decision alone chooses the lines, whatever the category.
    m.category = MatchCategory::diverged;
    QCOMPARE(script(static_cast<ScriptFormat>(format), {m}, {static_cast<PlannedAction>(action)}), expected);
}

void TestActionScript::syncsComeBeforeDeletions()
{
    const FolderMatch first = match(QStringLiteral("/a/One"), QStringLiteral("/b/One"), QStringLiteral("One"),
                                    QStringLiteral("OneB"));
    const FolderMatch second = match(QStringLiteral("/a/Two"), QStringLiteral("/b/Two"), QStringLiteral("Two"),
                                     QStringLiteral("TwoB"));
    const FolderMatch third = match(QStringLiteral("/a/Three"), QStringLiteral("/b/Three"), QStringLiteral("Three"),
                                    QStringLiteral("ThreeB"));
    const QString expected =
        bashHeader(2, 1, QStringLiteral("3.0 KiB")) + kBashPhase1
        + QStringLiteral("# Update A from B: TwoB (5 unique files)\n"
                         "echo \"--> Syncing: /b/Two -> /a/Two\"\n"
                         "rsync -avh --update \"/b/Two/\" \"/a/Two/\"\n\n")
        + kBashPhase2
        + QStringLiteral("# Keep A, Delete redundant B: OneB (reclaims 2.0 KiB)\n"
                         "echo \"--> Deleting duplicate: /b/One\"\n"
                         "rm -rf \"/b/One\"\n\n"
                         "# Keep B, Delete redundant A: Three (reclaims 1.0 KiB)\n"
                         "echo \"--> Deleting duplicate: /a/Three\"\n"
                         "rm -rf \"/a/Three\"\n\n")
        + kBashDone;
    QCOMPARE(script(ScriptFormat::bashRsync, {first, second, third},
                    {PlannedAction::keepADeleteB, PlannedAction::syncBtoA, PlannedAction::keepBDeleteA}),
             expected);
}

void TestActionScript::singleVolumeMode()
{
    const FolderMatch m = match(QStringLiteral("/v/a"), QStringLiteral("/v/b"));
    const QString expected = psHeader(1, 0, QStringLiteral("2.0 KiB"), QStringLiteral("Single Volume Duplicate Cleanup"))
                             + kPsPhase2
                             + QStringLiteral("# Keep A, Delete redundant B: Photos (reclaims 2.0 KiB)\n"
                                              "Write-Host '--> Deleting duplicate: /v/b'\n"
                                              "Remove-Item -LiteralPath '/v/b' -Recurse -Force\n\n")
                             + kPsDone;
    QCOMPARE(script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::keepADeleteB}, AnalysisMode::singleVolume),
             expected);
}

void TestActionScript::escapeForBash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("/mnt/a b") << QStringLiteral("/mnt/a b");
    QTest::newRow("double quote") << QStringLiteral("a\"b") << QStringLiteral("a\\\"b");
    QTest::newRow("dollar") << QStringLiteral("$HOME") << QStringLiteral("\\$HOME");
    QTest::newRow("backtick") << QStringLiteral("`id`") << QStringLiteral("\\`id\\`");
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\\\b");
    QTest::newRow("backslash before quote") << QStringLiteral("\\\"") << QStringLiteral("\\\\\\\"");
    QTest::newRow("backslash before dollar") << QStringLiteral("\\$x") << QStringLiteral("\\\\\\$x");
    QTest::newRow("single quote untouched") << QStringLiteral("it's") << QStringLiteral("it's");
}

void TestActionScript::escapeForBash()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(escapeForBashDoubleQuotes(text), expected);
}

void TestActionScript::bashPathWithSpecialCharacters()
{
    const FolderMatch m = match(QStringLiteral("/mnt/a/x"), QStringLiteral("/mnt/b/Say \"hi\" $USER `id` C:\\dir"),
                                QStringLiteral("x"), QStringLiteral("Say"));
    const QString expected = bashHeader(1, 0, QStringLiteral("2.0 KiB")) + kBashPhase2
                             + QStringLiteral("# Keep A, Delete redundant B: Say (reclaims 2.0 KiB)\n"
                                              "echo \"--> Deleting duplicate: /mnt/b/Say \\\"hi\\\" \\$USER \\`id\\` C:\\\\dir\"\n"
                                              "rm -rf \"/mnt/b/Say \\\"hi\\\" \\$USER \\`id\\` C:\\\\dir\"\n\n")
                             + kBashDone;
    QCOMPARE(script(ScriptFormat::bashRsync, {m}, {PlannedAction::keepADeleteB}), expected);
}

void TestActionScript::powerShellQuotes()
{
    const QString quoted = QStringLiteral("D:/Backup/Bob's \u2018left\u2019 \u201Alow\u201B");
    const FolderMatch m = match(QStringLiteral("C:/Data/Bob"), quoted, QStringLiteral("Bob"), QStringLiteral("Bob's"));
    const QString doubled = QStringLiteral("D:\\Backup\\Bob''s \u2018\u2018left\u2019\u2019 \u201A\u201Alow\u201B\u201B");
    const QString expected = psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1
                             + QStringLiteral("# Update A from B: Bob's (5 unique files)\n")
                             + QStringLiteral("Write-Host '--> Syncing: ") + doubled
                             + QStringLiteral(" -> C:\\Data\\Bob'\nrobocopy '") + doubled
                             + QStringLiteral("' 'C:\\Data\\Bob' /E /XO /COPY:DAT /R:2 /W:2 /MT\n") + kRobocopyCheck
                             + QLatin1Char('\n') + kPsDone;
    QCOMPARE(script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::syncBtoA}), expected);
}

void TestActionScript::placeholdersInNames_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("comment");
    QTest::newRow("deletion") << int(PlannedAction::keepBDeleteA)
                              << QStringLiteral("# Keep B, Delete redundant A: 100%1 %2 done (reclaims 1.0 KiB)");
    QTest::newRow("sync") << int(PlannedAction::syncAtoB)
                          << QStringLiteral("# Update B from A: 100%1 %2 done (3 unique files)");
}

void TestActionScript::placeholdersInNames()
{
    QFETCH(int, action);
    QFETCH(QString, comment);
    const FolderMatch m = match(QStringLiteral("/a/100%1 %2 done"), QStringLiteral("/b/x"),
                                QStringLiteral("100%1 %2 done"), QStringLiteral("x"));
    const QStringList lines =
        script(ScriptFormat::bashRsync, {m}, {static_cast<PlannedAction>(action)}).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(17), comment);
    QVERIFY(lines.at(18).contains(QStringLiteral("/a/100%1 %2 done")));
}

void TestActionScript::lineBreaksInNames()
{
    // The comment keeps one line; the path is spelled byte for byte so the
    // command keeps one line too.
    const QString name = QStringLiteral("two\nlines\r\nhere");
    const FolderMatch m = match(QStringLiteral("/a/keep"), QStringLiteral("/b/") + name, QStringLiteral("keep"), name);
    const QString bash = script(ScriptFormat::bashRsync, {m}, {PlannedAction::keepADeleteB});
    QCOMPARE(bash, bashHeader(1, 0, QStringLiteral("2.0 KiB")) + kBashPhase2
                       + QStringLiteral("# Keep A, Delete redundant B: two lines  here (reclaims 2.0 KiB)\n"
                                        "echo \"--> Deleting duplicate: \"$'/b/two\\x0alines\\x0d\\x0ahere'\"\"\n"
                                        "rm -rf $'/b/two\\x0alines\\x0d\\x0ahere'\n\n")
                       + kBashDone);
    const QString ps = script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::keepADeleteB});
    QVERIFY(ps.contains(QStringLiteral("\n# Keep A, Delete redundant B: two lines  here (reclaims 2.0 KiB)\n")));
}

void TestActionScript::undecodableNames()
{
    const QString bad = platform::decodeFileName(QByteArray("caf\xe9 it's \\ \xff", 13));
    QVERIFY(platform::containsUndecodableBytes(bad));
    const FolderMatch m = match(QStringLiteral("/a/") + bad, QStringLiteral("/b/ok"), bad, QStringLiteral("ok"));

    QCOMPARE(script(ScriptFormat::bashRsync, {m}, {PlannedAction::syncAtoB}).split('\n'),
             (bashHeader(0, 1, QStringLiteral("0 bytes")) + kBashPhase1 + QStringLiteral("# Update B from A: ") + bad
                 + QStringLiteral(" (3 unique files)\n"
                                  "echo \"--> Syncing: \"$'/a/caf\\xe9 it\\'s \\\\ \\xff'\" -> /b/ok\"\n"
                                  "rsync -avh --update $'/a/caf\\xe9 it\\'s \\\\ \\xff/' \"/b/ok/\"\n\n")
                 + kBashDone).split('\n'));
    QCOMPARE(script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::syncAtoB}),
             psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1 + QStringLiteral("# Update B from A: ") + bad
                 + QStringLiteral(" (3 unique files)\n"
                                  "# Skipped: the path of folder A is not valid UTF-8 and cannot be written exactly "
                                  "here.\n\n")
                 + kPsDone);

    // A lone surrogate that no file name decodes to has no exact bytes.
    const FolderMatch lone = match(QStringLiteral("/a/x"), QStringLiteral("/b/") + QChar(0xD800));
    QVERIFY(script(ScriptFormat::bashRsync, {lone}, {PlannedAction::keepADeleteB})
                .contains(QStringLiteral("\n# Skipped: the path of folder B is not valid UTF-8 and cannot be "
                                         "written exactly here.\n\n")));
}

void TestActionScript::unsafePairsAreSkipped_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("pathA");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<QString>("reason");

    QTest::newRow("bash empty B") << 0 << "/a/x" << "" << "folder B has an empty path";
    QTest::newRow("bash empty A") << 0 << "" << "/b/x" << "folder A has an empty path";
    QTest::newRow("bash relative B") << 0 << "/a/x" << "b/x" << "the path of folder B is not absolute";
    QTest::newRow("bash relative A") << 0 << "./a" << "/b/x" << "the path of folder A is not absolute";
    QTest::newRow("bash drive path") << 0 << "/a/x" << "C:/b" << "the path of folder B is not absolute";
    QTest::newRow("bash same") << 0 << "/data/x" << "/data/x" << "folders A and B are the same path";
    QTest::newRow("bash same after cleaning") << 0 << "/data/x" << "/data/y/../x/" << "folders A and B are the same path";
    QTest::newRow("bash B inside A") << 0 << "/data" << "/data/x" << "folder B lies inside folder A";
    QTest::newRow("bash A inside B") << 0 << "/data/x/y" << "/data/x" << "folder A lies inside folder B";
    QTest::newRow("bash inside root") << 0 << "/" << "/data" << "folder B lies inside folder A";
    QTest::newRow("ps empty B") << 1 << "C:/a" << "" << "folder B has an empty path";
    QTest::newRow("ps relative") << 1 << "Backup\\x" << "C:/b" << "the path of folder A is not absolute";
    QTest::newRow("ps drive relative") << 1 << "C:x" << "D:/b" << "the path of folder A is not absolute";
    QTest::newRow("ps rooted without drive") << 1 << "C:/a" << "\\b" << "the path of folder B is not absolute";
    QTest::newRow("ps same ignoring case") << 1 << "C:/Data" << "c:\\data" << "folders A and B are the same path";
    QTest::newRow("ps B inside drive root") << 1 << "C:" << "C:/Data" << "folder B lies inside folder A";
    QTest::newRow("ps A inside B") << 1 << "\\\\srv\\share\\x" << "//srv/share" << "folder A lies inside folder B";
}

void TestActionScript::unsafePairsAreSkipped()
{
    QFETCH(int, format);
    QFETCH(QString, pathA);
    QFETCH(QString, pathB);
    QFETCH(QString, reason);
    const bool bash = format == 0;
    const FolderMatch m = match(pathA, pathB, QStringLiteral("A"), QStringLiteral("B"));
    const QString skipped = QStringLiteral("# Skipped: ") + reason + QStringLiteral(".\n\n");

    const QString deletion = script(static_cast<ScriptFormat>(format), {m}, {PlannedAction::keepADeleteB});
    QCOMPARE(deletion, (bash ? bashHeader(1, 0, QStringLiteral("2.0 KiB")) + kBashPhase2
                             : psHeader(1, 0, QStringLiteral("2.0 KiB")) + kPsPhase2)
                           + QStringLiteral("# Keep A, Delete redundant B: B (reclaims 2.0 KiB)\n") + skipped
                           + (bash ? kBashDone : kPsDone));

    const QString sync = script(static_cast<ScriptFormat>(format), {m}, {PlannedAction::syncBtoA});
    QCOMPARE(sync, (bash ? bashHeader(0, 1, QStringLiteral("0 bytes")) + kBashPhase1
                         : psHeader(0, 1, QStringLiteral("0 bytes")) + kPsPhase1)
                       + QStringLiteral("# Update A from B: B (5 unique files)\n") + skipped
                       + (bash ? kBashDone : kPsDone));
}

void TestActionScript::windowsPathsInPowerShell_data()
{
    QTest::addColumn<QString>("pathA");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<QString>("robocopy");
    QTest::newRow("drive root and folder") << "C:" << "D:/Backup"
                                           << "robocopy 'C:\\' 'D:\\Backup' /E /XO /COPY:DAT /R:2 /W:2 /MT";
    QTest::newRow("unc") << "\\\\srv\\share\\a" << "//srv/other/b"
                         << "robocopy '\\\\srv\\share\\a' '\\\\srv\\other\\b' /E /XO /COPY:DAT /R:2 /W:2 /MT";
    QTest::newRow("other system") << "/mnt/a" << "D:\\b"
                                  << "robocopy '/mnt/a' 'D:\\b' /E /XO /COPY:DAT /R:2 /W:2 /MT";
    QTest::newRow("case differs, not same") << "C:/Data" << "D:/data"
                                            << "robocopy 'C:\\Data' 'D:\\data' /E /XO /COPY:DAT /R:2 /W:2 /MT";
}

void TestActionScript::windowsPathsInPowerShell()
{
    QFETCH(QString, pathA);
    QFETCH(QString, pathB);
    QFETCH(QString, robocopy);
    const FolderMatch m = match(pathA, pathB);
    const QStringList lines = script(ScriptFormat::powerShellRobocopy, {m}, {PlannedAction::syncAtoB}).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(15), robocopy);

    // Deleting a drive root names the root, never the current folder of that drive.
    const FolderMatch reversed = match(pathB, pathA);
    const QStringList deletion =
        script(ScriptFormat::powerShellRobocopy, {reversed}, {PlannedAction::keepADeleteB}).split(QLatin1Char('\n'));
    const QString target = robocopy.section(QLatin1Char('\''), 1, 1);
    QCOMPARE(deletion.at(15), QStringLiteral("Remove-Item -LiteralPath '%1' -Recurse -Force").arg(target));
}

QTEST_GUILESS_MAIN(TestActionScript)
#include "tst_action_script.moc"
