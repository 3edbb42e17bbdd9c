// A newcomer's first session, on the real main window with simulated clicks
// and keys: choose one folder and drop the other, run, watch the overlay,
// browse the pairs in every layout, stage a deletion in the decision studio,
// export the bash script from the action plan, save the session, open it
// again, and run the exported script on the folders.

#include "desktop/AnalyzerController.h"
#include "desktop/DesktopFixture.h"
#include "desktop/ui/MainWindow.h"
#include "desktop/ui/MatchViews.h"

#include <QComboBox>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

using namespace qv;
using namespace qv::ui;
using qv::test::ModalScript;
using qv::test::typeAndAccept;

namespace {

/// Every file and folder below `root`, by relative path, with file sizes.
QMap<QString, qint64> snapshot(const QString &root)
{
    // Folders are stored as -1, so a folder never compares equal to an empty file of the same
    // name, which has size 0. Hidden entries count too, so stray dot files show up in a
    // comparison.
    QMap<QString, qint64> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries.insert(QDir(root).relativeFilePath(info.filePath()), info.isDir() ? -1 : info.size());
    }
    return entries;
}

/// The visible widget below `parent` that accepts drops and shows `title`.
QWidget *dropCard(QWidget *parent, const QString &title)
{
    // Takes the first match, and the title must be the label's whole text. Hidden widgets are
    // skipped, so a card on a page that is not showing is not found; the result is then null.
    for (QWidget *widget : parent->findChildren<QWidget *>()) {
        if (!widget->acceptDrops() || !widget->isVisible())
            continue;
        for (QLabel *label : widget->findChildren<QLabel *>()) {
            if (label->text() == title)
                return widget;
        }
    }
    return nullptr;
}

// Delivers the two events directly instead of running a real drag. The card has to accept the
// enter event, as a real drop would not reach it otherwise. sendEvent() returns after the event is
// handled, so the mime data may live on the stack.
void dropFolder(QWidget *card, const QString &folder)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder)});
    const QPoint at = card->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &drop);
}

// The id is kept as text in the user role of column 0, so an index in another column works as
// well. Text that is not a UUID gives a null id.
QUuid rowId(const QModelIndex &row)
{
    return QUuid::fromString(row.siblingAtColumn(0).data(Qt::UserRole).toString());
}

// Scrolls first, because visualRect() is in viewport coordinates and a row out of sight would put
// the click outside the visible area. The event goes to the viewport, which is where item views
// take their mouse input.
void clickRow(QAbstractItemView *view, const QModelIndex &row)
{
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
}

void clickRow(QAbstractItemView *list, int row)
{
    clickRow(list, list->model()->index(row, 0));
}

// Gives the whole display text: the pair's names, a line break, further details and, once an
// action is staged, a check mark with that action at the end.
QString rowText(QAbstractItemView *list, int row)
{
    return list->model()->index(row, 0).data().toString();
}

} // namespace

class TestWalkthrough : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fromTwoFoldersToAnExportedScript();

private:
    // Looks the page up at the time of the call, so call it again after switching the layout.
    QWidget *currentPage(MainWindow *window) const
    {
        return window->findChild<QStackedWidget *>(QStringLiteral("viewStack"))->currentWidget();
    }
    void browseEveryLayout(MainWindow *window);
    void stageTheDuplicate(MainWindow *window, const QString &scriptPath);

    QTemporaryDir m_dir;
    QString m_a;
    QString m_b;
    // Set by stageTheDuplicate() and used after the session is opened again, which works only if
    // the ids survive saving and loading.
    QUuid m_staged;
};

void TestWalkthrough::initTestCase()
{
    qv::test::pinLocale();
    // Native dialogs have no child widgets to type into, so ModalScript's steps need Qt's own
    // QFileDialog.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_dir.isValid());
    QVERIFY(qv::test::makeBackupPair(m_dir.path()));
    m_a = m_dir.filePath(QStringLiteral("DriveA"));
    m_b = m_dir.filePath(QStringLiteral("DriveB"));
}

// The steps build on each other: the scan supplies the pairs, browsing ends in the decision
// studio, staging there writes the script, and the session saved afterwards has to bring the same
// plan back in a second window. The script runs last because it changes the folders.
void TestWalkthrough::fromTwoFoldersToAnExportedScript()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    AnalyzerController *controller = window->controller();
    auto *pages = window->findChild<QStackedWidget *>(QStringLiteral("pages"));
    QCOMPARE(pages->currentIndex(), int(MainWindow::WelcomePage));

    // Source A through "Choose…", Source B dropped from a file manager.
    QWidget *cardA = dropCard(window.get(), QStringLiteral("SOURCE A"));
    QVERIFY(cardA);
    {
        ModalScript script;
        // The answer is lined up before the click that opens the dialog; done() then shows that it
        // was used.
        script.then<QFileDialog>([this](QFileDialog *dialog) { typeAndAccept(dialog, m_a); });
        QVERIFY(qv::test::clickButton(cardA, QStringLiteral("Choose…")));
        QVERIFY(script.done());
    }
    QCOMPARE(controller->folderAPath(), m_a);
    QWidget *cardB = dropCard(window.get(), QStringLiteral("SOURCE B"));
    QVERIFY(cardB);
    dropFolder(cardB, m_b);
    QCOMPARE(controller->folderBPath(), m_b);

    // Run: the overlay shows at once, the dashboard when the results are in.
    QPushButton *run =
        qobject_cast<QPushButton *>(qv::test::buttonWithText(window.get(), QStringLiteral("Run Analyzer")));
    QVERIFY(run && run->isEnabled());
    QTest::mouseClick(run, Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), int(MainWindow::ScanningPage));
    QStringList overlayTexts;
    for (QLabel *label : pages->currentWidget()->findChildren<QLabel *>())
        overlayTexts << label->text();
    // Either text is accepted, since the folders may be scanned one after the other or in
    // parallel.
    QVERIFY2(overlayTexts.contains(QStringLiteral("Scanning Source A..."))
                 || overlayTexts.contains(QStringLiteral("Scanning Source A & B in Parallel...")),
             qPrintable(overlayTexts.join(QLatin1Char('|'))));
    QTRY_COMPARE_WITH_TIMEOUT(pages->currentIndex(), int(MainWindow::DashboardPage), 20000);
    QVERIFY(controller->matches().size() >= 4);

    // A failed check inside a helper returns from that helper alone, so currentTestFailed() is
    // asked afterwards to stop the test here as well.
    browseEveryLayout(window.get());
    if (QTest::currentTestFailed())
        return;

    const QString scriptPath = m_dir.filePath(QStringLiteral("out/cleanup.sh"));
    QVERIFY(QDir().mkpath(QFileInfo(scriptPath).absolutePath()));
    stageTheDuplicate(window.get(), scriptPath);
    if (QTest::currentTestFailed())
        return;
    // Plan, script and report are copied now, because the window they come from is replaced before
    // they are compared.
    const QHash<QUuid, int> planned = controller->plannedActions();
    QCOMPARE(planned.size(), 1);
    const QByteArray exported = qv::test::readFile(scriptPath);
    const QString report = controller->markdownReport();

    // Save with Ctrl+S; the dialog adds the session suffix.
    const QString sessionPath = m_dir.filePath(QStringLiteral("out/first look"));
    {
        ModalScript script;
        script.then<QFileDialog>([sessionPath](QFileDialog *dialog) { typeAndAccept(dialog, sessionPath); });
        // The dialogs in between may have taken the activation, and the shortcut needs an active
        // window.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(script.done());
    }
    // Written on the pool once the dialog has closed.
    QTRY_VERIFY(!window->isBusyWithSessionFile());
    QVERIFY(QFileInfo::exists(sessionPath + QStringLiteral(".quorvelscan")));

    // A fresh window opens it with Ctrl+O: the plan is there again.
    window = std::make_unique<MainWindow>();
    // The new window is built before the old one is destroyed, so for a moment both exist.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Fetched again, as the former pointer came from the window just replaced.
    controller = window->controller();
    {
        ModalScript script;
        script.then<QFileDialog>([sessionPath](QFileDialog *dialog) {
            typeAndAccept(dialog, sessionPath + QStringLiteral(".quorvelscan"));
        });
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(script.done());
    }
    // Read on the pool once the dialog has closed.
    QTRY_VERIFY(!window->isBusyWithSessionFile());
    // Compares ids as well as actions, so the loaded matches must carry the ids they were saved
    // with.
    QCOMPARE(controller->plannedActions(), planned);
    QCOMPARE(window->findChild<QStackedWidget *>(QStringLiteral("pages"))->currentIndex(),
             int(MainWindow::DashboardPage));
    // The same script and report, but for the time they were made.
    const auto undated = [](QString text) {
        // Cuts the dated line out up to and including its line break. The text is taken by value,
        // so the caller's string keeps its date.
        return text.remove(QRegularExpression(QStringLiteral("(# Generated on: |- \\*\\*Date\\*\\*: )[^\n]*\n")));
    };
    QCOMPARE(undated(controller->actionScript(int(ScriptFormat::bashRsync))), undated(QString::fromUtf8(exported)));
    QCOMPARE(undated(controller->markdownReport()), undated(report));
    // Shows that the pattern really found a date line in the report.
    QVERIFY(undated(report) != report);

    // The exported script, run on the folders, removes the staged copy and
    // nothing else.
    const FolderMatch match = *std::find_if(controller->matches().cbegin(), controller->matches().cend(),
                                            [this](const FolderMatch &m) { return m.id == m_staged; });
    const QString removed = QDir(m_dir.path()).relativeFilePath(match.folderB.path);
    // Taken just before the run and covers the "out" folder too, so a change to the script or the
    // session file would also be noticed.
    QMap<QString, qint64> expected = snapshot(m_dir.path());
    // The slash keeps neighbours apart: for a removed "X/Photos", the entries "X/Photos" and
    // "X/Photos/a.jpg" go, while "X/Photos-2" stays.
    expected.removeIf([removed](const auto &entry) {
        return entry.key() == removed || entry.key().startsWith(removed + QLatin1Char('/'));
    });
    // Without this check, a path that matches nothing would leave the expectation equal to the
    // present state, and a script that does nothing would pass.
    QVERIFY(expected.size() < snapshot(m_dir.path()).size());
    const qv::test::ProcessResult result = qv::test::runBashSandboxed(scriptPath, m_dir.path());
    QVERIFY2(result.exitCode == 0 && !result.crashed, result.err.constData());
    QCOMPARE(snapshot(m_dir.path()), expected);
    QVERIFY(QFileInfo(match.folderA.path).isDir());
}

// Clicks through the layouts in table order and, in the tree and list layouts, checks that a click
// in the view reaches the controller's selection. Decision Studio has to stay last, because
// stageTheDuplicate() starts from the page left showing here.
void TestWalkthrough::browseEveryLayout(MainWindow *window)
{
    AnalyzerController *controller = window->controller();
    const struct {
        const char *segment;
        LayoutMode mode;
    } layouts[] = {
        {"Dual Tree", LayoutMode::dualTree},
        {"Linked Tree", LayoutMode::linkedTree},
        {"Single Tree", LayoutMode::singleTree},
        {"Match List", LayoutMode::matchList},
        {"Decision Studio", LayoutMode::decisionStudio},
    };
    for (const auto &layout : layouts) {
        QAbstractButton *segment = nullptr;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            // The text alone could also belong to some other button, so the segment property and
            // visibility are checked too.
            if (b->text() == QLatin1String(layout.segment) && b->property("higSegment").toBool() && b->isVisible())
                segment = b;
        }
        QVERIFY2(segment, layout.segment);
        QTest::mouseClick(segment, Qt::LeftButton);
        QCOMPARE(controller->layoutMode(), int(layout.mode));
        // Fetched after the click, since the click is what changes the page.
        QWidget *page = currentPage(window);

        // The mode is checked along with the widget type, because the decision studio also holds a
        // MatchRowView.
        if (auto *list = page->findChild<qv::ui::MatchRowView *>(); list && layout.mode == LayoutMode::matchList) {
            QCOMPARE(list->model()->rowCount(), controller->visibleMatches().size());
            // Goes from the bottom up: with four rows the clicks land on 3, 2, 1 and 0, so a
            // selection already resting on the first row cannot pass for the first click.
            for (int row = list->model()->rowCount() - 1; row >= 0; --row) {
                clickRow(list, row);
                QCOMPARE(controller->selectedMatchId(), rowId(list->model()->index(row, 0)));
            }
        } else if (auto *tree = page->findChild<qv::ui::MatchTreeView *>();
                   tree && layout.mode == LayoutMode::linkedTree) {
            const QAbstractItemModel *model = tree->model();
            QVERIFY(model->rowCount() > 0);
            const QModelIndex group = model->index(model->rowCount() - 1, 0);
            // A pair below a collapsed group has no visible rectangle to click.
            tree->expand(group);
            const QModelIndex pair = model->index(0, 0, group);
            QVERIFY(pair.isValid());
            clickRow(tree, pair);
            QCOMPARE(controller->selectedMatchId(), rowId(pair));
        } else if (layout.mode == LayoutMode::dualTree || layout.mode == LayoutMode::singleTree) {
            auto *view = page->findChild<QTreeView *>();
            QVERIFY(view && view->model() && view->model()->rowCount() > 0);
            const QModelIndex first = view->model()->index(0, 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
            QVERIFY(controller->selectedNode() != nullptr);
        }
    }
}

// Stages one decision and takes it back, stages the one that counts, then exports the plan to
// scriptPath, whose folder must exist. Leaves the id of the staged pair in m_staged.
void TestWalkthrough::stageTheDuplicate(MainWindow *window, const QString &scriptPath)
{
    AnalyzerController *controller = window->controller();
    QWidget *studio = currentPage(window);
    QCOMPARE(controller->layoutMode(), int(LayoutMode::decisionStudio));
    auto *queue = studio->findChild<qv::ui::MatchRowView *>();
    QVERIFY(queue);

    const auto rowOf = [queue](const QString &pair) {
        for (int i = 0; i < queue->model()->rowCount(); ++i) {
            // The line break ends the pair's name, so "Photos ⟷ Photos" would not match the row of
            // "Photos ⟷ Photos-from-laptop".
            if (rowText(queue, i).startsWith(pair + QLatin1Char('\n')))
                return i;
        }
        return -1;
    };
    // Searches the labels anew on each call, so it gives the text of the moment. With no such
    // label the result is empty and the startsWith() checks fail.
    const auto summary = [studio] {
        for (QLabel *label : studio->findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("Staged:"))
                || label->text().startsWith(QStringLiteral("No actions")))
                return label->text();
        }
        return QString();
    };

    // A decision on the diverged Music, taken back.
    const int music = rowOf(QStringLiteral("Music ⟷ Music"));
    QVERIFY(music >= 0);
    clickRow(queue, music);
    QVERIFY(qv::test::clickButton(studio, QStringLiteral("Keep B, Delete A")));
    QVERIFY(rowText(queue, music).endsWith(QStringLiteral("  ✓ Delete A")));
    QVERIFY(summary().startsWith(QStringLiteral("Staged: 1 deletion(s), 0 sync(s)")));
    QVERIFY(qv::test::clickButton(studio, QStringLiteral("No Action")));
    QVERIFY(!rowText(queue, music).contains(QStringLiteral("✓")));
    QVERIFY(summary().startsWith(QStringLiteral("No actions staged yet")));
    // Taking a decision back must remove its entry, not leave one behind that says no action; the
    // later count of one planned action relies on this.
    QVERIFY(controller->plannedActions().isEmpty());

    // The cross-volume exact copy of Photos: keep A, delete B.
    const int row = rowOf(QStringLiteral("Photos ⟷ Photos-from-laptop"));
    QVERIFY(row >= 0);
    clickRow(queue, row);
    m_staged = rowId(queue->model()->index(row, 0));
    QCOMPARE(controller->selectedMatchId(), m_staged);
    QVERIFY(qv::test::clickButton(studio, QStringLiteral("Keep A, Delete B")));
    QCOMPARE(controller->plannedAction(m_staged), int(PlannedAction::keepADeleteB));
    QVERIFY(rowText(queue, row).endsWith(QStringLiteral("  ✓ Delete B")));
    QVERIFY(summary().startsWith(QStringLiteral("Staged: 1 deletion(s), 0 sync(s)")));

    // The action plan: the bash script, exported executable.
    QString shown;
    ModalScript script;
    // Two dialogs are answered in turn. The click on "Export Script…" in the first step opens the
    // file dialog that the second step fills in, and "Done" then closes the plan. The text goes
    // into a variable outside, because it is compared with the file after both dialogs are gone.
    script
        .then<QDialog>([&shown](QDialog *plan) {
            QCOMPARE(plan->windowTitle(), QStringLiteral("Staged Action Plan"));
            auto *format = plan->findChild<QComboBox *>();
            QVERIFY(format);
            QCOMPARE(format->currentText(), QStringLiteral("Bash + rsync (macOS / Linux)"));
            shown = plan->findChild<QPlainTextEdit *>()->toPlainText();
            QVERIFY(shown.startsWith(QStringLiteral("#!/usr/bin/env bash\n")));
            QVERIFY(shown.contains(QStringLiteral("# Staged Deletions: 1\n")));
            // Only the start of the label is compared, as more text follows the last dot.
            bool counted = false;
            for (QLabel *label : plan->findChildren<QLabel *>())
                counted |= label->text().startsWith(QStringLiteral("0 sync operation(s) · 1 deletion(s) · "));
            QVERIFY(counted);
            QVERIFY(qv::test::clickButton(plan, QStringLiteral("Export Script…")));
            QVERIFY(qv::test::clickButton(plan, QStringLiteral("Done")));
        })
        .then<QFileDialog>([scriptPath](QFileDialog *dialog) { typeAndAccept(dialog, scriptPath); });
    QVERIFY(qv::test::clickButton(studio, QStringLiteral("Review & Export Plan…")));
    QVERIFY(script.done());
    // The file must hold the previewed text byte for byte in UTF-8.
    QCOMPARE(qv::test::readFile(scriptPath), shown.toUtf8());
    const QFileDevice::Permissions rwxrxrx = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther;
    // Qt also reports the rights of the current user as separate flags. They are masked out, which
    // leaves owner, group and others to compare with 0755.
    QCOMPARE(QFile::permissions(scriptPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             rwxrxrx);
}

QTEST_MAIN(TestWalkthrough)
#include "tst_walkthrough.moc"
