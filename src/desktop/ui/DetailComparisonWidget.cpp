/*
 * Shows the details of what is selected in the controller: a matched pair, a single folder, or a
 * placeholder when neither is selected. The constructor builds the three pages once, and
 * refreshFromSelection then refills and switches between them whenever the controller reports a
 * new selection or new results. The pair on screen is kept as the widget's own copy, which the
 * reveal, copy and verify buttons read when clicked. Sample verification runs on the thread pool
 * with a further copy, and its counts return to the GUI thread tagged with the pair's id, so that
 * a late result for another pair is dropped.
 */
#include "desktop/ui/DetailComparisonWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/MatchRowText.h"
#include "desktop/SampleVerification.h"
#include "desktop/SearchNeedle.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/FileTables.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/PathText.h"
#include "desktop/ui/WrapLayout.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformGui.h"
#include "results/ResultVocabulary.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace qv::ui {

namespace {

// Positions in m_pages. They hold only while the constructor adds the pages in this same order.
enum Page { placeholderPage = 0, pairPage = 1, folderPage = 2 };
// Positions in m_tabs, in the order makePairPage adds the tabs. showPair uses them both to set the
// titles and to choose the tab, so a tab moved in one place must move in the other.
enum Tab { onlyInBTab = 0, onlyInATab = 1, modifiedTab = 2, identicalTab = 3 };

// Names, paths and the like come from the disk or a session file: never
// let a label read them as markup.
QLabel *plainLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    return label;
}

// Created empty; showPair and showFolder supply the text later through setFullText, which keeps
// the whole name apart from what fits on screen.
ElidedLabel *nameLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new ElidedLabel({}, parent);
    label->setObjectName(objectName);
    return label;
}

PathText *pathText(QWidget *parent, const QString &objectName)
{
    auto *path = new PathText(parent);
    path->setObjectName(objectName);
    path->setFont(hig::smallFont());
    path->setStyleSheet(hig::secondaryTextEditSheet());
    return path;
}

// The size is used for the icon alone; the button takes its own size from its text and layout.
QPushButton *iconButton(QWidget *parent, const QString &text, int glyph, const QColor &color, int size,
                        const QString &objectName)
{
    auto *button = new QPushButton(hig::symbolIcon(glyph, color, size), text, parent);
    button->setObjectName(objectName);
    return button;
}

// The two internal scopes are named, and anything else falls to the default and reads as a match
// across the sides.
QString scopeText(MatchScope scope)
{
    switch (scope) {
    case MatchScope::internalA:
        return QStringLiteral("Within A");
    case MatchScope::internalB:
        return QStringLiteral("Within B");
    default:
        return QStringLiteral("A \u27f7 B");
    }
}

// Shared by the pair cards and the folder page so both word their totals alike. The count is
// turned into a string first because the two-argument form of arg takes strings.
QString filesAndSize(int files, qint64 bytes)
{
    return QStringLiteral("%1 files \u00b7 %2").arg(QString::number(files), platform::formatByteSize(bytes));
}

} // namespace

// The pages are built before the signals are connected, since the refresh writes straight into
// their labels and tables without checking that they exist.
DetailComparisonWidget::DetailComparisonWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // The order of these three calls gives the pages the indexes 0, 1 and 2 that the Page values
    // name.
    m_pages->addWidget(makePlaceholderPage());
    m_pages->addWidget(makePairPage());
    m_pages->addWidget(makeFolderPage());
    layout->addWidget(m_pages);

    // Both signals lead to the same full refresh: new results can change the data behind a
    // selection that itself stays where it was.
    connect(m_controller, &AnalyzerController::selectionChanged, this, &DetailComparisonWidget::refreshFromSelection);
    connect(m_controller, &AnalyzerController::resultsChanged, this, &DetailComparisonWidget::refreshFromSelection);
    // Picks up a selection made before this widget existed, for which no signal will come. It also
    // sets the first page to show.
    refreshFromSelection();
}

// A running verification holds only a guarded reference, so nothing waits.
DetailComparisonWidget::~DetailComparisonWidget() = default;

// Equal stretches above and below keep the icon and text in the middle of the page at any height.
// Nothing here changes later, so no pointers are kept.
QWidget *DetailComparisonWidget::makePlaceholderPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *icon = new QLabel(page);
    icon->setPixmap(hig::symbolIcon(hig::glyph::twoPanes, hig::secondaryLabelColor(), 34).pixmap(34, 34));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Select a folder or matched pair to inspect details"), page);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(hig::secondaryColorSheet());
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

// Builds one side's card and returns pointers to the parts that are filled or connected later. The
// frame owns those widgets through Qt parenting, so the struct can be copied freely and deletes
// nothing. The prefix keeps object names distinct, for example cardAName and cardBName.
DetailComparisonWidget::FolderCard DetailComparisonWidget::makeFolderCard(QWidget *parent, const QString &caption,
                                                                          const QColor &captionColor,
                                                                          const QString &objectPrefix)
{
    FolderCard card;
    auto *frame = new QFrame(parent);
    frame->setProperty("higCard", true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);

    auto *top = new QHBoxLayout;
    auto *captionLabel = new QLabel(caption, frame);
    captionLabel->setFont(hig::smallFont());
    captionLabel->setStyleSheet(hig::textColorSheet(captionColor, 700));
    top->addWidget(captionLabel);
    card.name = nameLabel(frame, objectPrefix + QStringLiteral("Name"));
    card.name->setFont(hig::headlineFont());
    // A long name is elided; it does not make the card too wide to stand
    // beside the other one.
    card.name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The stretch of 1 gives the name all the width the caption leaves. With its Ignored policy
    // the name asks for none itself, so the row depends on this.
    top->addWidget(card.name, 1);
    layout->addLayout(top);

    card.path = pathText(frame, objectPrefix + QStringLiteral("Path"));
    // Includes the caption, as in "FOLDER A path", so that a screen reader can tell the two
    // otherwise identical fields apart.
    card.path->setAccessibleName(caption + QStringLiteral(" path"));
    layout->addWidget(card.path);
    // Name at the top and buttons at the bottom line up across both cards.
    layout->addStretch(1);

    // Where the card is narrow, the buttons go below the size.
    auto *bottom = new WrapLayout(6, 4);
    card.size = plainLabel(frame, objectPrefix + QStringLiteral("Size"));
    card.size->setFont(hig::monoFont(-1));
    card.size->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bottom->addWidget(card.size);
    card.reveal = iconButton(frame, QStringLiteral("Reveal in %1").arg(platform::fileManagerName()), hig::glyph::reveal,
                             hig::labelColor(), 13, objectPrefix + QStringLiteral("Reveal"));
    card.copy = iconButton(frame, QStringLiteral("Copy Path"), hig::glyph::copy, hig::labelColor(), 13,
                           objectPrefix + QStringLiteral("Copy"));
    bottom->addWidget(card.reveal);
    bottom->addWidget(card.copy);
    layout->addLayout(bottom);
    return card;
}

// Builds the empty pair page once; showPair fills it for each pair. The connections made here stay
// valid throughout because their handlers look up the shown pair at the time of the click.
QWidget *DetailComparisonWidget::makePairPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(12);

    // The rows wrap, so that the page fits beside a tree or the triage
    // queue: the pills go below a long title, the cards stand one above
    // the other, and the filter goes below the verification line.
    auto *header = new WrapLayout(8, 6);
    m_pairTitle = nameLabel(page, QStringLiteral("pairTitle"));
    m_pairTitle->setFont(hig::boldFont(2));
    m_pairTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header->addWidget(m_pairTitle);
    m_scopePill = plainLabel(page, QStringLiteral("scopePill"));
    m_scopePill->setFont(hig::smallFont());
    header->addWidget(m_scopePill);
    m_categoryPill = plainLabel(page, QStringLiteral("categoryPill"));
    m_categoryPill->setFont(hig::smallFont());
    header->addWidget(m_categoryPill);
    m_similarity = plainLabel(page, QStringLiteral("similarity"));
    m_similarity->setFont(hig::monoFont(-1));
    header->addWidget(m_similarity);
    layout->addLayout(header);

    auto *cards = new WrapLayout(12, 12);
    m_cardA = makeFolderCard(page, QStringLiteral("FOLDER A"), hig::systemPurple(), QStringLiteral("cardA"));
    m_cardB = makeFolderCard(page, QStringLiteral("FOLDER B"), hig::systemBlue(), QStringLiteral("cardB"));
    // Goes through pointers to the members, not copies, and treats both cards alike so that
    // neither gets more room than the other.
    for (const FolderCard *card : {&m_cardA, &m_cardB}) {
        // FolderCard does not hold its frame, so it is found as the parent of the name label. The
        // name must therefore stay a direct child of the frame; nested in another widget, the
        // wrong one would be laid out here.
        QWidget *frame = card->name->parentWidget();
        frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        cards->addWidget(frame);
    }
    layout->addLayout(cards);
    // The flag passed on means side A when true and side B when false, for both reveal and copy.
    connect(m_cardA.reveal, &QPushButton::clicked, this, [this] { revealShown(true); });
    connect(m_cardB.reveal, &QPushButton::clicked, this, [this] { revealShown(false); });
    connect(m_cardA.copy, &QPushButton::clicked, this, [this] { copyShown(true); });
    connect(m_cardB.copy, &QPushButton::clicked, this, [this] { copyShown(false); });

    auto *actions = new WrapLayout(10, 8);
    m_verifyButton = iconButton(page, QStringLiteral("Verify Sample SHA-256"), hig::glyph::chip, hig::systemIndigo(),
                                14, QStringLiteral("verifyButton"));
    m_verifyButton->setToolTip(QStringLiteral("Reads head/tail 8 KB of matched files using hardware-accelerated "
                                              "SHA-256 to verify byte-level identity."));
    actions->addWidget(m_verifyButton);
    m_verifyResult = plainLabel(page, QStringLiteral("verifyResult"));
    m_verifyResult->setFont(hig::smallFont());
    m_verifyResult->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    actions->addWidget(m_verifyResult);
    m_fileFilter = new QLineEdit(page);
    m_fileFilter->setObjectName(QStringLiteral("fileFilter"));
    m_fileFilter->setProperty("higSearch", true);
    m_fileFilter->setPlaceholderText(QStringLiteral("Filter files\u2026"));
    m_fileFilter->setClearButtonEnabled(true);
    m_fileFilter->setAccessibleName(QStringLiteral("Filter files"));
    m_fileFilter->setFixedWidth(210);
    actions->addWidget(m_fileFilter);
    layout->addLayout(actions);
    // The slot walks all four tables, which are created further down. Any code that presets the
    // filter text has to come after them.
    connect(m_fileFilter, &QLineEdit::textChanged, this, &DetailComparisonWidget::applyFileFilter);
    connect(m_verifyButton, &QPushButton::clicked, this, &DetailComparisonWidget::verifySampleHashes);

    m_tabs = new QTabWidget(page);
    m_tabs->setObjectName(QStringLiteral("fileTabs"));
    const QStringList plain{QStringLiteral("Relative Path"), QStringLiteral("Size"), QStringLiteral("Modified")};
    m_onlyInBTable = makeFileTable(plain, m_tabs);
    m_onlyInATable = makeFileTable(plain, m_tabs);
    // The one table with a size for each side, as a modified file can differ in size between A and
    // B. Its headers have to agree with the ComparisonLayout::modified layout that showPair fills
    // it with; the identical table keeps the plain headers.
    m_modifiedTable =
        makeFileTable({QStringLiteral("Relative Path"), QStringLiteral("Size A"), QStringLiteral("Size B")}, m_tabs);
    m_identicalTable = makeFileTable(plain, m_tabs);
    m_onlyInBTable->setObjectName(QStringLiteral("onlyInBTable"));
    m_onlyInATable->setObjectName(QStringLiteral("onlyInATable"));
    m_modifiedTable->setObjectName(QStringLiteral("modifiedTable"));
    m_identicalTable->setObjectName(QStringLiteral("identicalTable"));
    m_onlyInBTable->setAccessibleName(QStringLiteral("Files only in B"));
    m_onlyInATable->setAccessibleName(QStringLiteral("Files only in A"));
    m_modifiedTable->setAccessibleName(QStringLiteral("Modified files"));
    m_identicalTable->setAccessibleName(QStringLiteral("Identical files"));
    // The tabs must be added in the order of the Tab values. These titles without counts are
    // replaced as soon as showPair runs.
    m_tabs->addTab(m_onlyInBTable, QStringLiteral("Only in B"));
    m_tabs->addTab(m_onlyInATable, QStringLiteral("Only in A"));
    m_tabs->addTab(m_modifiedTable, QStringLiteral("Modified"));
    m_tabs->addTab(m_identicalTable, QStringLiteral("Identical"));
    // The tabs take the height left over by the header, cards and action row, so a taller window
    // shows more files.
    layout->addWidget(m_tabs, 1);
    return page;
}

// Builds the page for a single folder. Its two buttons are not kept in members, because their
// handlers read m_shownFolderPath when clicked and so follow whichever folder showFolder set last.
QWidget *DetailComparisonWidget::makeFolderPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto *card = new QFrame(page);
    card->setProperty("higCard", true);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 14, 16, 14);
    cardLayout->setSpacing(8);

    auto *top = new QHBoxLayout;
    m_folderTitle = nameLabel(card, QStringLiteral("folderTitle"));
    m_folderTitle->setFont(hig::boldFont(2));
    top->addWidget(m_folderTitle, 1);
    m_folderStatusPill = plainLabel(card, QStringLiteral("folderStatusPill"));
    m_folderStatusPill->setFont(hig::smallFont());
    top->addWidget(m_folderStatusPill);
    cardLayout->addLayout(top);

    m_folderPath = pathText(card, QStringLiteral("folderPath"));
    m_folderPath->setAccessibleName(QStringLiteral("Folder path"));
    cardLayout->addWidget(m_folderPath);

    m_folderSize = plainLabel(card, QStringLiteral("folderSize"));
    m_folderSize->setFont(hig::monoFont(0));
    cardLayout->addWidget(m_folderSize);

    auto *buttons = new QHBoxLayout;
    QPushButton *reveal = iconButton(card, QStringLiteral("Reveal in %1").arg(platform::fileManagerName()),
                                     hig::glyph::reveal, hig::labelColor(), 13, QStringLiteral("folderReveal"));
    QPushButton *copy = iconButton(card, QStringLiteral("Copy Path"), hig::glyph::copy, hig::labelColor(), 13,
                                   QStringLiteral("folderCopy"));
    buttons->addWidget(reveal);
    buttons->addWidget(copy);
    buttons->addStretch();
    cardLayout->addLayout(buttons);
    // The path is empty until a folder has been shown for the first time; the check keeps an empty
    // path from reaching the file manager, and the copy handler likewise leaves the clipboard
    // alone.
    connect(reveal, &QPushButton::clicked, this, [this] {
        if (!m_shownFolderPath.isEmpty())
            platform::revealInFileManager(m_shownFolderPath);
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        if (!m_shownFolderPath.isEmpty())
            QGuiApplication::clipboard()->setText(m_shownFolderPath);
    });

    layout->addWidget(card);
    layout->addStretch();
    return page;
}

// A selected match wins over a selected tree node, and the placeholder appears when there is
// neither. Each page is filled before it is made current, so the previous content does not flash
// up.
void DetailComparisonWidget::refreshFromSelection()
{
    if (std::optional<FolderMatch> match = m_controller->selectedMatch()) {
        // Stored before it is shown, since showPair and the buttons must work from the same copy.
        // Owning it means the page does not depend on the controller keeping its match in place.
        m_shownMatch = std::move(match);
        showPair(*m_shownMatch);
        m_pages->setCurrentIndex(pairPage);
        return;
    }
    // With no pair shown, the reveal and copy handlers of the pair page do nothing, and a
    // verification still running has its result dropped by showVerifyResult.
    m_shownMatch.reset();
    if (const std::shared_ptr<HierarchyTreeNode> &node = m_controller->selectedNode()) {
        showFolder(*node);
        m_pages->setCurrentIndex(folderPage);
        return;
    }
    m_pages->setCurrentIndex(placeholderPage);
}

// Refills the whole pair page, including on a refresh of the pair already shown. The order matters
// at the end: the tables must have their rows before the filter is applied.
void DetailComparisonWidget::showPair(const FolderMatch &match)
{
    // Both names go in through one call to arg, which replaces the markers in a single pass. With
    // chained calls, a folder A named "50%2" would have its own "%2" replaced by the name of
    // folder B.
    m_pairTitle->setFullText(QStringLiteral("%1  \u27f7  %2").arg(match.folderA.name, match.folderB.name));
    // The wording depends on the analysis mode as well as the category, so it is looked up on each
    // refresh; the colour below follows the category alone.
    m_categoryPill->setText(matchTypeLabel(match.category, static_cast<AnalysisMode>(m_controller->mode())));
    m_categoryPill->setStyleSheet(hig::pillStyleSheet(hig::categoryColor(int(match.category)), false));
    m_scopePill->setText(scopeText(match.scope));
    m_scopePill->setStyleSheet(hig::pillStyleSheet(hig::scopeColor(int(match.scope)), false));
    m_similarity->setText(similarityText(match.similarityScore) + QStringLiteral(" match"));

    // Ties each card to its side's folder, so that the loop fills both the same way and cannot
    // cross A with B.
    const std::pair<const FolderCard *, const FolderNode *> cards[] = {{&m_cardA, &match.folderA},
                                                                       {&m_cardB, &match.folderB}};
    for (const auto &[card, folder] : cards) {
        card->name->setFullText(folder->name);
        card->path->setText(folder->path);
        card->size->setText(filesAndSize(folder->totalFilesCount, folder->totalByteSize));
    }

    // An earlier verdict must not stay beside a newly shown pair.
    m_verifyResult->clear();
    // The button is available only when the pair lists identical files. This also frees it again
    // if it was disabled by a verification of the previous pair.
    m_verifyButton->setEnabled(!match.identicalFiles.isEmpty());

    // The numbers are the match's own counts, not the visible rows, so typing in the filter leaves
    // the titles unchanged.
    m_tabs->setTabText(onlyInBTab, QStringLiteral("Only in B (%1)").arg(match.onlyInBFilesCount));
    m_tabs->setTabText(onlyInATab, QStringLiteral("Only in A (%1)").arg(match.onlyInAFilesCount));
    m_tabs->setTabText(modifiedTab, QStringLiteral("Modified (%1)").arg(match.modifiedFilesCount));
    m_tabs->setTabText(identicalTab, QStringLiteral("Identical (%1)").arg(match.commonFilesCount));

    fillFileTable(m_onlyInBTable, match.filesOnlyInB);
    fillFileTable(m_onlyInATable, match.filesOnlyInA);
    fillComparisonTable(m_modifiedTable, match.modifiedFiles, ComparisonLayout::modified);
    fillComparisonTable(m_identicalTable, match.identicalFiles, ComparisonLayout::identical);

    // Opens the first tab with something in it, differences before identical files. With 0 files
    // only in B, 3 only in A and 5 modified, "Only in A" opens. When all three counts are 0, the
    // identical tab opens, even if it is empty too. A refresh repeats this choice and so may leave
    // a tab the user had picked.
    if (match.onlyInBFilesCount > 0)
        m_tabs->setCurrentIndex(onlyInBTab);
    else if (match.onlyInAFilesCount > 0)
        m_tabs->setCurrentIndex(onlyInATab);
    else if (match.modifiedFilesCount > 0)
        m_tabs->setCurrentIndex(modifiedTab);
    else
        m_tabs->setCurrentIndex(identicalTab);

    // The filter text survives a change of pair, so the rows just filled have to be matched
    // against it again.
    applyFileFilter();
}

// Copies what it needs from the node and keeps no reference to it. The buttons work from the
// stored path, so they do not need the node to live on.
void DetailComparisonWidget::showFolder(const HierarchyTreeNode &node)
{
    m_shownFolderPath = node.path;
    m_folderTitle->setFullText(node.name);
    m_folderStatusPill->setText(nodeStatusText(node));
    m_folderStatusPill->setStyleSheet(hig::pillStyleSheet(hig::nodeStatusColor(node.status), false));
    m_folderPath->setText(node.path);
    // Counts direct children only: a folder with 3 subfolders that hold 10 more between them reads
    // as 3.
    m_folderSize->setText(
        QStringLiteral("%1 \u00b7 %2 direct subfolders")
            .arg(filesAndSize(node.totalFilesCount, node.totalByteSize), QString::number(node.children.size())));
}

// Runs on each edit of the filter field and at the end of showPair. All four tables are filtered,
// not just the visible one, so switching tabs needs no further work.
void DetailComparisonWidget::applyFileFilter()
{
    const SearchNeedle needle(m_fileFilter->text());
    for (QTableWidget *table : {m_onlyInBTable, m_onlyInATable, m_modifiedTable, m_identicalTable})
        filterTableRows(table, needle);
}

// Reads the pair at the time of the click, so it acts on the folder whose path the card shows.
void DetailComparisonWidget::revealShown(bool sideA)
{
    if (m_shownMatch)
        platform::revealInFileManager(sideA ? m_shownMatch->folderA.path : m_shownMatch->folderB.path);
}

void DetailComparisonWidget::copyShown(bool sideA)
{
    if (m_shownMatch)
        QGuiApplication::clipboard()->setText(sideA ? m_shownMatch->folderA.path : m_shownMatch->folderB.path);
}

// Hashing reads files and could stall the window, so it runs on the global pool. The GUI thread
// only prepares the copy and the waiting message here; showVerifyResult finishes the job.
void DetailComparisonWidget::verifySampleHashes()
{
    if (!m_shownMatch)
        return;
    // The task needs a copy of its own, because a change of selection can replace or clear
    // m_shownMatch while it runs. The copy is then moved into the lambda, not copied again.
    FolderMatch match = *m_shownMatch;
    // Prevents a second run from being started by repeated clicks. The button comes back with the
    // result, or when showPair runs again.
    m_verifyButton->setEnabled(false);
    m_verifyResult->setText(QStringLiteral("Computing hardware SHA-256 sample hashes\u2026"));
    m_verifyResult->setStyleSheet(hig::secondaryColorSheet());

    // The guard is only read on the GUI thread, inside the queued delivery;
    // the application object outlives every pool task.
    const QPointer<DetailComparisonWidget> guard(this);
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [guard, match = std::move(match)] {
        // Runs on a pool thread, so it touches its own copy of the match and no widget.
        const SampleVerificationCounts counts = runSampleVerification(match);
        // Only the id and the counts travel back, so the copied match, with its file lists, need
        // not outlive the task.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, id = match.id, counts] {
                if (guard)
                    guard->showVerifyResult(id, counts.verified, counts.mismatches, counts.unreadable);
            },
            Qt::QueuedConnection);
    });
}

// Runs on the GUI thread and turns the three counts into one line. A result that comes too late
// returns before touching anything, which leaves the button as showPair set it for the current
// pair.
void DetailComparisonWidget::showVerifyResult(const QUuid &matchId, int verified, int mismatches, int unreadable)
{
    // A result belongs to the pair it was computed for; shown beside another
    // pair it would vouch for folders nobody looked at.
    if (!m_shownMatch || m_shownMatch->id != matchId)
        return;
    m_verifyButton->setEnabled(true);
    // Any mismatch decides the outcome, however many files agreed: 10 verified, 2 mismatches and 3
    // unreadable gives the red line "2 byte mismatches found (10 verified)", with the unreadable
    // files left out.
    if (mismatches > 0) {
        m_verifyResult->setText(QStringLiteral("\u26a0 %1 byte mismatches found (%2 verified)")
                                    .arg(QString::number(mismatches), QString::number(verified)));
        m_verifyResult->setStyleSheet(hig::textColorSheet(hig::systemRed(), 600));
    } else if (verified > 0) {
        // There are no mismatches in this branch, so verified plus unreadable is the whole sample:
        // 6 verified and 2 unreadable reads as 6/8.
        m_verifyResult->setText(QStringLiteral("\u2713 %1/%2 sampled files verified identical via SHA-256")
                                    .arg(QString::number(verified), QString::number(verified + unreadable)));
        m_verifyResult->setStyleSheet(hig::textColorSheet(hig::systemGreen(), 600));
    } else {
        // Nothing could be compared, which is neither a match nor a mismatch, so it gets a colour
        // of its own. With 0 verified and 8 unreadable, the line ends in "(8 unreadable)".
        m_verifyResult->setText(
            QStringLiteral("Files not currently mounted on disk (%1 unreadable)").arg(QString::number(unreadable)));
        m_verifyResult->setStyleSheet(hig::textColorSheet(hig::systemOrange()));
    }
}

// Wraps the details in a scroll area for places that may be too small for them. The caller gets
// the pane, which belongs to the given parent and in turn owns the details widget.
QScrollArea *makeDetailPane(AnalyzerController *controller, QWidget *parent)
{
    auto *pane = new QScrollArea(parent);
    pane->setObjectName(QStringLiteral("detailPane"));
    pane->setFrameShape(QFrame::NoFrame);
    // Lets the details follow the width of the pane. Otherwise they would keep a size of their
    // own, and the wrapping rows would not adapt when the pane is made narrower.
    pane->setWidgetResizable(true);
    pane->setWidget(new DetailComparisonWidget(controller, pane));
    return pane;
}

} // namespace qv::ui
