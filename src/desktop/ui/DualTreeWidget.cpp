/*
 * Shows two folder trees side by side above a detail pane and keeps them in step with the
 * controller. Result and filter changes both go through one deferred request to rebuildModels,
 * which refills the two models and expands the matched branches. A new current row in either tree
 * runs through onTreeSelected, which tells the controller first and then has selectPathIn move to
 * the matched folder. While that second move runs, m_syncingSelection stops it from being handled
 * as another choice. A local event filter divides the height between trees and detail pane
 * whenever the vertical splitter is resized.
 */
#include "desktop/ui/DualTreeWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/DeferredRebuild.h"
#include "desktop/ui/DetailComparisonWidget.h"
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/TreeViewSetup.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::ui {

namespace {

// The folder's own name, or the whole path where it has none (a root).
QString captionName(const QString &path)
{
    // "/data/Photos" gives "Photos"; "/" gives an empty name and is shown as it is.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

constexpr int kDetailHeight = 210;
constexpr int kLeastDetailHeight = 120;
constexpr int kLeastTreeRows = 4;

// The pair detail below the trees keeps 210 pixels where the window has
// them; in a lower one it gives way (it scrolls) until the trees show a
// few rows, rather than leave them a row or none.
class TreesKeepRows : public QObject {
public:
    TreesKeepRows(QSplitter *splitter, QWidget *trees, QTreeView *tree, QWidget *caption, QWidget *detail)
        : QObject(splitter)
        , m_splitter(splitter)
        , m_trees(trees)
        , m_tree(tree)
        , m_caption(caption)
        , m_detail(detail)
    {
        // The splitter is both parent and watched object, so the filter lives as long as what it
        // watches and needs no other owner.
        splitter->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The splitter already has its new height when this event arrives. Returning false then
        // lets it lay out its children, now under the new minimums.
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    // sizeHintForRow gives -1 while the tree has no rows, so the estimate from font and icon
    // height, at least 26 pixels, stands in until there are some.
    void fit()
    {
        // A row holds a 16-pixel icon or a line of text, and the padding
        // the style sheet gives items.
        const int row = std::max(m_tree->sizeHintForRow(0), std::max(m_tree->fontMetrics().height(), 16) + 10);
        // The horizontal scroll bar is counted even while hidden, so its appearance does not cost
        // a row. With 26-pixel rows, the rows alone claim 104 pixels.
        const int trees = m_caption->height() + m_tree->header()->sizeHint().height()
                          + m_tree->horizontalScrollBar()->sizeHint().height() + 2 * m_tree->frameWidth()
                          + kLeastTreeRows * row;
        m_trees->setMinimumHeight(trees);
        // With a 5-pixel handle and trees needing 200, a splitter 500 high leaves 295, capped to
        // 210; at 400 the detail pane gets 195; at 300 only 95 is left, and the lower bound of 120
        // holds.
        const int room = m_splitter->height() - m_splitter->handleWidth() - trees;
        m_detail->setMinimumHeight(std::clamp(room, kLeastDetailHeight, kDetailHeight));
    }

    QSplitter *m_splitter;
    QWidget *m_trees;
    QTreeView *m_tree;
    QWidget *m_caption;
    QWidget *m_detail;
};

} // namespace

DualTreeWidget::DualTreeWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *barLayout = hig::makeBar(this, {14, 6, 14, 6}, 10);
    QWidget *bar = barLayout->parentWidget();
    m_showUniqueCheckBox = new QCheckBox(QStringLiteral("Show Unique Folders"), bar);
    m_showUniqueCheckBox->setObjectName(QStringLiteral("showUnique"));
    // Set before toggled is connected below, so the initial state is not sent back to the
    // controller.
    m_showUniqueCheckBox->setChecked(m_controller->showUniqueFolders());
    barLayout->addWidget(m_showUniqueCheckBox);
    barLayout->addStretch();
    auto *expandButton = new QPushButton(QStringLiteral("Expand Matched"), bar);
    expandButton->setObjectName(QStringLiteral("expandMatched"));
    auto *collapseButton = new QPushButton(QStringLiteral("Collapse All"), bar);
    collapseButton->setObjectName(QStringLiteral("collapseAll"));
    barLayout->addWidget(expandButton);
    barLayout->addWidget(collapseButton);
    layout->addWidget(bar);

    auto *divider = new QFrame(this);
    divider->setProperty("higDivider", true);
    layout->addWidget(divider);

    auto *vertical = new QSplitter(Qt::Vertical, this);
    vertical->setChildrenCollapsible(false);
    auto *horizontal = new QSplitter(Qt::Horizontal, vertical);
    horizontal->setChildrenCollapsible(false);
    // The models must exist before makeTreePane, which attaches them to the views it creates.
    m_modelA = new FolderTreeModel(this);
    m_modelB = new FolderTreeModel(this);
    horizontal->addWidget(makeTreePane(m_headerA, m_viewA, m_modelA, hig::systemPurple(), QStringLiteral("  Source A"),
                                       QStringLiteral("treeA")));
    horizontal->addWidget(makeTreePane(m_headerB, m_viewB, m_modelB, hig::systemBlue(), QStringLiteral("  Source B"),
                                       QStringLiteral("treeB")));
    horizontal->setStretchFactor(0, 1);
    horizontal->setStretchFactor(1, 1);
    // Halves, whatever the captions and columns would ask for.
    horizontal->setSizes({1, 1});
    vertical->addWidget(horizontal);
    // A pair page that needs more than its pane scrolls inside it, so the
    // trees keep their share of the window and the page's rows never
    // squeeze over one another.
    QScrollArea *detailPane = makeDetailPane(m_controller, vertical);
    detailPane->setMinimumHeight(kDetailHeight);
    vertical->addWidget(detailPane);
    vertical->setSizes({420, 260});
    // Needs m_viewA and m_headerA, which makeTreePane has filled in by now. Tree A is measured for
    // both, since the two panes are built alike.
    new TreesKeepRows(vertical, horizontal, m_viewA, m_headerA, detailPane);
    layout->addWidget(vertical, 1);

    connect(m_showUniqueCheckBox, &QCheckBox::toggled, m_controller, &AnalyzerController::setShowUniqueFolders);
    connect(expandButton, &QPushButton::clicked, this, &DualTreeWidget::expandMatched);
    connect(collapseButton, &QPushButton::clicked, this, &DualTreeWidget::collapseAll);
    // A view gets its selection model from setModel, so these connections have to come after the
    // panes are made. Setting another model on a view later would leave them attached to the old
    // selection model.
    connect(m_viewA->selectionModel(), &QItemSelectionModel::currentChanged, this, &DualTreeWidget::onTreeASelected);
    connect(m_viewB->selectionModel(), &QItemSelectionModel::currentChanged, this, &DualTreeWidget::onTreeBSelected);
    m_rebuild = new DeferredRebuild(this, [this] { rebuildModels(); });
    connect(m_controller, &AnalyzerController::resultsChanged, m_rebuild, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::filtersChanged, m_rebuild, &DeferredRebuild::request);
    // Asks for the first fill without waiting for a signal from the controller.
    m_rebuild->request();
}

DualTreeWidget::~DualTreeWidget() = default;

// Passes the new label and view back through the two reference parameters, which are the caller's
// member pointers. The prefix "treeA" names the view itself, and its label becomes "treeACaption".
QWidget *DualTreeWidget::makeTreePane(ElidedLabel *&header, QTreeView *&view, FolderTreeModel *model,
                                      const QColor &color, const QString &caption, const QString &objectPrefix)
{
    auto *pane = new QWidget(this);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header = new ElidedLabel(caption, pane);
    header->setObjectName(objectPrefix + QStringLiteral("Caption"));
    header->setTextFormat(Qt::PlainText);
    header->setFont(hig::headlineFont());
    header->setFixedHeight(30);
    header->setStyleSheet(hig::paneCaptionSheet(color));
    layout->addWidget(header);
    view = new QTreeView(pane);
    view->setObjectName(objectPrefix);
    // The captions passed in start with two spaces for indentation, which the accessible name
    // drops.
    view->setAccessibleName(caption.trimmed());
    view->setModel(model);
    setupFolderTreeView(view);
    layout->addWidget(view, 1);
    return pane;
}

void DualTreeWidget::rebuildModels()
{
    {
        // Without the blocker, setChecked would emit toggled and call setShowUniqueFolders on the
        // controller in the middle of a rebuild.
        const QSignalBlocker blocker(m_showUniqueCheckBox);
        m_showUniqueCheckBox->setChecked(m_controller->showUniqueFolders());
    }
    m_headerA->setFullText(QStringLiteral("Source A \u2014 %1").arg(captionName(m_controller->folderAPath())));
    m_headerB->setFullText(QStringLiteral("Source B \u2014 %1").arg(captionName(m_controller->folderBPath())));
    m_modelA->setRoot(m_controller->filteredTreeA());
    m_modelB->setRoot(m_controller->filteredTreeB());
    // Has to follow both setRoot calls, so that it works on the new rows.
    expandMatched();
}

void DualTreeWidget::onTreeASelected(const QModelIndex &current)
{
    onTreeSelected(true, current);
}

void DualTreeWidget::onTreeBSelected(const QModelIndex &current)
{
    onTreeSelected(false, current);
}

void DualTreeWidget::onTreeSelected(bool treeA, const QModelIndex &current)
{
    // setCurrentIndex in selectPathIn emits currentChanged before it returns, so that move arrives
    // here while the flag is still set.
    if (m_syncingSelection)
        return;
    FolderTreeModel *ownModel = treeA ? m_modelA : m_modelB;
    // An index without a node leaves the controller's selection as it was.
    const std::shared_ptr<HierarchyTreeNode> node = ownModel->nodeAt(current);
    if (!node)
        return;
    // Comes before the match check, so a folder without a match is selected in the controller too.
    m_controller->setSelectedNode(node);
    if (!node->match)
        return;

    const FolderMatch &match = *node->match;
    const MatchScope ownScope = treeA ? MatchScope::internalA : MatchScope::internalB;
    // folderA belongs to tree A and folderB to tree B, so the counterpart is always looked up in
    // the opposite tree.
    if (match.scope == MatchScope::crossVolume) {
        const FolderNode &other = treeA ? match.folderB : match.folderA;
        selectPathIn(treeA ? m_viewB : m_viewA, treeA ? m_modelB : m_modelA, other.relativePathFromRoot);
    } else if (match.scope == ownScope) {
        // Both folders lie in this one tree, so the path tells which of them was chosen. For a
        // pair "x/a" and "y/a", choosing "x/a" moves the current row to "y/a", while the
        // controller keeps "x/a" selected.
        const bool isFolderA = node->relativePathFromRoot == match.folderA.relativePathFromRoot;
        selectPathIn(treeA ? m_viewA : m_viewB, ownModel,
                     isFolderA ? match.folderB.relativePathFromRoot : match.folderA.relativePathFromRoot);
    }
}

void DualTreeWidget::selectPathIn(QTreeView *view, FolderTreeModel *model, const QString &relativePath)
{
    const QModelIndex index = model->indexForPath(relativePath);
    if (!index.isValid())
        return;
    // Stays set until the move is complete; a return added before the reset below would leave both
    // trees deaf to later choices.
    m_syncingSelection = true;
    // Climbs from the direct parent to the top level, where parent() turns invalid. The target
    // itself is not expanded.
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        view->expand(ancestor);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_syncingSelection = false;
}

void DualTreeWidget::expandMatched()
{
    expandMatchedBranches(m_viewA);
    expandMatchedBranches(m_viewB);
}

void DualTreeWidget::collapseAll()
{
    // Opens the first top-level row again after collapsing, so its children stay in view. An empty
    // model has no such row and is skipped.
    for (QTreeView *view : {m_viewA, m_viewB}) {
        view->collapseAll();
        if (view->model()->rowCount() > 0)
            view->expand(view->model()->index(0, 0));
    }
}

} // namespace qv::ui
