/*
 * Builds the results page: summary cards, a control bar for layout, search, sort order and
 * filters, and a stack of pages. The controller holds the layout mode and the filters. A click or
 * choice writes to it, and its signals lead back to refreshSummaryAndFilters() and
 * syncLayoutMode(), which set the cards, pills, segments, scope combo and page from what they read
 * there. That is how a card and a pill for one category stay in step. Both functions use widgets
 * made by the build functions, so the constructor calls them last.
 */
#include "desktop/ui/ResultsDashboard.h"

#include "desktop/AnalyzerController.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/DecisionStudioWidget.h"
#include "desktop/ui/DetailComparisonWidget.h"
#include "desktop/ui/DualTreeWidget.h"
#include "desktop/ui/LinkedTreeWidget.h"
#include "desktop/ui/MatchListWidget.h"
#include "desktop/ui/SingleTreeWidget.h"
#include "desktop/ui/StatCard.h"
#include "engine/platform/Platform.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>

namespace qv::ui {

namespace {

QFrame *makeDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setProperty("higDivider", true);
    return divider;
}

bool isSingleVolume(const AnalyzerController *controller)
{
    return controller->mode() == int(AnalysisMode::singleVolume);
}

/// Checks `target` (or nothing, when it is null) in an exclusive group, which
/// on its own refuses to leave every button unchecked.
void checkOnly(QButtonGroup *group, QAbstractButton *target)
{
    if (target) {
        target->setChecked(true);
        return;
    }
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

} // namespace

ResultsDashboard::ResultsDashboard(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The build functions store the widgets they make in members and return the container, which
    // the layout then places from top to bottom.
    layout->addWidget(buildCardRow());
    layout->addWidget(makeDivider(this));
    layout->addWidget(buildControlBar());
    layout->addWidget(makeDivider(this));

    m_viewStack = new QStackedWidget(this);
    m_viewStack->setObjectName(QStringLiteral("viewStack"));
    // The order of the pages matters: the empty state is page 0, and the layouts have to follow in
    // the numeric order of LayoutMode, because syncLayoutMode() shows page layout + 1. A page put
    // in between would shift all those after it.
    m_viewStack->addWidget(buildEmptyState());
    m_dualTreeView = new DualTreeWidget(m_controller, m_viewStack);
    m_viewStack->addWidget(m_dualTreeView);
    m_decisionStudioView = new DecisionStudioWidget(m_controller, m_viewStack);
    m_viewStack->addWidget(m_decisionStudioView);
    // Created without a parent, since splitterPage() puts it into a splitter, which becomes its
    // parent and owner. The two views above go straight into the stack and get no detail pane from
    // here.
    m_linkedTreeView = new LinkedTreeWidget(m_controller, nullptr);
    m_viewStack->addWidget(splitterPage(m_linkedTreeView, 440, 620));
    m_singleTreeView = new SingleTreeWidget(m_controller, nullptr);
    m_viewStack->addWidget(splitterPage(m_singleTreeView, 440, 620));
    m_matchListView = new MatchListWidget(m_controller, nullptr);
    m_viewStack->addWidget(splitterPage(m_matchListView, 360, 700));
    layout->addWidget(m_viewStack, 1);

    // New results and changed filters need the full refresh, which also syncs the layout. A change
    // of layout or inputs touches just the segments and the page.
    connect(m_controller, &AnalyzerController::resultsChanged, this, &ResultsDashboard::refreshSummaryAndFilters);
    connect(m_controller, &AnalyzerController::filtersChanged, this, &ResultsDashboard::refreshSummaryAndFilters);
    connect(m_controller, &AnalyzerController::layoutChanged, this, &ResultsDashboard::syncLayoutMode);
    connect(m_controller, &AnalyzerController::inputsChanged, this, &ResultsDashboard::syncLayoutMode);

    // The state the controller already has is read here; the signals above report later changes
    // alone.
    refreshSummaryAndFilters();
    syncLayoutMode();
}

void ResultsDashboard::focusSearch()
{
    m_searchField->setFocus(Qt::OtherFocusReason);
    // With the old text selected, typing replaces it at once.
    m_searchField->selectAll();
}

QWidget *ResultsDashboard::buildCardRow()
{
    m_cardRow = new QWidget(this);
    m_cardRow->setObjectName(QStringLiteral("cardRow"));
    auto *row = new QHBoxLayout(m_cardRow);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);

    // A category's card shows the category's symbol and colour, and a
    // click on it filters by the category.
    const auto categoryCard = [this](const QString &title, MatchCategory category) {
        // The number is captured by value in the click handler, which outlives this function.
        const int value = int(category);
        auto *card = new StatCard(title, hig::categorySymbol(value), hig::categoryColor(value), m_cardRow);
        connect(card, &StatCard::clicked, this, [this, value] { toggleCategory(value); });
        return card;
    };
    // These titles are the first ones; refreshSummaryAndFilters() sets titles, counts and notes
    // again whenever there is a summary, and names folders instead of drives for a single volume.
    m_exactCard = categoryCard(QStringLiteral("Exact Duplicates"), MatchCategory::exactDuplicate);
    m_bUpToDateCard = categoryCard(QStringLiteral("Drive B Up-to-Date"), MatchCategory::sourceBIsSuperset);
    m_aUpToDateCard = categoryCard(QStringLiteral("Drive A Up-to-Date"), MatchCategory::sourceAIsSuperset);
    m_divergedCard = categoryCard(QStringLiteral("Diverged"), MatchCategory::diverged);
    // Made apart from the others because it acts on the scope filter, not on the category.
    m_internalCard =
        new StatCard(QStringLiteral("Internal Duplicates"), hig::glyph::folderWithDot, hig::systemIndigo(), m_cardRow);
    m_exactCard->setObjectName(QStringLiteral("exactCard"));
    m_bUpToDateCard->setObjectName(QStringLiteral("bUpToDateCard"));
    m_aUpToDateCard->setObjectName(QStringLiteral("aUpToDateCard"));
    m_divergedCard->setObjectName(QStringLiteral("divergedCard"));
    m_internalCard->setObjectName(QStringLiteral("internalCard"));
    for (StatCard *card : {m_exactCard, m_bUpToDateCard, m_aUpToDateCard, m_divergedCard, m_internalCard})
        row->addWidget(card, 1);

    // A click clears the filter when it is internalA and otherwise sets internalA. The card is
    // also shown selected under internalB, and a click then moves to internalA instead of
    // clearing.
    connect(m_internalCard, &StatCard::clicked, this, [this] {
        const int internalA = int(MatchScope::internalA);
        const std::optional<int> scope = m_controller->scopeFilter();
        m_controller->setScopeFilter(scope == internalA ? std::nullopt : std::optional<int>(internalA));
    });
    return m_cardRow;
}

void ResultsDashboard::toggleCategory(int category)
{
    // An empty optional equals no number, so without a filter the category is set. With filter 2
    // in force, a click on category 2 clears it and one on category 3 changes it to 3.
    const std::optional<int> current = m_controller->categoryFilter();
    m_controller->setCategoryFilter(current == category ? std::nullopt : std::optional<int>(category));
}

QWidget *ResultsDashboard::buildControlBar()
{
    auto *bar = new QFrame(this);
    bar->setProperty("higBar", true);
    auto *layout = new QVBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);

    auto *row1 = new QHBoxLayout;
    row1->setSpacing(6);
    // Has to exist before makeLayoutSegment() is called, which adds each button to it. A button
    // group is exclusive by default, so checking one segment unchecks the former one.
    m_segmentGroup = new QButtonGroup(this);
    m_dualTreeSegment = makeLayoutSegment(bar, QStringLiteral("Dual Tree"), hig::glyph::twoPanes,
                                          int(LayoutMode::dualTree), QStringLiteral("dualTreeSegment"));
    m_decisionStudioSegment =
        makeLayoutSegment(bar, QStringLiteral("Decision Studio"), hig::glyph::balance, int(LayoutMode::decisionStudio),
                          QStringLiteral("decisionStudioSegment"));
    m_linkedTreeSegment = makeLayoutSegment(bar, QStringLiteral("Linked Tree"), hig::glyph::linkedNodes,
                                            int(LayoutMode::linkedTree), QStringLiteral("linkedTreeSegment"));
    m_singleTreeSegment = makeLayoutSegment(bar, QStringLiteral("Single Tree"), hig::glyph::indentedRows,
                                            int(LayoutMode::singleTree), QStringLiteral("singleTreeSegment"));
    m_matchListSegment = makeLayoutSegment(bar, QStringLiteral("Match List"), hig::glyph::listRows,
                                           int(LayoutMode::matchList), QStringLiteral("matchListSegment"));
    for (QPushButton *segment :
         {m_dualTreeSegment, m_decisionStudioSegment, m_linkedTreeSegment, m_singleTreeSegment, m_matchListSegment})
        row1->addWidget(segment);
    // The search field takes the spare width first, up to its own most.
    row1->addStretch(0);

    m_searchField = new QLineEdit(bar);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setProperty("higSearch", true);
    m_searchField->setPlaceholderText(QStringLiteral("Search folders or paths…"));
    m_searchField->setAccessibleName(QStringLiteral("Search folders or paths"));
    m_searchField->setClearButtonEnabled(true);
    // 230 wide where there is room; in the narrowest window the segments'
    // texts need some of it, and the field gives way down to 150 rather
    // than slide under its neighbours.
    m_searchField->setMinimumWidth(150);
    m_searchField->setMaximumWidth(230);
    // Each edit goes to the controller at once, including the clear button, which sends an empty
    // text.
    connect(m_searchField, &QLineEdit::textChanged, m_controller, &AnalyzerController::setSearchText);
    row1->addWidget(m_searchField, 1);

    m_sortCombo = new QComboBox(bar);
    m_sortCombo->setObjectName(QStringLiteral("sortCombo"));
    m_sortCombo->setAccessibleName(QStringLiteral("Sort order"));
    // Each entry carries its sort key as item data, so the entries can be reordered or renamed
    // without changing what they select.
    m_sortCombo->addItem(QStringLiteral("Sort: Category"), int(MatchSortKey::category));
    m_sortCombo->addItem(QStringLiteral("Sort: Total Size"), int(MatchSortKey::totalSize));
    m_sortCombo->addItem(QStringLiteral("Sort: File Count"), int(MatchSortKey::fileCount));
    m_sortCombo->addItem(QStringLiteral("Sort: Similarity"), int(MatchSortKey::similarity));
    m_sortCombo->addItem(QStringLiteral("Sort: Name"), int(MatchSortKey::name));
    // Connected after the entries are added: the first entry added to an empty combo becomes
    // current and would otherwise set the sort key during construction.
    connect(m_sortCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_controller->setSortKey(m_sortCombo->itemData(index).toInt()); });
    row1->addWidget(m_sortCombo);
    layout->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    row2->setSpacing(6);
    // Like the segment group, needed by the calls that follow, as makeCategoryPill() adds each
    // pill to it.
    m_pillGroup = new QButtonGroup(this);
    // -1 stands for no category; the pill's handler turns it into an empty filter.
    m_allPill = makeCategoryPill(bar, QStringLiteral("All Matches"), -1, QStringLiteral("allPill"));
    m_exactPill = makeCategoryPill(bar, QStringLiteral("Exact Duplicates"), int(MatchCategory::exactDuplicate),
                                   QStringLiteral("exactPill"));
    m_bNewerPill = makeCategoryPill(bar, QStringLiteral("B Newer"), int(MatchCategory::sourceBIsSuperset),
                                    QStringLiteral("bNewerPill"));
    m_aNewerPill = makeCategoryPill(bar, QStringLiteral("A Newer"), int(MatchCategory::sourceAIsSuperset),
                                    QStringLiteral("aNewerPill"));
    m_divergedPill =
        makeCategoryPill(bar, QStringLiteral("Diverged"), int(MatchCategory::diverged), QStringLiteral("divergedPill"));
    for (QPushButton *pill : {m_allPill, m_exactPill, m_bNewerPill, m_aNewerPill, m_divergedPill})
        row2->addWidget(pill);
    row2->addStretch();

    m_scopeCombo = new QComboBox(bar);
    m_scopeCombo->setObjectName(QStringLiteral("scopeCombo"));
    m_scopeCombo->setAccessibleName(QStringLiteral("Scope"));
    // -1 stands for no scope here, both when the handler below reads it and when
    // refreshSummaryAndFilters() looks up the entry for an empty filter. The real scopes must
    // therefore not be negative.
    m_scopeCombo->addItem(QStringLiteral("Scope: All"), -1);
    m_scopeCombo->addItem(QStringLiteral("Cross-Volume (A ⟷ B)"), int(MatchScope::crossVolume));
    m_scopeCombo->addItem(QStringLiteral("Internal in Source A"), int(MatchScope::internalA));
    m_scopeCombo->addItem(QStringLiteral("Internal in Source B"), int(MatchScope::internalB));
    // Connected once the combo is filled, so that adding the first entry does not touch the scope
    // filter.
    connect(m_scopeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int value = m_scopeCombo->itemData(index).toInt();
        m_controller->setScopeFilter(value < 0 ? std::nullopt : std::optional<int>(value));
    });
    row2->addWidget(m_scopeCombo);
    layout->addLayout(row2);
    return bar;
}

QPushButton *ResultsDashboard::makeLayoutSegment(QWidget *bar, const QString &text, int glyph, int layoutMode,
                                                 const QString &objectName)
{
    QPushButton *segment = hig::makeSegmentButton(text, bar);
    segment->setObjectName(objectName);
    segment->setIcon(hig::symbolIcon(glyph, hig::labelColor(), 14));
    segment->setIconSize(QSize(14, 14));
    m_segmentGroup->addButton(segment);
    // On toggled, not clicked: assistive tools check a button without clicking it.
    connect(segment, &QPushButton::toggled, this, [this, layoutMode](bool checked) {
        // A change of segment toggles two buttons, the one left and the one entered; just the one
        // that becomes checked sets the mode.
        if (checked)
            m_controller->setLayoutMode(layoutMode);
    });
    return segment;
}

QPushButton *ResultsDashboard::makeCategoryPill(QWidget *bar, const QString &text, int category,
                                                const QString &objectName)
{
    QPushButton *pill = hig::makePillButton(text, bar);
    pill->setObjectName(objectName);
    pill->setFont(hig::smallFont());
    m_pillGroup->addButton(pill);
    // Uses toggled as the segments do, and ignores the pill that is being unchecked. When
    // checkOnly() clears all pills, no handler therefore changes the filter.
    connect(pill, &QPushButton::toggled, this, [this, category](bool checked) {
        if (checked)
            m_controller->setCategoryFilter(category < 0 ? std::nullopt : std::optional<int>(category));
    });
    return pill;
}

QWidget *ResultsDashboard::buildEmptyState()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *icon = new QLabel(page);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    icon->setPixmap(hig::symbolIcon(hig::glyph::check, hig::systemGreen(), 42).pixmap(42, 42));
    layout->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("No Duplicate or Overlapping Backup Folders Found"), page);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    title->setFont(hig::boldFont(2));
    layout->addWidget(title);
    // Kept in a member, unlike the icon and the title, because changeEvent() has to colour it
    // again.
    m_emptyHint = new QLabel(QStringLiteral("Try lowering the minimum file count or similarity threshold in "
                                            "Settings if you expect smaller matches."),
                             page);
    m_emptyHint->setTextFormat(Qt::PlainText);
    m_emptyHint->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_emptyHint->setWordWrap(true);
    hig::showInSecondaryColor(m_emptyHint);
    layout->addWidget(m_emptyHint);
    layout->addStretch();
    return page;
}

void ResultsDashboard::changeEvent(QEvent *event)
{
    // The secondary colour is applied anew when the palette of this widget or of the application
    // changes. The base class gets the event in either case.
    if (m_emptyHint && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        hig::showInSecondaryColor(m_emptyHint);
    QWidget::changeEvent(event);
}

// Puts a view beside a detail pane of its own, so each page built here has a separate pane and
// divider position. The stack must exist already, being the splitter's parent.
QWidget *ResultsDashboard::splitterPage(QWidget *left, int leftWidth, int rightWidth)
{
    auto *splitter = new QSplitter(Qt::Horizontal, m_viewStack);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(left);
    splitter->addWidget(makeDetailPane(m_controller, splitter));
    // The sizes act as weights once the splitter has its real width: 440 and 620 become about 880
    // and 1240 in one that is 2120 wide.
    splitter->setSizes({leftWidth, rightWidth});
    return splitter;
}

void ResultsDashboard::refreshSummaryAndFilters()
{
    const std::optional<ScanSummary> summary = m_controller->summary();
    const bool single = isSingleVolume(m_controller);
    // Without a summary the whole row is hidden and the cards keep their last texts unseen.
    m_cardRow->setVisible(summary.has_value());
    if (summary) {
        const ScanSummary &s = *summary;
        // The note on redundant bytes is left empty when there is nothing to reclaim, rather than
        // showing a size of zero.
        m_exactCard->setTexts(
            QStringLiteral("Exact Duplicates"), QString::number(s.exactDuplicatesCount),
            s.potentialReclaimableBytes > 0
                ? QStringLiteral("~%1 redundant").arg(platform::formatByteSize(s.potentialReclaimableBytes))
                : QString());
        m_bUpToDateCard->setTexts(single ? QStringLiteral("Folder B Up-to-Date") : QStringLiteral("Drive B Up-to-Date"),
                                  QString::number(s.sourceBSupersetCount), QStringLiteral("Supersets (+files in B)"));
        m_aUpToDateCard->setTexts(single ? QStringLiteral("Folder A Up-to-Date") : QStringLiteral("Drive A Up-to-Date"),
                                  QString::number(s.sourceASupersetCount), QStringLiteral("Supersets (+files in A)"));
        m_divergedCard->setTexts(QStringLiteral("Diverged"), QString::number(s.divergedCount),
                                 QStringLiteral("Branched / partial"));
        // With 3 internal matches in A and 2 in B the card shows 5 and the note "3 in A · 2 in B".
        // With none in either, or with a single volume, the card is hidden and its texts are left
        // as they were.
        const int internal = s.internalAMatchesCount + s.internalBMatchesCount;
        const bool showInternal = internal >= 1 && !single;
        m_internalCard->setVisible(showInternal);
        if (showInternal)
            m_internalCard->setTexts(
                QStringLiteral("Internal Duplicates"), QString::number(internal),
                QStringLiteral("%1 in A · %2 in B").arg(s.internalAMatchesCount).arg(s.internalBMatchesCount));
    }

    // Read outside the summary block, so the selection marks follow the filters even while the
    // cards are hidden. An empty filter equals none of the categories and leaves all four category
    // cards unselected.
    const std::optional<int> category = m_controller->categoryFilter();
    m_exactCard->setSelected(category == int(MatchCategory::exactDuplicate));
    m_bUpToDateCard->setSelected(category == int(MatchCategory::sourceBIsSuperset));
    m_aUpToDateCard->setSelected(category == int(MatchCategory::sourceAIsSuperset));
    m_divergedCard->setSelected(category == int(MatchCategory::diverged));
    const std::optional<int> scope = m_controller->scopeFilter();
    m_internalCard->setSelected(scope == int(MatchScope::internalA) || scope == int(MatchScope::internalB));

    // Stays null for a category that has no pill, and checkOnly() then unchecks them all instead
    // of leaving a wrong one checked.
    QPushButton *pill = nullptr;
    if (!category)
        pill = m_allPill;
    else if (*category == int(MatchCategory::exactDuplicate))
        pill = m_exactPill;
    else if (*category == int(MatchCategory::sourceBIsSuperset))
        pill = m_bNewerPill;
    else if (*category == int(MatchCategory::sourceAIsSuperset))
        pill = m_aNewerPill;
    else if (*category == int(MatchCategory::diverged))
        pill = m_divergedPill;
    // Checking a pill that was not checked runs its handler, which sends the controller the
    // category just read from it.
    checkOnly(m_pillGroup, pill);

    // The internal card changes the scope filter too; the combo shows what
    // is in force, so that choosing "Scope: All" afterwards is a real change.
    const int scopeIndex = m_scopeCombo->findData(scope.value_or(-1));
    // findData() gives -1 for a scope without an entry, and the combo then keeps its current one.
    if (scopeIndex >= 0 && scopeIndex != m_scopeCombo->currentIndex()) {
        // Unblocked, the combo's handler would send the scope straight back to the controller.
        const QSignalBlocker blocker(m_scopeCombo);
        m_scopeCombo->setCurrentIndex(scopeIndex);
    }
    // Just the combo is hidden for a single volume; a scope filter in force is not cleared here.
    m_scopeCombo->setVisible(!single);

    // New results may bring the first matches or remove the last ones, which decides between the
    // empty page and a layout.
    syncLayoutMode();
}

void ResultsDashboard::syncLayoutMode()
{
    const int layout = m_controller->layoutMode();
    // Hiding the segment does not change the layout mode: the mode read above still decides which
    // segment is checked and which page is shown.
    m_dualTreeSegment->setVisible(!isSingleVolume(m_controller));
    QPushButton *segment = nullptr;
    if (layout == int(LayoutMode::dualTree))
        segment = m_dualTreeSegment;
    else if (layout == int(LayoutMode::decisionStudio))
        segment = m_decisionStudioSegment;
    else if (layout == int(LayoutMode::linkedTree))
        segment = m_linkedTreeSegment;
    else if (layout == int(LayoutMode::singleTree))
        segment = m_singleTreeSegment;
    else if (layout == int(LayoutMode::matchList))
        segment = m_matchListSegment;
    // Must run even when the mode came from a click on a segment, as it may also have been changed
    // elsewhere. A mode that none of the segments stands for leaves them all unchecked.
    checkOnly(m_segmentGroup, segment);

    // The test is on the whole list, of which visibleMatchIndexes() picks positions, so a filter
    // that hides every match does not bring up the empty page. Otherwise mode 2 shows page 3, and
    // a mode without a segment leaves the page as it is.
    if (m_controller->matches().isEmpty())
        m_viewStack->setCurrentIndex(0);
    else if (segment)
        m_viewStack->setCurrentIndex(layout + 1);
}

} // namespace qv::ui
