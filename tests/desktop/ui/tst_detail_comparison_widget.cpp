/*
 * Drives the detail pane of the desktop window against a real scanned pair of folders and checks
 * what a user would see: page, texts, colours, file tables, layout, verification result, reveal
 * and copy buttons. The usual path is a session applied to an AnalyzerController, a
 * DetailComparisonWidget built on that controller, a selection made through the controller, and
 * then checks on child widgets found by object name. The free helpers read or press those
 * children, so the object names are the contract between the pane and these tests. Verification
 * runs on the global thread pool, which is why some tests poll for its result and others block the
 * pool to fix the timing. The reveal tests need a private D-Bus session and skip themselves
 * without one.
 */
#include "ScannedPair.h"
#include "desktop/AnalyzerController.h"
#include "desktop/PrivateSessionBus.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/DetailComparisonWidget.h"
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/PathText.h"
#include "engine/ComparisonEngine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformGui.h"
#include "results/ResultVocabulary.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <unistd.h>

#include <memory>
#include <vector>

using namespace qv;
using qv::ui::DetailComparisonWidget;

namespace {

// Set once in main() before any test runs; the two reveal tests skip when it is false.
bool g_privateBus = false;

constexpr const char *kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char *kFileManagerPath = "/org/freedesktop/FileManager1";

// Searches all descendants, not just direct children, and yields null when the name or the type
// does not fit. Helpers such as page() and tabTitles() dereference the result at once, so renaming
// an object in the widget has to be followed here.
template<typename T> T *child(const QWidget &widget, const char *name)
{
    return widget.findChild<T *>(QLatin1String(name));
}

// Reads a text whichever of the three label classes shows it.
QString text(const QWidget &widget, const char *label)
{
    // Asked first so that a shortened label reports its whole text, not the part that had room.
    if (const auto *elided = child<ui::ElidedLabel>(widget, label))
        return elided->fullText();
    if (const QLabel *found = child<QLabel>(widget, label))
        return found->text();
    if (const auto *path = child<ui::PathText>(widget, label))
        return path->text();
    // A missing label yields a visible marker instead of a crash. It is not empty, so checks that
    // expect an empty text fail on a missing label too.
    return QStringLiteral("<no %1>").arg(QLatin1String(label));
}

// The index is 0 for the placeholder, 1 for a matched pair and 2 for a single folder.
int page(const QWidget &widget)
{
    return child<QStackedWidget>(widget, "pages")->currentIndex();
}

// Titles come in tab order: only in B, only in A, modified, identical. Tests that expect current
// index 3 therefore mean the identical files.
QStringList tabTitles(const QWidget &widget)
{
    const auto *tabs = child<QTabWidget>(widget, "fileTabs");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// The relative paths of the rows still shown, per table, as "a, b".
QStringList visibleRows(const QWidget &widget)
{
    QStringList out;
    // Same order as the tabs. The result has one string per table, and a table without visible
    // rows adds an empty string, so the position in the list tells the table.
    for (const char *name : {"onlyInBTable", "onlyInATable", "modifiedTable", "identicalTable"}) {
        const auto *table = child<QTableWidget>(widget, name);
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            // Filtering hides rows and leaves them in the table, so the row count alone would not
            // show its effect. Column 0 holds the relative path.
            if (!table->isRowHidden(row))
                rows << table->item(row, 0)->text();
        }
        // Sorting makes the expected strings independent of the order in which the table lists its
        // rows.
        rows.sort();
        out << rows.join(QStringLiteral(", "));
    }
    return out;
}

// A failed QVERIFY returns from this helper alone: the failure is recorded, but the calling test
// carries on.
void show(QWidget &widget)
{
    widget.resize(900, 520);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

// The controls of the pair page that must neither be cut off nor overlap.
constexpr const char *kPairControls[] = {"pairTitle",    "scopePill",  "categoryPill", "similarity", "cardAName",
                                         "cardAPath",    "cardASize",  "cardAReveal",  "cardACopy",  "cardBName",
                                         "cardBPath",    "cardBSize",  "cardBReveal",  "cardBCopy",  "verifyButton",
                                         "verifyResult", "fileFilter", "fileTabs"};

// Controls sit in nested containers, so their own geometry is relative to different parents.
// Mapping to the page widget gives rectangles that can be compared with each other.
QRect placeIn(const QWidget &widget, const char *name)
{
    const auto *control = child<QWidget>(widget, name);
    return {control->mapTo(&widget, QPoint(0, 0)), control->size()};
}

// What is wrong with the layout of the pair page: a control outside the
// widget, narrower or lower than it needs, or over another one.
QStringList layoutFaults(const QWidget &widget)
{
    QStringList faults;
    for (const char *name : kPairControls) {
        const auto *control = child<QWidget>(widget, name);
        const QRect place = placeIn(widget, name);
        const QSize least = control->minimumSizeHint();
        // A control that wraps needs more height the narrower it gets, so its need is computed for
        // the width it really has. For the others the minimum size hint is enough.
        const int height = control->hasHeightForWidth() ? control->heightForWidth(place.width()) : least.height();
        if (!widget.rect().contains(place))
            faults << QStringLiteral("%1 outside").arg(QLatin1String(name));
        if (place.width() < least.width() || place.height() < height)
            faults << QStringLiteral("%1 cut off").arg(QLatin1String(name));
        for (const char *other : kPairControls) {
            // The name comparison takes each pair once and never sets a control against itself.
            // For example, cardAName against cardAPath is examined, the reverse is skipped, and an
            // overlap reads "cardAName over cardAPath".
            if (qstrcmp(name, other) < 0 && place.intersects(placeIn(widget, other)))
                faults << QStringLiteral("%1 over %2").arg(QLatin1String(name), QLatin1String(other));
        }
    }
    return faults;
}

// Sends a mouse press and release to the middle of the button, as a user would. If the button is
// missing, the failure shows its name and nothing is pressed.
void click(QWidget &widget, const char *button)
{
    auto *found = child<QPushButton>(widget, button);
    QVERIFY2(found, button);
    QTest::mouseClick(found, Qt::LeftButton);
}

} // namespace

/// Answers ShowItems as a desktop's file manager would, from a bus
/// connection of its own.
class StandInFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Grows over the life of the object and is never cleared, so the test tells one reveal from
    // the next by the size and the last entry.
    QStringList shown;

public slots:
    // The slot's name and parameter types are what a D-Bus caller addresses, since the object is
    // exported with all its slots. Renaming it or changing a parameter makes the call fail to
    // arrive.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot it is named after. The scanned folders are shared by all tests,
// while controllers and widgets are built anew in each test. Tests that need an altered session
// change their own copy of it.
class TestDetailComparisonWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void placeholderWithoutSelection();
    void pairPage_data();
    void pairPage();
    void handEditedMatch();
    void folderPage();
    void namesAreShownAsPlainText();
    void longNamesNeitherWidenNorVanish();
    void fitsANarrowPane_data();
    void fitsANarrowPane();
    void fileFilter_data();
    void fileFilter();
    void filterSurvivesPairChange();
    void verification_data();
    void verification();
    void lateResultOfAnotherPairIsDropped();
    void destroyedWhileVerifying();
    void revealThroughFileManager();
    void revealFallsBackToXdgOpen();
    void copyPath();

private:
    void select(AnalyzerController &controller, const QString &relA, const QString &relB);
    std::shared_ptr<HierarchyTreeNode> nodeOfTreeA(AnalyzerController &controller, const QString &rel);
    QStringList openedByXdgOpen() const;

    // Scanned folders and their session, shared by the tests and used as the source of match ids
    // and of the expected absolute paths.
    qv::test::ScannedPair m_pair;
    // Holds the substitute xdg-open and its log, and is deleted together with the test object.
    QTemporaryDir m_tools;
    QString m_log;
};

// Prepares what all tests share. The locale is pinned first because the expected texts contain
// formatted numbers such as "4.7 KiB".
void TestDetailComparisonWidget::initTestCase()
{
    qv::test::pinLocale();
    QVERIFY(m_pair.isValid());
    QVERIFY(m_tools.isValid());
    // A stand-in xdg-open first on PATH records what it was asked to open.
    m_log = m_tools.filePath(QStringLiteral("xdg-open.log"));
    QFile script(m_tools.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Appends each argument on a line of its own, the format openedByXdgOpen() splits again.
    // Appending keeps several calls apart instead of leaving the last one alone.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(m_log) + "'\n");
    // Closing writes out the buffered text and drops the write handle; Linux refuses to execute a
    // file that is still open for writing.
    script.close();
    // A newly created file is not executable, and a PATH lookup passes over files that are not.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                  | QFile::ExeOther));
    // Put in front of the old value, so this script wins over an installed xdg-open while other
    // programs are still found.
    qputenv("PATH", QFile::encodeName(m_tools.path()) + ':' + qgetenv("PATH"));
}

void TestDetailComparisonWidget::cleanupTestCase()
{
    // Tasks may still be on the pool when the last test returns. They finish here, before the test
    // object and its temporary folder go away.
    QThreadPool::globalInstance()->waitForDone();
}

// Finds the match by its two relative paths in the shared pair, then selects it by id. This also
// works for an edited copy of the session, as long as the edit leaves the ids alone. An unknown
// pair fails with both paths in the message before the null pointer is used.
void TestDetailComparisonWidget::select(AnalyzerController &controller, const QString &relA, const QString &relB)
{
    const FolderMatch *match = m_pair.match(relA, relB);
    QVERIFY2(match, qPrintable(relA + QLatin1String(" / ") + relB));
    controller.setSelectedMatchId(match->id);
}

// Walks the controller's filtered tree A with an explicit stack. An empty path finds the root,
// whose relative path is empty. A folder that the filter leaves out gives null, and selecting null
// shows the placeholder, so a wrong path turns up as a failed page or text check.
std::shared_ptr<HierarchyTreeNode> TestDetailComparisonWidget::nodeOfTreeA(AnalyzerController &controller,
                                                                           const QString &rel)
{
    std::vector<std::shared_ptr<HierarchyTreeNode>> pending{controller.filteredTreeA()};
    while (!pending.empty()) {
        auto n = pending.back();
        pending.pop_back();
        // The tree itself may be null, in which case the loop ends and null is returned.
        if (!n)
            continue;
        if (n->relativePathFromRoot == rel)
            return n;
        pending.insert(pending.end(), n->children.cbegin(), n->children.cend());
    }
    return nullptr;
}

// Before the first call of the script there is no log, and that counts as an empty list, so a test
// can poll this until an entry appears. The logged URLs are percent-encoded and thus plain ASCII,
// which Latin-1 reads unchanged.
QStringList TestDetailComparisonWidget::openedByXdgOpen() const
{
    QFile log(m_log);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Covers both ways of having no selection: no results yet, and a selection that is taken back.
void TestDetailComparisonWidget::placeholderWithoutSelection()
{
    AnalyzerController controller;
    DetailComparisonWidget widget(&controller);
    show(widget);
    QCOMPARE(page(widget), 0);
    QCOMPARE(text(widget, "placeholderText"), QStringLiteral("Select a folder or matched pair to inspect details"));

    // Results arrive with their first match selected.
    controller.applySession(m_pair.session());
    QCOMPARE(page(widget), 1);
    controller.setSelectedNode(nullptr);
    QCOMPARE(page(widget), 0);
}

// Header holds title, scope, category and similarity; cards holds name, path and size for A and
// then for B. In these rows the expected current tab is the first whose count is above zero: 3 for
// the exact pair, whose other tabs are empty, and 0 where B has a file of its own.
void TestDetailComparisonWidget::pairPage_data()
{
    QTest::addColumn<QString>("relA");
    QTest::addColumn<QString>("relB");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("currentTab");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("exact pair") << "Photos/2019"
                                << "Pictures/2019"
                                << QStringList{"2019  \u27f7  2019", "A \u27f7 B", "Exact Duplicate", "100% match"}
                                << QStringList{"2019", m_pair.pathA + "/Photos/2019",   "3 files \u00b7 4.7 KiB",
                                               "2019", m_pair.pathB + "/Pictures/2019", "3 files \u00b7 4.7 KiB"}
                                << QStringList{"Only in B (0)", "Only in A (0)", "Modified (0)", "Identical (3)"} << 3
                                << QStringList{"", "", "", "img1.jpg, img2.jpg, img3.jpg"};
    // Two files are on both sides and one is in B alone, so 2 of 3 distinct files agree with the
    // 67% shown.
    QTest::newRow("superset pair") << "Docs"
                                   << "Docs"
                                   << QStringList{"Docs  \u27f7  Docs", "A \u27f7 B", "Drive B More Up-to-Date",
                                                  "67% match"}
                                   << QStringList{"Docs", m_pair.pathA + "/Docs", "2 files \u00b7 2.4 KiB",
                                                  "Docs", m_pair.pathB + "/Docs", "3 files \u00b7 3.8 KiB"}
                                   << QStringList{"Only in B (1)", "Only in A (0)", "Modified (0)", "Identical (2)"}
                                   << 0 << QStringList{"c.txt", "", "", "a.txt, b.txt"};
    // Two shared files and one extra on either side make 4 distinct files, and 2 of 4 agrees with
    // the 50% shown.
    QTest::newRow("diverged pair") << "Music"
                                   << "Music"
                                   << QStringList{"Music  \u27f7  Music", "A \u27f7 B", "Diverged / Modified",
                                                  "50% match"}
                                   << QStringList{"Music", m_pair.pathA + "/Music", "3 files \u00b7 6.2 KiB",
                                                  "Music", m_pair.pathB + "/Music", "3 files \u00b7 6.3 KiB"}
                                   << QStringList{"Only in B (1)", "Only in A (1)", "Modified (0)", "Identical (2)"}
                                   << 0 << QStringList{"w.mp3", "z.mp3", "", "x.mp3, y.mp3"};
    // Both cards carry paths under A, yet the tab titles keep their wording with A for the first
    // folder and B for the second.
    QTest::newRow("pair inside A") << "Archive"
                                   << "Old"
                                   << QStringList{"Archive  \u27f7  Old", "Within A", "Exact Duplicate", "100% match"}
                                   << QStringList{"Archive", m_pair.pathA + "/Archive", "2 files \u00b7 2.2 KiB",
                                                  "Old",     m_pair.pathA + "/Old",     "2 files \u00b7 2.2 KiB"}
                                   << QStringList{"Only in B (0)", "Only in A (0)", "Modified (0)", "Identical (2)"}
                                   << 3 << QStringList{"", "", "", "Mail/m1.eml, Mail/m2.eml"};
}

void TestDetailComparisonWidget::pairPage()
{
    QFETCH(QString, relA);
    QFETCH(QString, relB);
    QFETCH(QStringList, header);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, tabs);
    QFETCH(int, currentTab);
    QFETCH(QStringList, rows);

    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    show(widget);
    // The selection changes after the widget is built, so this also checks that the widget follows
    // the controller.
    select(controller, relA, relB);
    QCOMPARE(page(widget), 1);
    // The extra parentheses keep the commas inside the braces from being read by the preprocessor
    // as separate macro arguments.
    QCOMPARE((QStringList{text(widget, "pairTitle"), text(widget, "scopePill"), text(widget, "categoryPill"),
                          text(widget, "similarity")}),
             header);
    QCOMPARE((QStringList{text(widget, "cardAName"), text(widget, "cardAPath"), text(widget, "cardASize"),
                          text(widget, "cardBName"), text(widget, "cardBPath"), text(widget, "cardBSize")}),
             cards);
    QCOMPARE(tabTitles(widget), tabs);
    QCOMPARE(child<QTabWidget>(widget, "fileTabs")->currentIndex(), currentTab);
    QCOMPARE(visibleRows(widget), rows);
    // Every pair in the data has identical files to sample, so verification is on offer, and no
    // result may show before it has run.
    QVERIFY(child<QPushButton>(widget, "verifyButton")->isEnabled());
    QVERIFY(text(widget, "verifyResult").isEmpty());

    // The expected pill colours are derived from the match itself through the theme functions, so
    // a changed palette does not break this test but a pill using the wrong category or scope
    // does.
    const FolderMatch *match = m_pair.match(relA, relB);
    QCOMPARE(child<QLabel>(widget, "categoryPill")->styleSheet(),
             ui::hig::pillStyleSheet(ui::hig::categoryColor(int(match->category)), false));
    QCOMPARE(child<QLabel>(widget, "scopePill")->styleSheet(),
             ui::hig::pillStyleSheet(ui::hig::scopeColor(int(match->scope)), false));
}

// A session file can be edited by hand, so the widget has to cope with values that a scan would
// not put together. The first match is altered because it is the one selected when the session is
// applied.
void TestDetailComparisonWidget::handEditedMatch()
{
    AnalysisSession session = m_pair.session();
    FolderMatch &match = session.matches.first();
    // 0.875 is 87.5 percent, which must be rounded up to 88 and not cut to 87.
    match.similarityScore = 0.875;
    // A raw number forced into the enum; the scope pill is still expected to read like that of a
    // pair across both folders.
    match.scope = static_cast<MatchScope>(7);
    match.category = MatchCategory::exactDuplicate;
    match.onlyInBFilesCount = match.onlyInAFilesCount = match.modifiedFilesCount = 0;
    // The count says 40 while the list of identical files is emptied below. The tab title has to
    // follow the count, while the verify button has to be disabled because no listed file is left
    // to sample.
    match.commonFilesCount = 40;
    match.identicalFiles.clear();
    match.filesOnlyInA.clear();
    match.filesOnlyInB.clear();
    match.modifiedFiles.clear();
    AnalyzerController controller;
    controller.applySession(session);
    DetailComparisonWidget widget(&controller);
    show(widget);
    QCOMPARE(page(widget), 1);
    QCOMPARE(text(widget, "similarity"), QStringLiteral("88% match"));
    QCOMPARE(text(widget, "scopePill"), QStringLiteral("A \u27f7 B"));
    // The counts are complete even when the lists are not.
    QCOMPARE(tabTitles(widget).last(), QStringLiteral("Identical (40)"));
    QCOMPARE(child<QTabWidget>(widget, "fileTabs")->currentIndex(), 3);
    QVERIFY(!child<QPushButton>(widget, "verifyButton")->isEnabled());
}

void TestDetailComparisonWidget::folderPage()
{
    AnalyzerController controller;
    // Notes has no counterpart, and this setting lets such unique folders into the filtered tree
    // that nodeOfTreeA() searches.
    controller.setShowUniqueFolders(true);
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    show(widget);

    controller.setSelectedNode(nodeOfTreeA(controller, QStringLiteral("Notes")));
    QCOMPARE(page(widget), 2);
    QCOMPARE((QStringList{text(widget, "folderTitle"), text(widget, "folderStatusPill"), text(widget, "folderPath"),
                          text(widget, "folderSize")}),
             (QStringList{"Notes", "Unique", m_pair.pathA + "/Notes",
                          "1 files \u00b7 900 bytes \u00b7 0 direct subfolders"}));
    QCOMPARE(child<QLabel>(widget, "folderStatusPill")->styleSheet(),
             ui::hig::pillStyleSheet(ui::hig::nodeStatusColor(int(HierarchyNodeStatus::unmatched)), false));

    // The empty path selects the root of tree A. Its pill counts matched subfolders, since the
    // root itself has no match here.
    controller.setSelectedNode(nodeOfTreeA(controller, QString()));
    QCOMPARE((QStringList{text(widget, "folderTitle"), text(widget, "folderStatusPill"), text(widget, "folderSize")}),
             (QStringList{"Alpha", "5 matched subfolders", "13 files \u00b7 18.6 KiB \u00b7 6 direct subfolders"}));

    // A node that carries a match shows the pair.
    controller.setSelectedNode(nodeOfTreeA(controller, QStringLiteral("Music")));
    QCOMPARE(page(widget), 1);
    QCOMPARE(text(widget, "pairTitle"), QStringLiteral("Music  \u27f7  Music"));
}

// A folder may be named like markup. A QLabel left on its default format guesses from the text and
// would render such a name as bold, hiding the tags, so the format is checked on each label that
// shows data.
void TestDetailComparisonWidget::namesAreShownAsPlainText()
{
    AnalysisSession session = m_pair.session();
    session.matches.first().folderA.name = QStringLiteral("<b>bold</b>");
    session.matches.first().folderA.path = QStringLiteral("/media/<i>it</i>");
    AnalyzerController controller;
    controller.applySession(session);
    DetailComparisonWidget widget(&controller);
    for (const char *name : {"pairTitle", "cardAName", "cardASize", "categoryPill", "scopePill", "similarity",
                             "verifyResult", "folderTitle", "folderSize", "folderStatusPill"})
        QVERIFY2(child<QLabel>(widget, name)->textFormat() == Qt::PlainText, name);
    QCOMPARE(text(widget, "cardAName"), QStringLiteral("<b>bold</b>"));
    const auto *path = child<ui::PathText>(widget, "cardAPath");
    QVERIFY(!path->acceptRichText());
    QCOMPARE(path->toPlainText(), QStringLiteral("/media/<i>it</i>"));
    // The literal text has to be escaped in the document's HTML. A real i tag there would mean the
    // path had been parsed as markup.
    QVERIFY(!path->toHtml().contains(QStringLiteral("<i>")));
}

void TestDetailComparisonWidget::longNamesNeitherWidenNorVanish()
{
    // Names and paths of any length: a 250-character folder name without a
    // space, as caches and bundles have, under a deep path.
    const QString longName(250, QLatin1Char('n'));
    AnalysisSession session = m_pair.session();
    FolderMatch &match = session.matches.first();
    match.folderA.name = longName;
    // Makes 7 + 250 + 1 + 250 + 4 = 512 characters with few places to break, so wrapping has to
    // happen inside a name.
    match.folderB.path = QStringLiteral("/media/") + longName + QStringLiteral("/") + longName + QStringLiteral("/end");
    AnalyzerController controller;
    controller.applySession(session);
    DetailComparisonWidget widget(&controller);
    AnalyzerController plain;
    plain.applySession(m_pair.session());
    const DetailComparisonWidget reference(&plain);
    // The minimum width must be the same as for a widget with ordinary names. A name that leaked
    // into it would keep the user from making the window narrower.
    QCOMPARE(widget.minimumSizeHint().width(), reference.minimumSizeHint().width());
    QVERIFY(widget.minimumSizeHint().width() <= 900);
    widget.resize(900, 520);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // A window cannot be smaller than its minimum size, so a wider result would mean the content
    // had pushed it open.
    QCOMPARE(widget.width(), 900);

    // The path wraps inside the name and shows all of its lines.
    auto *path = child<ui::PathText>(widget, "cardBPath");
    QCOMPARE(path->text(), match.folderB.path);
    const int line = path->fontMetrics().height();
    // The height is settled by layout passes that run in the event loop, so it is polled and not
    // read once.
    QTRY_VERIFY(path->height() >= path->heightForWidth(path->width()));
    QVERIFY(path->height() > 3 * line);
    // The label may shorten the name on screen, but it must still hold all of it.
    QCOMPARE(text(widget, "cardAName"), longName);
}

// Narrow panes stack card B below card A whatever the names. The pills leave the title's line in
// one case only: 480 pixels combined with long names.
void TestDetailComparisonWidget::fitsANarrowPane_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("longNames");
    QTest::addColumn<bool>("cardsStacked");
    QTest::addColumn<bool>("pillsBelowTitle");
    QTest::newRow("narrow") << 480 << false << true << false;
    QTest::newRow("narrow, long names") << 480 << true << true << true;
    QTest::newRow("wide") << 1000 << false << false << false;
    QTest::newRow("wide, long names") << 1000 << true << false << false;
}

// Beside a tree or the triage queue the page may get less than half a
// screen: its rows wrap rather than widen the window or cut a control off,
// with the longest verification text shown too.
void TestDetailComparisonWidget::fitsANarrowPane()
{
    QFETCH(int, width);
    QFETCH(bool, longNames);
    QFETCH(bool, cardsStacked);
    QFETCH(bool, pillsBelowTitle);

    AnalysisSession session = m_pair.session();
    if (longNames) {
        // All matches are altered, because the test selects Docs and not the match that comes
        // first. Ids stay as they were, so select() still finds the pair.
        for (FolderMatch &match : session.matches) {
            match.folderA.name = QStringLiteral("Family photos from the old laptop, sorted by year");
            match.folderB.path = QStringLiteral("/media/backup/") + QString(120, QLatin1Char('n'));
        }
    }
    AnalyzerController controller;
    controller.applySession(session);
    DetailComparisonWidget widget(&controller);
    select(controller, QStringLiteral("Docs"), QStringLiteral("Docs"));
    widget.resize(width, 700);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    click(widget, "verifyButton");
    // The button is disabled while the check runs, so its return to enabled marks the end. The
    // result text has to be in place before the layout is judged, because it takes up room too.
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(widget, "verifyButton")->isEnabled(), 10000);
    QVERIFY(!text(widget, "verifyResult").isEmpty());

    // The limit is 480 in the wide rows as well: the least width must not depend on the current
    // one.
    QVERIFY2(widget.minimumSizeHint().width() <= 480, qPrintable(QString::number(widget.minimumSizeHint().width())));
    QCOMPARE(widget.width(), width);
    // Polled because the new result text sets off another layout pass. On failure the comparison
    // prints the list of faults by control name.
    QTRY_COMPARE(layoutFaults(widget), QStringList());
    // The rectangle around the name and the copy button stands for the whole card.
    const QRect cardA = placeIn(widget, "cardAName").united(placeIn(widget, "cardACopy"));
    const QRect cardB = placeIn(widget, "cardBName").united(placeIn(widget, "cardBCopy"));
    // One comparison covers both outcomes: B begins below A's last row when stacked and must not
    // do so when the cards stand side by side.
    QCOMPARE(cardB.top() > cardA.bottom(), cardsStacked);
    QCOMPARE(placeIn(widget, "scopePill").top() > placeIn(widget, "pairTitle").bottom(), pillsBelowTitle);
}

// The search text is trimmed, ignores case and is looked for anywhere in the relative path. The
// last two rows use text that occurs in the folder's name and in the size column, and neither may
// produce a hit.
void TestDetailComparisonWidget::fileFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty") << "" << QStringList{"w.mp3", "z.mp3", "", "x.mp3, y.mp3"};
    QTest::newRow("spaces only") << "   " << QStringList{"w.mp3", "z.mp3", "", "x.mp3, y.mp3"};
    QTest::newRow("any case, trimmed") << "  X.MP3 " << QStringList{"", "", "", "x.mp3"};
    QTest::newRow("in several tables") << "mp3" << QStringList{"w.mp3", "z.mp3", "", "x.mp3, y.mp3"};
    QTest::newRow("folder name is not searched") << "music" << QStringList{"", "", "", ""};
    QTest::newRow("size column is not searched") << "KiB" << QStringList{"", "", "", ""};
}

void TestDetailComparisonWidget::fileFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, rows);
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    show(widget);
    select(controller, QStringLiteral("Music"), QStringLiteral("Music"));
    auto *field = child<QLineEdit>(widget, "fileFilter");
    QCOMPARE(field->placeholderText(), QStringLiteral("Filter files\u2026"));
    field->setFocus();
    // Typed key by key, so the filter has to react to the field's own changes while the text is
    // still incomplete.
    QTest::keyClicks(field, filter);
    QCOMPARE(visibleRows(widget), rows);
}

void TestDetailComparisonWidget::filterSurvivesPairChange()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    show(widget);
    select(controller, QStringLiteral("Music"), QStringLiteral("Music"));
    // No file of Music has a 2 in its name, but img2.jpg in the next pair does. This shows that
    // the kept filter is applied to newly filled tables and not just to the rows present while
    // typing.
    QTest::keyClicks(child<QLineEdit>(widget, "fileFilter"), QStringLiteral("2"));
    QCOMPARE(visibleRows(widget), (QStringList{"", "", "", ""}));
    select(controller, QStringLiteral("Photos/2019"), QStringLiteral("Pictures/2019"));
    QCOMPARE(visibleRows(widget), (QStringList{"", "", "", "img2.jpg"}));
    // Goes by way of the folder page, so the filter text also has to outlast a selection that has
    // no file tables.
    controller.setSelectedNode(nodeOfTreeA(controller, QString()));
    select(controller, QStringLiteral("Docs"), QStringLiteral("Docs"));
    QCOMPARE(child<QLineEdit>(widget, "fileFilter")->text(), QStringLiteral("2"));
    QCOMPARE(visibleRows(widget), (QStringList{"", "", "", ""}));
}

// Files are given as name=size, and a name without a size makes an empty file. The change column
// is a small command that verification() carries out after the scan, so the session still
// describes the old state. A file that cannot be read lowers the verified count but stays in the
// total, giving 1/2; a mismatch turns the result red, and orange is left for the case where
// nothing could be read.
void TestDetailComparisonWidget::verification_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("color");

    const QStringList two{"big.bin=40000", "small.bin=3000"};
    const QString green = QStringLiteral("green");
    QTest::newRow("equal") << two << ""
                           << "\u2713 2/2 sampled files verified identical via SHA-256" << green;
    QTest::newRow("one changed byte") << two << "change a byte of B/big.bin"
                                      << "\u26a0 1 byte mismatches found (1 verified)"
                                      << "red";
    QTest::newRow("deleted after the scan") << two << "delete B/small.bin"
                                            << "\u2713 1/2 sampled files verified identical via SHA-256" << green;
    QTest::newRow("all deleted after the scan") << two << "delete B/small.bin B/big.bin"
                                                << "Files not currently mounted on disk (2 unreadable)"
                                                << "orange";
    // Head and tail stay as they were; only the size tells.
    QTest::newRow("grown in the middle") << two << "grow B/big.bin in the middle"
                                         << "\u26a0 1 byte mismatches found (1 verified)"
                                         << "red";
    QTest::newRow("empty file") << QStringList{"empty.txt", "small.bin=3000"} << ""
                                << "\u2713 2/2 sampled files verified identical via SHA-256" << green;
    QTest::newRow("empty file deleted after the scan")
        << QStringList{"empty.txt", "small.bin=3000"} << "delete B/empty.txt"
        << "\u2713 1/2 sampled files verified identical via SHA-256" << green;
    QTest::newRow("empty file turned into a folder")
        << QStringList{"empty.txt", "small.bin=3000"} << "make folders A/empty.txt B/empty.txt"
        << "\u2713 1/2 sampled files verified identical via SHA-256" << green;
    // A hand-edited session points one entry at identical files outside
    // both folders; they are never opened.
    QTest::newRow("entry climbing out with ..") << two << "edit small.bin to ../outside.bin"
                                                << "\u2713 1/2 sampled files verified identical via SHA-256" << green;
    QTest::newRow("entry with an absolute path") << two << "edit small.bin to /outside.bin"
                                                 << "\u2713 1/2 sampled files verified identical via SHA-256" << green;
}

// Builds two equal trees, scans and compares them, applies the row's change to the disk or to the
// session, and then verifies through the widget.
void TestDetailComparisonWidget::verification()
{
    QFETCH(QStringList, files);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QFETCH(QString, color);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("A"));
    const QString b = dir.filePath(QStringLiteral("B"));
    QVERIFY(qv::test::makeTree(a, files) && qv::test::makeTree(b, files));
    // Identical files just outside both roots, for the edited entries.
    QVERIFY(qv::test::writeFile(dir.filePath(QStringLiteral("outside.bin")), 3000));
    const QList<FolderNode> foldersA = qv::test::scanFolders(a);
    const QList<FolderNode> foldersB = qv::test::scanFolders(b);
    AnalysisSession session;
    session.folderAPath = a;
    session.folderBPath = b;
    const ComparisonResult result =
        ComparisonEngine(AnalyzerSettings()).compare(foldersA, foldersB, false, 0, {}, nullptr);
    // The first match is the one selected later, so there must be exactly one, and it has to list
    // both files as identical.
    QCOMPARE(result.matches.size(), 1);
    QCOMPARE(result.matches.first().category, MatchCategory::exactDuplicate);
    session.matches = result.matches;
    session.summary = result.summary;
    session.scannedNodesA = foldersA;
    session.scannedNodesB = foldersB;

    // Commands are taken apart by position: paths follow "delete" from word 1 and "make folders"
    // from word 2, while "edit small.bin to X" has the entry in word 1 and the target in word 3.
    // An empty change matches no branch and leaves everything alone.
    const QStringList words = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (change.startsWith(QLatin1String("change a byte of "))) {
        QFile file(dir.filePath(words.last()));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Overwrites one byte at offset 100 and keeps the size, so only the content can give the
        // change away. The file is closed at the end of the branch, which writes the byte out
        // before verification reads it.
        QVERIFY(file.seek(100));
        QVERIFY(file.write("y", 1) == 1);
    } else if (change.startsWith(QLatin1String("delete "))) {
        for (const QString &path : words.mid(1))
            QVERIFY(QFile::remove(dir.filePath(path)));
    } else if (change.startsWith(QLatin1String("grow "))) {
        const QString path = dir.filePath(words.at(1));
        QByteArray bytes = qv::test::readFile(path);
        // For 40000 bytes the insertion is at 20000, so the first and last 20000 bytes stay equal
        // while the size becomes 45000.
        bytes.insert(bytes.size() / 2, QByteArray(5000, 'x'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    } else if (change.startsWith(QLatin1String("make folders "))) {
        for (const QString &path : words.mid(2)) {
            // The file has to go first, because a folder cannot be created at a path that a file
            // occupies.
            QVERIFY(QFile::remove(dir.filePath(path)));
            QVERIFY(QDir(dir.path()).mkpath(path));
        }
    } else if (change.startsWith(QLatin1String("edit "))) {
        // Through a real session file, edited as text.
        const QString sessionPath = dir.filePath(QStringLiteral("edited.quorvelscan"));
        QVERIFY(session.saveToFile(sessionPath));
        QByteArray json = qv::test::readFile(sessionPath);
        // The absolute path lies in this run's temporary folder and is unknown when the data rows
        // are written, so "/outside.bin" in the command is swapped for the real path here.
        const QString target =
            words.at(3) == QLatin1String("/outside.bin") ? dir.filePath(QStringLiteral("outside.bin")) : words.at(3);
        // Relies on the exact spelling and spacing of the saved JSON. If that changes, nothing is
        // replaced, and the check on the loaded paths below reports it.
        json.replace("\"relativePath\": \"" + words.at(1).toUtf8() + '"',
                     "\"relativePath\": \"" + target.toUtf8() + '"');
        QFile file(sessionPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
        // Flushes the edited text before the file is loaded again by name.
        file.close();
        std::optional<AnalysisSession> loaded = AnalysisSession::loadFromFile(sessionPath);
        QVERIFY(loaded);
        session = *loaded;
        QStringList paths;
        for (const FileComparison &entry : session.matches.first().identicalFiles)
            paths << entry.relativePath;
        // Loading has to keep the edited path as it is, so that the refusal is tested in the
        // verification step.
        QVERIFY2(paths.contains(target), qPrintable(paths.join(QLatin1Char(' '))));
    }

    AnalyzerController controller;
    controller.applySession(session);
    DetailComparisonWidget widget(&controller);
    show(widget);
    QCOMPARE(page(widget), 1);
    auto *button = child<QPushButton>(widget, "verifyButton");
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // The click disables the button before it returns, so this wait cannot be met by the state
    // before the run.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    QCOMPARE(text(widget, "verifyResult"), expected);

    // Any colour name other than green or red counts as orange.
    const QColor wanted = color == QLatin1String("green") ? ui::hig::systemGreen()
                          : color == QLatin1String("red") ? ui::hig::systemRed()
                                                          : ui::hig::systemOrange();
    // Compares just the beginning, since the style sheet may go on after the colour.
    QVERIFY2(child<QLabel>(widget, "verifyResult")
                 ->styleSheet()
                 .startsWith(QStringLiteral("color: %1;").arg(wanted.name(QColor::HexRgb))),
             qPrintable(child<QLabel>(widget, "verifyResult")->styleSheet()));
}

// Fills every thread of the global pool until released, so that a
// verification started meanwhile waits in the queue. Painting uses the same
// pool, so nothing may paint while it is blocked: no widget is built or
// shown meanwhile, and buttons are pressed with click().
class BlockedPool {
public:
    // Returns once all pool threads sit in a blocking task. Work started after that has no thread
    // to run on and stays queued.
    BlockedPool()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([this] {
                // Reports that this task holds a thread, then waits at the gate until the
                // destructor opens it.
                m_started.release();
                m_gate.acquire();
            });
        // Takes one permit per thread, so it waits for the last task to start. Without this, a
        // verification could still slip in ahead of a blocking task.
        m_started.acquire(m_threads);
    }
    ~BlockedPool()
    {
        // One permit per blocked task. Waiting for the pool then also completes the queued work,
        // and it keeps the semaphores alive until no task uses them any more.
        m_gate.release(m_threads);
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    // Kept from construction so that the number of tasks started and the number of permits
    // released are the same.
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_gate;
};

// Starts a verification for Music, moves to Docs while it is still queued, and checks that the
// Music result does not appear under Docs.
void TestDetailComparisonWidget::lateResultOfAnotherPairIsDropped()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    select(controller, QStringLiteral("Music"), QStringLiteral("Music"));
    auto *button = child<QPushButton>(widget, "verifyButton");
    {
        BlockedPool pool;
        // This is the button's own click(), not the helper above, which sends mouse events. It
        // presses an unshown button directly and needs no painting.
        button->click();
        QVERIFY(!button->isEnabled());
        QCOMPARE(text(widget, "verifyResult"), QStringLiteral("Computing hardware SHA-256 sample hashes\u2026"));
        select(controller, QStringLiteral("Docs"), QStringLiteral("Docs"));
        // Changing the pair has to reset the button and the text at once, although the earlier run
        // has not even started.
        QVERIFY(button->isEnabled());
        QVERIFY(text(widget, "verifyResult").isEmpty());
    }
    // Leaving the block has let the old run finish, so a result it posted to this thread is
    // delivered here. Without this the next check could pass merely because nothing had arrived
    // yet.
    QCoreApplication::sendPostedEvents();
    QVERIFY(text(widget, "verifyResult").isEmpty());

    // The pair's own result still arrives.
    show(widget);
    // Docs is still selected, and its two identical files give 2/2.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(text(widget, "verifyResult"),
                              QStringLiteral("\u2713 2/2 sampled files verified identical via SHA-256"), 10000);
}

// Destroys widgets in two situations: with their work certain to be queued, and with it possibly
// running. The pass criterion is that nothing crashes and that a later widget still gets its
// result.
void TestDetailComparisonWidget::destroyedWhileVerifying()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    // Painting the widgets' icons needs the pool too, so they are built first.
    std::vector<std::unique_ptr<DetailComparisonWidget>> widgets;
    for (int i = 0; i < 3; ++i)
        widgets.push_back(std::make_unique<DetailComparisonWidget>(&controller));
    {
        BlockedPool pool;
        for (auto &widget : widgets) {
            child<QPushButton>(*widget, "verifyButton")->click();
            // The click returned at once: the work waits on the pool.
            QCOMPARE(text(*widget, "verifyResult"), QStringLiteral("Computing hardware SHA-256 sample hashes\u2026"));
            // The widget goes while its task is still waiting, so the task has to run without it.
            widget.reset();
        }
    }
    // Every late result meets a destroyed widget and is dropped.
    QCoreApplication::sendPostedEvents();

    // And once more with the task free to run while the widget goes.
    for (int i = 0; i < 20; ++i) {
        auto widget = std::make_unique<DetailComparisonWidget>(&controller);
        child<QPushButton>(*widget, "verifyButton")->click();
    }
    // Lets the tasks finish before their posted results are delivered, so nothing is left over for
    // the widget below.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();

    DetailComparisonWidget survivor(&controller);
    show(survivor);
    click(survivor, "verifyButton");
    QTRY_VERIFY_WITH_TIMEOUT(text(survivor, "verifyResult").startsWith(QStringLiteral("\u2713")), 10000);
}

// Exercises the path on which a file manager answers on the bus, from the pair's two cards and
// from the folder page.
void TestDetailComparisonWidget::revealThroughFileManager()
{
    if (!g_privateBus)
        QSKIP("needs dbus-run-session for a private session bus");
    StandInFileManager fileManager;
    QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
    QVERIFY(own.isConnected());
    // The object is registered before the service name, so whoever finds the name also finds the
    // object behind it.
    QVERIFY(own.registerObject(QString::fromLatin1(kFileManagerPath), &fileManager, QDBusConnection::ExportAllSlots));
    QVERIFY(own.registerService(QString::fromLatin1(kFileManagerService)));

    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    show(widget);
    select(controller, QStringLiteral("Docs"), QStringLiteral("Docs"));
    const QString revealText = QStringLiteral("Reveal in %1").arg(qv::platform::fileManagerName());
    QCOMPARE(child<QPushButton>(widget, "cardAReveal")->text(), revealText);
    QCOMPARE(child<QPushButton>(widget, "folderReveal")->text(), revealText);

    // ShowItems receives URIs and not plain paths; the expected ones are encoded in full so that
    // the strings compare equal.
    auto uri = [](const QString &path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); };
    click(widget, "cardAReveal");
    QTRY_COMPARE_WITH_TIMEOUT(fileManager.shown, QStringList{uri(m_pair.pathA + "/Docs")}, 10000);
    click(widget, "cardBReveal");
    QTRY_COMPARE_WITH_TIMEOUT(fileManager.shown.size(), 2, 10000);
    QCOMPARE(fileManager.shown.last(), uri(m_pair.pathB + "/Docs"));

    controller.setSelectedNode(nodeOfTreeA(controller, QStringLiteral("Photos")));
    click(widget, "folderReveal");
    QTRY_COMPARE_WITH_TIMEOUT(fileManager.shown.size(), 3, 10000);
    QCOMPARE(fileManager.shown.last(), uri(m_pair.pathA + "/Photos"));

    // The next test expects that no file manager answers. Giving up the name also ends the calls
    // to the local object before it is destroyed.
    own.unregisterService(QString::fromLatin1(kFileManagerService));
    own.unregisterObject(QString::fromLatin1(kFileManagerPath));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
}

// Runs with no file manager registered on the private bus, so the request has to end at the
// xdg-open script that initTestCase() put on PATH.
void TestDetailComparisonWidget::revealFallsBackToXdgOpen()
{
    if (!g_privateBus)
        QSKIP("needs dbus-run-session, so that no real file manager answers");
    // Clears earlier entries, because the comparison expects exactly one opened URL.
    QFile::remove(m_log);
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    show(widget);
    select(controller, QStringLiteral("Photos/2019"), QStringLiteral("Pictures/2019"));
    click(widget, "cardBReveal");
    // Without a file manager the parent folder opens.
    QTRY_COMPARE_WITH_TIMEOUT(openedByXdgOpen(),
                              QStringList{QUrl::fromLocalFile(m_pair.pathB + "/Pictures").toString(QUrl::FullyEncoded)},
                              10000);
}

// Uses a pair that lies within A, so a card B that took its root from the other drive would copy a
// wrong path.
void TestDetailComparisonWidget::copyPath()
{
    AnalyzerController controller;
    controller.applySession(m_pair.session());
    DetailComparisonWidget widget(&controller);
    show(widget);
    select(controller, QStringLiteral("Archive"), QStringLiteral("Old"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Seeds the clipboard with a known text, so the first comparison cannot succeed on something
    // left there earlier.
    clipboard->setText(QStringLiteral("before"));

    click(widget, "cardACopy");
    QCOMPARE(clipboard->text(), m_pair.pathA + "/Archive");
    click(widget, "cardBCopy");
    QCOMPARE(clipboard->text(), m_pair.pathA + "/Old");

    // Switches to the folder page, which has a copy button of its own.
    controller.setSelectedNode(nodeOfTreeA(controller, QStringLiteral("Photos")));
    click(widget, "folderCopy");
    QCOMPARE(clipboard->text(), m_pair.pathA + "/Photos");
}

int main(int argc, char *argv[])
{
    // Settled before the application object exists and before any test looks at the flag.
    g_privateBus = qv::test::onPrivateSessionBus(argc, argv);
    // Lets the tests run without a display, but respects a platform chosen by the caller. It has
    // to be set before QApplication is constructed, which reads it then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    TestDetailComparisonWidget test;
    // The return value becomes the exit code and is zero when no test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_detail_comparison_widget.moc"
