/*
 * Lays out the mode segments, the folder cards and the buttons, and ties them to the controller in
 * a loop. User input goes out as calls on the controller, a dropped folder directly and a browsed
 * one by way of a folder dialog. The controller's signals come back to syncFromController, which
 * reads mode, busy state and paths afresh and sets the controls from them. Setting a control can
 * emit the same signal as a user's action, so the loop relies on Qt emitting toggled only when the
 * state really changes.
 */
#include "desktop/ui/FolderSelectorBar.h"

#include "desktop/AnalyzerController.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/FolderDropCard.h"
#include "engine/platform/Platform.h"
#include "results/ResultVocabulary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

QPushButton *makeSegment(const QString &text, int glyph, QWidget *parent)
{
    QPushButton *segment = hig::makeSegmentButton(text, parent);
    // A checked segment is accent-filled; its glyph takes the colour of its text.
    QIcon icon = hig::symbolIcon(glyph, hig::labelColor(), 14);
    // Rendered for 14 logical pixels at a device pixel ratio of 2.0, so up to 28 by 28 real
    // pixels, to stay sharp on dense screens. Qt picks the On pixmap while the button is checked.
    icon.addPixmap(hig::symbolIcon(glyph, hig::textOnAccent(), 14).pixmap(QSize(14, 14), 2.0), QIcon::Normal,
                   QIcon::On);
    segment->setIcon(icon);
    segment->setIconSize(QSize(14, 14));
    return segment;
}

// A file URL of `path` built from its bytes, so that the dialog starts in a
// folder whose name is not valid UTF-8 as far as Qt can follow it.
QUrl urlOfPath(const QString &path)
{
    // An empty URL names no folder, which leaves the starting place to the dialog.
    if (path.isEmpty())
        return {};
    return QUrl::fromEncoded(platform::fileUriOf(path));
}

} // namespace

// `controller` must not be null, since the connections and the closing sync use it at once. That
// sync touches nearly every control, so it has to stay after the last one is created.
FolderSelectorBar::FolderSelectorBar(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // The widgets have the bar as parent and the row layouts are taken over by addLayout, so Qt
    // deletes them all with the bar.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 16, 10);
    outer->setSpacing(10);

    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(8);
    m_compareSegment = makeSegment(QStringLiteral("Compare Two Volumes"), hig::glyph::swap, this);
    m_singleSegment = makeSegment(QStringLiteral("Analyze Single Volume"), hig::glyph::drive, this);
    // Exclusive, so checking one segment unchecks the other, and a click on the checked segment
    // does not clear it.
    auto *modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    modeGroup->addButton(m_compareSegment);
    modeGroup->addButton(m_singleSegment);
    modeRow->addWidget(m_compareSegment);
    modeRow->addWidget(m_singleSegment);
    modeRow->addSpacing(12);
    m_intraCheck = new QCheckBox(QStringLiteral("Also detect internal duplicates within each drive"), this);
    m_intraCheck->setToolTip(QStringLiteral(
        "In addition to comparing A vs B, scans for duplicate backup copies scattered inside A and inside B."));
    modeRow->addWidget(m_intraCheck);
    modeRow->addStretch();
    outer->addLayout(modeRow);

    auto *sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(10);
    // Both cards have stretch 1 and share the spare width equally. When card B is hidden, the
    // layout gives its room to card A.
    m_cardA = new FolderDropCard(QStringLiteral("SOURCE A"), hig::systemPurple(), this);
    sourceRow->addWidget(m_cardA, 1);

    m_swapButton = new QPushButton(this);
    m_swapButton->setIcon(hig::symbolIcon(hig::glyph::swap, hig::labelColor(), 16));
    m_swapButton->setIconSize(QSize(16, 16));
    m_swapButton->setFixedSize(34, 34);
    m_swapButton->setToolTip(QStringLiteral("Swap Source A and Source B"));
    // The button shows only an icon, so a screen reader needs this name to announce it.
    m_swapButton->setAccessibleName(m_swapButton->toolTip());
    sourceRow->addWidget(m_swapButton);

    m_cardB = new FolderDropCard(QStringLiteral("SOURCE B"), hig::systemBlue(), this);
    sourceRow->addWidget(m_cardB, 1);

    m_runButton = new QPushButton(QStringLiteral("Run Analyzer"), this);
    m_runButton->setProperty("higPrimary", true);
    m_runButton->setIcon(hig::symbolIcon(hig::glyph::play, hig::textOnAccent(), 14));
    m_runButton->setIconSize(QSize(14, 14));
    m_runButton->setMinimumHeight(40);
    m_runButton->setMinimumWidth(140);
    m_runButton->setCursor(Qt::PointingHandCursor);
    sourceRow->addWidget(m_runButton);
    outer->addLayout(sourceRow);

    // On toggled, not clicked: assistive tools check a segment without clicking it.
    connect(m_compareSegment, &QPushButton::toggled, this, [this](bool checked) {
        // One switch fires toggled on both segments, false on the one left and true on the one
        // chosen. Acting on true alone gives the controller a single setMode call.
        if (checked)
            m_controller->setMode(int(AnalysisMode::dualVolume));
    });
    connect(m_singleSegment, &QPushButton::toggled, this, [this](bool checked) {
        if (checked)
            m_controller->setMode(int(AnalysisMode::singleVolume));
    });
    connect(m_intraCheck, &QCheckBox::toggled, m_controller, &AnalyzerController::setIncludeIntraVolumeDuplicates);
    // Browsing goes through the bar because it has to open a dialog first; a dropped path is
    // already complete and goes straight to the controller.
    connect(m_cardA, &FolderDropCard::browseRequested, this, &FolderSelectorBar::browseA);
    connect(m_cardA, &FolderDropCard::pathDropped, m_controller, &AnalyzerController::setFolderAPath);
    connect(m_swapButton, &QPushButton::clicked, m_controller, &AnalyzerController::swapFolderPaths);
    connect(m_cardB, &FolderDropCard::browseRequested, this, &FolderSelectorBar::browseB);
    connect(m_cardB, &FolderDropCard::pathDropped, m_controller, &AnalyzerController::setFolderBPath);
    connect(m_runButton, &QPushButton::clicked, m_controller, &AnalyzerController::startAnalysis);

    connect(m_controller, &AnalyzerController::inputsChanged, this, &FolderSelectorBar::syncFromController);
    connect(m_controller, &AnalyzerController::phaseChanged, this, &FolderSelectorBar::syncFromController);
    // Fills the controls for the first time, as no signal has arrived yet.
    syncFromController();
}

// Safe to run at any time and repeatedly: it only copies controller state into the controls. A
// setChecked that changes something does call back into the controller, but with the value just
// read from it.
void FolderSelectorBar::syncFromController()
{
    const bool single = m_controller->mode() == int(AnalysisMode::singleVolume);
    const bool busy = m_controller->isBusy();

    // Qt ignores setChecked(false) on the checked button of an exclusive group. On a change to
    // single volume this line therefore does nothing, and the next one, by checking the other
    // segment, releases this one.
    m_compareSegment->setChecked(!single);
    m_singleSegment->setChecked(single);
    m_compareSegment->setEnabled(!busy);
    m_singleSegment->setEnabled(!busy);

    // Hidden in single mode but still kept in step, so it is right when the compare mode returns.
    m_intraCheck->setVisible(!single);
    m_intraCheck->setChecked(m_controller->includeIntraVolumeDuplicates());
    m_intraCheck->setEnabled(!busy);

    // Card A serves both modes: it is the only folder in single mode and the first source
    // otherwise, hence the changing title.
    m_cardA->titleLabel()->setText(single ? QStringLiteral("VOLUME / FOLDER") : QStringLiteral("SOURCE A"));
    m_cardA->setPath(m_controller->folderAPath());
    m_cardA->chooseButton()->setEnabled(!busy);
    // With drops refused, Qt sends the card no drag events, so no folder can be dropped on it
    // during a run.
    m_cardA->setAcceptDrops(!busy);

    m_swapButton->setVisible(!single);
    m_swapButton->setEnabled(!busy);

    m_cardB->setVisible(!single);
    m_cardB->setPath(m_controller->folderBPath());
    m_cardB->chooseButton()->setEnabled(!busy);
    m_cardB->setAcceptDrops(!busy);

    // The controller alone decides whether a run may start; the bar does not repeat its
    // conditions.
    m_runButton->setEnabled(m_controller->canStartAnalysis());
    m_runButton->setText(busy ? QStringLiteral("Analyzing…") : QStringLiteral("Run Analyzer"));
}

QString FolderSelectorBar::chooseFolder(const QString &caption, const QString &start)
{
    // Asks for a URL and not a string, so that localPath can rebuild the folder name from its
    // encoded bytes. The call blocks until the dialog closes.
    const QUrl chosen = QFileDialog::getExistingDirectoryUrl(
        this, caption, urlOfPath(start), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty URL, which becomes an empty path here.
    return FolderDropCard::localPath(chosen);
}

void FolderSelectorBar::browseA()
{
    // The mode changes only the caption; either way the result is stored as folder A.
    const bool single = m_controller->mode() == int(AnalysisMode::singleVolume);
    const QString path = chooseFolder(single ? QStringLiteral("Select Volume or Backup Folder")
                                             : QStringLiteral("Select Source A (Reference Folder or Volume)"),
                                      m_controller->folderAPath());
    // Empty means nothing was chosen, so the current folder stays as it is and is not cleared.
    if (!path.isEmpty())
        m_controller->setFolderAPath(path);
}

void FolderSelectorBar::browseB()
{
    const QString path =
        chooseFolder(QStringLiteral("Select Source B (Comparison Folder or Volume)"), m_controller->folderBPath());
    if (!path.isEmpty())
        m_controller->setFolderBPath(path);
}

} // namespace qv::ui
