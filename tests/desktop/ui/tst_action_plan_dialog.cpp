/*
 * Stages decisions on a real analysis, opens ActionPlanDialog on them and checks that the preview,
 * the summary line, the clipboard and the exported file agree with the script the controller
 * generates. Most tests share one controller, analysed once in initTestCase() and emptied of
 * staged actions before each test; two build a controller of their own. Dialogs that block, such
 * as the save dialog, are answered by handlers queued before the click that opens them. Their
 * order must be the order in which the dialogs appear.
 */
#include "desktop/ui/ActionPlanDialog.h"

#include "AnalyzedTrees.h"
#include "engine/platform/Platform.h"
#include "results/AnalysisSession.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace qv;
using namespace qv::ui;

namespace {

using qv::test::modeOf;
constexpr QFileDevice::Permissions kExecutable = qv::test::kExecutableMode;

// Compares the whole label, so the text must match to the character, including the single ellipsis
// character U+2026. Callers use the result directly, without a null check.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The label is recognised by its wording, which is there for zero counts too, so it is also found
// when nothing is staged.
QLabel *summaryLabel(QWidget *dialog)
{
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("sync operation(s)")))
            return label;
    }
    return nullptr;
}

/// The header's number after `key` ("# Staged Deletions: ").
QString headerValue(const QString &script, const QString &key)
{
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (line.startsWith(key))
            return line.mid(key.size());
    }
    // A marker rather than an empty string: a header that is absent then fails a comparison with
    // "0" or with the summary's number.
    return QStringLiteral("<missing>");
}

// Two scripts generated at different moments differ in their time stamp. Masking it on both sides
// lets the rest be compared exactly.
QString stable(QString script)
{
    static const QRegularExpression generated(QStringLiteral("# Generated on: \\S+"));
    return script.replace(generated, QStringLiteral("# Generated on: <now>"));
}

/// Presses "Export Script…" and answers the save dialog with `path`; the
/// further handlers take the dialogs that follow (overwrite question,
/// failure box).
bool exportTo(ActionPlanDialog &dialog, const QString &path, QList<std::function<void(QWidget *)>> more = {})
{
    // The path is captured by value because the handler runs later, from inside the save dialog's
    // event loop.
    QList<std::function<void(QWidget *)>> handlers = {[path](QWidget *modal) {
        QVERIFY(qobject_cast<QFileDialog *>(modal));
        QCOMPARE(modal->windowTitle(), QStringLiteral("Export Staged Actions Script"));
        test::acceptFileName(modal, path);
    }};
    handlers << more;
    // True only if exactly these dialogs appeared. Calling without further handlers therefore also
    // checks that no overwrite question and no failure box came up.
    return test::withModalDialogs([&dialog] { button(&dialog, QStringLiteral("Export Script\u2026"))->click(); },
                                  handlers);
}

std::function<void(QWidget *)> answerOverwrite()
{
    return [](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // A failed check returns from this handler only, leaving the box open; withModalDialogs()
        // closes it once its time limit has passed, so the test still ends.
        QVERIFY(box);
        box->button(QMessageBox::Yes)->click();
    };
}

// The string behind the pointer must outlive the export call, as the handler fills it while the
// box is open.
std::function<void(QWidget *)> expectExportFailed(QString *text)
{
    return [text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Export Failed"));
        // In plain text format, characters such as < in a path or system message are shown as they
        // are and not read as markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
    };
}

} // namespace

class TestActionPlanDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. This one runs once before the
    // tests, init() before each test and each data row, and a slot ending in _data supplies the
    // rows for its namesake.
    void initTestCase();
    void init();
    void opensOnBashWithItsSummary();
    void formatChoiceRegeneratesTheScript();
    void countsAgreeWithTheScript();
    void copyPutsTheScriptOnTheClipboard();
    void exportWritesTheScript_data();
    void exportWritesTheScript();
    void exportFailureIsReported();
    void fullDiskLeavesTheEarlierFile();
    void clearAllStaged_data();
    void clearAllStaged();

private:
    // Declared outside the slots section, so Qt Test does not run it as a test.
    void stageTwo();

    test::AnalyzedTrees m_trees;
    AnalyzerController *m_controller = nullptr;
};

void TestActionPlanDialog::initTestCase()
{
    // Qt's own file dialog is needed: acceptFileName() looks for its child widgets by object name,
    // and a native dialog has none.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_trees.isValid());
    m_controller = new AnalyzerController(this);
    QVERIFY(test::analyze(*m_controller, m_trees.pathA(), m_trees.pathB()));
}

void TestActionPlanDialog::init()
{
    // A failed check leaves a test before its own clean-up, so the plan is emptied here and not
    // left to the previous test.
    m_controller->clearPlannedActions();
}

// Stages one deletion and one synchronization. Deleting srcB/Photos frees 3 x 4000 = 12000 bytes;
// the other action updates srcA/Docs, which lacks d3.txt.
void TestActionPlanDialog::stageTwo()
{
    const std::optional<FolderMatch> photos = test::matchBetween(*m_controller, "srcA/Photos", "srcB/Photos");
    const std::optional<FolderMatch> docs = test::matchBetween(*m_controller, "srcA/Docs", "srcB/Docs");
    // A failure here ends only this helper; the calling test carries on with nothing staged.
    QVERIFY(photos && docs);
    m_controller->setPlannedAction(photos->id, int(PlannedAction::keepADeleteB));
    m_controller->setPlannedAction(docs->id, int(PlannedAction::syncBtoA));
}

void TestActionPlanDialog::opensOnBashWithItsSummary()
{
    stageTwo();
    ActionPlanDialog dialog(m_controller);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Staged Action Plan"));
    auto *combo = dialog.findChild<QComboBox *>();
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Bash + rsync (macOS / Linux)"));
    QCOMPARE(combo->itemData(0).toInt(), 0);
    QCOMPARE(combo->itemText(1), QStringLiteral("PowerShell + robocopy (Windows)"));
    QCOMPARE(combo->itemData(1).toInt(), 1);
    QCOMPARE(combo->currentIndex(), 0);

    auto *view = dialog.findChild<QPlainTextEdit *>();
    QVERIFY(view->isReadOnly());
    QCOMPARE(stable(view->toPlainText()), stable(m_controller->actionScript(0)));
    QVERIFY(view->toPlainText().startsWith(QLatin1String("#!/usr/bin/env bash\n")));

    QLabel *summary = summaryLabel(&dialog);
    QVERIFY(summary);
    QCOMPARE(summary->textFormat(), Qt::PlainText);
    // The 12000 bytes are the three photos in srcB/Photos. The synchronization counts as an
    // operation but adds nothing to the space reclaimed.
    QCOMPARE(summary->text(),
             QStringLiteral("1 sync operation(s) \u00B7 1 deletion(s) \u00B7 Estimated space reclaimed: ")
                 + platform::formatByteSize(12000)
                 + QStringLiteral("\nNothing on disk has been modified yet. Review the script "
                                  "carefully before running."));
    // The default button is the one the Return key presses, so Return closes the dialog instead of
    // clearing the plan or exporting it.
    QVERIFY(button(&dialog, QStringLiteral("Done"))->isDefault());
}

void TestActionPlanDialog::formatChoiceRegeneratesTheScript()
{
    stageTwo();
    ActionPlanDialog dialog(m_controller);
    auto *combo = dialog.findChild<QComboBox *>();
    auto *view = dialog.findChild<QPlainTextEdit *>();
    combo->setCurrentIndex(1);
    QCOMPARE(stable(view->toPlainText()), stable(m_controller->actionScript(1)));
    QVERIFY(view->toPlainText().contains(QLatin1String("robocopy '")));

    // Back to bash: made anew from the controller, which has changed meanwhile.
    m_controller->clearPlannedActions();
    // The dialog is still open while the plan is cleared, so a script kept from the first time
    // bash was shown would still list the deletion.
    combo->setCurrentIndex(0);
    QCOMPARE(stable(view->toPlainText()), stable(m_controller->actionScript(0)));
    QCOMPARE(headerValue(view->toPlainText(), QStringLiteral("# Staged Deletions: ")), QStringLiteral("0"));
    QVERIFY(summaryLabel(&dialog)->text().startsWith(QStringLiteral("0 sync operation(s) \u00B7 0 deletion(s)")));
}

void TestActionPlanDialog::countsAgreeWithTheScript()
{
    // A session file whose one staged deletion names a folder no script can
    // reach beside one it can: the summary counts what each script does.
    AnalysisSession session = m_controller->sessionSnapshot();
    for (FolderMatch &match : session.matches) {
        if (match.folderA.path.endsWith(QLatin1String("srcA/Photos"))
            && match.folderB.path.endsWith(QLatin1String("srcB/Photos")))
            match.folderB.path = QStringLiteral("relative/Photos");
        // This stages the three Photos pairs and Work, four deletions, one of which now has the
        // relative path.
        if (match.category == MatchCategory::exactDuplicate || match.category == MatchCategory::diverged)
            session.plannedActions.insert(match.id, PlannedAction::keepADeleteB);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("edited.quorvelscan"));
    // Saving and loading again sends the edited path through the session file format, as for a
    // file opened from disk.
    QVERIFY(session.saveToFile(file));
    const std::optional<AnalysisSession> loaded = AnalysisSession::loadFromFile(file);
    QVERIFY(loaded);
    // A separate controller takes the edited session, so the shared one keeps its real results for
    // the later tests.
    AnalyzerController controller;
    controller.applySession(*loaded);

    ActionPlanDialog dialog(&controller);
    auto *combo = dialog.findChild<QComboBox *>();
    for (int index : {0, 1}) {
        combo->setCurrentIndex(index);
        const QString script = dialog.findChild<QPlainTextEdit *>()->toPlainText();
        // The expected numbers are read from the script's header and not fixed here, so the test
        // holds for both formats whatever each script leaves out.
        const QString expected =
            QStringLiteral("%1 sync operation(s) \u00B7 %2 deletion(s) \u00B7 Estimated space reclaimed: %3")
                .arg(headerValue(script, QStringLiteral("# Staged Synchronizations: ")),
                     headerValue(script, QStringLiteral("# Staged Deletions: ")),
                     headerValue(script, QStringLiteral("# Estimated Space Reclaimed: ")));
        // The summary has two lines; only the first holds counts, the second being the notice that
        // nothing has been modified.
        QCOMPARE(summaryLabel(&dialog)->text().section(QLatin1Char('\n'), 0, 0), expected);
    }
    m_controller->clearPlannedActions();
}

void TestActionPlanDialog::copyPutsTheScriptOnTheClipboard()
{
    // A no-break space in a staged folder's name and path must reach the
    // clipboard and the file as it is.
    QTemporaryDir dir;
    // QPlainTextEdit::toPlainText() turns U+00A0 into an ordinary space. A script taken from the
    // preview that way would name a folder that does not exist.
    const QString name = QStringLiteral("Tax\u00A02023");
    const QStringList files = {name + QStringLiteral("/r1.pdf=3000"), name + QStringLiteral("/r2.pdf=3000")};
    // The extra file on each side makes the two roots differ, while the folder inside them stays
    // an exact duplicate.
    QVERIFY(test::makeTree(dir.filePath(QStringLiteral("a")), files + QStringList{QStringLiteral("only-a.txt=10")}));
    QVERIFY(test::makeTree(dir.filePath(QStringLiteral("b")), files + QStringList{QStringLiteral("only-b.txt=20")}));
    AnalyzerController controller;
    QVERIFY(test::analyze(controller, dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));
    controller.stageAllExactDuplicates(true);

    ActionPlanDialog dialog(&controller);
    button(&dialog, QStringLiteral("Copy Script"))->click();
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(stable(copied), stable(controller.actionScript(0)));
    // The line is matched with its line breaks and both quoted paths: first the copy in b that is
    // to go, then the one in a.
    QVERIFY(copied.contains(QStringLiteral("\ndelete_redundant \"") + dir.filePath(QStringLiteral("b/")) + name
                            + QStringLiteral("\" \"") + dir.filePath(QStringLiteral("a/")) + name
                            + QStringLiteral("\"\n")));

    const QString target = dir.filePath(QStringLiteral("plan.sh"));
    QVERIFY(exportTo(dialog, target));
    // Compared without masking the time stamp, so the file and the clipboard must carry the same
    // generated script.
    QCOMPARE(test::readFile(target), copied.toUtf8());
}

// "typed" is the name entered in the save dialog and "written" the file expected on disk: "plan"
// becomes plan.sh for format 0 and plan.ps1 for format 1.
void TestActionPlanDialog::exportWritesTheScript_data()
{
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("bash, new") << 0 << "plan.sh"
                               << "plan.sh" << false;
    QTest::newRow("bash, suffix added") << 0 << "plan"
                                        << "plan.sh" << false;
    QTest::newRow("bash, over a private file") << 0 << "plan.sh"
                                               << "plan.sh" << true;
    QTest::newRow("powershell, new") << 1 << "plan"
                                     << "plan.ps1" << false;
    QTest::newRow("powershell, over a private file") << 1 << "plan.ps1"
                                                     << "plan.ps1" << true;
}

void TestActionPlanDialog::exportWritesTheScript()
{
    QFETCH(int, formatIndex);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, earlierFile);
    stageTwo();
    QTemporaryDir dir;
    const QString target = dir.filePath(written);
    const QFileDevice::Permissions privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (earlierFile) {
        // The old content is 5000 bytes of 'o'. As the file is later compared whole, any of it
        // that survived the overwrite would show.
        QVERIFY(test::writeFile(target, 5000, 'o'));
        QVERIFY(QFile::setPermissions(target, privateMode));
    }

    ActionPlanDialog dialog(m_controller);
    dialog.findChild<QComboBox *>()->setCurrentIndex(formatIndex);
    QList<std::function<void(QWidget *)>> more;
    // The overwrite question is expected only when the target exists; a missing or an extra one
    // makes exportTo() return false.
    if (earlierFile)
        more << answerOverwrite();
    QVERIFY(exportTo(dialog, dir.filePath(typed), more));

    button(&dialog, QStringLiteral("Copy Script"))->click();
    QCOMPARE(test::readFile(target), QGuiApplication::clipboard()->text().toUtf8());
    // The folder must hold just the one file: no temporary file left over, and no second file
    // under the name without its suffix.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    // A bash script becomes executable even over a file with owner-only access. A PowerShell
    // script keeps the mode of the file it replaces, and a new one gets no execute bit.
    if (formatIndex == 0)
        QCOMPARE(modeOf(target), kExecutable);
    else if (earlierFile)
        QCOMPARE(modeOf(target), privateMode);
    else
        QCOMPARE(modeOf(target) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    m_controller->clearPlannedActions();
}

void TestActionPlanDialog::exportFailureIsReported()
{
    // The parent of the chosen path is a regular file: nothing is written,
    // even as root, and the dialog stays open.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("notes"));
    QVERIFY(test::writeFile(blocker, 3));
    ActionPlanDialog dialog(m_controller);
    // Shown first because the last check asks whether the dialog is still visible after the
    // failure.
    dialog.show();
    QString text;
    QVERIFY(exportTo(dialog, blocker + QStringLiteral("/plan.sh"), {expectExportFailed(&text)}));
    QVERIFY2(!text.isEmpty(), qPrintable(text));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes")});
    QCOMPARE(test::readFile(blocker), QByteArray(3, 'x'));
    QVERIFY(dialog.isVisible());
}

void TestActionPlanDialog::fullDiskLeavesTheEarlierFile()
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    // Mounting usually needs root. QProcess::execute() returns a negative value when the program
    // cannot be started, so a system without mount is skipped as well.
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint})
        != 0)
        QSKIP("mounting a small tmpfs is not allowed here");
    // Declared after the temporary folder and so run before its destructor, on every way out of
    // the test: a folder still mounted on could not be removed.
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });

    const QString target = mountPoint + QStringLiteral("/plan.sh");
    // Written before the space is used up, as there would be no room for it afterwards.
    QVERIFY(test::writeFile(target, 100, 'o'));
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        // Fill what is left.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Unbuffered, so each block goes straight to the file system and a full disk shows in the
        // return value of write().
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        // Stops at the first block not written whole. With 64 KiB in total, that takes at most 64
        // rounds.
        while (filler.write(block) == block.size()) { }
    }

    stageTwo();
    ActionPlanDialog dialog(m_controller);
    QString text;
    // The overwrite is confirmed first and the write fails after it, so both dialogs must appear,
    // in this order.
    QVERIFY(exportTo(dialog, target, {answerOverwrite(), expectExportFailed(&text)}));
    QCOMPARE(text, QStringLiteral("No space left on device"));
    // Content and permissions must both be those of the earlier file, which a write straight into
    // it would have destroyed.
    QCOMPARE(test::readFile(target), QByteArray(100, 'o'));
    QCOMPARE(modeOf(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No partly written temporary file may stay behind next to the two known files.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files),
             (QStringList{QStringLiteral("filler"), QStringLiteral("plan.sh")}));
    m_controller->clearPlannedActions();
}

void TestActionPlanDialog::clearAllStaged_data()
{
    QTest::addColumn<bool>("staged");
    QTest::newRow("with staged actions") << true;
    QTest::newRow("with none") << false;
}

void TestActionPlanDialog::clearAllStaged()
{
    QFETCH(bool, staged);
    if (staged)
        stageTwo();
    ActionPlanDialog dialog(m_controller);
    dialog.show();
    // Created after staging, so only signals caused by the button are counted: one for the whole
    // plan, not one per action, and none when there was nothing to clear.
    QSignalSpy changed(m_controller, &AnalyzerController::plannedActionsChanged);
    button(&dialog, QStringLiteral("Clear All Staged"))->click();
    QCOMPARE(changed.count(), staged ? 1 : 0);
    // The button also closes the dialog, as accepted, whether or not anything was staged.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(headerValue(m_controller->actionScript(0), QStringLiteral("# Staged Deletions: ")), QStringLiteral("0"));
}

// Supplies main() with a QApplication and runs the slots. The .moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestActionPlanDialog)
#include "tst_action_plan_dialog.moc"
