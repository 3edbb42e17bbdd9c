/*
 * Shows one folder tree at a time, with buttons to choose the source and a check box for unique
 * folders. User input is written to the controller, and the controller's signals come back as
 * requests to `m_rebuild`, which runs `rebuildModel` to bring the buttons, the check box and the
 * tree in line with the controller. The side and mode last built are remembered, so that layout
 * changes which do not affect this tree can be ignored.
 */
#include "desktop/ui/SingleTreeWidget.h"

#include "desktop/AnalyzerController.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/DeferredRebuild.h"
#include "desktop/ui/FolderTreeModel.h"
#include "desktop/ui/TreeViewSetup.h"
#include "results/ResultVocabulary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv::ui {

SingleTreeWidget::SingleTreeWidget(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *barLayout = hig::makeBar(this, {12, 6, 12, 6}, 8);
    QWidget *bar = barLayout->parentWidget();
    auto *segments = new QButtonGroup(this);
    // Checking one button unchecks the other, so a switch toggles both; the handlers below act
    // only on the one that became checked.
    segments->setExclusive(true);
    m_sourceAButton = hig::makeSegmentButton(QStringLiteral("Source A"), bar);
    m_sourceAButton->setObjectName(QStringLiteral("sourceA"));
    m_sourceBButton = hig::makeSegmentButton(QStringLiteral("Source B"), bar);
    m_sourceBButton->setObjectName(QStringLiteral("sourceB"));
    for (QPushButton *button : {m_sourceAButton, m_sourceBButton}) {
        segments->addButton(button);
        barLayout->addWidget(button);
    }
    barLayout->addStretch();
    m_showUniqueCheckBox = new QCheckBox(QStringLiteral("Show Unique"), bar);
    m_showUniqueCheckBox->setObjectName(QStringLiteral("showUnique"));
    barLayout->addWidget(m_showUniqueCheckBox);
    layout->addWidget(bar);

    auto *divider = new QFrame(this);
    divider->setProperty("higDivider", true);
    layout->addWidget(divider);

    m_model = new FolderTreeModel(this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("tree"));
    m_view->setAccessibleName(QStringLiteral("Folders"));
    // Setting the model gives the view a new selection model, so this has to come before the
    // connection to selectionModel() below.
    m_view->setModel(m_model);
    setupFolderTreeView(m_view);
    layout->addWidget(m_view, 1);

    // On toggled, not clicked: assistive tools check a segment without clicking it.
    connect(m_sourceAButton, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            m_controller->setActiveTreeSide(0);
    });
    connect(m_sourceBButton, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            m_controller->setActiveTreeSide(1);
    });
    connect(m_showUniqueCheckBox, &QCheckBox::toggled, m_controller, &AnalyzerController::setShowUniqueFolders);
    // When the current row has no node behind it, the controller keeps the node selected before.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (std::shared_ptr<HierarchyTreeNode> node = m_model->nodeAt(current))
            m_controller->setSelectedNode(std::move(node));
    });
    // Created before the connections and the first request below, which all use it.
    m_rebuild = new DeferredRebuild(this, [this] { rebuildModel(); });
    connect(m_controller, &AnalyzerController::resultsChanged, m_rebuild, &DeferredRebuild::request);
    connect(m_controller, &AnalyzerController::filtersChanged, m_rebuild, &DeferredRebuild::request);
    // A change of layout mode alone leaves this tree as it is; only the side
    // shown (or the mode that decides whether there are two) changes it.
    connect(m_controller, &AnalyzerController::layoutChanged, this, [this] {
        if (m_controller->activeTreeSide() != m_builtSide || m_controller->mode() != m_builtMode)
            m_rebuild->request();
    });
    // expandToDepth lays the rows out at once; with the style sheet not yet
    // applied the view would keep a row height without its padding.
    m_view->ensurePolished();
    // The first fill is requested here, since results may already be there and no signal would
    // announce them again.
    m_rebuild->request();
}

SingleTreeWidget::~SingleTreeWidget() = default;

void SingleTreeWidget::rebuildModel()
{
    // Recorded before the buttons are set: checking one calls `setActiveTreeSide`, and a
    // layoutChanged coming from that must find the side already matching, or it would request
    // another rebuild.
    m_builtSide = m_controller->activeTreeSide();
    m_builtMode = m_controller->mode();
    // A single volume has only one tree, so there is nothing to switch between and both buttons
    // are hidden.
    const bool twoSources = m_controller->mode() != int(AnalysisMode::singleVolume);
    m_sourceAButton->setVisible(twoSources);
    m_sourceBButton->setVisible(twoSources);
    m_sourceAButton->setChecked(m_controller->activeTreeSide() == 0);
    m_sourceBButton->setChecked(m_controller->activeTreeSide() == 1);
    {
        // Without the blocker, setChecked would send the value just read back to the controller as
        // if the user had clicked.
        const QSignalBlocker blocker(m_showUniqueCheckBox);
        m_showUniqueCheckBox->setChecked(m_controller->showUniqueFolders());
    }
    // The new root brings new rows, so the expansion is applied again after it. Depth 2 opens the
    // rows of levels 0 to 2, which leaves level 3 visible but closed.
    m_model->setRoot(m_controller->activeFilteredTree());
    if (m_model->rowCount() > 0)
        m_view->expandToDepth(2);
}

} // namespace qv::ui
